// The transaction list's index that an import leaves building: the list and
// the commands that wait for it wait through the status window, whose Cancel
// ends the wait while the build is held; a list whose order cannot be made
// says why instead of showing blank rows.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "analysis/ADFWindowDetails.h"
#include "analysis/AnalysisFixture.h"
#include "analysis/Fendrix.h"
#include "analysis/ModalDriver.h"
#include "analysis/WindowSTATUSgeneral.h"
#include "extras/SWAPwindow.h"
#include "shell/MainWindowFixture.h"
#include "support/TestVfs.h"
#include "support/Wait.h"

using namespace analysistest;
namespace fs = std::filesystem;

namespace {

// Lets the held build go after a bound no quiet wait comes near (a Cancel is
// seen within 0.5 s), so that a wait that does not end with its Cancel fails
// the test instead of hanging it.
class HoldBreaker
{
  public:
    explicit HoldBreaker(testsupport::TestVfs &vfs)
        : thread_([this, &vfs] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!done_.wait_for(lock, std::chrono::seconds(10), [this] { return ended_; })) {
                  broke_.store(true);
                  vfs.Release();
              }
          })
    {}
    ~HoldBreaker() { End(); }
    // Ends the breaker; true when it had to let the build go.
    bool End()
    {
        {
            std::lock_guard<std::mutex> g(mutex_);
            ended_ = true;
        }
        done_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return broke_.load();
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool ended_ = false;
    std::atomic<bool> broke_{false};
    std::thread thread_;
};

class ListIndexWaitTest : public MainWindowFixture
{
  protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        showAfter_ = WindowSTATUSgeneral::ShowAfterMs(0);
        WindowSTATUSgeneral::SetTickMs(20);
    }
    void TearDown() override
    {
        Fendrix::WaitForPreparedList();
        WindowSTATUSgeneral::ShowAfterMs(showAfter_);
        WindowSTATUSgeneral::SetTickMs(500);
        MainWindowFixture::TearDown();
    }
    static fs::path dataFile() { return dataFolder() / "data.sqlite"; }
    static bool hasIndex()
    {
        platform::Database db(dataFile());
        return db.Connect() && db.ScalarText("SELECT 1 FROM sqlite_master WHERE name = ?",
                                             {std::string(Fendrix::kTransactionOrderIndex)})
                                   .has_value();
    }
    // An import's build of the index, held at its first write to the data set.
    static void startHeldBuild(testsupport::TestVfs &vfs)
    {
        vfs.Hold("data.sqlite");
        Fendrix::PrepareTransactionList({});
        ASSERT_TRUE(testsupport::WaitUntil([&] { return vfs.HeldWrites() > 0; }, 5000));
    }

    int showAfter_ = -1;
};

// What one command did while the status window stood in its way.
struct Seen
{
    bool status = false;
    std::string task;
    bool result = false;
    bool swap = false;
};

// Runs command; the status window, when it shows, is cancelled (or, with
// release, lets the build go and waits for it).
Seen run(const std::function<void()> &command, const std::function<void()> &release = {})
{
    Seen seen;
    QPointer<QTimer> status = WhenModal<WindowSTATUSgeneral>([&](WindowSTATUSgeneral *w) {
        seen.status = true;
        seen.task = w->LBtaskDESC()->text().toStdString();
        if (release)
            release();
        else
            w->PushButton1()->click();
    });
    QPointer<QTimer> result = WhenModal<ADFWindowDetails>([&](ADFWindowDetails *w) {
        seen.result = true;
        w->PBok()->click();
    });
    QPointer<QTimer> swap = WhenModal<SWAPwindow>([&](SWAPwindow *w) {
        seen.swap = true;
        w->close();
    });
    command();
    delete status.data();
    delete result.data();
    delete swap.data();
    return seen;
}

