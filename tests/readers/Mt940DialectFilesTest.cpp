// One hand-written statement file per bank dialect, each with two statements
// of the same four entries: a credit with a multi-line information block, a
// debit with a blank after ":61:" and no information, a reversed debit ("RD")
// whose entry date lies in the next year, and a debit with a funds code.
#include <gtest/gtest.h>

#include "statements/CAMTMT940.h"
#include "support/ReaderHarness.h"

using readertest::Cell;
using readertest::Harness;

namespace {

// A cell without a value, which is not equal to a cell holding an empty text. The tables below
// rely on that difference.
const Cell N = std::nullopt;
using Table = std::vector<std::vector<Cell>>;

// What the shared check must know of a file: its fixture name, the account it should give, and for
// each of the two statements its number and creation date.
struct DialectFile
{
    const char *file;
    const char *account;
    const char *statements[2];
    // Null means that the statement has no creation date; the tables then expect an empty text,
    // not a missing value.
    const char *created[2];
};

// Reads the file and checks what every dialect shares: dates, marks, amounts,
// statement values and the four balances.
Harness readAndCheckCommon(const DialectFile &f)
{
    Harness h(std::string("mt940-") + f.file);
    h.Run(&readers::ReadMT940, Harness::Fixture(std::string("mt940/") + f.file));
    EXPECT_EQ(CAMTMT940::sERROR.Get(), "") << f.file;
    EXPECT_TRUE(CAMTMT940::bBANKklaar.load());
    // Both statements belong to one account, which must be listed once and not once for each
    // statement.
    EXPECT_EQ(CAMTMT940::sIBANread, std::vector<std::string>{f.account});

    const Cell acct = f.account, s1 = f.statements[0], s2 = f.statements[1];
    // The null is caught here because a string may not be built from a null pointer.
    const Cell c1 = f.created[0] ? Cell(f.created[0]) : Cell(""),
               c2 = f.created[1] ? Cell(f.created[1]) : Cell("");
    // The entry number runs on through both statements. Row 3 is the reversed debit: the money
    // comes back, so it counts as CRDT, and its two dates lie on either side of the year end. The
    // statement number is expected in both StmtId and StmtElctrncSeqNb.
    const Table entries = {
        {"1", "2023-01-31", "2023-01-31", "CRDT", "250.0", acct, "EUR", s1, s1, c1, "false"},
        {"2", "2023-01-31", "2023-01-31", "DBIT", "12.5", acct, "EUR", s1, s1, c1, "false"},
        {"3", "2023-12-29", "2024-01-02", "CRDT", "40.0", acct, "EUR", s2, s2, c2, "false"},
        {"4", "2024-01-02", "2024-01-02", "DBIT", "5.75", acct, "EUR", s2, s2, c2, "false"},
    };
    EXPECT_EQ(
        h.Rows("Transactions", {"NTRYcount", "BookgDt", "ValDt", "CdtDbtInd", "Amt", "StmtIBAN",
                                "StmtCcy", "StmtId", "StmtElctrncSeqNb", "StmtCreDtTm", "Details"}),
        entries)
        << f.file;
    const Cell name = f.file;
    // The balances follow from the entries: 1000 + 250 - 12.50 = 1237.50, which the second
    // statement opens with, and 1237.50 + 40 - 5.75 = 1271.75.
    const Table balances = {
        {acct, "PRCD", "2023-01-30", "1000.0", "CRDT", s1, s1, name, "EUR"},
        {acct, "CLBD", "2023-01-31", "1237.5", "CRDT", s1, s1, name, "EUR"},
        {acct, "PRCD", "2023-12-28", "1237.5", "CRDT", s2, s2, name, "EUR"},
        {acct, "CLBD", "2024-01-02", "1271.75", "CRDT", s2, s2, name, "EUR"},
    };
    EXPECT_EQ(h.Rows("Balansen", {"StmtIBAN", "Tp", "Dt", "Amt", "CdtDbtInd", "StmtId",
                                  "StmtElctrncSeqNb", "FileName", "Ccy"}),
              balances)
        << f.file;
    // The harness goes back to the caller, which checks the columns particular to its dialect on
    // the same database without reading the file again.
    return h;
}

// The last two columns show side by side the text taken out of the information block and the block
// as stored.
const std::vector<std::string> kParty = {"PartyType", "PartyIBAN", "PartyBIC",
                                         "PartyNm",   "Ustrd",     "AddtlNtryInf"};

} // namespace

