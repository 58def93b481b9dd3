// The exports started from the main window's Export button, headless, with a
// scripted save dialog; the job window runs the writer on its worker.
#include "shell/MainWindowFixture.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>

#include <cstdlib>
#include <ctime>

#include "bankjob/BankDialogs.h"
#include "bankjob/StatusBANK.h"
#include "bankjob/WindowError.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "statements/CAMTMT940.h"
#include "support/StatementDbBuilder.h"
#include "support/TestClock.h"
#include "support/WriterTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Fixture for exports whose outcome depends on process-wide settings: the opener, the clock, the
// locale and the job window's timings. SetUp replaces each of them and TearDown puts them back, so
// no other test inherits them.
class ExportButton : public MainWindowFixture
{
  protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        StatusBANK::SetTimings(5, 5, 5);
        // Records the path and reports success, so no viewer starts. The lambda holds this, which
        // is why TearDown must put the previous opener back before the fixture is destroyed.
        previousOpener_ = BankDialogs::SetOpener([this](const std::string &p) {
            opened.push_back(p);
            return true;
        });
        // A fixed moment, so what an export takes from the clock is the same on every run and can
        // be compared with a golden file.
        testsupport::SetTestClockAt(2024, 5, 6, 7, 8, 9);
        // Copied into a string before setenv, which may invalidate the pointer getenv gave. An
        // empty optional means the variable was not set, which TearDown restores with unsetenv
        // rather than with an empty value.
        const char *l = std::getenv("LC_ALL");
        locale_ = l ? std::optional<std::string>(l) : std::nullopt;
        setenv("LC_ALL", "C", 1);
        fs::create_directories(exports());
    }
    void TearDown() override
    {
        platform::SetTestClock(std::nullopt);
        if (locale_)
            setenv("LC_ALL", locale_->c_str(), 1);
        else
            unsetenv("LC_ALL");
        BankDialogs::SetOpener(previousOpener_);
        StatusBANK::ResetTimings();
        fs::remove_all(exports());
        MainWindowFixture::TearDown();
    }
    static fs::path dataFile() { return dataFolder() / "data.sqlite"; }
    static fs::path exports() { return testsupport::home() / "exports"; }

    // Presses Export with the format's button checked and target answered in
    // the save dialog; gives the texts of the error windows that showed.
    std::vector<std::string> exportWith(QRadioButton *format, const fs::path &target,
                                        const std::function<void()> &duringJob = {})
    {
        format->setChecked(true);
        // Set before the click, because the dialog asks for its answer while the click is being
        // handled.
        shown().saveAnswers = {target};
        std::vector<std::string> errors;
        // The click below returns only when the export is over, so error windows have to be
        // answered from inside it: the timer fires in the event loops that run meanwhile.
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *e = qobject_cast<WindowError *>(w); e && e->isVisible()) {
                    // The text is read before OK closes the window; the visibility test keeps a
                    // closed window that still exists from being counted again.
                    errors.push_back(e->TFerror()->toPlainText().toStdString());
                    e->PBok()->click();
                }
            // Runs on every tick while the job window is open, so a callback that must act once
            // has to remember that itself.
            if (duringJob && StatusBANK::IsOpen())
                duringJob();
        });
        watcher.start(2);
        window_->PBexport()->click();
        watcher.stop();
        return errors;
    }
    // Only the target itself in the export folder: no temporary file was left.
    static void expectNoLeftovers(const fs::path &target)
    {
        // With an empty target every entry fails the comparison, so passing {} demands an empty
        // folder.
        for (const auto &e : fs::directory_iterator(exports()))
            EXPECT_EQ(e.path(), target) << "left behind: " << e.path();
    }

    // Each test fills this from start() before it calls exportWith, which clicks through it.
    Hoofdscherm *window_ = nullptr;
    std::vector<std::string> opened;

  private:
    BankDialogs::Opener previousOpener_;
    std::optional<std::string> locale_;
};

