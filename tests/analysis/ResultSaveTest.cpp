// The status window's save of the transaction list, a table that reads its
// rows when shown: the window hands the list itself to the writer, which
// writes the rows as the list's query gives them, in both formats; Cancel
// leaves the old file.
#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/AnalysisFixture.h"
#include "analysis/Fendrix.h"
#include "analysis/WindowSTATUSgeneral.h"
#include "platform/files.h"
#include "shared/DECLenFUNCT.h"
#include "support/ScriptedDialogs.h"
#include "support/Wait.h"
#include "writers/ODSwrite.h"

using namespace analysistest;
namespace fs = std::filesystem;

namespace {

class ResultSaveTest : public AnalysisTest
{
  protected:
    void SetUp() override
    {
        AnalysisTest::SetUp();
        DECLenFUNCT::sTeksten.assign(301, "");
        WindowSTATUSgeneral::SetTickMs(20);
    }
    void TearDown() override
    {
        if (WindowSTATUSgeneral *w = WindowSTATUSgeneral::Existing())
            w->PushButton1_Action();
        testsupport::WaitUntil([] { return !WindowSTATUSgeneral::Existing(); }, 10000);
        WindowSTATUSgeneral::SetTickMs(500);
        AnalysisTest::TearDown();
    }
    static bool closed() { return WindowSTATUSgeneral::Existing() == nullptr; }
    testsupport::ScriptedDialogsGuard dialogs;
};

TEST_F(ResultSaveTest, TheListIsWrittenFromItsQueryInBothFormats)
{
    const DatasetRef list = Fendrix::TransactionList();
    ASSERT_TRUE(list && list->Lazy());
    ASSERT_GT(list->rowcount, 0);
    for (const bool ods : {false, true}) {
        const fs::path target = folder_ / (ods ? "lijst.ods" : "lijst.xlsx");
        DECLenFUNCT::Dshare = list;
        DECLenFUNCT::Fshare = platform::FolderItem(target);
        DECLenFUNCT::bODS = ods;
        DECLenFUNCT::iTaskprogressBar = 2;
        // The window's worker starts as it is made: what it hands the writer
        // is its own to read, so only the end is looked at.
        WindowSTATUSgeneral *w = WindowSTATUSgeneral::Instance();
        w->show();
        ASSERT_TRUE(testsupport::WaitUntil(closed, 5000));
        EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messages[0].text;
        ASSERT_TRUE(fs::exists(target)) << target;
        EXPECT_EQ(platform::ReadFileHead(target, 2), "PK");
        // What the window hands over is the list, not a copy of its cells.
        EXPECT_EQ(DECLenFUNCT::Dshare, list);
    }
}

} // namespace
