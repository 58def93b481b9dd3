/*
 * Checks how long a BankJob keeps the tree writer it gets from makeTreeWriter(). CountingJob
 * overrides that factory to hand out a CountingTreeWriter, and both write to one TreeWriterCounts
 * owned by the test, so the numbers can still be read after the writer is gone. The test sets the
 * static CAMTMT940 inputs first, then runs the job, then compares the counts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "StatementsTestSupport.h"
#include "bankjob/BankJob.h"
#include "platform/files.h"
#include "statements/CAMTMT940.h"
#include "writers/CAMTWRITER.h"

namespace fs = std::filesystem;
using stmttest::script;
using stmttest::statementFile;

namespace {

struct TreeWriterCounts
{
    int made = 0;
    int live = 0;
    int released = 0;
    int built = 0;
};

class CountingTreeWriter : public CAMTWRITER
{
  public:
    explicit CountingTreeWriter(TreeWriterCounts &counts) : counts_(counts)
    {
        ++counts_.made;
        ++counts_.live;
    }
    ~CountingTreeWriter() override
    {
        --counts_.live;
        ++counts_.released;
    }
    void maakbestand() override { ++counts_.built; }

  private:
    // A reference, because the writer is destroyed before the test reads the counts.
    TreeWriterCounts &counts_;
};

class CountingJob : public BankJob
{
  public:
    explicit CountingJob(TreeWriterCounts &counts) : counts_(counts) {}

  protected:
    std::unique_ptr<CAMTWRITER> makeTreeWriter() const override
    {
        return std::make_unique<CountingTreeWriter>(counts_);
    }

  private:
    TreeWriterCounts &counts_;
};

class TreeWriterJob : public stmttest::DataFolderTest
{
};

// Whatever way a job ends, it made one tree writer, held it while it worked,
// released it before Run() returned and never had it build.
TEST_F(TreeWriterJob, EveryJobHoldsOneAndNeverBuilds)
{
    enum class End { Regular, Failure, Cancel };
    const struct
    {
        const char *name;
        const char *action; // READ or WRITE
        const char *code;   // the export code
        End end;
    } jobs[] = {
        {"import", "READ", "", End::Regular},
        {"cancelled import", "READ", "", End::Cancel},
        {"failing import", "READ", "", End::Failure},
        {"export", "WRITE", "10", End::Regular},
        {"failing export", "WRITE", "10", End::Failure},
        {"unknown export code", "WRITE", "42", End::Regular},
    };
    for (const auto &job : jobs) {
        SCOPED_TRACE(job.name);
        script().reset();
        // The error text is static and would carry over from the previous job in the table.
        CAMTMT940::sERROR.Clear();
        CAMTMT940::sBANKactie.Set(job.action);
        CAMTMT940::sBANKtype.Set(job.code);
        if (std::string(job.action) == "READ") {
            CAMTMT940::fBankFiles = {platform::FolderItem(
                input("a.sta", statementFile("20", {"R;NL01;1.00;CRDT;2024-01-01"})))};
            if (job.end == End::Failure)
                script().throwOn = "a.sta";
        } else {
            // For an export the file list holds the target to write, not a source to read, so the
            // failure is tied to the target's name.
            const fs::path target = dataFolder().parent_path() / "out.xml";
            CAMTMT940::fBankFiles = {platform::FolderItem(target)};
            if (job.end == End::Failure)
                script().throwOn = "out.xml";
        }
        TreeWriterCounts counts;
        // Stays -1 when the row hook never runs, which differs from 0, a hook that ran with no
        // writer alive.
        int liveWhileWorking = -1;
        std::atomic<bool> stop{false};
        script().onRow = [&] {
            liveWhileWorking = counts.live;
            if (job.end == End::Cancel)
                stop = true;
        };
        CAMTMT940::SetStopFlag(&stop);
        CountingJob bankJob(counts);
        bankJob.Run();
        // The flag is a local of this round, so the static pointer to it is cleared before it goes
        // out of scope.
        CAMTMT940::SetStopFlag(nullptr);

        EXPECT_EQ(counts.made, 1);
        EXPECT_EQ(counts.released, 1);
        EXPECT_EQ(counts.live, 0);
        EXPECT_EQ(counts.built, 0);
        EXPECT_EQ(bankJob.Cancelled(), job.end == End::Cancel);
        // Only a failure may leave an error text; a cancelled job and the unknown export code must
        // leave it empty.
        EXPECT_EQ(CAMTMT940::sERROR.Empty(), job.end != End::Failure) << CAMTMT940::sERROR.Get();
        // Exports and the failing import are left out, as this check needs a row to have been
        // read.
        if (std::string(job.action) == "READ" && job.end != End::Failure) {
            EXPECT_EQ(liveWhileWorking, 1);
        }
    }
}

} // namespace
