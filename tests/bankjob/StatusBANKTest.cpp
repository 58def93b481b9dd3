// Headless tests of the job window and the error window, driven by timers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "StatementsTestSupport.h"
#include "bankjob/BankDialogs.h"
#include "bankjob/BankJob.h"
#include "bankjob/JobMessages.h"
#include "bankjob/StatusBANK.h"
#include "bankjob/WindowError.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform_ui/ui.h"
#include "readers/ReaderMessages.h"
#include "shared/DECLenFUNCT.h"
#include "shared/LanguageTexts.h"
#include "statements/CAMTMT940.h"
#include "support/ScriptedDialogs.h"
#include "support/StatementDbBuilder.h"

namespace fs = std::filesystem;
using stmttest::script;
using stmttest::statementFile;

namespace {

WindowError *visibleErrorWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *e = qobject_cast<WindowError *>(w); e && e->isVisible())
            return e;
    return nullptr;
}

// Calls step every few milliseconds until it returns true; a job that hangs
// is cancelled after a generous limit so the test fails instead of blocking.
class Driver : public QObject
{
  public:
    explicit Driver(std::function<bool()> step) : step_(std::move(step))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            if (++ticks_ > 3000) {
                timedOut = true;
                timer_.stop();
                if (auto *e = visibleErrorWindow())
                    e->PBok_Action();
                if (StatusBANK::IsOpen())
                    StatusBANK::Instance()->PBannuleren_Action();
                return;
            }
            if (step_ && step_())
                step_ = nullptr;
        });
        timer_.start();
    }
    bool timedOut = false;

  private:
    std::function<bool()> step_;
    QTimer timer_;
    int ticks_ = 0;
};

// A step for the Driver: once the error window shows, keeps its text and
// closes it with OK.
std::function<bool()> readAndCloseErrorWindow(std::string &shown)
{
    return [&shown] {
        WindowError *e = visibleErrorWindow();
        if (!e)
            return false;
        shown = e->TFerror()->toPlainText().toStdString();
        e->PBok()->click();
        return true;
    };
}

struct Seen
{
    std::vector<std::string> statinfo, vantot, files;
    std::vector<int> bar;
    void add(std::vector<std::string> &list, const QString &text)
    {
        std::string s = text.toStdString();
        if (list.empty() || list.back() != s)
            list.push_back(s);
    }
    bool has(const std::vector<std::string> &list, const std::string &s) const
    {
        return std::find(list.begin(), list.end(), s) != list.end();
    }
};

class StatusBANKTest : public stmttest::DataFolderTest
{
  protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        StatusBANK::SetTimings(15, 15, 15);
    }
    void TearDown() override
    {
        StatusBANK::ResetTimings();
        DataFolderTest::TearDown();
    }
    void chooseFiles(const std::vector<fs::path> &files)
    {
        CAMTMT940::fBankFiles.clear();
        for (const auto &f : files)
            CAMTMT940::fBankFiles.emplace_back(f);
        CAMTMT940::sBANKactie.Set("READ");
        CAMTMT940::iBANKfileCurrent = 1;
        CAMTMT940::iBANKfileCount = 1;
    }
    // Shows the job window modally, recording what every tick left on screen.
    void runWindow(Seen &seen, std::function<bool()> step = {})
    {
        StatusBANK *w = StatusBANK::Instance();
        QObject::connect(&w->ADFtimer(), &QTimer::timeout, w, [w, &seen] {
            seen.add(seen.statinfo, w->LBstatinfo()->text());
            seen.add(seen.vantot, w->LBvantot()->text());
            seen.add(seen.files, w->LBfileStatus()->text());
            seen.bar.push_back(w->PB()->value());
        });
        Driver driver(std::move(step));
        w->ShowModal();
        EXPECT_FALSE(driver.timedOut);
        QApplication::processEvents(); // let the window's deferred deletion run
    }
};

TEST_F(StatusBANKTest, ImportOfTwoFilesShowsItsPhasesAndCloses)
{
    chooseFiles({input("b.sta", statementFile("20", {"R;NL01;1.00;CRDT;2024-01-01",
                                                     "R;NL01;2.00;CRDT;2024-01-02"})),
                 input("a.sta", statementFile("20", {"R;NL02;1.00;DBIT;2024-01-03"}))});
    script().startPauseMs = 80;
    script().pauseMs = 60;
    Seen seen;
    runWindow(seen);

    EXPECT_TRUE(seen.has(seen.statinfo, "Start inlezen bankbestand"));
    EXPECT_TRUE(seen.has(seen.statinfo, "Analyseren en omzetten regels"));
    EXPECT_EQ(seen.statinfo.back(), "Klaar");
    EXPECT_TRUE(seen.has(seen.files, "1 / 2"));
    EXPECT_EQ(seen.files.back(), "2 / 2");
    // The counter counts what the bar counts: the bytes of both files.
    const int64_t bytes = CAMTMT940::fBankFiles[0].Length() + CAMTMT940::fBankFiles[1].Length();
    EXPECT_EQ(seen.vantot.back(), std::to_string(bytes) + " / " + std::to_string(bytes) + " B");
    EXPECT_EQ(seen.bar.back(), 100);
    EXPECT_FALSE(StatusBANK::IsOpen());
    EXPECT_EQ(visibleErrorWindow(), nullptr);
    // The window closed only after the summary was written.
    EXPECT_EQ(CAMTMT940::sGetBANKalgemeen("EndDate"), "2024-01-03");
    EXPECT_EQ(CAMTMT940::sBANKstatus.Get(), "");
}

