#include "exports/HostileCases.h"

#include <functional>
#include <numeric>

#include "support/StatementDbBuilder.h"

namespace fs = std::filesystem;
using testsupport::Rows;

namespace hostile {

namespace {

const char *const kAccount = "NL91ABNA0417164300";

struct Row
{
    const char *booked;
    const char *indicator;
    const char *amount;
    std::string partyIBAN, partyName, ustrd, addtl;
    const char *details = "false";
    const char *detailAmount = "";
};

struct Balance
{
    const char *date;
    const char *amount; // unsigned
    const char *indicator;
};

// One statement of kAccount, number 5, with its opening (PRCD) and closing
// (CLBD) balances as the bank wrote them. currency is the account's as
// stored; the balances always carry kCurrency.
void statement(const fs::path &file, const std::string &currency, Balance opening, Balance closing,
               const std::vector<Row> &rows, const std::string &account = kAccount,
               const std::function<void(testsupport::StatementDbBuilder &)> &more = {})
{
    testsupport::StatementDbBuilder db(file);
    Rows cells;
    int n = 0;
    for (const Row &r : rows) {
        ++n;
        cells.push_back({account, "5", currency, r.booked, r.booked, r.indicator, r.details,
                         r.amount, std::string(r.detailAmount), r.partyIBAN, r.partyName, r.ustrd,
                         r.addtl, "REF-" + std::to_string(n), "STMT-5", "MSG-5"});
    }
    db.Transactions({"StmtIBAN", "StmtElctrncSeqNb", "StmtCcy", "BookgDt", "ValDt", "CdtDbtInd",
                     "Details", "Amt", "AmtDtlsAmt", "PartyIBAN", "PartyNm", "Ustrd",
                     "AddtlNtryInf", "NtryRef", "StmtId", "MsgId"},
                    cells);
    db.Balances(
        {"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt", "Amt", "Ccy", "CdtDbtInd"},
        Rows{{account, "5", "PRCD", opening.date, opening.amount, kCurrency, opening.indicator},
             {account, "5", "CLBD", closing.date, closing.amount, kCurrency, closing.indicator}});
    if (more)
        more(db);
    db.Summarize();
}

const Balance kOpening{"2024-03-01", "100.00", "CRDT"};

// Ł č Ċ ļ ľ have the low bytes of "A", CR, LF, "<" and ">": written as those
// bytes, the name closes its transaction and opens a forged credit.
void latinExtendedMarkup(const fs::path &file)
{
    const std::string forged = "\xC5\x81ukasz \xC4\x8D\xC4\x8A\xC4\xBC/NAME\xC4\xBE\xC4\x8A"
                               "\xC4\xBC/STMTTRN\xC4\xBE\xC4\x8A\xC4\xBCSTMTTRN\xC4\xBE\xC4\x8A"
                               "\xC4\xBCTRNTYPE\xC4\xBE"
                               "CREDIT\xC4\x8A\xC4\xBC"
                               "DTPOSTED\xC4\xBE"
                               "20240302\xC4\x8A\xC4\xBCTRNAMT\xC4\xBE"
                               "5000.00\xC4\x8A\xC4\xBC"
                               "FITID\xC4\xBE"
                               "FORGED\xC4\x8A\xC4\xBCNAME\xC4\xBEVervalst";
    statement(file, kCurrency, kOpening, {"2024-03-02", "101.50", "CRDT"},
              {{"2024-03-02", "DBIT", "1.00", "NL20INGB0001234567", forged,
                "\xC5\x81\xC3\xB3\xC4\x91\xC5\xBA \xC4\x8D\xC4\x8A\xC4\xBC\xC4\xBE", ""},
               {"2024-03-02", "CRDT", "2.50", "", "Bakker \xC5\x81\xC4\xBE", "Brood", ""}});
}

// Characters XML 1.0 forbids: U+FFFE, U+FFFF, a NUL and C0 controls.
void xmlForbidden(const fs::path &file)
{
    using namespace std::string_literals;
    statement(file, kCurrency, kOpening, {"2024-03-02", "87.67", "CRDT"},
              {{"2024-03-02", "DBIT", "12.34", "NL20INGB0001234567",
                "Nul\0Naam \xEF\xBF\xBE \xEF\xBF\xBF"s,
                "Omschrijving \xEF\xBF\xBE en \xEF\xBF\xBF einde"s, "Bel\x07 \x1B[0m info"s},
               {"2024-03-02", "CRDT", "0.01", "", "Cent", "\x01\x02\x03 rest", ""}});
}

// The Rabobank form writes the counter-party account on a line of its own.
void accountStarting61(const fs::path &file)
{
    statement(file, kCurrency, kOpening, {"2024-03-02", "101.00", "CRDT"},
              {{"2024-03-02", "DBIT", "1.00", ":61:240302C999,00NTRFNONREF", "Vervalser",
                "Gewone betaling", ""},
               {"2024-03-02", "CRDT", "2.00", "NL20INGB0001234567", "Eerlijk", "Gewoon", ""}});
}

// "{4:" over and over, shifted by one and two characters, so that in every
// form some folded line of the information text starts with it.
void blockAtFold(const fs::path &file)
{
    std::string blocks;
    while (blocks.size() < 180)
        blocks += "{4:";
    statement(file, kCurrency, kOpening, {"2024-03-02", "94.00", "CRDT"},
              {{"2024-03-02", "DBIT", "1.00", "", "Blok", blocks, ""},
               {"2024-03-02", "DBIT", "2.00", "", "Blok", "x" + blocks, ""},
               {"2024-03-02", "DBIT", "3.00", "", "Blok", "xx" + blocks, ""}});
}

// "-}" ends a SWIFT message: in a text, and at the start of folded lines.
void endOfMessage(const fs::path &file)
{
    std::string ends;
    while (ends.size() < 180)
        ends += "-}";
    statement(file, kCurrency, kOpening, {"2024-03-02", "92.00", "CRDT"},
              {{"2024-03-02", "DBIT", "4.00", "", "Firma -}", "Factuur 17 -} en -", ""},
               {"2024-03-02", "DBIT", "2.00", "", "Eind", ends, ""},
               {"2024-03-02", "DBIT", "2.00", "", "Eind", "x" + ends, ""}});
}

// A text that already starts with the information tag.
void textStarting86(const fs::path &file)
{
    statement(file, kCurrency, kOpening, {"2024-03-02", "96.00", "CRDT"},
              {{"2024-03-02", "DBIT", "5.00", "", "", ":86:/EREF/NOTPROVIDED", ""},
               {"2024-03-02", "CRDT", "1.00", "", "", ":86:", ""}});
}

// The only description is the additional entry information.
void onlyAdditionalInfo(const fs::path &file)
{
    statement(file, kCurrency, kOpening, {"2024-03-02", "93.00", "CRDT"},
              {{"2024-03-02", "DBIT", "7.00", "", "", "", "Alleen aanvullend"}});
}

// An account without a currency of its own; its balances carry one.
void noAccountCurrency(const fs::path &file)
{
    statement(file, "", kOpening, {"2024-03-02", "107.00", "CRDT"},
              {{"2024-03-02", "DBIT", "3.00", "NL20INGB0001234567", "Winkel", "Boodschappen", ""},
               {"2024-03-02", "CRDT", "10.00", "", "Terug", "Retour", ""}});
}

// Entries booked before the statement's opening date, as MT940 value dates
// and CODA files give them: the bank's balances stand as written.
void bookedBeforeOpening(const fs::path &file)
{
    statement(file, kCurrency, {"2024-03-05", "500.00", "CRDT"}, {"2024-03-07", "575.00", "CRDT"},
              {{"2024-03-02", "DBIT", "20.00", "", "Vroeg", "Valutadatum eerder", ""},
               {"2024-03-06", "CRDT", "100.00", "", "Later", "Storting", ""},
               {"2024-03-07", "DBIT", "5.00", "", "Later", "Kosten", ""}});
}

// A detail of 105.75 under an entry of 8.85: the bank booked 8.85. Stored as
// the camt reader stores details that do not add up: the entry's amount
// counts, the detail's stays beside it uncounted, and no export may take it.
void detailNotAddingUp(const fs::path &file)
{
    statement(
        file, kCurrency, kOpening, {"2024-03-02", "111.15", "CRDT"},
        {{"2024-03-02", "DBIT", "8.85", "", "Webwinkel", "Bestelling 4471", "", "false", "105.75"},
         {"2024-03-02", "CRDT", "20.00", "", "Zus", "Verjaardag", ""}});
}

// Accents written as a letter and a combining mark: a writer that maps text
// to a narrower set composes them first, so "Zoe" with U+0308 is never "Zoe?".
void decomposedAccents(const fs::path &file)
{
    statement(file, kCurrency, kOpening, {"2024-03-02", "95.00", "CRDT"},
              {{"2024-03-02", "DBIT", "5.00", "NL20INGB0001234567", "Zoe\xCC\x88 Cafe\xCC\x81",
                "Koffie bij Zoe\xCC\x88", ""}});
}

// Texts longer than their element holds: each is cut at a whole character.
void textsPastTheirElement(const fs::path &file)
{
    std::string accented;
    for (int i = 0; i < 400; ++i)
        accented += "\xC3\xA9";
    statement(file, kCurrency, kOpening, {"2024-03-02", "97.00", "CRDT"},
              {{"2024-03-02", "DBIT", "3.00", "NL20INGB0001234567",
                std::string(150, 'n') + "\xC3\xA9" + std::string(49, 'm'), accented,
                std::string(2015, 'i')}});
}

// One debit of 4.00 on 2 March in a statement of the given currency and
// account; every edge case below changes one of its fields.
void oneEntry(const fs::path &file, const std::string &currency, const std::string &account,
              const char *booked, const char *amount)
{
    statement(file, currency, {booked, "100.00", "CRDT"}, {booked, "96.00", "CRDT"},
              {{booked, "DBIT", amount, "NL20INGB0001234567", "Winkel", "Boodschappen", ""}},
              account);
}

void currencyOfFourLetters(const fs::path &file)
{
    oneEntry(file, "EURO", kAccount, "2024-03-02", "4.00");
}
void currencyInSmallLetters(const fs::path &file)
{
    oneEntry(file, "eur", kAccount, "2024-03-02", "4.00");
}
void currencySign(const fs::path &file)
{
    oneEntry(file, "\xE2\x82\xAC", kAccount, "2024-03-02", "4.00");
}
// Amounts an older version's data set may hold: no finite number, or past
// what the amount column holds to the cent.
void amountInfinite(const fs::path &file)
{
    oneEntry(file, kCurrency, kAccount, "2024-03-02", "inf");
}
void amountNaN(const fs::path &file)
{
    oneEntry(file, kCurrency, kAccount, "2024-03-02", "NaN");
}
void amount1e300(const fs::path &file)
{
    oneEntry(file, kCurrency, kAccount, "2024-03-02", "1e300");
}
void amountPastFifteenDigits(const fs::path &file)
{
    oneEntry(file, kCurrency, kAccount, "2024-03-02", "10000000000000.00");
}

// A credit whose closing balance, 1,000,000,000,100.00, is one character
// past MT940's fifteen; the other formats hold it.
void amountTooLongForMt940(const fs::path &file)
{
    statement(file, kCurrency, kOpening, {"2024-03-02", "1000000000100.00", "CRDT"},
              {{"2024-03-02", "CRDT", "1000000000000.00", "", "Loterij", "Prijs", ""}});
}

const std::string kAccountOf100 = "ACCOUNT" + std::string(93, '7');
const std::string kAccountOf30 = "ACC-" + std::string(26, '4');

void accountOf100(const fs::path &file)
{
    oneEntry(file, kCurrency, kAccountOf100, "2024-03-02", "4.00");
}
void accountOf30(const fs::path &file)
{
    oneEntry(file, kCurrency, kAccountOf30, "2024-03-02", "4.00");
}

// A CODA counter-party field as a real bank fills it: 37 characters.
const char *const kPartyOf37 = "BE12 3456 7890 1234 5678 9012 3456 EUR";

void partyAccountOf37(const fs::path &file)
{
    statement(file, kCurrency, kOpening, {"2024-03-02", "96.00", "CRDT"},
              {{"2024-03-02", "DBIT", "4.00", kPartyOf37, "Winkel", "Boodschappen", ""}});
}

// Dates outside MT940's two-digit years; camt never writes a year 0 and
// XLSX no negative serial.
void bookedOnDayOne(const fs::path &file)
{
    oneEntry(file, kCurrency, kAccount, "0001-01-01", "4.00");
}
void bookedIn1999(const fs::path &file)
{
    oneEntry(file, kCurrency, kAccount, "1999-12-30", "4.00");
}
void bookedIn2080(const fs::path &file)
{
    oneEntry(file, kCurrency, kAccount, "2080-01-02", "4.00");
}
void bookedIn2079(const fs::path &file)
{
    oneEntry(file, kCurrency, kAccount, "2079-12-31", "4.00");
}
// A stored date that is no date, as a foreign data set may hold.
void bookedOnNoDay(const fs::path &file)
{
    statement(file, kCurrency, kOpening, {"2024-03-02", "96.00", "CRDT"},
              {{"2024-02-30", "DBIT", "4.00", "", "Winkel", "Boodschappen", ""}});
}

// A second account whose statement holds balances and no entries, as a bank
// sends it for a quiet day.
const char *const kQuietAccount = "NL39RABO0300065264";

void quietStatementBeside(const fs::path &file)
{
    statement(
        file, kCurrency, kOpening, {"2024-03-02", "96.00", "CRDT"},
        {{"2024-03-02", "DBIT", "4.00", "", "Winkel", "Boodschappen", ""}}, kAccount,
        [](testsupport::StatementDbBuilder &db) {
            db.Balances(
                {"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt", "Amt", "Ccy", "CdtDbtInd"},
                Rows{{kQuietAccount, "12", "PRCD", "2024-03-01", "50.00", kCurrency, "DBIT"},
                     {kQuietAccount, "12", "CLBD", "2024-03-02", "50.00", kCurrency, "DBIT"}});
        });
}

} // namespace

const std::vector<Case> &Cases()
{
    static const std::vector<Case> cases = {
        {"LatinExtendedLettersThatMakeMarkup", &latinExtendedMarkup, nullptr, {-100, 250}, {10150}},
        {"CharactersXmlForbids", &xmlForbidden, nullptr, {-1234, 1}, {8767}},
        {"AccountTextStartingWith61", &accountStarting61, nullptr, {-100, 200}, {10100}},
        {"BlockOpenerAtFoldedLines", &blockAtFold, nullptr, {-100, -200, -300}, {9400}},
        {"EndOfMessageInTexts", &endOfMessage, nullptr, {-400, -200, -200}, {9200}},
        {"TextStartingWith86", &textStarting86, nullptr, {-500, 100}, {9600}, "", ":86::86:"},
        {"TextOnlyInAdditionalInfo",
         &onlyAdditionalInfo,
         nullptr,
         {-700},
         {9300},
         "Alleen aanvullend"},
        {"NoAccountCurrency", &noAccountCurrency, nullptr, {-300, 1000}, {10700}},
        {"BookedBeforeTheOpeningDate",
         &bookedBeforeOpening,
         nullptr,
         {-2000, 10000, -500},
         {57500}},
        {"DetailThatDoesNotAddUp", &detailNotAddingUp, nullptr, {-885, 2000}, {11115}},
        {"CodaCounterPartyAccountWithCurrency",
         nullptr,
         "coda-party-account.cod",
         {-25000},
         {75000}},
        {"Camt052WithoutAccountCurrency",
         nullptr,
         "camt052-no-account-currency.xml",
         {-5950, 2500},
         {37550}},
        {"DecomposedAccents", &decomposedAccents, nullptr, {-500}, {9500}, "", "Zoe?"},
        {"TextsPastTheirElement", &textsPastTheirElement, nullptr, {-300}, {9700}},
        {"CamtDetailsThatDoNotAddUp",
         nullptr,
         "camt053-details-not-adding-up.xml",
         {-885, -885, 1000},
         {9230}},
        {"CurrencyOfFourLetters",
         &currencyOfFourLetters,
         nullptr,
         {-400},
         {9600},
         "",
         "",
         kCamt | kMt940 | kOfx,
         {kAccount, "EURO"}},
        {"CurrencyInSmallLetters",
         &currencyInSmallLetters,
         nullptr,
         {-400},
         {9600},
         "",
         "",
         kCamt | kMt940 | kOfx,
         {kAccount, "eur"}},
        {"CurrencySign",
         &currencySign,
         nullptr,
         {-400},
         {9600},
         "",
         "",
         kCamt | kMt940 | kOfx,
         {kAccount, "\xE2\x82\xAC"}},
        {"AmountInfinite",
         &amountInfinite,
         nullptr,
         {-400},
         {9600},
         "",
         "",
         kCamt | kMt940 | kOfx | kXhtml | kWorkbook,
         {kAccount, "inf"}},
        {"AmountNaN",
         &amountNaN,
         nullptr,
         {-400},
         {9600},
         "",
         "",
         kCamt | kMt940 | kOfx | kXhtml | kWorkbook,
         {kAccount, "NaN"}},
        {"Amount1e300",
         &amount1e300,
         nullptr,
         {-400},
         {9600},
         "",
         "",
         kCamt | kMt940 | kOfx | kXhtml | kWorkbook,
         {kAccount, "1.0e+300"}},
        {"AmountPastFifteenDigitsOfCents",
         &amountPastFifteenDigits,
         nullptr,
         {-400},
         {9600},
         "",
         "",
         kCamt | kMt940 | kOfx | kXhtml | kWorkbook,
         {kAccount, "10000000000000"}},
        {"AmountTooLongForMt940",
         &amountTooLongForMt940,
         nullptr,
         {100000000000000},
         {100000000010000},
         "",
         "",
         kMt940,
         {kAccount, "1000000000100,00"}},
        {"AccountOf100Characters",
         &accountOf100,
         nullptr,
         {-400},
         {9600},
         "",
         "",
         kCamt | kMt940 | kOfx,
         {kAccountOf100}},
        // Longer than OFX 1.0.2's 22 characters, which its readers read whole:
        // written, and named in the warning.
        {"AccountOf30Characters", &accountOf30, nullptr, {-400}, {9600}},
        // Longer than camt.053's Othr/Id: the export leaves it out and names it.
        {"CounterPartyAccountOf37Characters", &partyAccountOf37, nullptr, {-400}, {9600}},
        {"BookedOnTheFirstDayOfYear1",
         &bookedOnDayOne,
         nullptr,
         {-400},
         {9600},
         "",
         "",
         kMt940,
         {kAccount, "0001-01-01"},
         "0001-01-01"},
        {"BookedIn1999",
         &bookedIn1999,
         nullptr,
         {-400},
         {9600},
         "",
         "",
         kMt940,
         {kAccount, "1999-12-30"}},
        {"BookedIn2080",
         &bookedIn2080,
         nullptr,
         {-400},
         {9600},
         "",
         "",
         kMt940,
         {kAccount, "2080-01-02"}},
        {"BookedIn2079", &bookedIn2079, nullptr, {-400}, {9600}},
        {"BookedOnADayThatIsNone",
         &bookedOnNoDay,
         nullptr,
         {-400},
         {9600},
         "",
         "",
         kCamt | kMt940 | kOfx | kXhtml,
         {kAccount, "2024-02-30"},
         "2024-02-30"},
        {"StatementWithBalancesAndNoEntries",
         &quietStatementBeside,
         nullptr,
         {-400},
         {9600, -5000}},
    };
    return cases;
}

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

int64_t SignedSum(const Case &c)
{
    return std::accumulate(c.entries.begin(), c.entries.end(), int64_t(0));
}

} // namespace hostile