TEST(Mt940DialectFiles, WithoutInformationForm)
{
    // Dialect 0: the blank before the currency of ":25:" must not stay in the account.
    Harness h0 = readAndCheckCommon({"dialect0_plain.sta",
                                     "NL12BANK0123456789",
                                     {"00001/001", "00002/001"},
                                     {nullptr, nullptr}});
    // This dialect does not take the block apart: the slash keywords stay in the text, the party
    // columns stay without a value, and the same text is expected in both Ustrd and AddtlNtryInf.
    const Cell t0 = ":86:/EREF/E-42//NAME/ACME BV/REMI/Invoice 42 for January";
    EXPECT_EQ(
        h0.Rows("Transactions", kParty),
        (Table{{"Dbtr", N, N, N, t0, t0},
               {"Cdtr", N, N, N, "", ""},
               {"Dbtr", N, N, N, ":86:Reversal of direct debit", ":86:Reversal of direct debit"},
               {"Cdtr", N, N, N, ":86:Bakery", ":86:Bakery"}}));

    Harness h3 = readAndCheckCommon(
        {"dialect3_cena.sta", "NL12CENA0123456789", {"00001", "00002"}, {nullptr, nullptr}});
    // The text runs on as "BVInvoice" and "42January"; no blank may be put in where the pieces
    // meet.
    const Cell t3 = ":86:Payment ACME BVInvoice 42January";
    EXPECT_EQ(h3.Rows("Transactions", kParty),
              (Table{{"Dbtr", N, N, N, t3, t3},
                     {"Cdtr", N, N, N, "", ""},
                     {"Dbtr", N, N, N, ":86:Reversal of debit", ":86:Reversal of debit"},
                     {"Cdtr", N, N, N, ":86:Bakery", ":86:Bakery"}}));
}

TEST(Mt940DialectFiles, KeywordFormA)
{
    const std::string first = ":86:/TRTP/SEPA OVERBOEKING/IBAN/NL02ABNA0123456789/BIC/ABNANL2A"
                              "/NAME/ACME BV/REMI/Invoice 42 for/EREF/E-42";
    // This order is also the order of the cells in firstRow, emptyRow and each row written out
    // below, so a new column needs a cell in all of them.
    const std::vector<std::string> columns = {
        "PartyType", "PartyIBAN", "PartyBIC", "PartyNm", "Ustrd",      "RefsEndToEndId",
        "PrtryCd",   "PrtryIssr", "PrvtId",   "PrtryTp", "RefsMndtId", "PmtInfId"};
    // The first entry carries the same data in the four files of this test, and only the issuer
    // differs. The blank at the end of "Invoice 42 for " belongs to the expected value.
    auto firstRow = [](const char *issuer) {
        return std::vector<Cell>{"Dbtr",
                                 "NL02ABNA0123456789",
                                 "ABNANL2A",
                                 "ACME BV",
                                 "Invoice 42 for ",
                                 "E-42",
                                 "SEPA OVERBOEKING",
                                 issuer,
                                 N,
                                 N,
                                 N,
                                 N};
    };
    // The debit without information: PartyType still follows from the debit mark, and Ustrd is an
    // empty text while the other columns have no value.
    const std::vector<Cell> emptyRow = {"Cdtr", N, N, N, "", N, N, N, N, N, N, N};

    Harness abn = readAndCheckCommon(
        {"dialect1_abnamro.sta", "123456789", {"23001/1", "23002/1"}, {nullptr, nullptr}});
    // The issuer goes with the proprietary code: rows without a PrtryCd have no PrtryIssr either.
    // The card payment in the last row has no keywords and lands in Ustrd whole, with its runs of
    // blanks.
    EXPECT_EQ(abn.Rows("Transactions", columns),
              (Table{firstRow("ABNANL2A"),
                     emptyRow,
                     // The label form, on a reversed debit: money in, so a debtor.
                     {"Dbtr", "NL91ABNA0417164300", "ABNANL2A", "J. JANSEN", "Terugboeking", "R-7",
                      N, N, N, N, N, N},
                     {"Cdtr", N, N, N, "BEA   NR:12345   02.01.24/10.15 BAKKER AMSTERDAM,PAS123", N,
                      N, N, N, N, N, N}}));
    // The block stays complete although its parts also went to columns of their own. Here no blank
    // follows "for", unlike in Ustrd.
    EXPECT_EQ(abn.Rows("Transactions", {"AddtlNtryInf"})[0][0], Cell(first));

    Harness knab = readAndCheckCommon(
        {"dialect6_knab.sta", "NL12KNAB0123456789", {"1", "2"}, {nullptr, nullptr}});
    // Both direct debits give a PrvtId, but only the plain debit in the last row gets a PrtryTp;
    // the reversed one goes without.
    EXPECT_EQ(knab.Rows("Transactions", columns),
              (Table{firstRow("KNAB"),
                     emptyRow,
                     {"Dbtr", "NL91ABNA0417164300", "ABNANL2A", "J. JANSEN", "Reversal ", N,
                      "SEPA INCASSO", "KNAB", "NL00ZZZ123", N, "M-9", N},
                     {"Cdtr", N, N, "BAKKER", "Bread ", N, N, N, "NL00ZZZ456",
                      "CreditorSchemeIdentification", N, N}}));

    // The account carries the bank code ABNA while the issuer must be MOLLIE, so the issuer goes
    // with the dialect and not with the account.
    Harness mollie = readAndCheckCommon(
        {"dialect7_mollie.sta", "NL12ABNA0123456789", {"1", "2"}, {nullptr, nullptr}});
    EXPECT_EQ(mollie.Rows("Transactions", columns),
              (Table{firstRow("MOLLIE"),
                     emptyRow,
                     {"Dbtr", N, N, "J. JANSEN", "Reversal ", "R-7", "IDEAL", "MOLLIE", N, N, N, N},
                     {"Cdtr", N, N, N, "Mollie fee January", N, N, N, N, N, N, N}}));

    Harness fvl = readAndCheckCommon(
        {"dialect8_vanlanschot.sta", "NL12FVLB0123456789", {"1", "2"}, {nullptr, nullptr}});
    // NL00ZZZ123 is expected in PmtInfId here, where dialect 6 has it in PrvtId; a change to one
    // mapping must leave the other alone.
    EXPECT_EQ(fvl.Rows("Transactions", columns),
              (Table{firstRow("FVLBNL22A"),
                     emptyRow,
                     {"Dbtr", "NL91ABNA0417164300", N, "J. JANSEN", "Reversal", "R-7", N, N, N, N,
                      "M-9", "NL00ZZZ123"},
                     {"Cdtr", "NL33INGB0000000001", N, "BAKKER", "Bread", N, N, N, N, N, N, N}}));
}