TEST_F(StatusBANKTest, WithoutADeclaredCountTheBarFollowsTheBytesRead)
{
    chooseFiles({input(
        "a.xml",
        statementFile("10", {"R;NL01;1.00;CRDT;2024-01-01", "R;NL01;2.00;CRDT;2024-01-02",
                             "R;NL01;3.00;CRDT;2024-01-03", "R;NL01;4.00;CRDT;2024-01-04"}))});
    script().bytesOnly = true;
    script().pauseMs = 60;
    Seen seen;
    runWindow(seen);
    std::vector<int> during;
    for (size_t k = 0; k + 1 < seen.bar.size(); ++k)
        if (seen.bar[k] > 0 && seen.bar[k] < 100)
            during.push_back(seen.bar[k]);
    ASSERT_FALSE(during.empty()) << "the bar only ever showed empty or full";
    EXPECT_TRUE(std::is_sorted(during.begin(), during.end()));
    for (int v : during)
        EXPECT_TRUE(v == 25 || v == 50 || v == 75) << v;
    EXPECT_EQ(seen.bar.back(), 100);
}

// The counter over the bar says what the bar counts, the bytes of the files
// read of all of them, in every tick and from the window's first picture on,
// whether a reader announces its entries or only the bytes it has read.
TEST_F(StatusBANKTest, TheCounterOverTheBarCountsWhatTheBarCounts)
{
    testsupport::ScriptedDialogsGuard dialogs; // the summary of what was stored
    std::vector<std::string> lines;
    for (int d = 1; d <= 9; ++d)
        lines.push_back("R;NL01;" + std::to_string(d) + ".00;CRDT;2024-01-0" + std::to_string(d));
    for (const bool bytesOnly : {false, true}) {
        SCOPED_TRACE(bytesOnly ? "bytes only" : "entries announced");
        chooseFiles({input("a.sta", statementFile("20", lines)),
                     input("b.sta", statementFile("20", {lines[0], lines[1]})),
                     input("c.xml", statementFile("10", lines))});
        int64_t bytes = 0;
        for (const platform::FolderItem &f : CAMTMT940::fBankFiles)
            bytes += f.Length();
        script().reset();
        script().bytesOnly = bytesOnly;
        script().pauseMs = 25;
        std::string first;
        std::vector<std::pair<std::string, int>> ticks;
        StatusBANK *w = StatusBANK::Instance();
        QObject::connect(&w->ADFtimer(), &QTimer::timeout, w, [w, &ticks] {
            ticks.emplace_back(w->LBvantot()->text().toStdString(), w->PB()->value());
        });
        Driver driver([w, &first] {
            if (!w->isVisible())
                return false;
            first = w->LBvantot()->text().toStdString();
            return true;
        });
        w->ShowModal();
        QApplication::processEvents();
        ASSERT_FALSE(driver.timedOut);

        const std::string total = " / " + std::to_string(bytes) + " B";
        EXPECT_NE(first, "0 / 0");
        EXPECT_EQ(first.substr(std::min(first.find(' '), first.size())), total) << first;
        ASSERT_GT(ticks.size(), 3u);
        for (const auto &[counter, bar] : ticks) {
            SCOPED_TRACE(counter + " over " + std::to_string(bar) + "%");
            ASSERT_GT(counter.size(), total.size());
            EXPECT_EQ(counter.substr(counter.size() - total.size()), total);
            // The figure is the bar's share of the bytes (the bar shows whole per cent).
            const double share = double(std::stoll(counter)) / double(bytes) * 100;
            EXPECT_NEAR(share, bar, 1.0 + 100.0 / double(bytes));
        }
        EXPECT_EQ(ticks.back().first, std::to_string(bytes) + total);
        EXPECT_EQ(ticks.back().second, 100);
        EXPECT_TRUE(std::any_of(ticks.begin(), ticks.end(),
                                [](const auto &t) { return t.second > 0 && t.second < 100; }));
    }
}

// Over the files of one import the bar only grows: it neither fills at the
// end of a file nor empties at the start of the next.
TEST_F(StatusBANKTest, TheBarOfAnImportOfSeveralFilesOnlyGrows)
{
    chooseFiles(
        {input("a.sta",
               statementFile("20", {"R;NL01;1.00;CRDT;2024-01-01", "R;NL01;2.00;CRDT;2024-01-02"})),
         input("b.sta",
               statementFile("20", {"R;NL02;1.00;DBIT;2024-01-03", "R;NL02;2.00;DBIT;2024-01-04"})),
         input("c.sta", statementFile("20", {"R;NL03;1.00;DBIT;2024-01-05",
                                             "R;NL03;2.00;DBIT;2024-01-06"}))});
    script().startPauseMs = 40;
    script().pauseMs = 40;
    Seen seen;
    runWindow(seen);
    ASSERT_FALSE(seen.bar.empty());
    EXPECT_TRUE(std::is_sorted(seen.bar.begin(), seen.bar.end()))
        << ::testing::PrintToString(seen.bar);
    EXPECT_TRUE(
        std::any_of(seen.bar.begin(), seen.bar.end(), [](int v) { return v > 0 && v < 100; }));
    EXPECT_EQ(seen.bar.back(), 100);
}

