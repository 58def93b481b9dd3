/*
 * Reads OFX files into a test database and checks the rows of Transactions and Balansen together
 * with the static results in CAMTMT940, such as the error text, the counters and the accounts
 * read. The files are fixtures or texts put together in a test and written through the harness.
 * Amounts are stored without a sign, with CdtDbtInd giving the side, and an opening balance is
 * worked out as the closing balance less the statement's transactions. Files run through one
 * harness land in the same tables, which some tests use to compare them.
 */
#include <gtest/gtest.h>

#include "platform/files.h"
#include "statements/CAMTMT940.h"
#include "support/ReaderHarness.h"

using readertest::Cell;
using readertest::Harness;

namespace {
const auto kRead = &readers::ReadOFX10;
// A cell without a value, which is something else than an empty text: Nm is expected as "", a
// missing PartyNm as null.
const Cell kNull = std::nullopt;
} // namespace

TEST(OfxReader, TwoStatementsWithComputedOpeningBalances)
{
    Harness h("ofx-two");
    h.Run(kRead, Harness::Fixture("ofx/two-statements.ofx"));
    EXPECT_TRUE(CAMTMT940::bBANKklaar);
    EXPECT_TRUE(CAMTMT940::sERROR.Empty());
    // The entry counter does not start again at the second statement, whose only entry is
    // therefore number 3.
    EXPECT_EQ(CAMTMT940::iNTRYcount, 3);
    EXPECT_EQ(CAMTMT940::iDETAILcount, 3);
    EXPECT_EQ(CAMTMT940::iBANKcurrent, 3);
    // The accounts stand in the order in which the file has them.
    EXPECT_EQ(CAMTMT940::sIBANread,
              (std::vector<std::string>{"NL01INGB0001111111", "NL02INGB0002222222"}));
    // Each line names a row, a column and the value expected there. Amounts come back without
    // padding zeros, so 1234.50 reads as 1234.5, and the spaces at the start of a memo are kept.
    h.Check({
        {0, "NTRYcount", "1"},
        {0, "StmtId", "1001"},
        {0, "Nm", ""},
        {0, "StmtBIC", ""},
        {0, "StmtElctrncSeqNb", "1"},
        {0, "StmtIBAN", "NL01INGB0001111111"},
        {0, "StmtCcy", "EUR"},
        {0, "StmtCreDtTm", "2024-03-15 10:15:30"},
        {0, "FileName", "two-statements.ofx"},
        {0, "Details", "false"},
        {0, "BookgDt", "2024-01-31"},
        {0, "ValDt", "2024-01-31"},
        {0, "CdtDbtInd", "CRDT"},
        {0, "PartyType", "Dbtr"},
        {0, "Amt", "100.0"},
        {0, "NtryRef", "F-1"},
        {0, "PartyNm", "Caf\xC3\xA9 & Co"}, // windows-1252 byte and entity decoded
        {0, "Ustrd", "  Huur januari"},
        // A user date before the posting date is overwritten by it; the
        // account of the other side does not change the statement's.
        {1, "BookgDt", "2024-02-01"},
        {1, "ValDt", "2024-02-01"},
        {1, "CdtDbtInd", "DBIT"},
        {1, "PartyType", "Cdtr"},
        {1, "Amt", "30.25"}, // decimal comma
        {1, "NtryRef", "F-2"},
        {1, "PartyNm", "Energie"},
        {1, "Ustrd", kNull},
        {1, "StmtIBAN", "NL01INGB0001111111"},
        {1, "PartyIBAN", kNull},
        {2, "NTRYcount", "3"},
        {2, "StmtId", "1002"},
        {2, "StmtElctrncSeqNb", "2"},
        {2, "StmtIBAN", "NL02INGB0002222222"},
        {2, "ValDt", "2024-02-04"},
        {2, "Amt", "1234.5"},
        {2, "PartyNm", kNull},
    });
    // The first statement closes at 500.00 after +100.00 and -30.25, so it opened at 500.00 -
    // 69.75 = 430.25. The second closes at -20.00 after a debit of 1234.50 and so opened at
    // +1214.50: the side of a balance can change with its amount. The closing balance is stored
    // before the opening one.
    auto bal = h.Rows("Balansen", {"StmtIBAN", "Tp", "Amt", "Ccy", "CdtDbtInd", "Dt", "StmtId",
                                   "StmtElctrncSeqNb"});
    EXPECT_EQ(
        bal, (std::vector<std::vector<Cell>>{
                 {"NL01INGB0001111111", "CLBD", "500.0", "EUR", "CRDT", "2024-02-01", "1001", "1"},
                 {"NL01INGB0001111111", "PRCD", "430.25", "EUR", "CRDT", "2024-01-31", "1001", "1"},
                 {"NL02INGB0002222222", "CLBD", "20.0", "EUR", "DBIT", "2024-02-05", "1002", "2"},
                 {"NL02INGB0002222222", "PRCD", "1214.5", "EUR", "CRDT", "2024-02-05", "1002", "2"},
             }));
}

