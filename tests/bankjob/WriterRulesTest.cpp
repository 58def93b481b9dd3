// Rules every statement export keeps: one sign rule ("CRDT" alone is a
// credit), never an empty currency, and the ING summary over every row of
// the statement's account and sequence text.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "ToolRun.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/text.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "statements/Money.h"
#include "support/DataFolder.h"
#include "support/StatementDbBuilder.h"
#include "support/WriterTestSupport.h"

namespace fs = std::filesystem;
using testsupport::Rows;

namespace {

// Runs whole export jobs on small hand-made databases and judges the files they write. A test
// builds its rows, exports them to the output folder, reads the result as text or XML and, for
// some formats, imports it again to compare signed cents. The data folder in use and
// CAMTMT940::sERROR are shared state: an import moves to another folder, so the source must be
// built anew before the next export, and a failed job shows in sERROR. The column list fixes the
// order of the values in every row literal below.
const std::vector<std::string> kColumns = {"StmtIBAN", "StmtElctrncSeqNb", "StmtCcy", "BookgDt",
                                           "ValDt",    "CdtDbtInd",        "Details", "Amt"};

std::vector<std::string> linesOf(const std::string &text)
{
    // A text that ends in a line break leaves one empty piece at the end, so "a\r\nb\r\n" splits
    // into "a", "b" and "". Just that last piece is dropped; blank lines inside the text stay.
    std::vector<std::string> out = platform::Split(text, "\r\n");
    if (!out.empty() && out.back().empty())
        out.pop_back();
    return out;
}

// Adds the two halves of a round trip: exportTo writes a file from the current data folder, and
// readBack imports it elsewhere and returns what arrived.
class WriterRules : public writertest::WriterTest
{
  protected:
    // The signed cents of the rows an import of file left, in order.
    static std::vector<int64_t> readBack(const std::string &folder, const fs::path &file)
    {
        // The import needs a folder of its own, or its rows would join the source rows.
        // RunImportJob gets just the file, so this call also decides where the rows go.
        const fs::path data = testsupport::UseFreshDataFolder(folder) / "data.sqlite";
        RunImportJob(file);
        EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        platform::Database db(data);
        EXPECT_TRUE(db.Connect());
        // Whole cents compare exactly, where decimal amounts held as floating point might not. The
        // rowid order follows insertion, so the result lines up with the expected list.
        platform::Statement st = db.Prepare("SELECT " + std::string(Money::kSignedCentsSql) +
                                            " FROM Transactions ORDER BY rowid");
        std::vector<int64_t> out;
        while (st.Step())
            out.push_back(st.ColumnInt(0));
        return out;
    }
    fs::path exportTo(const std::string &code, int64_t bank, const std::string &name)
    {
        // The path is returned whether or not the job succeeded; callers look at sERROR before
        // they read the file.
        const fs::path target = outFolder() / name;
        RunExportJob(code, bank, target);
        return target;
    }
};

// The indicators a stored row may hold: only "CRDT" counts as a credit,
// exactly as spelt; every other one is a debit and is written as "DBIT".
TEST_F(WriterRules, OnlyCrdtIsACreditInEveryExport)
{
    // 10.00 as "CRDT" gives 1000. The three others, "DBIT", the empty text and lower-case "crdt",
    // are debits of 100, 200 and 400 cents. The amounts differ, so each wrong sign leads to a
    // different total.
    const std::vector<int64_t> expected = {1000, -100, -200, -400};
    auto build = [] {
        // The builder lives inside the lambda, so it is gone before the export opens the database.
        testsupport::StatementDbBuilder db(testsupport::UseFreshDataFolder("source") /
                                           "data.sqlite");
        db.Transactions(
            kColumns,
            Rows{{"NL01", "1", "EUR", "2024-01-02", "2024-01-02", "CRDT", "false", "10.00"},
                 {"NL01", "1", "EUR", "2024-01-03", "2024-01-03", "DBIT", "false", "1.00"},
                 {"NL01", "1", "EUR", "2024-01-04", "2024-01-04", "", "false", "2.00"},
                 {"NL01", "1", "EUR", "2024-01-05", "2024-01-05", "crdt", "false", "4.00"}});
        // Only the opening balance is stored, so the closing one has to be worked out: 100.00 +
        // 10.00 - 1.00 - 2.00 - 4.00 = 103.00.
        db.Balances({"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt", "Amt", "CdtDbtInd"},
                    Rows{{"NL01", "1", "PRCD", "2024-01-02", "100.00", "CRDT"}});
    };

    for (int64_t bank : {1, 2, 3, 4, 99, 7}) {
        SCOPED_TRACE("camt " + std::to_string(bank));
        // The previous round ended in readBack, which left its own folder in use.
        build();
        const fs::path file = exportTo("10", bank, "camt" + std::to_string(bank) + ".xml");
        ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        EXPECT_EQ(writertest::CamtSchemaErrors(file, bank), "");
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(file.c_str()));
        std::vector<std::string> entries;
        for (const auto &n : doc.select_nodes("//Ntry")) {
            const pugi::xml_node e = n.node();
            entries.push_back(std::string(e.child_value("CdtDbtInd")) + " " +
                              e.child("Amt").text().get());
            const pugi::xml_node tx = e.child("NtryDtls").child("TxDtls");
            // The details need not repeat the indicator, but where they do it must agree with the
            // entry's. A missing child is an empty node in pugixml, so the lookup also works for
            // entries without details.
            if (tx.child("CdtDbtInd")) {
                EXPECT_STREQ(tx.child_value("CdtDbtInd"), e.child_value("CdtDbtInd"));
            }
        }
        EXPECT_EQ(entries,
                  (std::vector<std::string>{"CRDT 10.00", "DBIT 1.00", "DBIT 2.00", "DBIT 4.00"}));
        // The summary is checked only where the form has one. Its three debits are 1.00 + 2.00 +
        // 4.00 = 7.00, so the empty and lower-case indicators must count as debits in the totals
        // too.
        if (const pugi::xml_node s = doc.select_node("//TxsSummry").node()) {
            EXPECT_STREQ(s.child("TtlCdtNtries").child_value("NbOfNtries"), "1");
            EXPECT_STREQ(s.child("TtlCdtNtries").child_value("Sum"), "10.00");
            EXPECT_STREQ(s.child("TtlDbtNtries").child_value("NbOfNtries"), "3");
            EXPECT_STREQ(s.child("TtlDbtNtries").child_value("Sum"), "7.00");
        }
        EXPECT_EQ(readBack("camt-back", file), expected);
    }

