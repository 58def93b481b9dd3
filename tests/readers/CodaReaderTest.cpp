/*
 * Runs CODA bank files through the reader and compares the stored rows of Transactions and
 * Balansen with what the records should give. The input is either a fixture or lines built here at
 * fixed positions and written through the harness; Run reads it, after which Rows, Count and Check
 * look at the result. The counters, the account list and the error text are static in CAMTMT940
 * rather than part of a harness, so they are looked at after the run they belong to. For whole
 * files the sums of the rows are also held against the balances and trailer totals in the file
 * itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "platform/files.h"
#include "platform/text.h"
#include "statements/CAMTMT940.h"
#include "support/ReaderHarness.h"

using readertest::Cell;
using readertest::Harness;

namespace {

const auto kRead = &readers::ReadCODA;
// A column without a value, which is not the same as an empty text.
const Cell kNull = std::nullopt;

// A record of 128 characters with fields at 1-based positions.
std::string Record(std::initializer_list<std::pair<int, std::string>> fields)
{
    // Starts from blanks, so positions not named are empty fields. Positions count bytes here:
    // text with letters of more than one byte would push what follows out of place. A later field
    // overwrites an earlier one that runs into it, and text running past position 128 makes the
    // line longer.
    std::string line(128, ' ');
    for (const auto &[pos, text] : fields)
        line.replace(size_t(pos - 1), text.size(), text);
    return line;
}

// A record 1 with statement number 001 and, in the digit before that, account structure 2, a
// Belgian IBAN. The account has 37 places from position 6, the last three for the currency.
// Amounts have 15 digits with three decimals, so the balance is 10.000; the date 010124 is 1
// January 2024.
std::string OldBalance(const std::string &account)
{
    return Record({{1, "12001"},
                   {6, account},
                   {43, "0"},
                   {44, "000000000010000"},
                   {59, "010124"},
                   {126, "001"}});
}

// A credit (0 at position 32) with the value date 1 January and the booking date 2 January 2024.
// The amount must be 15 digits with three decimals: 000000000012340 is 12.34. The text has 53
// places, as the booking date at position 116 overwrites what is longer. The 0 at position 125
// marks a movement that is no globalised total.
std::string Movement(const std::string &seq, const std::string &amount, const std::string &text)
{
    return Record({{1, "21"},
                   {3, seq},
                   {7, "0000"},
                   {32, "0"},
                   {33, amount},
                   {48, "010124"},
                   {54, "00150000"},
                   {63, text},
                   {116, "020124"},
                   {125, "0"}});
}

// An information record with free text: with 0 at position 40 the text counts whole from position
// 41, where a structured one loses its first three places.
std::string Info(const std::string &text)
{
    return Record({{1, "31"}, {40, "0"}, {41, text}});
}

int64_t Cents(const std::string &amount)
{
    // Rounded and not cut off, as a decimal amount is seldom exact in binary: 1.15 * 100 gives
    // just under 115 and would become 114. Whole cents let the sums be compared exactly.
    return std::llround(std::stod(amount) * 100);
}

// Per statement (record 1's sequence number): the signed sum of the rows must
// be the new balance less the old one, and the credits and debits the totals
// of the statement's trailer (record 9).
void ExpectSumsAddUp(const Harness &h, const std::filesystem::path &file)
{
    // All sums are kept per statement number, so the file may not use a number twice. The columns
    // are read without a check for NULL and must be filled in every row.
    std::map<std::string, int64_t> opening, closing, moved, credits, debits;
    // Amounts are stored without a sign; the indicator gives it, so an overdrawn account has a
    // negative balance here.
    for (const auto &b : h.Rows("Balansen", {"StmtId", "Tp", "Amt", "CdtDbtInd"}))
        ((*b[1] == "PRCD") ? opening : closing)[*b[0]] = (*b[3] == "CRDT" ? 1 : -1) * Cents(*b[2]);
    for (const auto &t : h.Rows("Transactions", {"StmtId", "Amt", "CdtDbtInd"})) {
        const bool credit = *t[2] == "CRDT";
        // `moved` has the sign of the indicator, while credits and debits each add up unsigned, as
        // the trailer gives them.
        moved[*t[0]] += (credit ? 1 : -1) * Cents(*t[1]);
        (credit ? credits : debits)[*t[0]] += Cents(*t[1]);
    }
    // Without an opening balance the loop below would compare nothing and pass.
    ASSERT_FALSE(opening.empty());
    // A statement without movements gets 0 from the map, so its two balances must then be equal.
    for (const auto &[id, start] : opening)
        EXPECT_EQ(moved[id], closing[id] - start) << "statement " << id;
    std::string statement;
    int trailers = 0;
    for (const std::string &line : platform::Split(platform::ReadFileBytes(file), "\r\n")) {
        // A trailer does not need to name its statement: it belongs to the last record 1 before
        // it, whose number stands at positions 3 to 5.
        if (line.starts_with("1"))
            statement = platform::Trim(line.substr(2, 3));
        if (!line.starts_with("9"))
            continue;
        ++trailers;
        // The total at positions 23 to 37 has three decimals, and dividing by 10 leaves cents.
        // Debits of 625.00 stand as 000000000625000, which gives 62500. The credits follow at
        // positions 38 to 52.
        EXPECT_EQ(debits[statement], std::stoll(line.substr(22, 15)) / 10) << statement;
        EXPECT_EQ(credits[statement], std::stoll(line.substr(37, 15)) / 10) << statement;
    }
    // Makes sure that each statement had its trailer, so no totals were passed over.
    EXPECT_EQ(trailers, int(opening.size()));
}

} // namespace

TEST(CodaReader, TwoStatementsWithContinuationsAndAGlobalisedMovement)
{
    Harness h("coda-two");
    h.Run(kRead, Harness::Fixture("coda/two-statements.cod"));
    EXPECT_TRUE(CAMTMT940::bBANKklaar);
    EXPECT_TRUE(CAMTMT940::sERROR.Empty());
    EXPECT_EQ(CAMTMT940::iBANKtotal, 22);
    EXPECT_EQ(CAMTMT940::iBANKcurrent, 5);
    EXPECT_EQ(CAMTMT940::iNTRYcount, 5);
    EXPECT_EQ(CAMTMT940::iDETAILcount, 5);
    EXPECT_EQ(CAMTMT940::sIBANread,
              (std::vector<std::string>{"BE68539007547034", "BE43068999999501"}));
    // Each line is a row, a column and its value. Rows count from 0 but NTRYcount from 1, and it
    // runs on into the second statement: row 4 has 5.
    h.Check({
        {0, "NTRYcount", "1"},
        {0, "StmtId", "012"},
        {0, "Nm", "JANSSENS BVBA"},
        {0, "StmtElctrncSeqNb", "012"},
        {0, "StmtIBAN", "BE68539007547034"},
        {0, "StmtBIC", "GEBABEBB"},
        {0, "StmtCcy", "EUR"},
        {0, "StmtCreDtTm", "2024-03-01"},
        {0, "FileName", "two-statements.cod"},
        {0, "Details", "false"},
        {0, "CdtDbtInd", "CRDT"},
        {0, "PartyType", "Dbtr"},
        {0, "Amt", "250.0"},
        {0, "BookgDt", "2024-03-01"},
        {0, "ValDt", "2024-03-01"},
        {0, "Ustrd", "Factuur 2024-001 betaling door klantdeel drie Extra informatie"},
        {0, "PartyBIC", "GEBABEBB"},
        {0, "PartyIBAN", "BE71096123456769"},
        {0, "PartyNm", "KLANT NV"},
        {0, "AmtDtlsAmt", kNull},
        // The globalised total is left out for its two details.
        {1, "Amt", "100.0"},
        {1, "CdtDbtInd", "DBIT"},
        {1, "PartyType", "Cdtr"},
        {1, "Ustrd", "Detail een 000012345678"}, // structured: positions 41-43 left out
        {1, "PartyBIC", kNull},
        {2, "Amt", "200.0"},
        {2, "Ustrd", "Detail twee"},
        // No value date: the booking date; a second information record
        // extends the same row.
        {3, "Amt", "50.0"},
        {3, "ValDt", "2024-03-01"},
        {3, "Ustrd", "Kosten Eerste info Tweede info"},
        {4, "NTRYcount", "5"},
        {4, "StmtIBAN", "BE43068999999501"},
        {4, "StmtBIC", "KREDBEBB"},
        {4, "StmtCreDtTm", "2024-03-02"},
        {4, "StmtElctrncSeqNb", "013"},
        {4, "Nm", "PIETERS"},
        {4, "Amt", "70.0"},
    });
    // Check looks only at the rows it names; the count shows that the globalised total did not
    // become a sixth.
    EXPECT_EQ(h.Count("Transactions"), 5);
    auto bal = h.Rows("Balansen", {"StmtIBAN", "Tp", "Amt", "Ccy", "CdtDbtInd", "Dt", "StmtId",
                                   "StmtElctrncSeqNb", "FileName"});
    // The rows are indexed below, so a missing one has to stop the test here. The fourth balance
    // is covered only by the sum at the end.
    ASSERT_EQ(bal.size(), 4u);
    EXPECT_EQ(bal[0], (std::vector<Cell>{"BE68539007547034", "PRCD", "1000.0", "EUR", "CRDT",
                                         "2024-02-29", "012", "012", "two-statements.cod"}));
    EXPECT_EQ(bal[1], (std::vector<Cell>{"BE68539007547034", "CLBD", "900.0", "EUR", "CRDT",
                                         "2024-03-01", "012", "012", "two-statements.cod"}));
    EXPECT_EQ(bal[2], (std::vector<Cell>{"BE43068999999501", "PRCD", "20.0", "EUR", "DBIT",
                                         "2024-03-01", "013", "013", "two-statements.cod"}));

    // Old balance plus the movements gives the new balance of each statement.
    std::map<std::string, int64_t> total;
    // The opening balance starts the sum, the movements are added and the closing balance is
    // compared. For the first account that is 1000.00 + 250.00 - 100.00 - 200.00 - 50.00 = 900.00.
    // Keyed by account, this works because each account has one statement in this file.
    for (const auto &b : h.Rows("Balansen", {"StmtIBAN", "Tp", "Amt", "CdtDbtInd"}))
        if (*b[1] == "PRCD")
            total[*b[0]] += (*b[3] == "CRDT" ? 1 : -1) * Cents(*b[2]);
    for (const auto &t : h.Rows("Transactions", {"StmtIBAN", "Amt", "CdtDbtInd"}))
        total[*t[0]] += (*t[2] == "CRDT" ? 1 : -1) * Cents(*t[1]);
    for (const auto &b : h.Rows("Balansen", {"StmtIBAN", "Tp", "Amt", "CdtDbtInd"}))
        if (*b[1] == "CLBD") {
            EXPECT_EQ(total[*b[0]], (*b[3] == "CRDT" ? 1 : -1) * Cents(*b[2])) << *b[0];
        }
}

TEST(CodaReader, AGlobalisedTotalGivesNoRowWhenItsDetailsFollowWhateverTheirCode)
{
    // Statement 012: a total whose details carry its own code 1, a total
    // whose details carry code 0, a total without details and a plain
    // movement; statement 013: a total right before the new balance.
    Harness h("coda-globalisation");
    const std::filesystem::path file = Harness::Fixture("coda/globalisation.cod");
    h.Run(kRead, file);
    EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    // The two totals with details are absent, while those without details stay as ordinary rows,
    // also when the next record is the new balance.
    EXPECT_EQ(h.Rows("Transactions", {"StmtId", "Ustrd", "Amt", "CdtDbtInd"}),
              (std::vector<std::vector<Cell>>{
                  {"012", "Loon Peeters", "100.0", "DBIT"},
                  {"012", "Loon Maes", "200.0", "DBIT"},
                  {"012", "Loon Claes", "300.0", "DBIT"},
                  {"012", "Storting een", "50.0", "CRDT"},
                  {"012", "Storting twee", "100.0", "CRDT"},
                  {"012", "Totaal zonder details", "75.0", "CRDT"},
                  {"012", "Kosten rekeningmaartbeheer Extra informatie", "25.0", "DBIT"},
                  {"013", "Totaal voor het saldo", "40.0", "CRDT"},
              }));
    EXPECT_EQ(CAMTMT940::iDETAILcount, 8);
    // A total stored beside its details would count the same money twice, and a total dropped
    // without details would leave money out; both break the sums even if the list above were
    // adapted to them.
    ExpectSumsAddUp(h, file);
}

TEST(CodaReader, AccountAndCurrencyFollowTheAccountStructure)
{
    Harness h("coda-structures");
    const std::filesystem::path file = Harness::Fixture("coda/account-structures.cod");
    h.Run(kRead, file);
    EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    // Belgian account number (0), foreign number (1), Belgian IBAN (2), foreign IBAN (3).
    EXPECT_EQ(h.Rows("Transactions", {"StmtIBAN", "StmtCcy", "PartyIBAN", "Amt"}),
              (std::vector<std::vector<Cell>>{
                  {"138536152215", "EUR", "BE68539007547034", "12.34"},
                  {"12345678901234", "USD", "US12345678", "24.68"},
                  {"BE43068999999501", "EUR", "BE71096123456769", "37.02"},
                  {"NL91ABNA0417164300", "EUR", "NL20INGB0001234567", "49.36"},
              }));
    EXPECT_EQ(h.Rows("Balansen", {"StmtIBAN", "Tp"}),
              (std::vector<std::vector<Cell>>{{"138536152215", "PRCD"},
                                              {"138536152215", "CLBD"},
                                              {"12345678901234", "PRCD"},
                                              {"12345678901234", "CLBD"},
                                              {"BE43068999999501", "PRCD"},
                                              {"BE43068999999501", "CLBD"},
                                              {"NL91ABNA0417164300", "PRCD"},
                                              {"NL91ABNA0417164300", "CLBD"}}));
    // The list also takes account numbers that are no IBAN, in the order of the file.
    EXPECT_EQ(CAMTMT940::sIBANread,
              (std::vector<std::string>{"138536152215", "12345678901234", "BE43068999999501",
                                        "NL91ABNA0417164300"}));
    ExpectSumsAddUp(h, file);
}

// The counter-party's 37 places: its account, then its currency, in the last
// three places or right after the account. The account is stored alone,
// whatever the currency (also one that is not the statement's); the
// statement's currency is left out also where the bank glued it to the
// account, so no account of 37 places is stored.
TEST(CodaReader, TheCounterPartyAccountIsStoredWithoutItsCurrency)
{
    const std::string acct = "BE68539007547034                  EUR";
    // The account starts at position 11 and has 37 places; the name at 48 is written after it and
    // would overwrite anything longer.
    auto counterParty = [](const std::string &field) {
        return Record({{1, "23"}, {11, field}, {48, "TEGENPARTIJ"}});
    };
    // Each pair is the field as the bank fills it and the account expected from it. Only the
    // statement's currency, EUR, is recognised when glued on. In the last case the 16 places of
    // the account, EUR and 18 places of name fill the field exactly, and just EUR is taken out.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"BE12345678901234                  XXX", "BE12345678901234"},
        {"BE12345678901234                  USD", "BE12345678901234"},
        {"539007547034 EUR", "539007547034"},
        {"NL20INGB0001234567 EUR", "NL20INGB0001234567"},
        {"GB29NWBK60161331926819", "GB29NWBK60161331926819"},
        {"", ""},
        // Glued: the account fills the field up to its currency.
        {"LC14BOSL12345678901234567890123456EUR", "LC14BOSL12345678901234567890123456"},
        {"BE68539007547034EUR", "BE68539007547034"},
        {"BE68539007547034EUR USD", "BE68539007547034"},
        // Glued on: the account, its currency and the first places of the name.
        {"BE68539007547034EURMAES-VAN DEN BROEK", "BE68539007547034MAES-VAN DEN BROEK"},
    };
    std::string bytes = OldBalance(acct) + "\n";
    // Every movement is followed by its own counter-party record, so row i belongs to case i.
    for (size_t i = 0; i < cases.size(); ++i)
        bytes += Movement("000" + std::to_string(i + 1), "000000000001000", "Betaling") + "\n" +
                 counterParty(cases[i].first) + "\n";
    Harness h("coda-counter-party");
    h.Run(kRead, h.Write("counter.cod", bytes));
    EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    const auto rows = h.Rows("Transactions", {"PartyIBAN", "PartyNm"});
    ASSERT_EQ(rows.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        // A NULL is never equal to a string, so the empty field has to be stored as an empty text.
        EXPECT_EQ(rows[i][0], cases[i].second) << cases[i].first;
        EXPECT_EQ(rows[i][1], "TEGENPARTIJ");
    }
}

TEST(CodaReader, RecordsOutOfPlaceNeitherCrashNorDoubleRows)
{
    const std::string acct = "BE68539007547034                  EUR";
    // The cases cover a last line without a newline, information before any movement (ignored), a
    // movement without a statement (stored, with no sequence number) and continuations that follow
    // nothing they can continue. The text "los" and the bare "2" and "31" must add nothing to the
    // row. An amount is rounded to two decimals: 000001234567 in thousandths is 1234.567 and
    // becomes 1234.57.
    struct Case
    {
        const char *name;
        std::vector<std::string> lines;
        bool finalNewline;
        std::vector<std::vector<Cell>> rows; // NTRYcount, Amt, Ustrd, StmtElctrncSeqNb
    } cases[] = {
        {"movement-last",
         {OldBalance(acct), Movement("0001", "000000000012340", "Laatste regel")},
         false,
         {{"1", "12.34", "Laatste regel", "001"}}},
        {"info-first",
         {Info("Zwevende info"), OldBalance(acct), Movement("0001", "000000001234567", "Een")},
         true,
         {{"1", "1234.57", "Een", "001"}}},
        {"movement-before-balance",
         {Movement("0001", "000000000001000", "Vroeg"), Info("met info")},
         true,
         {{"1", "1.0", "Vroeg met info", kNull}}},
        {"second-info-and-stray-continuation",
         {OldBalance(acct), Movement("0001", "000000000001000", "A"), Info("een"), Info("twee"),
          Record({{1, "22"}, {11, "los"}}), "2", "31"},
         true,
         {{"1", "1.0", "A een twee", "001"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        // The last line gets its newline only when the case asks for it; the reader must not need
        // one to finish the last movement.
        for (size_t i = 0; i < c.lines.size(); ++i)
            bytes += c.lines[i] + (i + 1 < c.lines.size() || c.finalNewline ? "\n" : "");
        Harness h(std::string("coda-") + c.name);
        h.Run(kRead, h.Write(std::string(c.name) + ".cod", bytes));
        EXPECT_TRUE(CAMTMT940::bBANKklaar);
        EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        EXPECT_EQ(h.Rows("Transactions", {"NTRYcount", "Amt", "Ustrd", "StmtElctrncSeqNb"}),
                  c.rows);
        EXPECT_EQ(CAMTMT940::iDETAILcount, int64_t(c.rows.size()));
    }
}

// A record cut short holds no date or amount where the record has them: the
// file is refused, not stored with "20--" and 0.00.
TEST(CodaReader, ShortRecordsAreRefusedWithTheirLine)
{
    // Both files go through one harness, as the second message must be added after the first with
    // a dashed line between them, not replace it.
    Harness h("coda-short");
    h.Run(kRead, h.Write("short.cod", "1\n8\n"));
    h.Run(kRead, h.Write("short-movement.cod",
                         OldBalance("BE68539007547034                  EUR") + "\n21\n"));
    EXPECT_EQ(CAMTMT940::sERROR.Get(),
              "Het bestand \"short.cod\" kon niet worden ingelezen: de datum \"\" op regel 1 is "
              "geen bestaande datum (positie 59 tot 64).\nEr is niets uit dit bestand opgeslagen." +
                  std::string("\n\n") + std::string(87, '-') +
                  "\n\nHet bestand \"short-movement.cod\" kon niet worden ingelezen: het bedrag "
                  "\"\" op regel 2 is niet te lezen (positie 33 tot 47).\nEr is niets uit dit "
                  "bestand opgeslagen.");
    // The second file begins with a complete opening balance, yet that is not kept either: one bad
    // record refuses the whole file.
    EXPECT_EQ(h.Count("Balansen"), 0);
    EXPECT_EQ(h.Count("Transactions"), 0);
}

// Fields stand at character positions: letters of more than one byte, in a
// UTF-8 file or decoded from windows-1252, move nothing after them.
TEST(CodaReader, LettersBeyondAsciiKeepTheFieldsInPlace)
{
    // The plain text must occur in the line, otherwise replace throws on the position that find
    // returns; the loop below checks this first.
    auto with = [](std::string line, const std::string &plain, const std::string &text) {
        line.replace(line.find(plain), plain.size(), text);
        return line;
    };
    const std::string acct = "BE68539007547034                  EUR";
    // The records are laid out in ASCII because Record counts bytes. Each replacement then has as
    // many characters as the text it replaces, so the character positions stay right even where
    // UTF-8 makes the line longer: "Creme brulee" grows from 12 to 15 bytes.
    const std::vector<std::string> ascii = {
        OldBalance(acct),
        Movement("0001", "000000000012345", "Creme brulee"),
        Record({{1, "23"}, {11, "BE71096123456769"}, {48, "Zoe Muller"}, {83, "deel drie"}}),
        Info("Prijs 5 E"),
    };
    // In the windows-1252 text the literal is split after \xE9, since the e behind it would
    // otherwise be read as another hexadecimal digit.
    struct Case
    {
        const char *name;
        std::vector<std::pair<std::string, std::string>> letters; // plain, as written
    } cases[] = {
        {"utf8", {{"Creme brulee", "Crème brûlée"}, {"Zoe Muller", "Zoë Müller"}, {"5 E", "5 €"}}},
        {"windows-1252",
         {{"Creme brulee", "Cr\xE8me br\xFBl\xE9"
                           "e"},
          {"Zoe Muller", "Zo\xEB M\xFCller"},
          {"5 E", "5 \x80"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        for (std::string line : ascii) {
            for (const auto &[plain, text] : c.letters)
                if (line.find(plain) != std::string::npos)
                    line = with(line, plain, text);
            bytes += line + "\r\n";
        }
        Harness h(std::string("coda-letters-") + c.name);
        h.Run(kRead, h.Write(std::string(c.name) + ".cod", bytes));
        EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        // Both encodings must give the same UTF-8 row. The text at position 83 of record 23
        // continues the movement's text without a blank, while the information record is joined
        // with one. The amount 12.345 is rounded to 12.35.
        EXPECT_EQ(h.Rows("Transactions",
                         {"Amt", "BookgDt", "ValDt", "PartyIBAN", "PartyNm", "Ustrd", "CdtDbtInd"}),
                  (std::vector<std::vector<Cell>>{{"12.35", "2024-01-02", "2024-01-01",
                                                   "BE71096123456769", "Zoë Müller",
                                                   "Crème brûléedeel drie Prijs 5 €", "CRDT"}}));
    }
}