namespace {
// The fixture's rows, then those of another form of the same file, must be
// alike in every column but the file's name and the running entry number.
void ExpectSameRowsAsTheFixture(const std::string &name, const std::string &bytes)
{
    SCOPED_TRACE(name);
    // One harness for both runs: the rows of the second file then follow those of the fixture in
    // the same tables, and the order of the two runs decides which half is which.
    Harness h("ofx-" + name);
    h.Run(kRead, Harness::Fixture("ofx/two-statements.ofx"));
    h.Run(kRead, h.Write(name + ".ofx", bytes));
    // An ASSERT that fails in here leaves only this helper; the calling test goes on with its next
    // form.
    for (const std::string table : {"Transactions", "Balansen"}) {
        platform::Database db(h.Database());
        ASSERT_TRUE(db.Connect());
        std::vector<std::string> cols;
        // The columns are asked from the database, so a column added to a table is compared
        // without a change here.
        for (const std::string &c : db.ColumnNames(table))
            if (c != "FileName" && c != "NTRYcount")
                cols.push_back(c);
        auto rows = h.Rows(table, cols);
        // Without these two checks an uneven count would shift the comparison, and empty tables
        // would pass without comparing anything.
        ASSERT_EQ(rows.size() % 2, 0u);
        ASSERT_GT(rows.size(), 0u);
        // Row r is held against the row half the table further on: with three transactions a file,
        // row 0 against row 3.
        for (size_t r = 0; r < rows.size() / 2; ++r)
            EXPECT_EQ(rows[rows.size() / 2 + r], rows[r]) << table << " row " << r;
    }
}

std::string Replaced(std::string text, const std::string &from, const std::string &to)
{
    // The search goes on behind the text just put in. Otherwise a replacement that contains the
    // searched text, as the one for blank lines does, would be replaced again without end. The
    // searched text must not be empty, for that is found at every position.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
} // namespace

TEST(OfxReader, ElementsOnOneLineGiveTheSameRows)
{
    std::string text = platform::ReadFileBytes(Harness::Fixture("ofx/two-statements.ofx"));
    // The header before this tag keeps its line ends; only the elements are joined.
    size_t body = text.find("<OFX>");
    // Cutting the text at npos would throw, so the test stops here when the tag is not found.
    ASSERT_NE(body, std::string::npos);
    std::string oneLine = text.substr(0, body);
    // With both line end characters gone, a value without a closing tag can end only at the next
    // tag.
    for (char c : text.substr(body))
        if (c != '\r' && c != '\n')
            oneLine += c;
    ExpectSameRowsAsTheFixture("one-line", oneLine);
}

TEST(OfxReader, EveryLineEndGivesTheSameRows)
{
    const std::string text = platform::ReadFileBytes(Harness::Fixture("ofx/two-statements.ofx"));
    // If the fixture had no CR LF, the replacements below would change nothing and the file would
    // be compared with itself.
    ASSERT_NE(text.find("\r\n"), std::string::npos);
    ExpectSameRowsAsTheFixture("lf", Replaced(text, "\r\n", "\n"));
    ExpectSameRowsAsTheFixture("cr", Replaced(text, "\r\n", "\r"));
    // Blank lines of any kind between the elements change nothing.
    ExpectSameRowsAsTheFixture("blank-lines", Replaced(text, "\r\n", "\r\n\n\r\r\n"));
}

TEST(OfxReader, CreditCardStatementGivesNoRows)
{
    Harness h("ofx-cc");
    // The file is read to its end without an error; it just holds nothing for these tables, and
    // its card account is not listed as read.
    h.Run(kRead, Harness::Fixture("ofx/creditcard-only.ofx"));
    EXPECT_TRUE(CAMTMT940::bBANKklaar);
    EXPECT_EQ(h.Count("Transactions"), 0);
    EXPECT_EQ(h.Count("Balansen"), 0);
    EXPECT_TRUE(CAMTMT940::sIBANread.empty());
    EXPECT_TRUE(CAMTMT940::sERROR.Empty());
}

// Values in the forms banks write them: tags in lower case, character
// references (known, numeric and unknown ones), dates short or without digits.
TEST(OfxReader, ValuesAndDatesInTheirOddForms)
{
    // The first transaction has lower-case tags, a space before its amount and a decimal comma;
    // the second stands on one line and has no FITID, which gives a null NtryRef.
    const std::string ofx =
        "OFXHEADER:100\r\nDATA:OFXSGML\r\nENCODING:UTF-8\r\n\r\n"
        "<OFX><SIGNONMSGSRSV1><SONRS><DTSERVER>2024031510</SONRS></SIGNONMSGSRSV1>\r\n"
        "<BANKMSGSRSV1><STMTTRNRS><TRNUID> T&amp;1 \r\n"
        "<STMTRS><CURDEF>EUR<BANKACCTFROM><ACCTID>NL01&#73;NGB0001111111</BANKACCTFROM>\r\n"
        "<BANKTRANLIST>\r\n"
        "<stmttrn>\r\n"
        "<dtposted>20240105\r\n"
        "<trnamt> -12,5\r\n"
        "<fitid>F&#x2D;1\r\n"
        "<name>Caf&#233; &amp; Zo&euml;\r\n"
        "<memo>&lt;geen&gt; &bogus; &#0; &#xZZ; 5&\r\n"
        "</stmttrn>\r\n"
        "<STMTTRN><DTPOSTED>20231230<DTUSER>20240102<TRNAMT>+3.456<NAME>Plain</STMTTRN>\r\n"
        "</BANKTRANLIST><LEDGERBAL><BALAMT>100.00<DTASOF>20240131</LEDGERBAL>\r\n"
        "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";
    Harness h("ofx-odd");
    h.Run(kRead, h.Write("odd.ofx", ofx));
    EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    EXPECT_EQ(CAMTMT940::sIBANread, (std::vector<std::string>{"NL01INGB0001111111"}));
    // Known and numeric references are decoded, as &#73; to I, while unknown or invalid ones stay
    // as they were written. The hour 10 without minutes becomes 10:00:00. The user date after the
    // posting date is kept as value date, and 3.456 is rounded to 3.46.
    EXPECT_EQ(h.Rows("Transactions", {"StmtId", "StmtCreDtTm", "BookgDt", "ValDt", "Amt",
                                      "CdtDbtInd", "NtryRef", "PartyNm", "Ustrd"}),
              (std::vector<std::vector<Cell>>{
                  {"T&1", "2024-03-15 10:00:00", "2024-01-05", "2024-01-05", "12.5", "DBIT", "F-1",
                   "Café & Zo&euml;", "<geen> &bogus; &#0; &#xZZ; 5&"},
                  {"T&1", "2024-03-15 10:00:00", "2023-12-30", "2024-01-02", "3.46", "CRDT", kNull,
                   "Plain", kNull},
              }));
    // The opening balance is 100.00 + 12.50 - 3.46 = 109.04, worked out with the rounded amount.
    // The balances take the latest and the earliest booking date of the transactions, whatever
    // their order in the file, and not the DTASOF of 31 January.
    EXPECT_EQ(h.Rows("Balansen", {"Tp", "Amt", "CdtDbtInd", "Dt", "StmtId"}),
              (std::vector<std::vector<Cell>>{{"CLBD", "100.0", "CRDT", "2024-01-05", "T&1"},
                                              {"PRCD", "109.04", "CRDT", "2023-12-30", "T&1"}}));
}

// An empty CURDEF: the currency a transaction's CURRENCY aggregate names
// becomes the statement's, for its rows before that one too; ORIGCURRENCY
// (the amount's origin, not its currency) does not count. A CURDEF with its
// closing tag gives the currency, not a piece of the tag.
TEST(OfxReader, AnEmptyDefaultCurrencyIsTakenFromTheTransactions)
{
    // The caller passes CURDEF with or without its closing tag, as the rest of the text is the
    // same for all files.
    auto file = [](const std::string &curdef, const std::string &transactions) {
        return "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1\n<STMTRS>" +
               curdef + "\n<BANKACCTFROM><ACCTID>NL91ABNA0417164300</BANKACCTFROM>\n" +
               "<BANKTRANLIST>\n" + transactions +
               "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
    };
    // The id is stored as NtryRef, by which the rows are told apart at the end; the extra elements
    // go inside the transaction.
    auto transaction = [](const std::string &id, const std::string &extra) {
        return "<STMTTRN><DTPOSTED>20240501<TRNAMT>-1.00<FITID>" + id + "\n" + extra +
               "</STMTTRN>\n";
    };
    Harness h("ofx-curdef");
    // Only the third transaction names a currency that counts, so the two rows before it and the
    // one after it show that USD holds for the whole statement.
    h.Run(kRead, h.Write("empty.ofx",
                         file("<CURDEF>",
                              transaction("1", "") +
                                  transaction("2", "<ORIGCURRENCY><CURRATE>1<CURSYM>SEK"
                                                   "</ORIGCURRENCY>\n") +
                                  transaction("3", "<CURRENCY><CURRATE>1<CURSYM>USD</CURRENCY>\n") +
                                  transaction("4", ""))));
    h.Run(kRead, h.Write("closed.ofx", file("<CURDEF>CHF</CURDEF>", transaction("5", ""))));
    // No currency is named anywhere in this file: the column must be empty and not keep the USD or
    // CHF of the files before it.
    h.Run(kRead, h.Write("closed-empty.ofx", file("<CURDEF></CURDEF>", transaction("6", ""))));
    EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    EXPECT_EQ(
        h.Rows("Transactions", {"NtryRef", "StmtCcy"}),
        (std::vector<std::vector<Cell>>{
            {"1", "USD"}, {"2", "USD"}, {"3", "USD"}, {"4", "USD"}, {"5", "CHF"}, {"6", ""}}));
}

// A statement without transactions, as a bank sends it for a quiet day: its
// balances stand at the days of its transaction list, in its currency; a list
// without days leaves them at the day the bank gives the balance for.
TEST(OfxReader, AStatementWithoutTransactionsKeepsItsDaysAndCurrency)
{
    // The currency is in lower case and must be stored as EUR. The DTASOF is the same for both
    // statements, so only the transaction list can make their days differ.
    auto statement = [](const std::string &id, const std::string &account, const std::string &list,
                        const std::string &balance) {
        return "<STMTTRNRS><TRNUID>" + id + "\n<STMTRS><CURDEF>eur\n<BANKACCTFROM><ACCTID>" +
               account + "</BANKACCTFROM>\n<BANKTRANLIST>\n" + list +
               "</BANKTRANLIST>\n<LEDGERBAL><BALAMT>" + balance +
               "<DTASOF>20240304</LEDGERBAL></STMTRS></STMTTRNRS>\n";
    };
    Harness h("ofx-quiet");
    // The first list runs from 4 to 5 March, with a time behind the second date that must be
    // dropped; the second list is empty.
    h.Run(kRead, h.Write("quiet.ofx",
                         "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><BANKMSGSRSV1>\n" +
                             statement("1", "NL91RABO0315273637",
                                       "<DTSTART>20240304\n<DTEND>20240305120000\n", "1234.56") +
                             statement("2", "NL20RABO0300065264", "", "-50.00") +
                             "</BANKMSGSRSV1></OFX>\n"));
    EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    EXPECT_EQ(h.Count("Transactions"), 0);
    // Nothing moved, so opening and closing have the same amount and side. The first account
    // closes on DTEND, although its DTASOF is a day earlier; the second falls back on DTASOF for
    // both balances.
    EXPECT_EQ(h.Rows("Balansen", {"StmtIBAN", "Tp", "Amt", "Ccy", "CdtDbtInd", "Dt"}),
              (std::vector<std::vector<Cell>>{
                  {"NL91RABO0315273637", "CLBD", "1234.56", "EUR", "CRDT", "2024-03-05"},
                  {"NL91RABO0315273637", "PRCD", "1234.56", "EUR", "CRDT", "2024-03-04"},
                  {"NL20RABO0300065264", "CLBD", "50.0", "EUR", "DBIT", "2024-03-04"},
                  {"NL20RABO0300065264", "PRCD", "50.0", "EUR", "DBIT", "2024-03-04"},
              }));
}

// An account without movements: a LEDGERBAL and no BANKTRANLIST, as ofxdump
// reads it. Its balances stand at the ledger balance's DTASOF, before or
// after its BALAMT; only a DTASOF that is no day leaves them undated, and the
// DTASOF of AVAILBAL is not the ledger's.
TEST(OfxReader, AnAccountWithoutMovementsStandsAtItsBalancesDay)
{
    const std::string fixture = platform::ReadFileBytes(Harness::Fixture("ofx/quiet-account.ofx"));
    // This must match the fixture byte for byte, line ends included, since the cases replace
    // exactly this piece.
    const std::string ledger = "<LEDGERBAL>\r\n<BALAMT>-50.00\r\n<DTASOF>20240305120000.000[+1:CET]"
                               "\r\n</LEDGERBAL>";
    // If the fixture no longer has this piece, replacing it would throw at npos; the test stops
    // here with a clear failure.
    ASSERT_NE(fixture.find(ledger), std::string::npos);
    const struct
    {
        // A null ledger leaves the fixture as it is. The day is what both balances of the second
        // account must show, with "" for an empty date rather than null.
        const char *name, *ledger, *day;
    } cases[] = {
        {"as the bank writes it", nullptr, "2024-03-05"},
        {"DTASOF before BALAMT", "<LEDGERBAL><DTASOF>20240229<BALAMT>-50.00</LEDGERBAL>",
         "2024-02-29"},
        {"on one line with closing tags",
         "<LEDGERBAL><BALAMT>-50.00</BALAMT><DTASOF>20240301</DTASOF></LEDGERBAL>", "2024-03-01"},
        {"DTASOF no day", "<LEDGERBAL><BALAMT>-50.00<DTASOF>20240230</LEDGERBAL>", ""},
        {"no DTASOF", "<LEDGERBAL><BALAMT>-50.00</LEDGERBAL>", ""},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = fixture;
        if (c.ledger)
            file.replace(file.find(ledger), ledger.size(), c.ledger);
        // A number in the name keeps the folders of the cases apart.
        Harness h("ofx-quiet-account-" + std::to_string(++n));
        h.Run(kRead, h.Write("quiet.ofx", file));
        EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        // The first account is there to show that it stays the same in every case: it opens 25.00
        // below its closing balance, the sum of its movements. The second has none, so its
        // balances are equal.
        EXPECT_EQ(h.Rows("Balansen", {"StmtIBAN", "Tp", "Amt", "CdtDbtInd", "Dt"}),
                  (std::vector<std::vector<Cell>>{
                      {"NL91RABO0315273637", "CLBD", "1234.56", "CRDT", "2024-03-04"},
                      {"NL91RABO0315273637", "PRCD", "1209.56", "CRDT", "2024-03-04"},
                      {"NL20RABO0300065264", "CLBD", "50.0", "DBIT", c.day},
                      {"NL20RABO0300065264", "PRCD", "50.0", "DBIT", c.day},
                  }));
        // An account counts as read even when the file has no transaction for it.
        EXPECT_EQ(CAMTMT940::sIBANread,
                  (std::vector<std::string>{"NL91RABO0315273637", "NL20RABO0300065264"}));
    }
}

// The opening balance is the ledger balance less the statement's
// transactions: one past the largest amount refuses the file by name, as an
// amount of the file would; at the largest amount it is stored.
TEST(OfxReader, AnOpeningBalancePastTheLargestAmountRefusesTheFile)
{
    auto file = [](const std::string &amount, const std::string &balance) {
        return "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1\n"
               "<STMTRS><CURDEF>EUR<BANKACCTFROM><ACCTID>NL91ABNA0417164300</BANKACCTFROM>\n"
               "<BANKTRANLIST><STMTTRN><TRNTYPE>DEBIT\n<DTPOSTED>20240131\n<TRNAMT>" +
               amount + "\n<FITID>1</STMTTRN></BANKTRANLIST>\n<LEDGERBAL><BALAMT>" + balance +
               "\n<DTASOF>20240131</LEDGERBAL></STMTRS></STMTTRNRS>\n</BANKMSGSRSV1></OFX>\n";
    };
    const struct
    {
        const char *amount, *balance;
        std::string opening; // as refused, "" when stored
    } cases[] = {
        {"-1.00", "9999999999998.99", ""},
        {"-1.00", "9999999999999.99", "10000000000000.99"},
        {"1.00", "-9999999999999.99", "-10000000000000.99"},
        {"9999999999999.99", "-0.01", "-10000000000000.00"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " " + c.balance);
        Harness h("ofx-opening-" + std::to_string(++n));
        h.Run(kRead, h.Write("opening.ofx", file(c.amount, c.balance)));
        if (c.opening.empty()) {
            EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
            // These amounts belong to the first case, the only one that is stored; another stored
            // case would need its own expected values.
            EXPECT_EQ(h.Rows("Balansen", {"Tp", "Amt"}),
                      (std::vector<std::vector<Cell>>{{"CLBD", "9999999999998.99"},
                                                      {"PRCD", "9999999999999.99"}}));
            continue;
        }
        const std::string error = CAMTMT940::sERROR.Get();
        // The message must quote the computed opening balance, which is not in the file, and say
        // at its end that it is one.
        EXPECT_NE(error.find("het bedrag \"" + c.opening +
                             "\" op regel 10 is groter dan het grootste bedrag dat tot op de cent "
                             "exact wordt bewaard (ten hoogste 9999999999999.99) (het beginsaldo"),
                  std::string::npos)
            << error;
        // Nothing of the file may stay behind, not even the transaction, whose own amount is
        // within the limit.
        EXPECT_EQ(h.Count("Balansen"), 0);
        EXPECT_EQ(h.Count("Transactions"), 0);
    }
}
