// A two-account MT940 file of quiet days: statements with an opening and a
// closing balance and no entry, one account without any movement. Imported
// by the program and saved as the statement workbook, both accounts stand in
// it with every statement's balance, for openpyxl and LibreOffice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db.h"
#include "platform/files.h"
#include "statements/CAMTMT940.h"
#include "support/WriterTestSupport.h"
#include "writers/SpreadsheetTools.h"
#include "writers/XLSXWriteExcel.h"

namespace fs = std::filesystem;
using sheettest::Find;

namespace {

class QuietStatements : public writertest::WriterTest
{
};

TEST_F(QuietStatements, BothAccountsOfAQuietMt940StandInTheWorkbook)
{
    if (!sheettest::HavePythonModule("openpyxl"))
        GTEST_SKIP() << "python3-openpyxl is not installed (scripts/setup)";
    // The form a bank sends for accounts without movements: a statement per
    // account and day, :60F: and :62F: and no :61:; the first account moved
    // once on the first day.
    const fs::path source = folder() / "stil.sta";
    auto statement = [](const std::string &account, const std::string &number,
                        const std::string &opening, const std::string &entry,
                        const std::string &closing) {
        return "{1:F01BANKNL2AXXXX0000000000}{2:I940BANKNL2AXXXXN}{4:\r\n:20:MT940-" + number +
               "\r\n:25:" + account + "\r\n:28C:" + number + "/001\r\n:60F:" + opening + "\r\n" +
               entry + ":62F:" + closing + "\r\n-}\r\n";
    };
    platform::WriteFileBytes(
        source,
        statement("NL12BANK0123456789", "00063", "C240303EUR1500,00",
                  ":61:2403040304C23,45NTRFNONREF//1\r\n:86:Rente\r\n", "C240304EUR1523,45") +
            statement("NL12BANK0123456789", "00064", "C240304EUR1523,45", "", "C240305EUR1523,45") +
            statement("NL98BANK0987654321", "00011", "D240303EUR80,10", "", "D240304EUR80,10") +
            statement("NL98BANK0987654321", "00012", "D240304EUR80,10", "", "D240305EUR80,10"));
    RunImportJob(source);
    ASSERT_EQ(CAMTMT940::sERROR.Get(), "");
    {
        platform::Database db(CAMTMT940::StatementDatabaseFile().Path());
        ASSERT_TRUE(db.Connect());
        ASSERT_EQ(db.ScalarText("SELECT COUNT(*) FROM Transactions").value_or("?"), "1");
        ASSERT_EQ(db.ScalarText("SELECT COUNT(DISTINCT StmtIBAN) FROM Balansen").value_or("?"), "2")
            << "the reader stores the balances of both accounts";
    }
    writers::iExcelQueryPauseMs = 0;
    const fs::path target = folder() / "stil.xlsx";
    RunExportJob("95", 1, target);
    writers::iExcelQueryPauseMs = 1000;
    EXPECT_EQ(CAMTMT940::sERROR.Get(), "");
    const auto cells = sheettest::XlsxCells(target);
    struct Case
    {
        const char *cell, *value;
    } cases[] = {
        {"A2", ""}, // the entry of statement 63 (no message id in MT940)
        {"K2", "23.45|n"},
        {"N2", "1523.45|n"},
        {"E3", "00064/001|s"},
        {"G3", "NL12BANK0123456789|s"},
        {"K3", ""},
        {"N3", "1523.45|n"},
        {"O3", "2024-03-05|d"},
        {"E4", "00011/001|s"},
        {"G4", "NL98BANK0987654321|s"},
        {"N4", "-80.1|n"},
        {"O4", "2024-03-04|d"},
        {"E5", "00012/001|s"},
        {"N5", "-80.1|n"},
        {"G6", ""},
    };
    for (const Case &c : cases) {
        const std::string at = std::string("Mutaties|") + c.cell + "|";
        const std::string line = Find(cells, at);
        if (!*c.value)
            EXPECT_EQ(line, "") << c.cell;
        else
            EXPECT_EQ(line.rfind(at + c.value + "|", 0), 0u) << line;
    }
    if (sheettest::HaveProgram("soffice")) {
        const std::string csv = sheettest::LibreOfficeCsv({target}, folder() / "csv")[0];
        EXPECT_NE(csv.find("NL12BANK0123456789"), std::string::npos) << csv;
        EXPECT_NE(csv.find("1523.45"), std::string::npos) << csv;
        EXPECT_NE(csv.find("NL98BANK0987654321"), std::string::npos) << csv;
        EXPECT_NE(csv.find("-80.1"), std::string::npos) << csv;
    }
}

} // namespace
