// The camt.053 document tree of the whole statement database.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/db.h"
#include "statements/CAMTMT940.h"
#include "support/DataFolder.h"
#include "support/StatementDbBuilder.h"
#include "support/TestClock.h"
#include "writers/CAMTWRITER.h"

namespace fs = std::filesystem;

namespace {

// The suite carries the writer's name; the writer is ::CAMTWRITER.
class CAMTWRITER : public ::testing::Test
{
  protected:
    // Each test gets its own data folder, named after the running test, and a stopped clock. Both
    // must be in place before a writer is built, since the tests construct theirs in the test
    // body.
    void SetUp() override
    {
        folder_ = testsupport::UseFreshDataFolder(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The writer puts the current time in CreDtTm, so only a fixed clock lets a test compare
        // the whole text. These numbers come out as 2024-03-07T09:05:03.000+01:00.
        testsupport::SetTestClockAt(2024, 3, 7, 9, 5, 3);
    }
    // Clears the fixed time again, as the clock belongs to the process and not to this fixture.
    void TearDown() override { platform::SetTestClock(std::nullopt); }
    fs::path dataFile() const { return folder_ / "data.sqlite"; }

    // Two accounts, a batch of two detail rows, both party sides, addresses.
    void build()
    {
        // The builder is local, so it is gone when build() returns and before the writer opens the
        // same file.
        testsupport::StatementDbBuilder db(dataFile());
        // Each row gives its values in the order of these columns. The two batch rows repeat the
        // entry's total, Amt 60.00, and hold their own parts in AmtDtlsAmt, 10.00 and 50.00. The
        // credit of 2024-03-01 is inserted after them on purpose of order: the expected entries
        // start with it, so insertion order alone would fail the test.
        db.Transactions({"StmtIBAN",       "StmtElctrncSeqNb", "StmtId",      "MsgId",
                         "StmtCcy",        "StmtBIC",          "NTRYcount",   "BookgDt",
                         "ValDt",          "CdtDbtInd",        "Details",     "Amt",
                         "AmtDtlsAmt",     "PartyType",        "PartyNm",     "PartyIBAN",
                         "PartyBIC",       "PartyCtry",        "PartyAdress", "RefsMsgId",
                         "RefsEndToEndId", "RefsAcctSvcrRef",  "Ustrd",       "AddtlNtryInf"},
                        testsupport::Rows{
                            {"NL01BANK0000000001",
                             "1",
                             "S-1",
                             "M-1",
                             "EUR",
                             "INGBNL2A",
                             "2",
                             "2024-03-02",
                             "2024-03-02",
                             "DBIT",
                             "true",
                             "60.00",
                             "10.00",
                             "Cdtr",
                             "Leverancier",
                             "NL20INGB0001234567",
                             "",
                             "",
                             "",
                             "",
                             "E2E-1",
                             "",
                             "Factuur 1",
                             ""},
                            {"NL01BANK0000000001",
                             "1",
                             "S-1",
                             "M-1",
                             "EUR",
                             "INGBNL2A",
                             "2",
                             "2024-03-02",
                             "2024-03-02",
                             "DBIT",
                             "true",
                             "60.00",
                             "50.00",
                             "Dbtr",
                             "Klant",
                             "NL91ABNA0417164300",
                             "RABONL2U",
                             "NL",
                             "Straat 1||Plaats|",
                             "MSG-9",
                             "",
                             "",
                             "",
                             ""},
                            {"NL01BANK0000000001",
                             "1",
                             "S-1",
                             "M-1",
                             "EUR",
                             "INGBNL2A",
                             "1",
                             "2024-03-01",
                             "2024-03-01",
                             "CRDT",
                             "false",
                             "1234.50",
                             "",
                             "",
                             "",
                             "",
                             "",
                             "",
                             "",
                             "",
                             "",
                             "REF-1",
                             "",
                             "Info & meer"},
                            {"ACC-USD", "3",    "S-3",   "M-3",  "USD", "", "1", "2024-03-03",
                             "",        "CRDT", "false", "7.00", "",    "", "",  "",
                             "",        "",     "",      "",     "",    "", "",  ""},
                        });
        // The figures add up per account: 100.00 + 1234.50 - 60.00 = 1274.50 EUR, and -5.00 + 7.00
        // = 2.00 USD. The USD account has both the earliest PRCD and the latest CLBD, so a choice
        // by date differs from a choice by the first account.
        db.Balances({"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt", "Amt", "Ccy", "CdtDbtInd"},
                    testsupport::Rows{
                        {"NL01BANK0000000001", "1", "PRCD", "2024-02-29", "100.00", "EUR", "CRDT"},
                        {"ACC-USD", "3", "PRCD", "2024-01-31", "5.00", "USD", "DBIT"},
                        {"NL01BANK0000000001", "1", "CLBD", "2024-03-02", "1274.50", "EUR", "CRDT"},
                        {"ACC-USD", "3", "CLBD", "2024-03-03", "2.00", "USD", "CRDT"},
                    });
    }

    // Returns the text at a path of element names below n. In pugixml a missing element gives a
    // null node whose text is "", so a comparison with "" holds for an absent element as well as
    // for an empty one; where absence matters, the tests check the node itself.
    static std::string text(pugi::xml_node n, const char *path)
    {
        return n.first_element_by_path(path).text().get();
    }

    fs::path folder_;
};

// Two accounts go in and a single Stmt comes out. Its head is that of S-1, while its balances and
// entries are drawn from the rows of both accounts.
TEST_F(CAMTWRITER, OneStatementWithTheOuterBalancesAndOneEntryPerRow)
{
    build();
    ::CAMTWRITER w;
    w.maakbestand();
    // Stops the test here when the run left no document, since the following lines dereference the
    // pointer.
    ASSERT_TRUE(w.CAMTXML);
    const pugi::xml_node root = w.CAMTXML->child("Document").child("BkToCstmrStmt");
    EXPECT_EQ(text(root, "GrpHdr/MsgId"), "M-1");
    EXPECT_EQ(text(root, "GrpHdr/CreDtTm"), "2024-03-07T09:05:03.000+01:00");
    const pugi::xml_node stmt = root.child("Stmt");
    EXPECT_FALSE(stmt.next_sibling("Stmt"));
    EXPECT_EQ(text(stmt, "Id"), "S-1");
    EXPECT_EQ(text(stmt, "CreDtTm"), "2024-03-07T09:05:03.000+01:00");
    EXPECT_EQ(text(stmt, "Acct/Id/IBAN"), "NL01BANK0000000001");
    EXPECT_EQ(text(stmt, "Acct/Svcr/FinInstnId/BIC"), "INGBNL2A");

    std::vector<std::string> balances;
    for (pugi::xml_node b : stmt.children("Bal"))
        balances.push_back(text(b, "Tp/CdOrPrtry/Cd") + " " +
                           b.child("Amt").attribute("Ccy").value() + " " + text(b, "Amt") + " " +
                           text(b, "CdtDbtInd") + " " + text(b, "Dt/Dt"));
    // Of the four stored balances two remain: the PRCD of 2024-01-31, earlier than 2024-02-29, and
    // the CLBD of 2024-03-03, later than 2024-03-02. Amounts are padded to 15 digits before the
    // point, so 5.00 becomes 000000000000005.00.
    EXPECT_EQ(balances, (std::vector<std::string>{"PRCD USD 000000000000005.00 DBIT 2024-01-31",
                                                  "CLBD USD 000000000000002.00 CRDT 2024-03-03"}));

    std::vector<std::string> entries;
    for (pugi::xml_node n : stmt.children("Ntry"))
        entries.push_back(std::string(n.child("Amt").attribute("Ccy").value()) + " " +
                          text(n, "Amt") + " " + text(n, "BookgDt/Dt") + " " +
                          (n.child("NtryDtls") ? "details" : "plain"));
    // Entries follow the booking date, and a batch is not folded into one: its rows appear as
    // 10.00 and 50.00, and the total of 60.00 is not written as an entry. Each keeps the currency
    // of its own row.
    EXPECT_EQ(entries, (std::vector<std::string>{
                           "EUR 000000000001234.50 2024-03-01 plain",
                           "EUR 000000000000010.00 2024-03-02 details",
                           "EUR 000000000000050.00 2024-03-02 details",
                           "USD 000000000000007.00 2024-03-03 plain",
                       }));
}

TEST_F(CAMTWRITER, DetailRowsCarryTheirPartySideAndAddressLines)
{
    build();
    ::CAMTWRITER w;
    w.maakbestand();
    ASSERT_TRUE(w.CAMTXML);
    pugi::xml_node stmt = w.CAMTXML->first_element_by_path("Document/BkToCstmrStmt/Stmt");
    // The first entry is the credit of 2024-03-01, the row with Details "false", so it must have
    // no NtryDtls.
    pugi::xml_node plain = stmt.child("Ntry");
    EXPECT_EQ(text(plain, "AcctSvcrRef"), "REF-1");
    // The tree holds the plain ampersand; pugixml escapes it only when a document is saved.
    EXPECT_EQ(text(plain, "AddtlNtryInf"), "Info & meer");
    EXPECT_FALSE(plain.child("NtryDtls"));

    pugi::xml_node creditor = plain.next_sibling("Ntry").first_element_by_path("NtryDtls/TxDtls");
    EXPECT_EQ(text(creditor, "Refs/EndToEndId"), "E2E-1");
    EXPECT_EQ(text(creditor, "AmtDtls/TxAmt/Amt"), "000000000000010.00");
    EXPECT_EQ(text(creditor, "RltdPties/Cdtr/Nm"), "Leverancier");
    EXPECT_EQ(text(creditor, "RltdPties/CdtrAcct/Id/IBAN"), "NL20INGB0001234567");
    // For both detail rows the agent on the side the row does not name is expected to have a BIC
    // that no stored column holds. The agent on the named side depends on PartyBIC: without one
    // the element is left out.
    EXPECT_EQ(text(creditor, "RltdAgts/DbtrAgt/FinInstnId/BIC"), "ABNANL2A");
    EXPECT_FALSE(creditor.first_element_by_path("RltdAgts/CdtrAgt")); // no BIC stored
    EXPECT_EQ(text(creditor, "RmtInf/Ustrd"), "Factuur 1");

    pugi::xml_node debtor =
        plain.next_sibling("Ntry").next_sibling("Ntry").first_element_by_path("NtryDtls/TxDtls");
    EXPECT_EQ(text(debtor, "Refs/MsgId"), "MSG-9");
    EXPECT_EQ(text(debtor, "RltdPties/Dbtr/Nm"), "Klant");
    EXPECT_EQ(text(debtor, "RltdPties/Dbtr/PstlAdr/Ctry"), "NL");
    std::vector<std::string> lines;
    for (pugi::xml_node l :
         debtor.first_element_by_path("RltdPties/Dbtr/PstlAdr").children("AdrLine"))
        lines.push_back(l.text().get());
    // The stored address "Straat 1||Plaats|" is cut at each bar into four lines. The empty piece
    // in the middle and the one after the last bar both stay, so a line keeps its position.
    EXPECT_EQ(lines, (std::vector<std::string>{"Straat 1", "", "Plaats", ""}));
    EXPECT_EQ(text(debtor, "RltdAgts/DbtrAgt/FinInstnId/BIC"), "RABONL2U");
    EXPECT_EQ(text(debtor, "RltdAgts/CdtrAgt/FinInstnId/BIC"), "ABNANL2A");
    // This row has an empty Ustrd, which must leave out RmtInf as a whole.
    EXPECT_FALSE(debtor.child("RmtInf"));

    // The account that is no IBAN, and no value date.
    pugi::xml_node usd = stmt.last_child();
    // An empty ValDt leaves the element out. The row concerned has the latest booking date,
    // 2024-03-03, so its entry is taken as the last child of Stmt.
    EXPECT_FALSE(usd.child("ValDt"));
}

// One writer object goes through all the runs, because the subject is what CAMTXML holds between
// them.
TEST_F(CAMTWRITER, AFailedRunKeepsTheDocumentAndASecondRunReplacesIt)
{
    ::CAMTWRITER w;
    w.maakbestand(); // no database
    EXPECT_FALSE(w.CAMTXML);
    build();
    w.maakbestand();
    ASSERT_TRUE(w.CAMTXML);
    // A copy of the pointer, so the comparisons below ask whether it is the same document, not
    // whether the content is equal.
    const auto first = w.CAMTXML;
    // Without the file the run fails as the very first one did, but now there is an earlier
    // document to keep.
    fs::remove(dataFile());
    w.maakbestand();
    EXPECT_EQ(w.CAMTXML, first);
    build();
    w.maakbestand();
    EXPECT_NE(w.CAMTXML, first);
    // A database without the table throws and keeps the last document.
    {
        const auto kept = w.CAMTXML;
        fs::remove(dataFile());
        testsupport::MakeStatementDatabase(dataFile(), {});
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        ASSERT_TRUE(db.Execute("DROP TABLE Balansen"));
        EXPECT_ANY_THROW(w.maakbestand());
        EXPECT_EQ(w.CAMTXML, kept);
    }
}

TEST_F(CAMTWRITER, EmptyTablesGiveEmptyTextsAndZeros)
{
    // Makes the database without adding rows, so the run succeeds, unlike one without a file.
    testsupport::StatementDbBuilder db(dataFile());
    ::CAMTWRITER w;
    w.maakbestand();
    ASSERT_TRUE(w.CAMTXML);
    pugi::xml_node stmt = w.CAMTXML->first_element_by_path("Document/BkToCstmrStmt/Stmt");
    EXPECT_EQ(text(stmt, "Id"), "");
    // The balance is still written when no row is found, with a zero in the usual padded form.
    EXPECT_EQ(text(stmt, "Bal/Amt"), "000000000000000.00");
    EXPECT_FALSE(stmt.child("Ntry"));
}

} // namespace