TEST_F(StatusBANKTest, ErrorsOpenTheErrorWindowAndCopyExactly)
{
    chooseFiles({input("a.sta", statementFile("20", {"R;NL01;1.00;CRDT;2024-01-01"}))});
    const std::string message = "Er is een fout opgetreden bij regel 3 van totaal 9 regels.\n" +
                                std::string(87, '-') + "\n";
    script().errorText = message;
    platform::SetClipboardText("old clipboard");
    Seen seen;
    bool errorWindowSeen = false, stayedOpenAfterCopy = false;
    std::string areaText;
    int copied = 0;
    runWindow(seen, [&] {
        WindowError *e = visibleErrorWindow();
        if (!e)
            return false;
        errorWindowSeen = true;
        EXPECT_FALSE(StatusBANK::IsOpen() && StatusBANK::Instance()->isVisible());
        areaText = e->TFerror()->toPlainText().toStdString();
        e->TFerror()->selectAll();
        e->PBklembord()->click();
        copied = 1;
        stayedOpenAfterCopy = e->isVisible();
        // Escape presses nothing.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(e, &esc);
        EXPECT_TRUE(e->isVisible());
        e->PBok()->click();
        return true;
    });
    EXPECT_TRUE(errorWindowSeen);
    EXPECT_EQ(copied, 1);
    EXPECT_TRUE(stayedOpenAfterCopy);
    // The import's summary follows the errors: the file was read up to its error.
    const std::string shown =
        message + "\n\n" + std::string(87, '-') + "\n\n" +
        "Opgeslagen: a.sta (tot de fout)\nDe geladen gegevensset is vervangen.";
    EXPECT_EQ(platform::ClipboardText(), shown);
    EXPECT_EQ(areaText, shown);
    EXPECT_TRUE(CAMTMT940::sERROR.Empty()); // emptied after the window was shown
}

TEST_F(StatusBANKTest, EscapeDoesNotCloseTheJobWindowReturnCancels)
{
    chooseFiles({input("a.sta", statementFile("20", {"R;NL01;1.00;CRDT;2024-01-01"}))});
    script().startPauseMs = 100000; // the reader waits until cancelled
    Seen seen;
    bool stillOpen = false;
    int phase = 0;
    runWindow(seen, [&] {
        StatusBANK *w = StatusBANK::Instance();
        if (phase++ < 5)
            return false;
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &esc);
        QApplication::processEvents();
        stillOpen =
            w->isVisible() && script().rowsWritten == 0 && fs::exists(BankJob::BuildFile().Path());
        // Return presses the default button, "Annuleren".
        QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &ret);
        return true;
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(StatusBANK::IsOpen());
    EXPECT_FALSE(fs::exists(dataFile()));
}

// A worker that does not reach a checkpoint (stuck in a system call) must not
// freeze the window: Cancel and a close request return at once, the event
// loop runs on, the window says it is still waiting, and it closes and
// cleans up only once the worker has finished.
class StatusBANKStuckWorker : public StatusBANKTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(StatusBANKStuckWorker, CancelReturnsAndTheWindowWaitsForTheWorker)
{
    const bool byClose = GetParam();
    StatusBANK::SetTimings(15, 15, 15, 150);
    chooseFiles({input("a.sta", statementFile("20", {"R;NL01;1.00;CRDT;2024-01-01",
                                                     "R;NL01;2.00;CRDT;2024-01-02"}))});
    std::atomic<bool> release{false};
    script().onRow = [&release] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    Seen seen;
    int64_t cancelMs = -1;
    bool openWhileWaiting = false, saidWaiting = false;
    QElapsedTimer clock;
    runWindow(seen, [&] {
        StatusBANK *w = StatusBANK::Instance();
        if (cancelMs < 0) {
            if (script().rowsWritten < 1)
                return false;
            clock.start();
            if (byClose)
                w->close();
            else
                w->PBannuleren()->click();
            cancelMs = clock.elapsed();
            return false;
        }
        // The job still builds its database beside the loaded one.
        openWhileWaiting = w->isVisible() && fs::exists(BankJob::BuildFile().Path());
        if (w->LBstatinfo()->text().toStdString() != JobMessages::kStillWaiting)
            return false;
        saidWaiting = clock.elapsed() >= 150;
        release = true;
        return true;
    });
    // A Cancel that waited for the worker would wait for ever (the worker is
    // let go only below); it returns in under a millisecond here.
    EXPECT_GE(cancelMs, 0);
    EXPECT_LT(cancelMs, 1000);
    EXPECT_TRUE(openWhileWaiting);
    EXPECT_TRUE(saidWaiting);
    EXPECT_FALSE(StatusBANK::IsOpen());
    EXPECT_FALSE(fs::exists(dataFile()));
    EXPECT_EQ(script().rowsWritten, 1); // stopped at its next checkpoint
}

