// Statements whose entries carry booking dates before their opening date
// (the MT940 date of an entry line is a value date; CODA banks book so too):
// every export keeps the balances the bank wrote, as the program's own
// import of the export and ofxdump read them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ToolRun.h"
#include "platform/db.h"
#include "platform/text.h"
#include "statements/CAMTMT940.h"
#include "statements/Money.h"
#include "support/DataFolder.h"
#include "support/WriterTestSupport.h"

namespace fs = std::filesystem;

namespace {

struct Source
{
    const char *file;
    int64_t opening, closing;              // the bank's, in cents
    std::vector<int64_t> amounts;          // the signed entries, in order
    const char *openingText, *closingText; // as the XHTML report shows them (C locale)
};

const Source kSources[] = {
    // Opening 1,000.00 on 10 January, entries of the 8th, 9th and 10th.
    {"early-entries.sta", 100000, 120956, {20000, -1000, 1956}, "1000.00 C", "1209.56 C"},
    // Opening -20.00 on 5 March, entries of the 1st and 3rd.
    {"early-entries.cod", -2000, 4500, {7000, -500}, "-20.00 D", "45.00 C"},
};

struct Target
{
    const char *name, *code;
    int64_t bank;
    bool readBack; // the program's own import reads this form
};

const Target kTargets[] = {
    {"report.htm", "96", 1, false}, {"statement.ofx", "11", 1, true}, {"ing.sta", "20", 1, true},
    {"abnamro.sta", "20", 2, true}, {"rabobank.940", "20", 3, true},  {"form4.940", "20", 4, false},
    {"camt1.xml", "10", 1, true},   {"camt2.xml", "10", 2, true},     {"camt3.xml", "10", 3, true},
    {"camt4.xml", "10", 4, true},   {"camt99.xml", "10", 99, true},   {"camt7.xml", "10", 7, true},
};

struct Imported
{
    std::vector<int64_t> amounts;
    int64_t opening = 0, closing = 0;
    bool hasOpening = false, hasClosing = false;
};

// What an import left in data.sqlite: the signed entries and the statement's
// opening (PRCD, else OPBD) and closing (CLBD).
Imported imported(const fs::path &file)
{
    Imported f;
    platform::Database db(file);
    EXPECT_TRUE(db.Connect());
    platform::Statement rows = db.Prepare("SELECT " + std::string(Money::kSignedCentsSql) +
                                          " FROM Transactions ORDER BY rowid");
    while (rows.Step())
        f.amounts.push_back(rows.ColumnInt(0));
    platform::Statement balances =
        db.Prepare("SELECT Tp, (CASE WHEN CdtDbtInd='CRDT' THEN 1 ELSE -1 END) * "
                   "CAST(ROUND(Amt * 100) AS INTEGER) FROM Balansen "
                   "WHERE Tp IN ('PRCD','OPBD','CLBD') ORDER BY Tp = 'OPBD', rowid");
    while (balances.Step()) {
        const bool closing = balances.ColumnText(0) == "CLBD";
        if (closing ? f.hasClosing : f.hasOpening)
            continue;
        (closing ? f.closing : f.opening) = balances.ColumnInt(1);
        (closing ? f.hasClosing : f.hasOpening) = true;
    }
    return f;
}

class BankBalances : public writertest::WriterTest
{
  protected:
    // Imports file into a fresh data folder of this name; its data.sqlite.
    fs::path importInto(const std::string &folder, const fs::path &file)
    {
        const fs::path data = testsupport::UseFreshDataFolder(folder) / "data.sqlite";
        RunImportJob(file);
        EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        return data;
    }
};

TEST_F(BankBalances, EveryExportKeepsTheBanksOpeningAndClosing)
{
    const fs::path ofxdump = writertest::FindTool("ofxdump");
    for (const Source &s : kSources) {
        SCOPED_TRACE(s.file);
        const fs::path fixture = fs::path(SALDIVO_FIXTURES) / "writers" / s.file;
        const Imported source = imported(importInto(std::string("source-") + s.file, fixture));
        ASSERT_TRUE(source.hasOpening && source.hasClosing);
        ASSERT_EQ(source.opening, s.opening);
        ASSERT_EQ(source.closing, s.closing);
        ASSERT_EQ(source.amounts, s.amounts);
        for (const Target &t : kTargets) {
            SCOPED_TRACE(t.name);
            importInto(std::string("source-") + s.file, fixture);
            const fs::path file = outFolder() / (std::string(s.file) + "." + t.name);
            RunExportJob(t.code, t.bank, file);
            ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
            const std::string text = writertest::FileText(file);
            const std::string code = t.code;
            if (code == "96") {
                EXPECT_NE(text.find(std::string(s.openingText) + "</td>"), std::string::npos);
                EXPECT_NE(text.find(std::string(s.closingText) + "</td>"), std::string::npos);
            }
            if (code == "20") {
                // The closing line carries the bank's amount (Rabobank pads it with zeros).
                const std::string amount =
                    platform::ReplaceAll(Money::AbsoluteText(s.closing), ".", ",");
                const size_t at = text.find("\r\n:62F:");
                ASSERT_NE(at, std::string::npos) << text;
                std::string line = text.substr(at + 2, text.find("\r\n", at + 2) - at - 2);
                EXPECT_EQ(line.substr(5, 1), s.closing > 0 ? "C" : "D") << line;
                EXPECT_TRUE(platform::EndsWith(line, "EUR" + amount) ||
                            platform::EndsWith(line, "0" + amount))
                    << line;
            }
            if (code == "10") {
                EXPECT_EQ(writertest::CamtSchemaErrors(file, t.bank), "");
            }
            if (code == "11" && !ofxdump.empty()) {
                const fs::path out = outFolder() / "ofxdump.out";
                ASSERT_EQ(writertest::RunTool({ofxdump.string(), file.string()}, out), 0);
                const std::string dump = writertest::FileText(out);
                EXPECT_NE(dump.find("Ledger balance: " + Money::SignedText(s.closing)),
                          std::string::npos)
                    << dump;
            }
            if (!t.readBack)
                continue;
            const Imported back = imported(importInto(std::string("back-") + t.name, file));
            EXPECT_EQ(back.amounts, s.amounts);
            EXPECT_EQ(back.opening, s.opening);
            EXPECT_EQ(back.closing, s.closing);
        }
    }
}

} // namespace