// One data set goes through the HTML, OFX and MT940 writers and each file is compared with its
// golden copy; MT940 is written three times, once for each bank menu item.
TEST_F(ExportButton, WritesEachFormat)
{
    window_ = start();
    writertest::BuildExportData(dataFile());

    const fs::path report = exports() / "rapport.htm";
    EXPECT_TRUE(exportWith(window_->RBexportHTML(), report).empty());
    writertest::ExpectGolden("report-C.htm", writertest::FileText(report));
    EXPECT_EQ(opened, (std::vector<std::string>{report.string()}))
        << "the report opens after it is written";

    const fs::path ofx = exports() / "afschrift.ofx";
    EXPECT_TRUE(exportWith(window_->RBexportOFX(), ofx).empty());
    writertest::ExpectGolden("statements.ofx", writertest::FileText(ofx));

    const std::pair<QAction *, int> banks[] = {
        {window_->MICAMT053B01(), 1}, {window_->MICAMT053B02(), 2}, {window_->MICAMT053B03(), 3}};
    for (const auto &[item, bank] : banks) {
        // The menu item selects the bank and must come before the export; the bank's number then
        // picks the golden file, such as mt940-2.txt for the second item.
        item->trigger();
        const fs::path mt940 = exports() / ("afschrift-" + std::to_string(bank) + ".txt");
        EXPECT_TRUE(exportWith(window_->RBexportMT940(), mt940).empty());
        writertest::ExpectGolden("mt940-" + std::to_string(bank) + ".txt",
                                 writertest::FileText(mt940));
    }
    // Still 1 after five exports: the report added the one entry, the OFX file and the three MT940
    // files none.
    EXPECT_EQ(opened.size(), 1u) << "only the report is opened";
}

TEST_F(ExportButton, WithoutADataSetSaysSoAndWritesNothing)
{
    window_ = start();
    const fs::path report = exports() / "rapport.htm";
    const auto errors = exportWith(window_->RBexportHTML(), report);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("geen bankgegevens geladen"), std::string::npos) << errors[0];
    EXPECT_FALSE(fs::exists(report));
    EXPECT_TRUE(opened.empty());
}

// A booking date that is no date makes the report fail on data, after the export has started, with
// an earlier report already at the target.
TEST_F(ExportButton, AFailureKeepsTheOldTarget)
{
    window_ = start();
    writertest::BuildExportData(dataFile());
    {
        // The inner scope closes this connection before the export reads the same file.
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        ASSERT_TRUE(db.Execute(
            "UPDATE Transactions SET BookgDt = 'morgen' WHERE StmtIBAN = 'NL05BANK0000000005'"));
    }
    const fs::path report = exports() / "rapport.htm";
    platform::WriteFileBytes(report, "vorig rapport");
    const auto errors = exportWith(window_->RBexportHTML(), report);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("NL05BANK0000000005"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("morgen"), std::string::npos) << errors[0];
    EXPECT_EQ(writertest::FileText(report), "vorig rapport");
    EXPECT_TRUE(opened.empty()) << "a report that failed is not opened";
    expectNoLeftovers(report);
}

// Cancels each format half-way and checks that the earlier file is still there, unchanged and
// alone.
TEST_F(ExportButton, CancelKeepsTheOldTarget)
{
    window_ = start();
    {
        // The rows are computed from their number i. For i = 1001 the account ends in 0 (1001 %
        // 7), the statement is 2 (1001 / 500 in whole numbers), the date is 2024-01-22 (1 + 1001 %
        // 28), and the amount is a debit of 10.01.
        testsupport::StatementDbBuilder db(dataFile());
        // Enough rows that the export is still running when Cancel comes.
        ASSERT_TRUE(db.Db().Execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
            "INSERT INTO Transactions (StmtIBAN, StmtElctrncSeqNb, StmtCcy, BookgDt, ValDt, "
            "CdtDbtInd, Details, "
            "Amt, PartyNm, Ustrd) SELECT 'NL01BANK000000000' || (i % 7), CAST(i / 500 AS TEXT), "
            "'EUR', "
            "'2024-01-' || printf('%02d', 1 + i % 28), '', CASE i % 2 WHEN 0 THEN 'CRDT' ELSE "
            "'DBIT' END, "
            "'false', i / 100.0, 'Naam ' || i, 'Omschrijving ' || i FROM n"));
    }
    const std::pair<QRadioButton *, const char *> formats[] = {
        {window_->RBexportHTML(), "rapport.htm"},
        {window_->RBexportOFX(), "a.ofx"},
        {window_->RBexportMT940(), "a.txt"}};
    for (const auto &[button, name] : formats) {
        const fs::path target = exports() / name;
        platform::WriteFileBytes(target, "vorige export");
        bool cancelled = false;
        exportWith(button, target, [&] {
            // A count above zero shows the writer is at work, so Cancel interrupts a running
            // export; the flag keeps later ticks from clicking again.
            if (!cancelled && CAMTMT940::iBANKcurrent.load() > 0) {
                cancelled = true;
                StatusBANK::Instance()->PBannuleren()->click();
            }
        });
        EXPECT_TRUE(cancelled) << name;
        EXPECT_LT(CAMTMT940::iBANKcurrent.load(), 300000) << name << ": the export ran to its end";
        EXPECT_EQ(writertest::FileText(target), "vorige export") << name;
        // With the target gone the folder has to be empty, so a temporary file under any name is
        // noticed.
        fs::remove(target);
        expectNoLeftovers({});
    }
    EXPECT_TRUE(opened.empty());
}

} // namespace