TEST(Mt940DialectFiles, KeywordFormsBAndC)
{
    const std::vector<std::string> columns = {"PartyType",      "PartyIBAN",   "PartyBIC",
                                              "PartyNm",        "PartyAdress", "Ustrd",
                                              "RefsEndToEndId", "PrtryCd",     "PrtryIssr"};
    // The code part stands before ":86:" in the stored text, and its value 00100 is what PrtryCd
    // must hold.
    const Cell ing1 = "/TRCD/00100/:86:/EREF/E-42//CNTP/NL02ABNA0123456789/ABNANL2A/ACME BV"
                      "/AMSTERDAM//REMI/USTD//Invoice 42/";
    const std::vector<Cell> ingFirst = {"Dbtr",      "NL02ABNA0123456789", "ABNANL2A", "ACME BV",
                                        "AMSTERDAM", "Invoice 42",         "E-42",     "00100",
                                        "INGBNL2A"};
    // Unlike emptyRow above, Ustrd has no value at all here, although AddtlNtryInf of the same
    // entry is an empty text.
    const std::vector<Cell> ingEmpty = {"Cdtr", N, N, N, N, N, N, N, N};
    // The address is an empty text because the counterparty part has that field but leaves it
    // blank, as in "BAKKER///REMI". This entry has no code, hence no issuer.
    const std::vector<Cell> ingLast = {
        "Cdtr", "NL33INGB0000000001", "INGBNL2A", "BAKKER", "", "Bread", N, N, N};

    // Dialects 2 and 4 are the two in these tests that expect creation dates; the shared check
    // compares them on every entry.
    Harness ing = readAndCheckCommon({"dialect2_ing.940",
                                      "NL12INGB0123456789",
                                      {"00001", "00002"},
                                      {"2024-01-02", "2024-01-03"}});
    EXPECT_EQ(ing.Rows("Transactions", columns),
              (Table{ingFirst,
                     ingEmpty,
                     {"Dbtr", "NL91ABNA0417164300", "ABNANL2A", "J. JANSEN", "", "Reversal", "R-7",
                      "00200", "INGBNL2A"},
                     ingLast}));
    // The information after the closing balance belongs to no entry.
    EXPECT_EQ(ing.Rows("Transactions", {"AddtlNtryInf"}),
              (Table{{ing1},
                     {""},
                     {"/TRCD/00200/:86:/EREF/R-7//CNTP/NL91ABNA0417164300/ABNANL2A/J. "
                      "JANSEN///REMI/USTD//Reversal/"},
                     {":86:/CNTP/NL33INGB0000000001/INGBNL2A/BAKKER///REMI/USTD//Bread/"}}));

    Harness old = readAndCheckCommon(
        {"dialect5_ingold.940", "NL12INGB0123456789", {"00001", "00002"}, {nullptr, nullptr}});
    // Three rows are shared with dialect 2. The reversed debit differs: it has no code here, where
    // dialect 2 gives 00200 and an issuer.
    EXPECT_EQ(old.Rows("Transactions", columns), (Table{ingFirst,
                                                        ingEmpty,
                                                        {"Dbtr", "NL91ABNA0417164300", "ABNANL2A",
                                                         "J. JANSEN", "", "Reversal", "R-7", N, N},
                                                        ingLast}));

    Harness rabo = readAndCheckCommon({"dialect4_rabobank.940",
                                       "NL12RABO0123456789",
                                       {"00001", "00002"},
                                       {"2024-01-02", "2024-01-03"}});
    // The texts keep their closing blank, and the reversed debit has a PrvtId without a PrtryTp,
    // as in dialect 6.
    EXPECT_EQ(
        rabo.Rows("Transactions", {"PartyType", "PartyIBAN", "PartyNm", "Ustrd", "RefsEndToEndId",
                                   "PrvtId", "PrtryTp"}),
        (Table{{"Dbtr", "NL02ABNA0123456789", "ACME BV", "Invoice 42 for January ", "E-42", N, N},
               {"Cdtr", N, N, N, N, N, N},
               {"Dbtr", "NL91ABNA0417164300", "J. JANSEN", "Reversal ", "R-7", "NL00ZZZ123", N},
               {"Cdtr", "NL33INGB0000000001", "BAKKER", "Bread ", N, N, N}}));
}