INSTANTIATE_TEST_SUITE_P(Cases, StatusBANKStuckWorker, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Close" : "Cancel"; });

// A FIFO among the chosen files is not a statement: its open must not wait
// for a writer, and the job ends as "not recognised" at once.
TEST_F(StatusBANKTest, FifoAmongTheFilesIsNotRecognisedAtOnce)
{
    const fs::path first = input("a.sta", statementFile("20", {"R;NL01;1.00;CRDT;2024-01-01"}));
    const fs::path fifo = first.parent_path() / "b.sta";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    chooseFiles({fifo, first, input("c.sta", statementFile("20", {}))});
    testsupport::ScriptedDialogsGuard dialogs;
    // An open that waited for a writer would wait for ever: if the job has not
    // ended after a minute, a writer comes and the test fails instead of hanging.
    std::mutex m;
    std::condition_variable ended;
    bool done = false, rescued = false;
    std::thread rescuer([&] {
        std::unique_lock<std::mutex> lock(m);
        if (ended.wait_for(lock, std::chrono::minutes(1), [&] { return done; }))
            return;
        rescued = true;
        lock.unlock();
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    Seen seen;
    runWindow(seen);
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    ended.notify_all();
    rescuer.join();
    EXPECT_FALSE(rescued) << "the job waited for a writer of the FIFO";
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text,
              StatusBANK::NotRecognisedText(CAMTMT940::fBankFiles, 1, true));
    EXPECT_NE(dialogs->messages[0].text.find("b.sta"), std::string::npos);
    // The file before it was stored and took the place of the loaded data set.
    EXPECT_TRUE(dialogs->messages[0].text.ends_with("\n\nDe geladen gegevensset is vervangen."));
    EXPECT_EQ(seen.files.back(), "2 / 3");
    EXPECT_EQ(script().opened, (std::vector<std::string>{"a.sta"}));
    EXPECT_EQ(CAMTMT940::sGetBANKalgemeen("FileCount"), "1");
}

TEST_F(StatusBANKTest, CancelMidImportKeepsWhatWasLoadedBefore)
{
    auto cancelAfterFirstRow = [&] {
        chooseFiles({input("a.sta", statementFile("20", {"R;NL07;1.00;CRDT;2024-01-01",
                                                         "R;NL07;2.00;CRDT;2024-01-02",
                                                         "R;NL07;3.00;CRDT;2024-01-03"}))});
        script().reset();
        script().pauseMs = 100000;
        Seen seen;
        runWindow(seen, [&] {
            if (script().rowsWritten < 1)
                return false;
            StatusBANK::Instance()->PBannuleren()->click();
            return true;
        });
        EXPECT_FALSE(StatusBANK::IsOpen());
        EXPECT_FALSE(CAMTMT940::DBbf.IsOpen());
        EXPECT_EQ(visibleErrorWindow(), nullptr);
        for (const char *suffix : {"", "-journal", "-wal", "-shm"})
            EXPECT_FALSE(fs::exists(dataFile().string() + ".new" + suffix)) << suffix;
    };

    // Without an earlier data set there is none afterwards either.
    cancelAfterFirstRow();
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        EXPECT_FALSE(fs::exists(dataFile().string() + suffix)) << suffix;

    chooseFiles({input("old.sta", statementFile("20", {"R;NL01;1.00;CRDT;2024-01-01"}))});
    script().reset();
    {
        Seen seen;
        runWindow(seen);
    }
    const std::string before = platform::ReadFileBytes(dataFile());
    cancelAfterFirstRow();
    EXPECT_EQ(platform::ReadFileBytes(dataFile()), before);
    EXPECT_EQ(CAMTMT940::sGetBANKalgemeen("IBAN"), "NL01");
    EXPECT_EQ(CAMTMT940::sGetBANKalgemeen("transactions"), "1");
}

TEST_F(StatusBANKTest, UnrecognisedFirstFileReportsAndKeepsTheData)
{
    // An earlier data set.
    chooseFiles({input("old.sta", statementFile("20", {"R;NL01;1.00;CRDT;2024-01-01"}))});
    {
        Seen seen;
        runWindow(seen);
    }
    const std::string before = platform::ReadFileBytes(dataFile());

    testsupport::ScriptedDialogsGuard dialogs;
    chooseFiles({input("x.txt", "hello"),
                 input("y.sta", statementFile("20", {"R;NL09;1.00;CRDT;2024-01-01"})),
                 input("z.sta", statementFile("20", {}))});
    script().reset();
    Seen seen;
    runWindow(seen);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text,
              "Bestand werd niet herkend als een bankbestand!\n\nx.txt\n\n"
              "Daarom zijn deze bestanden niet ingelezen:\ny.sta\nz.sta\n\n"
              "De geladen gegevensset is ongewijzigd.");
    EXPECT_EQ(seen.files.back(), "1 / 3");
    EXPECT_FALSE(seen.has(seen.statinfo, "Klaar"));
    EXPECT_TRUE(script().opened.empty());
    EXPECT_EQ(platform::ReadFileBytes(dataFile()), before);
}

TEST_F(StatusBANKTest, ExportShowsItsPhaseAndCancelKeepsAnOldTarget)
{
    fs::path target = dataFolder().parent_path() / "out.htm";
    platform::WriteFileBytes(target, "old report");
    CAMTMT940::fBankFiles = {platform::FolderItem(target)};
    CAMTMT940::sBANKactie.Set("WRITE");
    CAMTMT940::sBANKtype.Set("96");
    script().pauseMs = 100000;
    Seen seen;
    runWindow(seen, [&] {
        if (!seen.has(seen.statinfo, "Transactieregels wegschrijven"))
            return false;
        StatusBANK::Instance()->PBannuleren()->click();
        return true;
    });
    EXPECT_EQ(platform::ReadFileBytes(target), "old report");
    EXPECT_EQ(seen.files, (std::vector<std::string>{"0 / 0"})); // an export never writes it
    // Nothing but the old target is left in its folder.
    for (const auto &e : fs::directory_iterator(target.parent_path()))
        EXPECT_TRUE(e.is_directory() || e.path() == target) << e.path();
}

// Started as the Save button starts it, with the real writers: the file
// counter follows the statements written, and where a statement's opening
// plus its entries is not its closing the export is written and its end
// names each such statement as a warning.
TEST_F(StatusBANKTest, TheEndOfAnExportNamesTheStatementsThatDoNotAddUp)
{
    CAMTMT940class::SetFactory({});
    struct Case
    {
        const char *name;
        const char *closing2; // the second statement's closing balance
        std::string warning;  // "" when every statement adds up
    } cases[] = {
        {"adding up", "12.00", ""},
        {"one off", "13.50",
         "De export is geschreven, maar deze afschriften sluiten niet aan (beginsaldo plus "
         "boekingen is niet het eindsaldo):\nrekening NL02BANK0000000002, afschrift 8: verschil "
         "1.50\n\nEen programma dat het bestand streng controleert, kan het weigeren."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        using testsupport::Rows;
        {
            testsupport::StatementDbBuilder db(dataFolder() / "data.sqlite");
            db.Transactions(
                {"StmtIBAN", "StmtElctrncSeqNb", "StmtCcy", "BookgDt", "CdtDbtInd", "Details",
                 "Amt"},
                Rows{{"NL01BANK0000000001", "3", "EUR", "2024-01-02", "CRDT", "false", "1.00"},
                     {"NL02BANK0000000002", "8", "EUR", "2024-01-02", "CRDT", "false", "2.00"}});
            db.Balances(
                {"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt", "Amt", "CdtDbtInd", "Ccy"},
                Rows{{"NL01BANK0000000001", "3", "PRCD", "2024-01-01", "1.00", "CRDT", "EUR"},
                     {"NL01BANK0000000001", "3", "CLBD", "2024-01-02", "2.00", "CRDT", "EUR"},
                     {"NL02BANK0000000002", "8", "PRCD", "2024-01-01", "10.00", "CRDT", "EUR"},
                     {"NL02BANK0000000002", "8", "CLBD", "2024-01-02", c.closing2, "CRDT", "EUR"},
                     // A statement without entries is counted too.
                     {"NL03BANK0000000003", "1", "PRCD", "2024-01-01", "5.00", "CRDT", "EUR"},
                     {"NL03BANK0000000003", "1", "CLBD", "2024-01-02", "5.00", "CRDT", "EUR"}});
        }
        const fs::path target = dataFolder().parent_path() / "out.xml";
        fs::remove(target);
        testsupport::ScriptedDialogsGuard dialogs;
        dialogs->saveAnswers.push_back(target);
        StatusBANK *w = StatusBANK::Instance();
        Seen seen;
        QObject::connect(&w->ADFtimer(), &QTimer::timeout, w,
                         [w, &seen] { seen.add(seen.files, w->LBfileStatus()->text()); });
        std::string shown;
        Driver driver(readAndCloseErrorWindow(shown));
        DECLenFUNCT::SaveBank("10");
        QApplication::processEvents();
        EXPECT_FALSE(driver.timedOut);
        EXPECT_EQ(shown, "");
        ASSERT_TRUE(fs::exists(target));
        ASSERT_FALSE(seen.files.empty());
        EXPECT_EQ(seen.files.back(), "3 / 3");
        if (c.warning.empty()) {
            EXPECT_TRUE(dialogs->messages.empty());
            continue;
        }
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].kind, platform::MessageKind::Warning);
        EXPECT_EQ(dialogs->messages[0].text, c.warning);
    }
}

