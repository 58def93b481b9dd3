/*
 * Runs the CAMT reader on fixture files and on documents built as text, and compares what ends up
 * in the Transactions and Balansen tables with the expected cells. A Harness gives a test its
 * database and runs the reader on one file at a time, so several runs on one Harness add their
 * rows to the same tables. The outcome outside the tables is read from static members of
 * CAMTMT940: the finished flag, the progress counters, the accounts read and the message text.
 * Within a test these carry on from run to run, so the order of the runs decides the entry numbers
 * and the messages that are expected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <regex>

#include "platform/files.h"
#include "statements/CAMTMT940.h"
#include "support/ExternalTool.h"
#include "support/ReaderHarness.h"

using readertest::Cell;
using readertest::Expect;
using readertest::Harness;

namespace {

const auto kRead = &readers::ReadCAMT053;
// NULL is kept apart from empty text: an expectation of kNull fails on "" and the other way round.
// In a row without details ValDt is NULL, for instance, while PartyType is "".
const Cell kNull = std::nullopt;

// The first sentence of a document that was not read names the file and
// why; the second says that nothing of it was kept.
std::string notRead(const std::string &file, const std::string &why)
{
    // The reason must bring its own full stop. A technical line may follow the second sentence in
    // the real message, so callers compare this text as a prefix.
    return "Bestand " + file + " is niet ingelezen: " + why +
           "\nEr is niets uit dit bestand opgeslagen.";
}

// The 1-based line of the first place of marker in text.
int lineOf(const std::string &text, const std::string &marker)
{
    // A non-void function cannot use ASSERT, so a marker that is not found is reported here and
    // the count still goes on.
    const size_t at = text.find(marker);
    EXPECT_NE(at, std::string::npos) << marker;
    // The minimum turns npos into the end of the text, which keeps the iterator in range. With two
    // newlines before the marker the result is 1 + 2 = 3. To get the line on which a text ends,
    // callers append "$" and look for that, which relies on the text having no "$" of its own.
    return 1 + int(std::count(text.begin(),
                              text.begin() + std::ptrdiff_t(std::min(at, text.size())), '\n'));
}

std::string fixture(const std::string &name)
{
    return platform::ReadFileBytes(Harness::Fixture("camt/" + name));
}

std::string replaceAll(std::string s, const std::string &from, const std::string &to)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty, since that matches at every
    // position and the loop would not end.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    // Without a match the text comes back unchanged and nothing is reported, so the tests check
    // separately that their edit took effect.
    return s;
}

std::vector<std::string> allColumns(const Harness &h, const std::string &table)
{
    platform::Database db(h.Database());
    EXPECT_TRUE(db.Connect());
    return db.ColumnNames(table);
}

// The signed amounts of the rows (AmtDtlsAmt of a detail row, else Amt) lead
// from the opening to the closing balance.
void expectRowsLeadToTheClosingBalance(const Harness &h)
{
    // Keyed by balance type, in signed cents: credit positive, debit negative. Of two balances
    // with the same type the last one counts, and a type that is absent reads as 0 in the
    // comparison below.
    std::map<std::string, int64_t> balance;
    for (const auto &b : h.Rows("Balansen", {"Tp", "Amt", "CdtDbtInd"}))
        balance[*b[0]] = (*b[2] == "CRDT" ? 1 : -1) * readertest::Cents(*b[1]);
    int64_t moved = 0;
    // Details decides which column counts: AmtDtlsAmt when it is "true", otherwise Amt. The index
    // is chosen before the cell is dereferenced, so a NULL AmtDtlsAmt in a row with Details
    // "false" does no harm. An entry of 10.00 may thus arrive as 6.00 + 4.00 from AmtDtlsAmt, or
    // as 10.00 + 0.00 from Amt.
    for (const auto &t : h.Rows("Transactions", {"Details", "Amt", "AmtDtlsAmt", "CdtDbtInd"}))
        moved += (*t[3] == "CRDT" ? 1 : -1) * readertest::Cents(*t[*t[0] == "true" ? 2 : 1]);
    EXPECT_EQ(balance["OPBD"] + moved, balance["CLBD"]);
}

} // namespace

TEST(CamtReader, BatchEntryGivesOneRowPerDetailWithTheLateInformation)
{
    Harness h("camt-batch");
    h.Run(kRead, Harness::Fixture("camt/batch.053.xml"));
    // The later tests expect this flag after a broken file, a cancel and a failed insert as well,
    // so it says that the run has ended and not that it succeeded.
    EXPECT_TRUE(CAMTMT940::bBANKklaar);
    EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    EXPECT_EQ(CAMTMT940::iNTRYcount, 3);
    // Rows are counted here, not detail elements: three for the batch entry, one for the second
    // entry and one for the third, which has no details at all.
    EXPECT_EQ(CAMTMT940::iDETAILcount, 5);
    // The total comes from the count the file declares in NbOfNtries; iBANKcurrent is the number
    // of entries really read.
    EXPECT_EQ(CAMTMT940::iBANKtotal, 3);
    EXPECT_EQ(CAMTMT940::iBANKcurrent, 3);
    EXPECT_EQ(CAMTMT940::sBANKstatus.Get(), "TRAN");
    // The account owner's own id is no statement account.
    EXPECT_EQ(CAMTMT940::sIBANread, (std::vector<std::string>{"NL91ABNA0417164300"}));
    // Both kinds of quote have to come back from the database unchanged, which would fail if the
    // value were pasted into an SQL text as it is.
    const std::string batchInfo = "Batch \"maart\" 'x'";
    // Each expectation is a zero-based row, a column and its value. Rows 0 to 2 come from the
    // first entry, row 3 from the second and row 4 from the third. Amounts are compared in the
    // text form of a REAL column, so 400.00 is written "400.0".
    h.Check({
        // Message, statement and entry values in every row of the batch.
        {0, "MsgId", "MSG-001"},
        {0, "CreDtTm", "2024-03-01T08:00:00"},
        {0, "Nm", "Jansen BV"},
        {0, "StmtId", "STMT-1"},
        {0, "StmtElctrncSeqNb", "17"},
        {0, "StmtCreDtTm", "2024-03-01T07:59:00"},
        {0, "StmtIBAN", "NL91ABNA0417164300"},
        {0, "StmtCcy", "EUR"},
        {0, "StmtBIC", kNull},
        {0, "FileName", "batch.053.xml"},
        {2, "NtryRef", "REF-1"},
        {2, "Amt", "400.0"}, // not the availability, charges, interest or entry AmtDtls amount
        {2, "CdtDbtInd", "CRDT"},
        {2, "BookgDt", "2024-03-01"},
        {2, "ValDt", "2024-03-01"},
        {2, "DomnCd", "PMNT"},
        {2, "FmlyCd", "RCDT"},
        {2, "SubFmlyCd", "ESCT"},
        {2, "PrtryCd", "N123"},
        {2, "PrtryIssr", "ABNAMRO"},
        {0, "NTRYcount", "1"},
        {1, "NTRYcount", "1"},
        {2, "NTRYcount", "1"},
        {0, "Details", "true"},
        {2, "Details", "true"},
        // The information after the details reaches all three rows.
        {0, "AddtlNtryInf", batchInfo},
        {1, "AddtlNtryInf", batchInfo},
        {2, "AddtlNtryInf", batchInfo},
        // Detail 1: a credit, so the debtor side is the counter-party.
        {0, "RefsEndToEndId", "E2E-1"},
        {0, "RefsMndtId", "MANDATE-1"},
        {0, "AmtDtlsAmt", "100.0"},
        {0, "PartyType", "Dbtr"},
        {0, "PartyNm", "M\xC3\xBCller & S\xC3\xB6hne"},
        {0, "PartyIBAN", "DE89370400440532013000"},
        {0, "PartyBIC", "COBADEFFXXX"},
        {0, "PartyCtry", "DE"},
        {0, "PartyAdress",
         "Hauptstra\xC3\x9F"
         "e 1|10115 Berlin"},
        {0, "Ustrd", "Factuur 1"},
        // Detail 2: the last Ustrd, white space kept; nothing of detail 1 left.
        {1, "AmtDtlsAmt", "200.0"},
        {1, "PartyNm", "Caf\xC3\xA9 No\xC3\xABl"},
        {1, "PartyIBAN", ""},
        {1, "PartyBIC", ""},
        {1, "PartyAdress", ""},
        {1, "RefsMndtId", ""},
        {1, "PartyUltmtNm", "Ultiem BV"},
        {1, "InitgPtyNm", "Initiator"},
        {1, "Ustrd", "  twee  woorden "},
        // Detail 3: the only party given; the exchange of the transaction amount.
        {2, "PartyType", "Cdtr"},
        {2, "PartyNm", "Enige Partij"},
        {2, "AmtDtlsAmt", "100.0"},
        {2, "InstdAmt", "125.0"},
        {2, "SrcCcy", "USD"},
        {2, "TrgtCcy", "EUR"},
        {2, "UnitCcy", "USD"},
        {2, "XchgRate", "0.8"},
        {2, "PrtryAmtTp", "FEE"},
        // A debit with both parties: the creditor side, the agent's BIC only.
        {3, "NTRYcount", "2"},
        {3, "NtryRef", kNull},
        {3, "Amt", "30.25"},
        {3, "CdtDbtInd", "DBIT"},
        {3, "BookgDt", "2024-03-01"},
        {3, "ValDt", "2024-03-02"},
        {3, "FmlyCd", "ICDT"},
        {3, "PrtryCd", kNull},
        {3, "AmtDtlsAmt", "30.25"},
        {3, "PartyType", "Cdtr"},
        {3, "PartyNm", "Energie & Co"},
        {3, "PartyIBAN", "ACC-77"},
        {3, "PartyBIC", "INGBNL2A"},
        {3, "Ustrd", "Termijn <3>"},
        {3, "AddtlNtryInf", ""},
        // An entry without details: one row, detail columns empty.
        {4, "NTRYcount", "3"},
        {4, "Details", "false"},
        {4, "Amt", "0.5"},
        {4, "AddtlNtryInf", "Kosten"},
        {4, "PartyType", ""},
        {4, "AmtDtlsAmt", ""},
        {4, "ValDt", kNull},
        {4, "DomnCd", kNull},
        {4, "StmtElctrncSeqNb", "17"},
    });
    EXPECT_EQ(h.Count("Transactions"), 5);
    // The closing balance agrees with the rows above: 1000.00 + 400.00 - 30.25 - 0.50 = 1369.25.
    auto bal = h.Rows("Balansen", {"StmtIBAN", "Tp", "Amt", "Ccy", "CdtDbtInd", "Dt", "StmtId",
                                   "StmtElctrncSeqNb", "FileName"});
    // Has to stop the test, because the comparisons below index the rows directly.
    ASSERT_EQ(bal.size(), 2u);
    EXPECT_EQ(bal[0], (std::vector<Cell>{"NL91ABNA0417164300", "OPBD", "1000.0", "EUR", "CRDT",
                                         "2024-02-29", "STMT-1", "17", "batch.053.xml"}));
    // Neither the sub-type nor the availability overrides the balance's own values.
    EXPECT_EQ(bal[1], (std::vector<Cell>{"NL91ABNA0417164300", "CLBD", "1369.25", "EUR", "CRDT",
                                         "2024-03-01", "STMT-1", "17", "batch.053.xml"}));
}

TEST(CamtReader, BatchRowsNeverSumToMoreThanTheirEntry)
{
    // No detail gives an amount: the first takes the entry's, the others 0.
    // Some do: they keep theirs, the first without one takes what is left.
    // All do: every detail keeps its own.
    Harness h("camt-batch-amounts");
    h.Run(kRead, Harness::Fixture("camt/batch-amounts.053.xml"));
    ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    // Amt repeats the entry's amount in every row, so adding it up would count SALARIS three
    // times, as 600000. AmtDtlsAmt is the column that adds up to the entry: 200000 + 0 + 0, then
    // 100 + 150 + 50 + 0 = 300, then 30 + 50 = 80.
    EXPECT_EQ(h.Rows("Transactions", {"NtryRef", "RefsEndToEndId", "Amt", "AmtDtlsAmt", "Details"}),
              (std::vector<std::vector<Cell>>{
                  {"SALARIS", "LOON-1", "200000.0", "200000.0", "true"},
                  {"SALARIS", "LOON-2", "200000.0", "0.0", "true"},
                  {"SALARIS", "LOON-3", "200000.0", "0.0", "true"},
                  {"INCASSO", "INC-1", "300.0", "100.0", "true"},
                  {"INCASSO", "INC-2", "300.0", "150.0", "true"},
                  {"INCASSO", "INC-3", "300.0", "50.0", "true"},
                  {"INCASSO", "INC-4", "300.0", "0.0", "true"},
                  {"KOSTEN", "KOST-1", "80.0", "30.0", "true"},
                  {"KOSTEN", "KOST-2", "80.0", "50.0", "true"},
              }));
    expectRowsLeadToTheClosingBalance(h);
}

// Details whose own amounts are in another currency or do not add up to
// their entry: the entry's amount counts once (the first row, as a whole
// entry), every row keeps its detail's texts and, uncounted, its own amount.
// Details that add up keep counting with their own amounts.
TEST(CamtReader, DetailsThatDoNotAddUpCountTheEntrysAmountOnce)
{
    Harness h("camt-no-sum");
    h.Run(kRead, Harness::Fixture("camt/details-not-adding-up.053.xml"));
    ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    // Details is "false" here although the rows do come from details; it marks that Amt is the
    // column that counts. The second row of such an entry therefore has Amt 0.0: S-1 and S-2 count
    // 10 + 0, not their own 5 + 3. M-1 and M-2 do reach 10 with 4 + 6 and are still marked
    // "false", so a matching sum is not enough by itself. O-1 and O-2 count 6 + 4.
    EXPECT_EQ(h.Rows("Transactions", {"RefsEndToEndId", "Details", "Amt", "AmtDtlsAmt", "Ustrd"}),
              (std::vector<std::vector<Cell>>{
                  {"W-1", "false", "8.85", "105.75", "Kosten ingehouden"},
                  {"F-1", "false", "8.85", "0.0", ""},
                  {"M-1", "false", "10.0", "4.0", ""},
                  {"M-2", "false", "0.0", "6.0", ""},
                  {"S-1", "false", "10.0", "5.0", ""},
                  {"S-2", "false", "0.0", "3.0", ""},
                  {"C-1", "true", "8.85", "8.85", ""},
                  {"O-1", "true", "10.0", "6.0", ""},
                  {"O-2", "true", "10.0", "4.0", ""},
                  {"V-1", "false", "10.0", "12.0", ""},
                  {"V-2", "false", "0.0", kNull, "Zonder bedrag"},
              }));
    // Confirms the choice between the two columns against the file's own balances: counting Amt
    // for "true" rows, or AmtDtlsAmt for "false" ones, would miss the closing balance.
    expectRowsLeadToTheClosingBalance(h);
}

// An account that names no currency: the statement's comes from the first
// amount of its balances or entries that names one.
TEST(CamtReader, WithoutAnAccountCurrencyTheAmountsGiveIt)
{
    // The three kinds of message differ here only in the names of two elements, so one template
    // serves them all. The Acct element deliberately has no currency.
    auto document = [](const char *message, const char *statement, const std::string &body) {
        return std::string("<?xml version=\"1.0\"?><Document><") + message + "><GrpHdr><MsgId>M" +
               "</MsgId></GrpHdr><" + statement + "><Id>S</Id><Acct><Id><IBAN>NL91ABNA0417164300" +
               "</IBAN></Id></Acct>" + body + "</" + statement + "></" + message + "></Document>";
    };
    const std::string entry = "<Ntry><Amt Ccy=\"CHF\">5.00</Amt><CdtDbtInd>CRDT</CdtDbtInd>"
                              "<BookgDt><Dt>2024-05-01</Dt></BookgDt></Ntry>";
    // Its currency differs from the entry's, so the result shows which of the two amounts was
    // used.
    const std::string balance = "<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp>"
                                "<Amt Ccy=\"USD\">1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd>"
                                "<Dt><Dt>2024-05-01</Dt></Dt></Bal>";
    Harness h("camt-currency");
    h.Run(kRead, h.Write("notification.054.xml",
                         document("BkToCstmrDbtCdtNtfctn", "Ntfctn", entry + entry)));
    h.Run(kRead, h.Write("report.052.xml", document("BkToCstmrAcctRpt", "Rpt", entry)));
    // The balance stands before the entry, so USD is expected for this statement although its only
    // entry is in CHF. The other two files have no balance and take CHF from their entries.
    h.Run(kRead, h.Write("statement.053.xml", document("BkToCstmrStmt", "Stmt", balance + entry)));
    EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    EXPECT_EQ(h.Rows("Transactions", {"FileName", "StmtCcy"}),
              (std::vector<std::vector<Cell>>{{"notification.054.xml", "CHF"},
                                              {"notification.054.xml", "CHF"},
                                              {"report.052.xml", "CHF"},
                                              {"statement.053.xml", "USD"}}));
}

TEST(CamtReader, ReportsNotificationsAndPrefixedNamesGiveTheSameRows)
{
    const std::string stmt = fixture("batch.053.xml");
    // The message name has to be replaced first. It ends in "Stmt>" inside its tag too, so the
    // shorter replacement would otherwise turn BkToCstmrStmt into BkToCstmrRpt, which is no
    // message name.
    std::string rpt =
        replaceAll(replaceAll(stmt, "BkToCstmrStmt", "BkToCstmrAcctRpt"), "Stmt>", "Rpt>");
    rpt = replaceAll(rpt, "camt.053", "camt.052");
    std::string ntf =
        replaceAll(replaceAll(stmt, "BkToCstmrStmt", "BkToCstmrDbtCdtNtfctn"), "Stmt>", "Ntfctn>");
    ntf = replaceAll(ntf, "camt.053", "camt.054");
    // Puts the prefix in start and end tags alike: "</Ntry>" becomes "</ns2:Ntry>". A letter must
    // follow the bracket or slash, so the XML declaration and markup that starts with "<!" keep
    // their form. The next line binds the prefix to the namespace.
    std::string prefixed = std::regex_replace(stmt, std::regex("<(/?)([A-Za-z])"), "<$1ns2:$2");
    prefixed = replaceAll(prefixed, "xmlns=", "xmlns:ns2=");
    // If the fixture changed so that an edit no longer matched, the copies would equal the
    // original and the comparison below would prove nothing.
    ASSERT_NE(rpt.find("<Rpt>"), std::string::npos);
    ASSERT_NE(prefixed.find("<ns2:Ntry>"), std::string::npos);

    Harness h("camt-kinds");
    h.Run(kRead, Harness::Fixture("camt/batch.053.xml"));
    h.Run(kRead, h.Write("report.052.xml", rpt));
    h.Run(kRead, h.Write("notification.054.xml", ntf));
    h.Run(kRead, h.Write("prefixed.053.xml", prefixed));
    EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    // All four files hold the same account, which is listed once.
    EXPECT_EQ(CAMTMT940::sIBANread.size(), 1u);

    // Every column takes part except the two that must differ between the files: the name of the
    // file and the running entry number.
    for (const std::string table : {"Transactions", "Balansen"}) {
        std::vector<std::string> cols;
        for (const std::string &c : allColumns(h, table))
            if (c != "FileName" && c != "NTRYcount")
                cols.push_back(c);
        auto rows = h.Rows(table, cols);
        // The rows come back in the order in which the files were read, so each file owns one
        // block of equal size. Row r of a file is at file * per + r, and block 0, the unchanged
        // fixture, is the reference.
        ASSERT_EQ(rows.size() % 4, 0u);
        size_t per = rows.size() / 4;
        // With an empty table the loops below would compare nothing and still pass.
        ASSERT_GT(per, 0u);
        for (size_t file = 1; file < 4; ++file)
            for (size_t r = 0; r < per; ++r)
                EXPECT_EQ(rows[file * per + r], rows[r])
                    << table << " file " << file << " row " << r;
    }
    // Entry numbers run on across the files of one import.
    auto numbers = h.Rows("Transactions", {"NTRYcount", "FileName"});
    // Four files of five rows each. The first file uses entry numbers 1 to 3, so row 5, the first
    // of the second file, has number 4, and the last row has 4 * 3 = 12.
    ASSERT_EQ(numbers.size(), 20u);
    EXPECT_EQ(numbers[5], (std::vector<Cell>{"4", "report.052.xml"}));
    EXPECT_EQ(numbers[19], (std::vector<Cell>{"12", "prefixed.053.xml"}));
}

TEST(CamtReader, NothingCarriesOverBetweenStatementsEntriesAndBalances)
{
    Harness h("camt-two");
    h.Run(kRead, Harness::Fixture("camt/two-statements.053.xml"));
    EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    EXPECT_EQ(CAMTMT940::iBANKtotal, 3);
    // Accounts are listed in the order in which they are read. The second one is no IBAN, yet it
    // fills the StmtIBAN column all the same.
    EXPECT_EQ(CAMTMT940::sIBANread, (std::vector<std::string>{"NL02RABO0123456789", "1234567"}));
    // The NULL and empty cells of row 1 matter most: StmtCreDtTm and AddtlNtryInf have a value in
    // row 0, so anything left over from the previous statement or entry would show there.
    h.Check({
        {0, "StmtIBAN", "NL02RABO0123456789"},
        {0, "StmtElctrncSeqNb", "2024-001"}, // the Id when no sequence number is given
        {0, "StmtCreDtTm", "2024-04-02T05:00:00"},
        {0, "AddtlNtryInf", "Eerste"},
        {1, "MsgId", "MSG-2"},
        {1, "StmtIBAN", "1234567"},
        {1, "StmtId", "2024-002"},
        {1, "StmtElctrncSeqNb", "2024-002"},
        {1, "StmtCreDtTm", kNull},
        {1, "StmtCcy", "EUR"}, // its account names none: its closing balance's
        {1, "NtryRef", kNull},
        {1, "DomnCd", kNull},
        {1, "ValDt", kNull},
        {1, "AddtlNtryInf", ""},
        {2, "PrtryCd", "X1"},
        {2, "DomnCd", kNull},
        {2, "CdtDbtInd", "CRDT"},
    });
    auto bal = h.Rows("Balansen",
                      {"StmtIBAN", "Tp", "Amt", "CdtDbtInd", "Dt", "StmtId", "StmtElctrncSeqNb"});
    ASSERT_EQ(bal.size(), 3u);
    EXPECT_EQ(bal[0], (std::vector<Cell>{"NL02RABO0123456789", "OPBD", "50.0", "DBIT", "2024-04-01",
                                         "2024-001", "2024-001"}));
    // This balance has no date while the first one has, so a NULL here shows that the earlier date
    // was dropped.
    EXPECT_EQ(bal[2], (std::vector<Cell>{"1234567", "CLBD", "10.0", "CRDT", kNull, "2024-002",
                                         "2024-002"}));
}

TEST(CamtReader, NewerVersionNames)
{
    Harness h("camt-v08");
    h.Run(kRead, Harness::Fixture("camt/newer.053.001.08.xml"));
    EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    // The entry's 60.00 is spread over two details, 40.00 + 20.00, and the second detail has no
    // BIC, which must not be filled with the first one's.
    h.Check({
        {0, "Amt", "60.0"},
        {0, "BookgDt", "2024-05-01"},
        {0, "AmtDtlsAmt", "40.0"}, // TxDtls/Amt
        {0, "PartyType", "Cdtr"},
        {0, "PartyNm", "Leverancier BV"},
        {0, "PartyCtry", "NL"},
        {0, "PartyAdress", "Straat 1|1234 AB Stad"},
        {0, "PartyIBAN", "NL44RABO0123456789"},
        {0, "PartyBIC", "RABONL2U"}, // BICFI
        {0, "Ustrd", "Order 8-1"},
        {1, "AmtDtlsAmt", "20.0"},
        {1, "PartyNm", "Tweede BV"},
        {1, "PartyBIC", ""},
    });
    h.Check({{0, "Tp", "PRCD"}, {0, "Dt", "2024-05-01"}, {0, "StmtElctrncSeqNb", "8"}}, "Balansen");
}

TEST(CamtReader, EncodingsAreDecoded)
{
    // Byte E9 is é in both single-byte encodings, but byte 80 is the euro sign in Windows-1252 and
    // a control character in Latin-1, so the second one tells which table was used.
    const std::string body = "<Document><BkToCstmrStmt><Stmt><Ntry><Amt>1</Amt><CdtDbtInd>CRDT"
                             "</CdtDbtInd><AddtlNtryInf>Caf\xE9 \x80 5</AddtlNtryInf></Ntry>"
                             "</Stmt></BkToCstmrStmt></Document>";
    Harness h("camt-encodings");
    // Without a declaration XML means UTF-8, and these bytes are not valid UTF-8. The expected row
    // shows that the reader then takes them as Windows-1252.
    h.Run(kRead, h.Write("undeclared.xml", body));
    h.Run(kRead, h.Write("cp1252.xml", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + body));
    h.Run(kRead, h.Write("latin1.xml", "<?xml version='1.0' encoding='ISO-8859-1'?>" + body));
    EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    auto rows = h.Rows("Transactions", {"AddtlNtryInf"});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "Caf\xC3\xA9 \xE2\x82\xAC 5");
    EXPECT_EQ(rows[1][0], "Caf\xC3\xA9 \xE2\x82\xAC 5");
    EXPECT_EQ(rows[2][0], "Caf\xC3\xA9 \xC2\x80 5"); // Latin-1 has a control character there
}

TEST(CamtReader, BrokenFilesKeepNoRowsAndAppendTheirMessage)
{
    const std::string good = fixture("batch.053.xml");
    // The searched element is 26 characters long, so the text stops right behind its end tag: the
    // parser is between two tags with elements still open.
    const std::string cut = good.substr(0, good.find("<Amt Ccy=\"EUR\">30.25</Amt>") + 26);
    // The long context picks out one end tag, the one just before the detail with E2E-2. It
    // depends on the exact indentation of the fixture.
    const std::string mismatch = replaceAll(good,
                                            "</Ustrd></RmtInf>\n          </TxDtls>\n          "
                                            "<TxDtls>\n            <Refs><EndToEndId>E2E-2",
                                            "</Ustrdd></RmtInf>\n          </TxDtls>\n          "
                                            "<TxDtls>\n            <Refs><EndToEndId>E2E-2");
    const std::string control = replaceAll(good, "Factuur 1", "Factuur\x01 1");
    // A lone E9 byte announces a longer UTF-8 sequence, and the space after it cannot continue
    // one.
    const std::string latin1 = replaceAll(good, "Caf\xC3\xA9", "Caf\xE9");
    const std::string entity = replaceAll(good, "Factuur 1", "Factuur &een; 1");
    const std::string junk = good + "<Document/>";
    // Stops after "<CdtD", inside a tag, for which the parser has another phrase than for a text
    // that ends between tags.
    const std::string cutInTag = good.substr(0, good.find("<CdtDbtInd>") + 5);
    struct Case
    {
        // Used both as the name of the file that is written and as the name expected in the
        // message.
        const char *name;
        std::string bytes;
        std::string why;       // the reason the first sentence gives
        const char *technical; // the parser's phrase, on the last line
    } cases[] = {
        {"control.xml", control,
         "er staat een teken dat daar niet is toegestaan op regel " +
             std::to_string(lineOf(control, "\x01")) + ", kolom ",
         "not well-formed (invalid token)"},
        {"mismatch.xml", mismatch,
         "een eindtag past niet bij zijn begintag op regel " +
             std::to_string(lineOf(mismatch, "</Ustrdd>")) + ", kolom ",
         "mismatched tag"},
        {"cut.xml", cut,
         "de XML is afgebroken op regel " + std::to_string(lineOf(cut + "$", "$")) + ".",
         "no element found"},
        {"cut-in-a-tag.xml", cutInTag,
         "de XML is afgebroken op regel " + std::to_string(lineOf(cutInTag + "$", "$")) + ".",
         "unclosed token"},
        {"latin1-bytes.xml", latin1,
         "er staat een teken dat daar niet is toegestaan op regel " +
             std::to_string(lineOf(latin1, "Caf\xE9")) + ", kolom ",
         "not well-formed (invalid token)"},
        {"unknown-entity.xml", entity,
         "er staat een onbekende entiteit op regel " + std::to_string(lineOf(entity, "&een;")) +
             ", kolom ",
         "undefined entity"},
        {"junk.xml", junk,
         "de XML is niet goed gevormd op regel " + std::to_string(lineOf(junk + "$", "$")) +
             ", kolom ",
         "junk after document element"},
        {"entities.xml",
         "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaa\">]><Document>&a;</Document>",
         "de XML declareert entiteiten, wat niet wordt aanvaard (regel 1).",
         "entity declarations are not accepted"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An edit that matched nothing would leave a good file, and its case would then fail for a
        // misleading reason.
        ASSERT_NE(c.bytes, good);
        Harness h(std::string("camt-broken-") + c.name);
        // Stands for a message from earlier work. The reader has to append to it, after a blank
        // line, and not replace it.
        CAMTMT940::sERROR.Set("Eerdere melding");
        h.Run(kRead, Harness::Fixture("camt/batch.053.xml"));
        h.Run(kRead, h.Write(c.name, c.bytes));
        EXPECT_TRUE(CAMTMT940::bBANKklaar);
        // The good file's rows stay; none of the broken file's.
        EXPECT_EQ(h.Count("Transactions"), 5);
        EXPECT_EQ(h.Count("Balansen"), 2);
        // These are the values of the good file alone. The counters are set back along with the
        // rows, even where, as in cut.xml, the first entry was already complete before the break.
        EXPECT_EQ(CAMTMT940::iDETAILcount, 5);
        EXPECT_EQ(CAMTMT940::iNTRYcount, 3);
        const std::string error = CAMTMT940::sERROR.Get();
        EXPECT_EQ(error.rfind("Eerdere melding", 0), 0u) << error;
        // What happened to the file first, never an "unknown" fault; the
        // parser's own phrase only on the last line.
        const std::string head =
            "\n\nBestand " + std::string(c.name) + " is niet ingelezen: " + c.why;
        const size_t at = error.find(head);
        ASSERT_NE(at, std::string::npos) << error;
        const std::string rest = error.substr(at + head.size());
        // Takes up where the expected reason stops. After ", kolom " the column number and a full
        // stop are left; where the reason has its own full stop both are absent. The dot in the
        // pattern does not match a newline, so the technical phrase must fit on one last line.
        EXPECT_TRUE(std::regex_match(rest, std::regex("[0-9]*\\.?\nEr is niets uit dit bestand "
                                                      "opgeslagen\\.\nTechnische melding: .*")))
            << rest;
        EXPECT_TRUE(error.ends_with("\nTechnische melding: " + std::string(c.technical))) << error;
        EXPECT_EQ(error.find("onbekende fout"), std::string::npos) << error;
    }
}

TEST(CamtReader, DeclaredEntryCountsOutOfRangeLeaveTheProgressTotalAlone)
{
    // A count of 95 digits once overflowed the cast to an integer; a negative
    // one took the total below zero.
    const std::string original = fixture("batch.053.xml");
    ASSERT_NE(original.find("<NbOfNtries>3</NbOfNtries>"), std::string::npos);
    // 95 nines still fit in a double but in no integer type, while 1e400 is beyond the range of a
    // double as well.
    for (const std::string &count :
         {std::string(95, '9'), std::string("-5"), std::string("1e400")}) {
        Harness h("camt-count");
        h.Run(kRead, h.Write("count.xml", replaceAll(original, "<NbOfNtries>3</NbOfNtries>",
                                                     "<NbOfNtries>" + count + "</NbOfNtries>")));
        EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << count;
        EXPECT_GT(h.Count("Transactions"), 0) << count;
        EXPECT_GE(CAMTMT940::iBANKtotal.load(), 0) << count;
        // Only a plausible range is checked, not an exact total. The count serves the progress
        // display, so a bad one must not cost any rows or give a message.
        EXPECT_LT(CAMTMT940::iBANKtotal.load(), 1000) << count;
    }
}

TEST(CamtReader, WithoutADeclaredCountTheBytesReadGiveTheProgress)
{
    // The summary removed: the entries alone say nothing of how far the file is.
    std::string xml = fixture("batch.053.xml");
    const size_t from = xml.find("<TxsSummry>"), to = xml.find("</TxsSummry>");
    ASSERT_NE(from, std::string::npos);
    // The length runs from the start tag up to and including the end tag, so the document stays
    // well formed.
    xml.erase(from, to + std::string("</TxsSummry>").size() - from);
    Harness h("camt-bytes");
    const std::filesystem::path file = h.Write("nosummary.xml", xml);
    h.Run(kRead, file);
    // A total of 0 means that no number of entries is known; the entries read are still counted,
    // and the bytes give the measure of progress.
    EXPECT_EQ(CAMTMT940::iBANKtotal, 0);
    EXPECT_EQ(CAMTMT940::iBANKcurrent, 3);
    EXPECT_EQ(CAMTMT940::iBANKbytesTotal, int64_t(xml.size()));
    // At its end the reader has read the whole file, and not past its end
    // (each entry's own place: ReaderProgressTest).
    EXPECT_EQ(CAMTMT940::iBANKbytesRead, int64_t(xml.size()));
}

TEST(CamtReader, CancelKeepsNoRowsAndPassesOn)
{
    Harness h("camt-cancel");
    // Already set before the run starts, so the reader meets the request as soon as it looks at
    // the flag.
    std::atomic<bool> stop{true};
    CAMTMT940::SetStopFlag(&stop);
    // Must not stop the test on failure: the flag has to be taken away below in any case. A cancel
    // leaves the reader as an exception and is no error, hence the empty message text at the end.
    EXPECT_THROW(h.Run(kRead, Harness::Fixture("camt/batch.053.xml")), CAMTMT940::JobCancelled);
    // The reader keeps a pointer to a local variable of this test, so it must be cleared before
    // that variable goes out of scope.
    CAMTMT940::SetStopFlag(nullptr);
    EXPECT_TRUE(CAMTMT940::bBANKklaar);
    EXPECT_EQ(h.Count("Transactions"), 0);
    EXPECT_EQ(CAMTMT940::iDETAILcount, 0);
    EXPECT_TRUE(CAMTMT940::sERROR.Empty());
}

TEST(CamtReader, FailedInsertOrMissingInputIsReportedAndEnds)
{
    Harness h("camt-insert");
    {
        // A Transactions table without the party columns: the first detail row fails.
        platform::Database db(h.Database());
        ASSERT_TRUE(db.Connect());
        ASSERT_TRUE(db.Execute("DROP TABLE Transactions"));
        // The columns that remain are real ones, so the table is found and the insert fails on the
        // columns that are missing.
        ASSERT_TRUE(db.Execute("CREATE TABLE Transactions (NTRYcount INTEGER, Amt REAL, "
                               "CdtDbtInd TEXT, FileName TEXT)"));
    }
    h.Run(kRead, Harness::Fixture("camt/batch.053.xml"));
    EXPECT_TRUE(CAMTMT940::bBANKklaar);
    EXPECT_EQ(h.Count("Transactions"), 0);
    EXPECT_EQ(h.Count("Balansen"), 0); // the balances written before are rolled back too
    EXPECT_EQ(CAMTMT940::iDETAILcount, 0);
    std::string error = CAMTMT940::sERROR.Get();
    EXPECT_EQ(
        error.rfind(notRead("batch.053.xml", "de boekingen konden niet worden opgeslagen."), 0), 0u)
        << error;

    // Messages are appended, so the first one is removed to leave only what the next run reports.
    CAMTMT940::sERROR.Clear();
    // This file was never written. The run has to end normally with a message that names it, not
    // with an exception.
    h.Run(kRead, h.Folder() / "absent.xml");
    EXPECT_TRUE(CAMTMT940::bBANKklaar);
    EXPECT_NE(CAMTMT940::sERROR.Get().find("\"absent.xml\""), std::string::npos);
}