TEST(Mt940DialectFiles, PlainAndSubfieldForms)
{
    Harness asn = readAndCheckCommon(
        {"dialect9_asn.sta", "NL12ASNB0123456789", {"1", "2"}, {nullptr, nullptr}});
    // There are no keywords here: the account at the start of the block becomes PartyIBAN, and an
    // account alone, as in the last row, leaves name without a value and Ustrd empty. Ustrd joins
    // its pieces as "42for" while the stored block keeps the blank.
    EXPECT_EQ(asn.Rows("Transactions", kParty),
              (Table{{"Dbtr", "NL02ABNA0123456789", N, "ACME BV", "Invoice 42for January",
                      ":86:NL02ABNA0123456789 ACME BVInvoice 42 for January"},
                     {"Cdtr", N, N, N, "", ""},
                     {"Dbtr", "NL91ABNA0417164300", N, "J. JANSEN", "Reversal of debit",
                      ":86:NL91ABNA0417164300 J. JANSENReversal of debit"},
                     {"Cdtr", "NL33INGB0000000001", N, N, "", ":86:NL33INGB0000000001"}}));

    Harness triodos =
        readAndCheckCommon({"dialect10_triodos.sta", "0123456789", {"1", "2"}, {nullptr, nullptr}});
    // Subfield >20 gives the BIC, >21 the account, and >22 and >23 are joined to Ustrd; the blank
    // in "42 for" comes from the start of >23. The name in >32 reaches neither PartyNm nor Ustrd
    // and is found only in the stored block.
    EXPECT_EQ(triodos.Rows("Transactions", kParty),
              (Table{{"Dbtr", "NL02ABNA0123456789", "ABNANL2A", N, "Invoice 42 for January",
                      ":86:000>20ABNANL2A>21NL02ABNA0123456789>22Invoice 42>23 for January"},
                     {"Cdtr", N, N, N, "", ""},
                     {"Dbtr", "NL91ABNA0417164300", N, N, "Reversal of debit",
                      ":86:000>21NL91ABNA0417164300>22Reversal>23 of debit"},
                     {"Cdtr", N, N, N, "", ":86:000>32BAKKER"}}));
}