// The warning's texts are in the language table in the four languages, its
// Dutch ones as the program's own; the warning follows the interface language.
TEST_F(StatusBANKTest, TheExportWarningReadsInEveryLanguage)
{
    LanguageTexts::LanguageDatabase texts;
    ASSERT_TRUE(texts.Open(platform::SpecialFolder::Resources().Child("Language.db").Path()));
    const JobMessages::Numbered all[] = {JobMessages::kUnbalanced,
                                         JobMessages::kAccount,
                                         JobMessages::kExportStatement,
                                         JobMessages::kDifference,
                                         JobMessages::kMoreStatements,
                                         JobMessages::kStrictReaders,
                                         JobMessages::kLeftOutStatements,
                                         JobMessages::kLeftOutValues,
                                         JobMessages::kLongAccounts,
                                         JobMessages::kCutTexts,
                                         JobMessages::kTimes};
    for (std::string_view code : LanguageTexts::kCodes) {
        std::vector<std::string> table(301);
        ASSERT_TRUE(texts.ReadTexts(code, table));
        for (const JobMessages::Numbered &t : all) {
            EXPECT_FALSE(table[size_t(t.number)].empty()) << code << " " << t.number;
            if (code == "NL") {
                EXPECT_EQ(table[size_t(t.number)], t.dutch);
            }
        }
    }
    std::vector<std::string> english(301);
    ASSERT_TRUE(texts.ReadTexts("EN", english));
    const std::vector<std::string> before = DECLenFUNCT::sTeksten;
    DECLenFUNCT::sTeksten = english;
    std::vector<writers::UnbalancedStatement> many;
    for (int k = 1; k <= 14; ++k)
        many.push_back({"NL01", std::to_string(k), -k * 100});
    const std::string text = BankJob::UnbalancedText(many);
    // What the export left out, under its heading, each value once with its count.
    writers::ExportNotes::Clear();
    for (int k = 0; k < 3; ++k)
        writers::ExportNotes::Note(writers::NoteKind::LeftOutValue, "NL01", "7", "BIC", "ingbnl2a");
    writers::ExportNotes::Note(writers::NoteKind::LongAccount, "FR7630006000011234567890189", "2",
                               {});
    const std::string notes = BankJob::WarningText({});
    writers::ExportNotes::Clear();
    DECLenFUNCT::sTeksten = before;
    EXPECT_EQ(notes, "These values do not fit their field of the format; they have been left "
                     "out:\naccount NL01, statement 7: BIC \"ingbnl2a\" (3 times)\n\nThese "
                     "account numbers are longer than the 22 characters of OFX 1.0.2; a program "
                     "that reads OFX strictly may refuse them:\naccount "
                     "FR7630006000011234567890189, statement 2");
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "The export has been written, but these statements do not add up (opening "
              "balance plus entries is not the closing balance):");
    EXPECT_NE(text.find("\naccount NL01, statement 12: difference -12.00\nand 2 more\n\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(BankJob::UnbalancedText({}), "");
}

TEST_F(StatusBANKTest, CentresOnTheMainWindowBoundsWhenAllArePositive)
{
    CAMTMT940::sBANKactie.Set("NONE"); // no job: the window ends at once
    CAMTMT940::iBANKSCRxtop = 100;
    CAMTMT940::iBANKSCRytop = 50;
    CAMTMT940::iBANKSCRwidth = 741;
    CAMTMT940::iBANKSCRheight = 516;
    QPoint pos;
    Seen seen;
    runWindow(seen, [&] {
        pos = StatusBANK::Instance()->pos();
        return true;
    });
    EXPECT_EQ(pos, QPoint(100 + 134, 50 + 148)); // (741-472)/2 drops the half
}

// Jobs that go wrong still end, and what went wrong reaches the error window.
struct FailureCase
{
    const char *name;
    const char *throwOn;     // a reader throws on this file
    const char *readerError; // a reader reports this text
    bool secondUnrecognised; // b.txt follows and is not a statement
    const char *shownPart;   // must stand in the error window
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class StatusBANKFailure : public StatusBANKTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(StatusBANKFailure, EndsTheJobAndShowsTheText)
{
    const auto &c = GetParam();
    std::vector<fs::path> files = {
        input("a.sta", statementFile("20", {"R;NL01;1.00;CRDT;2024-01-01"}))};
    if (c.secondUnrecognised)
        files.push_back(input("b.txt", "plain text"));
    chooseFiles(files);
    script().throwOn = c.throwOn;
    script().errorText = c.readerError;
    testsupport::ScriptedDialogsGuard dialogs;
    std::string shown;
    Seen seen;
    runWindow(seen, readAndCloseErrorWindow(shown));
    EXPECT_FALSE(StatusBANK::IsOpen());
    EXPECT_NE(shown.find(c.shownPart), std::string::npos) << shown;
    EXPECT_EQ(dialogs->messages.size(), c.secondUnrecognised ? 1u : 0u);
    EXPECT_TRUE(CAMTMT940::sERROR.Empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatusBANKFailure,
    ::testing::Values(FailureCase{"ReaderThrows", "a.sta", "", false, "kapot bestand a.sta"},
                      FailureCase{"ErrorsBeforeUnrecognised", "", "fout in regel 2\n", true,
                                  "fout in regel 2"}),
    [](const auto &info) { return std::string(info.param.name); });

// Started as the Open button starts it, with the real readers: the end of
// the import says what it kept. With errors their window shows the summary
// after them; without, a message box shows it alone.
TEST_F(StatusBANKTest, TheEndOfAnImportSaysWhatItKept)
{
    CAMTMT940class::SetFactory({});
    const std::string statement = ":20:X\n:25:NL12BANK0123456789\n:28C:7\n:60F:C240105EUR1,00\n"
                                  ":61:240105C1,00NTRFREF\n:62F:C240105EUR2,00\n";
    const std::string camt =
        platform::ReadFileBytes(fs::path(SALDIVO_FIXTURES) / "camt" / "batch.053.xml");
    const std::string cut = camt.substr(0, camt.find("<Ntry>") + 40);
    const std::string cutLine = std::to_string(1 + std::count(cut.begin(), cut.end(), '\n'));
    struct Case
    {
        const char *name;
        std::vector<std::pair<std::string, std::string>> files;
        std::string errorStart; // "" when no error window opens
        std::string summary;
    } cases[] = {
        {"twice",
         {{"a.sta", statement}, {"b.sta", statement}},
         "",
         "Opgeslagen: a.sta, b.sta\nDe geladen gegevensset is vervangen.\n\n1 afschrift stond "
         "al in de gegevensset; de boekingen ervan staan er nu dubbel in:\nb.sta: "
         "NL12BANK0123456789, afschrift 7 (ook in a.sta)"},
        {"no entries",
         {{"empty.sta", ":20:X\n:25:NL12BANK0123456789\n:28C:1\n:60F:C240105EUR1,00\n"
                        ":62F:C240105EUR1,00\n"}},
         "",
         "Zonder boekingen: empty.sta\nDe geladen gegevensset is ongewijzigd."},
        {"one cut of three",
         {{"a.xml", camt}, {"b.xml", cut}, {"c.sta", statement}},
         // What happened to the file, as the summary below says it.
         "Bestand b.xml is niet ingelezen: de XML is afgebroken op regel " + cutLine +
             ".\nEr is niets uit dit bestand opgeslagen.\nTechnische melding: no element found",
         "Opgeslagen: a.xml, c.sta\nNiet opgeslagen: b.xml\nDe geladen gegevensset is vervangen."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScriptedDialogsGuard dialogs;
        std::vector<fs::path> chosen;
        for (const auto &[name, bytes] : c.files)
            chosen.push_back(input(name, bytes));
        dialogs->openAnswers.push_back(chosen);
        std::string shown;
        Driver driver(readAndCloseErrorWindow(shown));
        DECLenFUNCT::OpenBank();
        QApplication::processEvents();
        EXPECT_FALSE(driver.timedOut);
        if (c.errorStart.empty()) {
            EXPECT_EQ(shown, "");
            ASSERT_EQ(dialogs->messages.size(), 1u);
            EXPECT_EQ(dialogs->messages[0].kind, platform::MessageKind::Information);
            EXPECT_EQ(dialogs->messages[0].text, c.summary);
        } else {
            EXPECT_TRUE(dialogs->messages.empty());
            EXPECT_EQ(shown.find(c.errorStart), 0u) << shown;
            const std::string tail = "\n\n" + std::string(87, '-') + "\n\n" + c.summary;
            EXPECT_TRUE(shown.ends_with(tail)) << shown;
        }
    }
}

// The end of an import in every interface language, started as the Open
// button starts it: the error window's first sentence says what happened to
// the cut file in that language, the parser's English phrase comes last, and
// the summary agrees with it; the box of a file not recognised says whether
// the loaded data set changed.
TEST_F(StatusBANKTest, TheEndOfAnImportSpeaksTheInterfaceLanguage)
{
    CAMTMT940class::SetFactory({});
    LanguageTexts::LanguageDatabase texts;
    ASSERT_TRUE(texts.Open(platform::SpecialFolder::Resources().Child("Language.db").Path()));
    const std::string statement = ":20:X\n:25:NL12BANK0123456789\n:28C:7\n:60F:C240105EUR1,00\n"
                                  ":61:240105C1,00NTRFREF\n:62F:C240105EUR2,00\n";
    const std::string camt =
        platform::ReadFileBytes(fs::path(SALDIVO_FIXTURES) / "camt" / "batch.053.xml");
    const std::string cut = camt.substr(0, camt.find("<Ntry>") + 40);
    const std::string cutLine = std::to_string(1 + std::count(cut.begin(), cut.end(), '\n'));
    const std::vector<std::string> before = DECLenFUNCT::sTeksten;
    std::vector<std::string> firstLines;
    // The Dutch words of what the error window shows, without the values put in.
    std::vector<std::string> nl(301), dutch;
    ASSERT_TRUE(texts.ReadTexts("NL", nl));
    for (int n : {98, 99, 105, 106, 114, 116, 240, 241, 243}) {
        const std::string &text = nl[size_t(n)];
        for (size_t from = 0, to; from < text.size(); from = to + 2) {
            to = std::min(text.find('%', from), text.size());
            const std::string piece(platform::TrimView(text.substr(from, to - from)));
            if (piece.size() > 3)
                dutch.push_back(piece);
        }
    }
    ASSERT_GE(dutch.size(), 9u);
    for (std::string_view code : LanguageTexts::kCodes) {
        SCOPED_TRACE(std::string(code));
        std::vector<std::string> t(301);
        ASSERT_TRUE(texts.ReadTexts(code, t));
        for (const JobMessages::Numbered &n : {JobMessages::kErrorTitle, JobMessages::kToClipboard})
            if (code == "NL") {
                EXPECT_EQ(t[size_t(n.number)], n.dutch);
            }
        // The program's own Dutch texts are the table's.
        for (const ReaderMessages::Numbered &n :
             {ReaderMessages::kNotRead, ReaderMessages::kCutOff, ReaderMessages::kNotWellFormed,
              ReaderMessages::kCharacterNotAllowed, ReaderMessages::kTagMismatch,
              ReaderMessages::kUnknownEntity, ReaderMessages::kEntityDeclared,
              ReaderMessages::kUnreadable, ReaderMessages::kNotWritten,
              ReaderMessages::kNothingKept, ReaderMessages::kTechnical}) {
            EXPECT_FALSE(t[size_t(n.number)].empty()) << n.number;
            if (code == "NL") {
                EXPECT_EQ(t[size_t(n.number)], n.dutch);
            }
        }
        DECLenFUNCT::sTeksten = t;
        auto put = [](std::string text, const std::string &value) {
            return text.replace(text.find("%1"), 2, value);
        };
        std::string first = t[105];
        first.replace(first.find("%2"), 2, put(t[106], cutLine));
        first = put(first, "b.xml");
        firstLines.push_back(first);

        testsupport::ScriptedDialogsGuard dialogs;
        dialogs->openAnswers.push_back(
            {input("a.xml", camt), input("b.xml", cut), input("c.sta", statement)});
        std::string shown;
        std::vector<std::string> words; // the window's title and its buttons
        {
            Driver driver([&words, read = readAndCloseErrorWindow(shown)] {
                if (WindowError *e = visibleErrorWindow())
                    words = {e->windowTitle().toStdString(), e->PBklembord()->text().toStdString(),
                             e->PBok()->text().toStdString()};
                return read();
            });
            DECLenFUNCT::OpenBank();
            QApplication::processEvents();
            EXPECT_FALSE(driver.timedOut);
        }
        EXPECT_EQ(words, (std::vector<std::string>{t[98], t[99], "OK"}));
        words.push_back(shown);
        for (const std::string &piece : code == "NL" ? std::vector<std::string>{} : dutch)
            for (const std::string &said : words)
                EXPECT_EQ(said.find(piece), std::string::npos) << piece << " in " << said;
        EXPECT_EQ(shown, first + "\n" + t[114] + "\n" + t[116] + " no element found\n\n" +
                             std::string(87, '-') + "\n\n" + t[240] + " a.xml, c.sta\n" + t[241] +
                             " b.xml\n" + t[243]);

        dialogs->messages.clear();
        dialogs->openAnswers.push_back(
            {input("a.sta", statement), input("b.txt", "hello"), input("c.sta", statement)});
        {
            Driver driver(std::function<bool()>{});
            DECLenFUNCT::OpenBank();
            QApplication::processEvents();
            EXPECT_FALSE(driver.timedOut);
        }
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].text,
                  t[117] + "\n\nb.txt\n\n" + t[118] + "\nc.sta\n\n" + t[243]);
    }
    DECLenFUNCT::sTeksten = before;
    // Each language has its own words for it.
    std::sort(firstLines.begin(), firstLines.end());
    EXPECT_EQ(std::unique(firstLines.begin(), firstLines.end()), firstLines.end());
}

TEST(WindowErrorTest, CentresOnTheMainWindowWithTheErrorText)
{
    QWidget main;
    main.setGeometry(10, 20, 740, 517); // an odd difference drops the half
    platform::SetMainWindow(&main);
    CAMTMT940::sERROR.Set("regel 1\nregel 2");
    QPoint pos;
    std::string text;
    QTimer::singleShot(0, [&] {
        WindowError *e = visibleErrorWindow();
        if (!e)
            return; // the watchdog below ends the window and the checks fail
        pos = e->pos();
        text = e->TFerror()->toPlainText().toStdString();
        QWidget *closer = e;
        closer->close(); // the title bar's close button
    });
    WindowError *window = WindowError::Instance();
    QTimer::singleShot(5000, window, [window] { window->PBok_Action(); });
    window->ShowModal();
    platform::SetMainWindow(nullptr);
    CAMTMT940::sERROR.Clear();
    EXPECT_EQ(pos, QPoint(10 + 134, 20 + 109));
    EXPECT_EQ(text, "regel 1\nregel 2");
}

TEST(StatusBANKDisplay, ProgressAndCounters)
{
    EXPECT_DOUBLE_EQ(StatusBANK::ProgressPercent(3, 8), 37.5);
    EXPECT_DOUBLE_EQ(StatusBANK::ProgressPercent(12, 0), 0.0);
    EXPECT_DOUBLE_EQ(StatusBANK::ProgressPercent(9, 8), 100.0);
    EXPECT_DOUBLE_EQ(StatusBANK::ProgressPercent(-1, 8), 0.0);
    EXPECT_EQ(StatusBANK::CounterText(25000, 25000), "25000 / 25000");
    EXPECT_EQ(StatusBANK::CounterText(12, 0), "12 / 0");
    EXPECT_EQ(StatusBANK::CounterText(-3, 7), "-3 / 7");
    // The bytes an import's bar stands for, in one unit by the size of the whole.
    const struct
    {
        double percent;
        int64_t total;
        const char *text;
    } bytes[] = {
        {30, 498'000'000, "149 / 498 MB"}, {100, 498'400'000, "498 / 498 MB"},
        {99.9, 10'000'000, "9 / 10 MB"},   {37.5, 12'000, "4 / 12 kB"},
        {100, 9'999, "9999 / 9999 B"},     {0, 0, "0 / 0 B"},
        {140, 200, "200 / 200 B"},         {-5, 200, "0 / 200 B"},
    };
    for (const auto &b : bytes)
        EXPECT_EQ(StatusBANK::ByteCounterText(b.percent, b.total), b.text) << b.percent;
}

} // namespace

TEST(StatusBANKText, NotRecognisedNamesTheFileAndTheFilesNotRead)
{
    std::vector<platform::FolderItem> files;
    for (int k = 0; k < 16; ++k)
        files.emplace_back("/in/f" + std::to_string(k) + ".sta");
    const std::string lead = "Bestand werd niet herkend als een bankbestand!\n\n";
    const std::string unchanged = "\n\nDe geladen gegevensset is ongewijzigd.";
    const std::string replaced = "\n\nDe geladen gegevensset is vervangen.";
    EXPECT_EQ(StatusBANK::NotRecognisedText(files, 15, true), lead + "f15.sta" + replaced);
    EXPECT_EQ(StatusBANK::NotRecognisedText(files, 14, false),
              lead + "f14.sta\n\nDaarom is dit bestand niet ingelezen:\nf15.sta" + unchanged);
    const std::string many = StatusBANK::NotRecognisedText(files, 1, true);
    EXPECT_EQ(many, lead +
                        "f1.sta\n\nDaarom zijn deze bestanden niet ingelezen:\nf2.sta\nf3.sta\n"
                        "f4.sta\nf5.sta\nf6.sta\nf7.sta\nf8.sta\nf9.sta\nf10.sta\nf11.sta\n"
                        "en nog 4 bestanden" +
                        replaced);
    // A name of any length shows only its start.
    files[0] = platform::FolderItem("/in/" + std::string(5000, 'a') + ".sta");
    EXPECT_LT(StatusBANK::NotRecognisedText(files, 0, false).size(), 2000u);
}