    for (int64_t bank : {1, 2, 3, 4, 99}) {
        SCOPED_TRACE("MT940 " + std::to_string(bank));
        build();
        const fs::path file = exportTo("20", bank, "mt940-" + std::to_string(bank));
        ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        std::string marks, closing;
        for (const std::string &l : linesOf(writertest::FileText(file))) {
            // The mark stands after the six-digit date, and the four of the value date but in
            // form 3.
            if (platform::StartsWith(l, ":61:"))
                marks += l.substr(bank == 3 ? 10 : 14, 1);
            if (platform::StartsWith(l, ":62F:"))
                closing = l;
        }
        // The marks of 99 are not compared; its closing balance still is.
        if (bank != 99) {
            EXPECT_EQ(marks, "CDDD");
        }
        // Without a ":62F:" line closing stays empty and this comparison fails.
        EXPECT_EQ(closing.substr(0, 6), ":62F:C");
        // Reading "crdt" as a credit would give 111,00 here, and reading the empty indicator as
        // one 107,00.
        EXPECT_TRUE(platform::EndsWith(closing, "103,00")) << closing;
        if (bank == 1) {
            // Debits come before credits: 3 debits, 1 credit, then the sums 7,00 and 10,00.
            EXPECT_NE(writertest::FileText(file).find(":86:/SUM/3/1/7,00/10,00/"),
                      std::string::npos);
        }
        if (bank <= 3) {
            EXPECT_EQ(readBack("mt940-back", file), expected);
        }
    }

