#pragma once
// Shared set-up of the writer tests: a fresh data folder, the job state at
// its start values, no main filter, a fixed clock, and the export data set
// built from a table of rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace writertest {

class WriterTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path folder() const { return folder_; }
    std::filesystem::path dataFile() const { return folder_ / "data.sqlite"; }
    std::filesystem::path outFolder() const { return folder_ / "out"; }

    // Runs an export job of code ("96", "11", "20") with dialect bank to
    // target as the job's worker does; the job's error text is in CAMTMT940::sERROR.
    static void RunExportJob(const std::string &code, int64_t bank,
                             const std::filesystem::path &target);
    // The same, returning the bytes written ("" with no file).
    std::string ExportBytes(const std::string &code, int64_t bank = 1);
    // Runs an import job of file into the current data folder.
    static void RunImportJob(const std::filesystem::path &file);
    // Sets the user's locale for number marks (LC_ALL), restored at the end.
    void UseLocale(const std::string &name);

  private:
    std::filesystem::path folder_;
    bool hadLocale_ = false;
    std::string locale_;
};

// The export data set: three statements of an account, a batch of three
// detail rows, a debit with empty ValDt, an account that begins another,
// statements "7" and "07" interleaved, one with only OPBD, one with no
// opening row, markup, line ends, a control character, "Café €" and a
// 500-character Ustrd.
void BuildExportData(const std::filesystem::path &file);

// A golden file of tests/fixtures/writers; SALDIVO_UPDATE_GOLDEN=1 rewrites it.
void ExpectGolden(const std::string &name, const std::string &bytes);

// The text of a file; "" when it is missing.
std::string FileText(const std::filesystem::path &file);

} // namespace writertest