TEST_F(ListIndexWaitTest, ACancelEndsTheListsWaitForTheBuildWhileTheBuildIsHeld)
{
    Hoofdscherm *w = start();
    buildStatementDatabase(dataFile());
    {
        testsupport::TestVfs vfs;
        startHeldBuild(vfs);
        HoldBreaker breaker(vfs);
        const Seen seen = run([&] { w->MItoonTransactiesDetails()->trigger(); });
        // The wait ended with the Cancel, the build still held where it stood.
        EXPECT_FALSE(breaker.End());
        EXPECT_TRUE(seen.status);
        EXPECT_FALSE(seen.result);
        EXPECT_TRUE(shown().messages.empty());
        // The build went on and makes the index; the list opens with it.
        vfs.Release();
        Fendrix::WaitForPreparedList();
    }
    EXPECT_TRUE(hasIndex());
    EXPECT_TRUE(run([&] { w->MItoonTransactiesDetails()->trigger(); }).result);
}

TEST_F(ListIndexWaitTest, TheCommandsWaitThroughTheStatusWindowAndACancelLeavesAllAsItWas)
{
    Hoofdscherm *w = start();
    buildStatementDatabase(dataFile());
    struct Case
    {
        const char *name;
        std::function<void()> command;
    };
    const Case cases[] = {
        {"export", [w] { w->PBexport()->click(); }},
        {"delete", [w] { w->PBdeleteDB()->click(); }},
        {"swap", [w] { w->PBswap()->click(); }},
        {"database export", [w] { w->MexportDatabase()->trigger(); }},
        {"database import", [w] { w->MimportDatabase()->trigger(); }},
    };
    const std::string line = w->LBcurrentFile()->text().toStdString();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            testsupport::TestVfs vfs;
            startHeldBuild(vfs);
            HoldBreaker breaker(vfs);
            const Seen seen = run(c.command);
            EXPECT_FALSE(breaker.End());
            EXPECT_TRUE(seen.status);
            EXPECT_EQ(seen.task, "Bezig met het ordenen van de transactielijst");
            // Nothing asked, opened or changed.
            EXPECT_FALSE(seen.swap);
            EXPECT_TRUE(shown().questions.empty());
            EXPECT_TRUE(shown().saveTitles.empty());
            EXPECT_TRUE(shown().fileTypes.empty());
            EXPECT_TRUE(shown().messages.empty());
            EXPECT_TRUE(fs::exists(dataFile()));
            EXPECT_EQ(w->LBcurrentFile()->text().toStdString(), line);
            vfs.Release();
            Fendrix::WaitForPreparedList();
        }
        EXPECT_TRUE(hasIndex());
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        ASSERT_TRUE(db.Execute("DROP INDEX " + std::string(Fendrix::kTransactionOrderIndex)));
    }
    // Without a Cancel the command goes on once the build has ended.
    testsupport::TestVfs vfs;
    startHeldBuild(vfs);
    const Seen seen = run([w] { w->PBdeleteDB()->click(); }, [&] { vfs.Release(); });
    EXPECT_TRUE(seen.status);
    EXPECT_EQ(shown().questions.size(), 1u);
    EXPECT_TRUE(hasIndex());
    EXPECT_TRUE(fs::exists(dataFile())); // the question was answered no
}

TEST_F(ListIndexWaitTest, AListWhoseIndexCannotBeMadeIsReportedNotShownBlank)
{
    Hoofdscherm *w = start();
    buildStatementDatabase(dataFile());
    {
        // Keys of the list's order that outgrow a sort's memory.
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        ASSERT_TRUE(db.Execute(
            "WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM k WHERE x < 4000) "
            "INSERT INTO Transactions (StmtIBAN, BookgDt, Amt, CdtDbtInd) SELECT "
            "printf('NL%05d', x % 97) || replace(zeroblob(1000), x'00', 'x'), '2024-03-' || (10 "
            "+ x % 20), x, 'CRDT' FROM k"));
    }
    testsupport::TestVfs vfs;
    vfs.SetTempFull(true);
    // The status window closes by itself when the list has failed.
    const Seen seen = run([&] { w->MItoonTransactiesDetails()->trigger(); }, [] {});
    EXPECT_FALSE(seen.result);
    ASSERT_EQ(shown().messages.size(), 1u);
    EXPECT_EQ(shown().messages[0].text,
              "De analyse kon niet worden uitgevoerd: database or disk is full");
    EXPECT_FALSE(hasIndex());
}

} // namespace