    {
        SCOPED_TRACE("OFX");
        build();
        const fs::path file = exportTo("11", 1, "statement.ofx");
        const std::string ofx = writertest::FileText(file);
        std::vector<std::string> amounts;
        for (const std::string &l : linesOf(ofx))
            if (platform::StartsWith(platform::Trim(l), "<TRNAMT>"))
                amounts.push_back(platform::Trim(l).substr(8));
        EXPECT_EQ(amounts, (std::vector<std::string>{"10.00", "-1.00", "-2.00", "-4.00"}));
        // The line break belongs to the search text, so a longer number that starts with 103.00
        // does not match.
        EXPECT_NE(ofx.find("<BALAMT>103.00\r\n"), std::string::npos);
        const fs::path ofxdump = writertest::FindTool("ofxdump");
        // The outside tool is optional: where it is not installed, the test goes on without this
        // check.
        if (!ofxdump.empty()) {
            const fs::path out = outFolder() / "ofxdump.out";
            ASSERT_EQ(writertest::RunTool({ofxdump.string(), file.string()}, out), 0);
            EXPECT_NE(writertest::FileText(out).find("Ledger balance: 103.00"), std::string::npos);
        }
        EXPECT_EQ(readBack("ofx-back", file), expected);
    }

    {
        SCOPED_TRACE("XHTML");
        build();
        const std::string html = writertest::FileText(exportTo("96", 1, "report.htm"));
        std::string marks;
        // The cell's opening tag is 20 characters long and the mark is the first one after it.
        // Stepping at forward by one keeps the next search from finding the same cell again.
        for (size_t at = 0; (at = html.find("<td class =\"alignC\">", at)) != std::string::npos;
             ++at)
            marks += html.substr(at + 20, 1);
        EXPECT_EQ(marks, "CDDD");
        EXPECT_NE(html.find(">103.00 C</td>"), std::string::npos);
    }
}

// A statement whose rows name no currency takes that of its other rows, else
// that of its stored balances; without either, no export whose amounts need
// one is written and the old target stays.
TEST_F(WriterRules, NoExportWritesAnEmptyCurrency)
{
    // The first row never has a currency, and each case fills at most one other source, so the
    // currency in the file shows which source was used.
    const struct
    {
        const char *name;
        const char *firstCcy, *laterCcy, *balanceCcy;
        const char *written; // "" for a refusal
    } cases[] = {
        {"a later row's", "", "EUR", "", "EUR"},
        {"the balances'", "", "", "USD", "USD"},
        {"none", "", "", "", ""},
    };
    const struct
    {
        const char *code;
        int64_t bank;
    } targets[] = {{"10", 1}, {"10", 2}, {"10", 3}, {"10", 4},  {"10", 99}, {"20", 1},
                   {"20", 2}, {"20", 3}, {"20", 4}, {"20", 99}, {"11", 1}};
    for (const auto &c : cases) {
        for (const auto &t : targets) {
            SCOPED_TRACE(std::string(c.name) + " " + t.code + "/" + std::to_string(t.bank));
            {
                // The block ends the builder's life before the export starts.
                testsupport::StatementDbBuilder db(testsupport::UseFreshDataFolder("source") /
                                                   "data.sqlite");
                db.Transactions(kColumns, Rows{{"NL01", "1", c.firstCcy, "2024-01-02", "2024-01-02",
                                                "CRDT", "false", "10.00"},
                                               {"NL01", "1", c.laterCcy, "2024-01-03", "2024-01-03",
                                                "DBIT", "false", "1.00"}});
                db.Balances(
                    {"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt", "Amt", "CdtDbtInd", "Ccy"},
                    Rows{{"NL01", "1", "PRCD", "2024-01-02", "5.00", "CRDT", c.balanceCcy}});
            }
            const fs::path target = outFolder() / "target";
            // The old content serves as a marker: a refused export must leave "oud" in place.
            platform::WriteFileBytes(target, "oud");
            // Without this, the message of one refusal could satisfy the check of the next.
            CAMTMT940::sERROR.Clear();
            RunExportJob(t.code, t.bank, target);
            const std::string text = writertest::FileText(target);
            // An empty expected currency means the export has to refuse.
            if (!*c.written) {
                EXPECT_EQ(text, "oud");
                EXPECT_NE(CAMTMT940::sERROR.Get().find("heeft geen valuta"), std::string::npos)
                    << CAMTMT940::sERROR.Get();
                continue;
            }
            ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
            const std::string ccy = c.written;
            const std::string code = t.code;
            if (code == "10") {
                // No amount may carry an empty attribute, not even that of the first row, which
                // has no currency itself.
                EXPECT_EQ(text.find("Ccy=\"\""), std::string::npos);
                EXPECT_NE(text.find("<Amt Ccy=\"" + ccy + "\">10.00</Amt>"), std::string::npos);
                EXPECT_EQ(writertest::CamtSchemaErrors(target, t.bank), "");
            } else if (code == "20") {
                // The opening balance stored for 2024-01-02 is written with the day before,
                // 240101; the closing one carries the last booking day, 240103.
                EXPECT_NE(text.find(":60F:C240101" + ccy), std::string::npos) << text;
                EXPECT_NE(text.find(":62F:C240103" + ccy), std::string::npos) << text;
            } else {
                EXPECT_NE(text.find("<CURDEF>" + ccy + "\r\n"), std::string::npos);
            }
        }
    }
    // The report names no amount by currency: it is written without one.
    RunExportJob("96", 1, outFolder() / "report.htm");
    // The last refusal in the loop set sERROR and nothing here clears it, so this also needs the
    // job to reset it.
    EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    EXPECT_NE(writertest::FileText(outFolder() / "report.htm").find("Currency: </p>"),
              std::string::npos);
}

