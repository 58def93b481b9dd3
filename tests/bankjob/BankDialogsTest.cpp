/*
 * Drives OpenBank and SaveBank with queued dialog answers in place of a user and checks what the
 * dialogs were offered and what the job left behind. A queued answer lets the call go on to the
 * import or export, and an empty queue stands for a cancel. Results are read from the scripted
 * dialogs, the shared state in CAMTMT940 and the settings kept by DECLenFUNCT, so the fixture has
 * to set up the data folder first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "StatementsTestSupport.h"
#include "bankjob/BankDialogs.h"
#include "bankjob/StatusBANK.h"
#include "bankjob/WindowError.h"
#include "platform/files.h"
#include "platform_ui/ui.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;
using stmttest::script;
using stmttest::statementFile;

namespace {

// The opener and the status timings are shared by the whole process, so TearDown puts back what
// SetUp changed, in reverse order.
class BankDialogsTest : public stmttest::DataFolderTest
{
  protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        StatusBANK::SetTimings(10, 10, 10);
        // The lambda holds a pointer to this fixture, so it must be out of use before the fixture
        // is destroyed. It only records the path and reports success.
        previousOpener_ = BankDialogs::SetOpener([this](const std::string &p) {
            opened.push_back(p);
            return true;
        });
    }
    void TearDown() override
    {
        BankDialogs::SetOpener(previousOpener_);
        StatusBANK::ResetTimings();
        DataFolderTest::TearDown();
    }
    std::vector<std::string> opened;
    testsupport::ScriptedDialogsGuard dialogs;

  private:
    BankDialogs::Opener previousOpener_;
};

TEST_F(BankDialogsTest, ImportStartsInDocumentsThenInTheLastFolder)
{
    // The dialog answers b.sta before A.xml, yet A.xml must be read first: the job sets the order,
    // not the dialog.
    fs::path a = input("b.sta", statementFile("20", {"R;NL01;1.00;CRDT;2024-01-01"}));
    fs::path b = input("A.xml", statementFile("10", {"R;NL01;2.00;CRDT;2024-01-02"}));
    dialogs->openAnswers.push_back({a, b});
    DECLenFUNCT::OpenBank();
    ASSERT_EQ(dialogs->startFolders.size(), 1u);
    EXPECT_EQ(dialogs->startFolders[0], platform::SpecialFolder::Documents().Path());
    ASSERT_EQ(dialogs->fileTypes[0].size(), 1u);
    EXPECT_EQ(dialogs->fileTypes[0][0].name, "bankbestanden");
    EXPECT_EQ(dialogs->fileTypes[0][0].extensions,
              (std::vector<std::string>{"xml", "txt", "940", "swi", "sta", "pcc", "cod", "coda",
                                        "mt940", "ofx"}));
    EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("OpenFolder"), a.parent_path().string());
    EXPECT_EQ(script().opened, (std::vector<std::string>{"A.xml", "b.sta"}));
    EXPECT_EQ(CAMTMT940::sGetBANKalgemeen("transactions"), "2");
    EXPECT_FALSE(StatusBANK::IsOpen());

    // The dialog starts in the folder remembered from the import before it. The list which that
    // import filled must end up empty after the cancel, not keep the old files.
    DECLenFUNCT::OpenBank(); // cancelled this time
    ASSERT_EQ(dialogs->startFolders.size(), 2u);
    EXPECT_EQ(dialogs->startFolders[1], a.parent_path());
    EXPECT_TRUE(CAMTMT940::fBankFiles.empty());
}

TEST_F(BankDialogsTest, AStoredFolderThatIsGoneFallsBack)
{
    // Both settings name a folder that does not exist, and the fallbacks differ: Documents for
    // opening, Desktop for saving.
    DECLenFUNCT::SetALGEMEEN("OpenFolder", (testsupport::home() / "gone").string());
    DECLenFUNCT::SetALGEMEEN("SaveFolder", (testsupport::home() / "gone").string());
    DECLenFUNCT::OpenBank();
    DECLenFUNCT::SaveBank("95");
    ASSERT_EQ(dialogs->startFolders.size(), 2u);
    EXPECT_EQ(dialogs->startFolders[0], platform::SpecialFolder::Documents().Path());
    EXPECT_EQ(dialogs->startFolders[1], platform::SpecialFolder::Desktop().Path());
}

struct FormatCase
{
    const char *code, *suggestion, *typeName, *extension;
};

// Readable and stable in test names and listings (not the struct's raw bytes).
void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.code << " " << c.suggestion;
}

class SaveBankFormats : public BankDialogsTest, public ::testing::WithParamInterface<FormatCase>
{
};

// No save answer is queued here. The action and the bank type are set all the same, but the file
// list stays empty and neither LASTEXPORT nor the opener is touched.
TEST_P(SaveBankFormats, CancelStartsNoJobButKeepsTheChoice)
{
    const auto &c = GetParam();
    DECLenFUNCT::SaveBank(c.code);
    ASSERT_EQ(dialogs->saveSuggestions.size(), 1u);
    EXPECT_EQ(dialogs->saveSuggestions[0], c.suggestion);
    EXPECT_EQ(dialogs->fileTypes[0][0].name, c.typeName);
    EXPECT_EQ(dialogs->fileTypes[0][0].extensions, (std::vector<std::string>{c.extension}));
    // Without a stored SaveFolder the dialog starts in Documents, whereas a stored folder that has
    // gone leads to Desktop.
    EXPECT_EQ(dialogs->startFolders[0], platform::SpecialFolder::Documents().Path());
    EXPECT_EQ(CAMTMT940::sBANKactie.Get(), "WRITE");
    EXPECT_EQ(CAMTMT940::sBANKtype.Get(), c.code);
    EXPECT_TRUE(CAMTMT940::fBankFiles.empty());
    EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("LASTEXPORT"), "");
    EXPECT_TRUE(opened.empty());
}

// The extension becomes the test name: it differs per case and holds only letters, as GoogleTest
// wants unique names without punctuation.
INSTANTIATE_TEST_SUITE_P(Formats, SaveBankFormats,
                         ::testing::Values(FormatCase{"95", "output.XLSX", "XLSX/Excel", "xlsx"},
                                           FormatCase{"96", "output.HTM", "HTM/Webpage", "htm"},
                                           FormatCase{"10", "output.XML", "XML/CAMT053", "xml"},
                                           FormatCase{"20", "output.TXT", "TEXT/MT940", "txt"},
                                           FormatCase{"11", "output.OFX",
                                                      "OFX/Open Financial Exchange", "ofx"}),
                         [](const auto &info) { return std::string(info.param.extension); });

TEST_F(BankDialogsTest, HtmlReportOpensAfterASuccessfulExportOnly)
{
    fs::path folder = testsupport::home() / "exports";
    fs::create_directories(folder);
    fs::path report = folder / "r.htm";
    dialogs->saveAnswers.push_back(report);
    DECLenFUNCT::SaveBank("96");
    EXPECT_EQ(platform::ReadFileBytes(report), "<html></html>");
    EXPECT_EQ(opened, (std::vector<std::string>{report.string()}));
    EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("SaveFolder"), folder.string());
    EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("LASTEXPORT"), "96");

    // A writer that fails: the stand-in writers report that they are missing,
    // and the error window shows it.
    CAMTMT940class::SetFactory({});
    fs::path second = folder / "s.htm";
    dialogs->saveAnswers.push_back(second);
    // The timer can fire only while SaveBank runs an event loop. It then finds the visible error
    // window and presses its OK button, so the call can return without a user.
    int errorWindows = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *e = qobject_cast<WindowError *>(w); e && e->isVisible()) {
                ++errorWindows;
                e->PBok()->click();
            }
    });
    closer.start(5);
    DECLenFUNCT::SaveBank("96");
    closer.stop();
    EXPECT_EQ(errorWindows, 1);
    // Still only the path of the first export: a failed export must not open its report.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(dialogs->startFolders.back(), folder);

    // Other formats open nothing.
    stmttest::useTestStatements();
    dialogs->saveAnswers.push_back(folder / "x.ofx");
    DECLenFUNCT::SaveBank("11");
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("LASTEXPORT"), "11");
}

} // namespace
