// Statement databases of every page size: the set an import builds beside an
// older one, and what the exports make of one set whatever its pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/db.h"
#include "readers/ImportEquality.h"
#include "statements/CAMTMT940.h"
#include "statements/StatementSchema.h"
#include "support/DataFolder.h"
#include "support/WriterTestSupport.h"

namespace fs = std::filesystem;

namespace {

int pageSize(const fs::path &file)
{
    platform::Database db(file);
    EXPECT_TRUE(db.Connect()) << db.ErrorMessage();
    return std::stoi(db.ScalarText("PRAGMA page_size").value_or("0"));
}

// Writes the file's rows anew in pages of bytes.
void repage(const fs::path &file, int bytes)
{
    platform::Database db(file);
    ASSERT_TRUE(db.Connect()) << db.ErrorMessage();
    ASSERT_TRUE(db.Execute("PRAGMA page_size = " + std::to_string(bytes) + "; VACUUM"))
        << db.ErrorMessage();
}

class PageSizeTest : public writertest::WriterTest
{
};

} // namespace

// Over a loaded set of 4 KiB pages, the size of every file written before,
// an import builds its set with the program's own pages, and it stores what
// the same import stores with 4 KiB pages, value for value.
TEST_F(PageSizeTest, AnImportOverAnOldSetBuildsTheProgramsPagesAndTheSameRows)
{
    const char *inputs[] = {"camt/batch.053.xml", "camt/two-statements.053.xml",
                            "mt940/dialect2_ing.940", "coda/globalisation.cod",
                            "ofx/two-statements.ofx"};
    const int ownSize = CAMTMT940::BuildPageSize();
    for (const char *input : inputs) {
        SCOPED_TRACE(input);
        const fs::path file = fs::path(SALDIVO_FIXTURES) / input;
        std::map<int, std::string> stored;
        for (const int pages : {4096, ownSize}) {
            testsupport::MakeStatementDatabase(dataFile(), {{"IBAN", "NL01OLD"}}, 5, "NL01OLD");
            ASSERT_EQ(pageSize(dataFile()), 4096);
            CAMTMT940::SetBuildPageSize(pages);
            CAMTMT940::ResetToInitialValues();
            RunImportJob(file);
            CAMTMT940::SetBuildPageSize(ownSize);
            ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
            EXPECT_EQ(pageSize(dataFile()), pages);
            EXPECT_EQ(testsupport::FactOf(dataFile(), "transactions"),
                      std::to_string(CAMTMT940::iDETAILcount.load()));
            EXPECT_GT(CAMTMT940::iDETAILcount.load(), 0);
            stored[pages] = readertest::Dump(dataFile());
        }
        EXPECT_EQ(stored[ownSize], stored[4096]);
    }
    EXPECT_EQ(ownSize, 65536) << "the program's sets have pages of 64 KiB";
}

class PageSizeExports : public writertest::WriterTest, public ::testing::WithParamInterface<int>
{
};

// The same rows export to the same bytes from a set of any page size.
TEST_P(PageSizeExports, TheSameSetExportsAlikeAtEveryPageSize)
{
    const std::pair<const char *, int64_t> exports[] = {{"96", 1}, {"11", 1}, {"20", 1},
                                                        {"20", 3}, {"10", 1}, {"10", 3}};
    writertest::BuildExportData(dataFile());
    ASSERT_EQ(pageSize(dataFile()), 4096);
    std::map<std::string, std::string> before;
    for (const auto &[code, bank] : exports) {
        before[std::string(code) + "/" + std::to_string(bank)] = ExportBytes(code, bank);
        ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << code << ": " << CAMTMT940::sERROR.Get();
    }
    const std::string rows = readertest::Dump(dataFile());
    repage(dataFile(), GetParam());
    ASSERT_EQ(pageSize(dataFile()), GetParam());
    EXPECT_EQ(readertest::Dump(dataFile()), rows);
    for (const auto &[code, bank] : exports) {
        const std::string name = std::string(code) + "/" + std::to_string(bank);
        const std::string bytes = ExportBytes(code, bank);
        EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << name << ": " << CAMTMT940::sERROR.Get();
        EXPECT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(bytes, before[name]) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PageSizeExports, ::testing::Values(512, 16384, 65536),
                         [](const auto &info) { return std::to_string(info.param); });