// The ING summary counts and sums every row of the statement's account and
// sequence text that the main filter keeps, also where other texts of the
// same number ("7" and "07") split them into several statements.
TEST_F(WriterRules, TheIngSummaryCoversTheAccountsSequenceText)
{
    testsupport::StatementDbBuilder db(dataFile());
    db.Transactions(
        kColumns, Rows{{"NL03", "7", "EUR", "2022-01-03", "2022-01-03", "CRDT", "false", "1.00"},
                       {"NL03", "07", "EUR", "2022-01-04", "2022-01-04", "DBIT", "false", "2.00"},
                       {"NL03", "7", "EUR", "2022-01-05", "2022-01-05", "DBIT", "false", "3.00"},
                       {"NL03", "7", "EUR", "2022-01-09", "2022-01-09", "CRDT", "false", "5.00"}});
    // Each call exports again, so the second one sees the filter set in between.
    auto summaries = [&] {
        std::vector<std::string> out;
        for (const std::string &l : linesOf(ExportBytes("20", 1)))
            if (platform::StartsWith(l, ":86:/SUM/"))
                out.push_back(l);
        return out;
    };
    // The "07" row splits "7" in two, yet both parts show the same totals: one debit of 3,00 and
    // two credits, 1,00 + 5,00 = 6,00.
    EXPECT_EQ(summaries(),
              (std::vector<std::string>{":86:/SUM/1/2/3,00/6,00/", ":86:/SUM/1/0/2,00/0,00/",
                                        ":86:/SUM/1/2/3,00/6,00/"}));
    // The filter drops the row of 9 January, so the credits of "7" fall from two to one and from
    // 6,00 to 1,00. The row of 5 January stays, so there are still three statements.
    DECLenFUNCT::sMainFilter = "|(BookgDt BETWEEN '2022-01-01' AND '2022-01-06')";
    EXPECT_EQ(summaries(),
              (std::vector<std::string>{":86:/SUM/1/1/3,00/1,00/", ":86:/SUM/1/0/2,00/0,00/",
                                        ":86:/SUM/1/1/3,00/1,00/"}));
}

} // namespace
