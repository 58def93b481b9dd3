// Values a target format cannot hold, in one statement of two: every export
// either refuses, naming the statement and the value, and leaves the old
// target; or writes a file its outside reader takes (xmllint with the camt
// schemas, the program's own MT940 import, ofxdump).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "ToolRun.h"
#include "bankjob/BankJob.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/text.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "support/DataFolder.h"
#include "support/ExternalTool.h"
#include "support/StatementDbBuilder.h"
#include "support/WriterTestSupport.h"
#include "writers/ExportNotes.h"
#include "writers/WriterText.h"

namespace fs = std::filesystem;
using testsupport::Rows;

namespace {

// Each format is a bit, so a case can name several: kCamt | kMt940 | kOfx is 7 and leaves only the
// XHTML report to write the value. A format added here needs the next free bit and a new kAll.
enum Format { kCamt = 1, kMt940 = 2, kOfx = 4, kXhtml = 8, kAll = 15, kNone = 0 };

struct Target
{
    Format format;
    const char *code;
    int64_t bank;
};

// Twelve exports: five forms of camt.053, five of MT940, the OFX file and the report. A case is
// tried on each, so one more row in kCases costs twelve data sets and twelve export jobs.
const Target kTargets[] = {
    {kCamt, "10", 1},  {kCamt, "10", 2},   {kCamt, "10", 3},  {kCamt, "10", 4},
    {kCamt, "10", 99}, {kMt940, "20", 1},  {kMt940, "20", 2}, {kMt940, "20", 3},
    {kMt940, "20", 4}, {kMt940, "20", 99}, {kOfx, "11", 1},   {kXhtml, "96", 1},
};

const std::string kGood = "NL01BANK0000000001", kBad = "NL02BANK0000000002";
// At exactly 100 characters the account is the longest that a message still shows whole; a longer
// one is cut after 100 and gets three dots. The 30 characters of the next are past the 22 of OFX,
// yet every format has to write it.
const std::string kLongAccount = "ACCOUNT" + std::string(93, '7'); // 100 characters
const std::string kOfxTooLong = "ACC-" + std::string(26, '4');     // 30 characters

// The second statement's row and balances, with what the case changes.
struct Case
{
    // Also makes the test's name through TestName, so two cases may not differ in punctuation
    // alone: Google Test rejects a name used twice in a suite.
    const char *name;
    // Applied over the good row by column name. A name that is not among the columns in build
    // matches nothing and leaves the row as it was, so a misspelt one would test the plain row.
    std::vector<std::pair<std::string, std::string>> changes; // column, value
    int refusedBy;                                            // the formats that refuse it
    std::vector<std::string> named; // what the refusal names besides the statement
    // The formats (and of camt.053 the forms, all when empty) that write it
    // and name in the end-of-export warning what they left out or warn of;
    // every other export that writes it warns of nothing.
    int warnedBy = kNone;
    // Held against the bank of the export: with kCamt and {3, 99} the warning is required of
    // camt.053 forms 3 and 99, and the other three have to write the file without any warning.
    std::vector<int64_t> forms = {};
    std::string warning = {}; // in that warning, after "rekening <account>, afschrift 2"
    // Of camt.053 the forms that refuse it, all when empty.
    std::vector<int64_t> refusingForms = {};
};

// 16 times 2 to the 20th is 16,777,216 characters, with the shift done in size_t, the type of the
// count. A value of this size shows whether a refusal cuts what it quotes, since the error text
// has to stay under 1,000 characters.
const std::string kHuge(size_t(16) << 20, 'X'); // a stored value of 16 MiB
const std::string kLeftOut = "Deze waarden passen niet in hun veld van het formaat; ze zijn "
                             "weggelaten:";
const std::string kLongForOfx = "Deze rekeningnummers zijn langer dan de 22 tekens van OFX "
                                "1.0.2; een programma dat OFX streng leest, kan ze weigeren:";

// The amounts lie on both sides of two limits. The opening 5.00 plus 999999999994.99 closes at
// 999999999999.99, whose 15 characters MT940 still holds; with 1000000000000.00 the closing takes
// 16 and only MT940 refuses. 10000000000000.00 is a number of cents of sixteen digits, and all
// formats refuse it. 1e999 is named as Inf because the database turns it into a number when it is
// stored, while inf and NaN stay text.
const Case kCases[] = {
    {"currency of four letters", {{"StmtCcy", "EURO"}}, kCamt | kMt940 | kOfx, {"EURO"}},
    {"currency in small letters", {{"StmtCcy", "eur"}}, kCamt | kMt940 | kOfx, {"eur"}},
    {"currency sign", {{"StmtCcy", "\xE2\x82\xAC"}}, kCamt | kMt940 | kOfx, {"\xE2\x82\xAC"}},
    {"amount inf as text", {{"Amt", "inf"}}, kAll, {"inf"}},
    {"amount NaN as text", {{"Amt", "NaN"}}, kAll, {"NaN"}},
    {"amount infinite", {{"Amt", "1e999"}}, kAll, {"Inf"}},
    {"amount 1e300", {{"Amt", "1e300"}}, kAll, {"1.0e+300"}},
    {"amount past fifteen digits of cents", {{"Amt", "10000000000000.00"}}, kAll, {}},
    // The closing balance, the opening 5.00 and the entry, is the first to be too long.
    {"amount too long for MT940", {{"Amt", "1000000000000.00"}}, kMt940, {"1000000000005,00"}},
    {"amount that MT940 still holds", {{"Amt", "999999999994.99"}}, kNone, {}},
    {"account of 100 characters",
     {{"StmtIBAN", kLongAccount}},
     kCamt | kMt940 | kOfx,
     {kLongAccount}},
    {"account of 30 characters", {{"StmtIBAN", kOfxTooLong}}, kNone, {}, kOfx, {}, kLongForOfx},
    // The IBANs of France, Italy, Spain, Poland and Sweden are 24 to 28 characters.
    {"French IBAN",
     {{"StmtIBAN", "FR7630006000011234567890189"}},
     kNone,
     {},
     kOfx,
     {},
     kLongForOfx},
    {"Italian IBAN",
     {{"StmtIBAN", "IT60X0542811101000000123456"}},
     kNone,
     {},
     kOfx,
     {},
     kLongForOfx},
    {"Spanish IBAN", {{"StmtIBAN", "ES9121000418450200051332"}}, kNone, {}, kOfx, {}, kLongForOfx},
    {"Polish IBAN",
     {{"StmtIBAN", "PL61109010140000071219812874"}},
     kNone,
     {},
     kOfx,
     {},
     kLongForOfx},
    {"Swedish IBAN", {{"StmtIBAN", "SE4550000000058398257466"}}, kNone, {}, kOfx, {}, kLongForOfx},
    // 16 characters, 26 bytes once escaped: OFX counts it as stored.
    {"account with markup", {{"StmtIBAN", "NL02RABO<Ntry>&1"}}, kNone, {}},
    {"account of 16 MiB", {{"StmtIBAN", kHuge}}, kCamt | kMt940 | kOfx, {}},
    {"booking date of 16 MiB", {{"BookgDt", kHuge}}, kAll, {std::string(100, 'X') + "..."}},
    {"booking on 0001-01-01",
     {{"BookgDt", "0001-01-01"}, {"ValDt", "0001-01-01"}},
     kMt940,
     {"0001-01-01"}},
    {"booking in 1999",
     {{"BookgDt", "1999-12-30"}, {"ValDt", "1999-12-30"}},
     kMt940,
     {"1999-12-30"}},
    {"booking in 2080",
     {{"BookgDt", "2080-01-02"}, {"ValDt", "2080-01-02"}},
     kMt940,
     {"2080-01-02"}},
    {"value date in 2080", {{"ValDt", "2080-01-02"}}, kMt940, {"2080-01-02"}},
    {"bookings in 2079", {{"BookgDt", "2079-12-31"}, {"ValDt", "2079-12-31"}}, kNone, {}},
    {"counter-party account of 37 characters",
     {{"PartyIBAN", "BE12 3456 7890 1234 5678 9012 3456 EUR"}},
     kNone,
     {},
     kCamt,
     {},
     kLeftOut + "\nrekening NL02BANK0000000002, afschrift 2: Othr/Id \"BE12 3456 7890 1234 "
                "5678 9012 3456 EUR\""},
    {"counter-party account of 34 characters",
     {{"PartyIBAN", "BE12 3456 7890 1234 5678 9012 3456"}},
     kNone,
     {}},
    {"BIC in small letters", {{"PartyBIC", "ingbnl2a"}}, kNone, {}, kCamt, {}, "\"ingbnl2a\""},
    {"BIC of nine characters", {{"PartyBIC", "INGBNL2AX"}}, kNone, {}, kCamt, {}, "\"INGBNL2AX\""},
    {"BIC with O as its eighth", {{"PartyBIC", "INGBNL2O"}}, kNone, {}, kCamt, {}, "\"INGBNL2O\""},
    {"BIC of eleven characters", {{"PartyBIC", "INGBNL2AXXX"}}, kNone, {}},
    {"domain code of eight letters",
     {{"DomnCd", "PAYMENTS"}},
     kNone,
     {},
     kCamt,
     {3, 99},
     ": Domn/Cd \"PAYMENTS\""},
    {"family code of five letters",
     {{"FmlyCd", "RCDTX"}},
     kNone,
     {},
     kCamt,
     {99},
     ": Fmly/Cd \"RCDTX\""},
    {"sub-family code of six letters",
     {{"SubFmlyCd", "ESCTES"}},
     kNone,
     {},
     kCamt,
     {99},
     ": SubFmlyCd \"ESCTES\""},
    {"proprietary code of 36 characters",
     {{"PrtryCd", std::string(36, 'p')}},
     kNone,
     {},
     kCamt,
     {4, 99},
     ": Prtry/Cd \"" + std::string(36, 'p') + "\""},
    {"end-to-end reference of 36 characters",
     {{"RefsEndToEndId", std::string(36, 'e')}},
     kNone,
     {},
     kCamt,
     {},
     ": EndToEndId \"" + std::string(36, 'e') + "\""},
    {"entry reference of 36 characters",
     {{"NtryRef", std::string(36, 'r')}},
     kNone,
     {},
     kCamt,
     {99},
     ": NtryRef \"" + std::string(36, 'r') + "\""},
    {"issuer of 36 characters",
     {{"PrtryIssr", std::string(36, 'i')}},
     kNone,
     {},
     kCamt,
     {4, 99},
     ": Prtry/Issr \"" + std::string(36, 'i') + "\""},
    {"statement identification of 36 characters",
     {{"StmtId", std::string(36, 's')}},
     kCamt,
     {"Het kenmerk van het afschrift \"" + std::string(36, 's') + "\"", "camt.053 (Stmt/Id)"},
     kNone,
     {},
     {},
     {99}},
    {"information of 2015 characters",
     {{"AddtlNtryInf", std::string(2015, 'i')}},
     kNone,
     {},
     kCamt,
     {},
     ": AddtlNtryInf \"" + std::string(100, 'i') + "...\""},
    {"counter-party name of 200 characters",
     {{"PartyNm",
       std::string(150, 'n') + std::string(25, ' ') + "\xC3\xA9" + std::string(24, 'e')}},
     kNone,
     {},
     kCamt,
     {},
     ": Nm \"" + std::string(100, 'n') + "...\""},
    {"counter-party name of 140 accented characters",
     {{"PartyNm", writers::Repeat("\xC3\xA9", 140)}},
     kNone,
     {}},
    {"remittance of 400 accented characters",
     {{"Ustrd", writers::Repeat("\xC3\xA9", 400)}},
     kNone,
     {}},
};

// Google Test finds this by argument type and uses it wherever it shows the parameter; without it
// the bytes of the struct would be printed.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

// For each target the test calls build, runs the export job and, when a file was written, hands it
// to judge. account_ ties these together: build sets it after the changes of the case, and both
// the expected messages and the checks in judge read it.
class ExportLimits : public writertest::WriterTest, public ::testing::WithParamInterface<Case>
{
  protected:
    void build(const fs::path &file)
    {
        // The names here and the values of good run in parallel, 21 of each, and the code below
        // reaches for positions: 0 is the account, 1 the statement number, 3 the booking date. A
        // column put in front of these would shift what bad[0], bad[1] and bad[3] mean.
        std::vector<std::string> columns = {
            "StmtIBAN",  "StmtElctrncSeqNb", "StmtCcy",   "BookgDt",        "ValDt",
            "CdtDbtInd", "Details",          "Amt",       "PartyIBAN",      "PartyNm",
            "Ustrd",     "AddtlNtryInf",     "PartyBIC",  "DomnCd",         "FmlyCd",
            "SubFmlyCd", "PrtryCd",          "PrtryIssr", "RefsEndToEndId", "NtryRef",
            "StmtId"};
        std::vector<testsupport::Cell> good = {kGood,        "1",          "EUR",
                                               "2024-03-04", "2024-03-04", "CRDT",
                                               "false",      "10.00",      "NL03BANK0000000003",
                                               "Jansen",     "Huur",       "Huur maart",
                                               "INGBNL2A",   "PMNT",       "RCDT",
                                               "ESCT",       "N654",       "BANK",
                                               "E2E-1",      "NTRY-1",     ""};
        std::vector<testsupport::Cell> bad = good;
        // Account and number are changed before the case is applied, so a case that sets StmtIBAN
        // has the last word. Apart from the changes of the case, the two rows differ in these two
        // cells alone.
        bad[0] = kBad;
        bad[1] = "2";
        for (const auto &[column, value] : GetParam().changes)
            for (size_t k = 0; k < columns.size(); ++k)
                if (columns[k] == column)
                    bad[k] = value;
        // Taken after the changes, because the balances and the messages have to carry the account
        // as the case stores it, even at 16 MiB.
        account_ = *bad[0];
        testsupport::StatementDbBuilder db(file);
        db.Transactions(columns, Rows{good, bad});
        // Each statement opens at 5.00 credit and no closing balance is given, so the closing
        // follows from the entry: 5.00 plus 10.00 is 15.00 for the good one. The second opening
        // takes its date from the booking date, and a case that moves the booking to 2080 moves
        // the balance with it.
        db.Balances({"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt", "Amt", "CdtDbtInd"},
                    Rows{{kGood, "1", "PRCD", "2024-03-03", "5.00", "CRDT"},
                         {account_, "2", "PRCD", *bad[3], "5.00", "CRDT"}});
        db.Summarize();
    }

    // The verdict of the format's outside reader on a written file; "" when it takes it.
    std::string judge(const Target &t, const fs::path &file)
    {
        if (t.format == kCamt)
            return writertest::CamtSchemaErrors(file, t.bank);
        if (t.format == kOfx) {
            const fs::path ofxdump = writertest::FindTool("ofxdump");
            // With no ofxdump the verdict is empty at once; the import back and the length check
            // below belong to the same branch and run only after ofxdump has read the file.
            if (ofxdump.empty())
                return {};
            const fs::path out = outFolder() / "ofxdump.out";
            const int rc = writertest::RunTool({ofxdump.string(), file.string()}, out);
            const std::string text = writertest::FileText(out);
            if (rc != 0 || text.find("LibOFX ERROR") != std::string::npos)
                return text;
            // The account whole, however long (ACCTID holds 22 characters in OFX 1.0.2).
            if (text.find("Account ID: BANK  " + account_) == std::string::npos &&
                account_.find_first_of("<&") == std::string::npos)
                return "ofxdump did not read the account " + account_ + ": " + text;
            // And the program's own import reads it back whole.
            const fs::path data = testsupport::UseFreshDataFolder("limits-ofx-back");
            // The job writes to the fresh data folder and leaves its own outcome in sERROR, so the
            // caller has to be done with the data set and error text of the export before it calls
            // judge.
            RunImportJob(file);
            platform::Database db(data / "data.sqlite");
            if (!CAMTMT940::sERROR.Empty())
                return CAMTMT940::sERROR.Get().substr(0, 1000);
            // Besides kGood's account exactly one may be left: two would come back joined by a
            // comma and none as NULL, read here as an empty text, and either differs from
            // account_. Connect is tried first, since the query needs an open database.
            if (!db.Connect() ||
                db.ScalarText("SELECT group_concat(DISTINCT StmtIBAN) FROM Transactions WHERE "
                              "StmtElctrncSeqNb IS NOT NULL AND StmtIBAN <> ?",
                              {kGood})
                        .value_or("") != account_)
                return "the program's own import did not read the account " + account_ + " back";
            // NAME holds 32 characters, MEMO 255.
            for (const std::string &line : platform::Split(writertest::FileText(file), "\r\n")) {
                // Each tag takes 6 characters, so a line may have 38 for a name and 261 for a
                // memo. The text is trimmed first, which keeps blanks around it from counting.
                const std::string_view l = platform::TrimView(line);
                if ((l.starts_with("<NAME>") && l.size() > 6 + 32) ||
                    (l.starts_with("<MEMO>") && l.size() > 6 + 255))
                    return "too long: " + std::string(l);
            }
            return {};
        }
        if (t.format == kMt940) {
            const fs::path data = testsupport::UseFreshDataFolder("limits-back");
            RunImportJob(file);
            std::string verdict = CAMTMT940::sERROR.Get();
            platform::Database db(data / "data.sqlite");
            // An import error is the verdict already, and the database is then not opened.
            // Otherwise the lambda runs only when Connect succeeds, and the two entries expected
            // are one from each statement.
            if (verdict.empty() && (!db.Connect() || [&] {
                    platform::Statement st = db.Prepare("SELECT COUNT(*) FROM Transactions");
                    return !st.Step() || st.ColumnInt(0) != 2;
                }()))
                verdict = "the program's own import did not read both entries back";
            return verdict;
        }
        // The XHTML report comes this far: it has no outside reader here, and an empty verdict
        // counts as accepted.
        return {};
    }

    std::string account_;
};

TEST_P(ExportLimits, EveryExportRefusesByNameOrWritesWhatItsReaderTakes)
{
    const Case &c = GetParam();
    for (const Target &t : kTargets) {
        SCOPED_TRACE(std::string(c.name) + ", export " + t.code + " form " +
                     std::to_string(t.bank));
        // The data set is built again for each target, because judge may have pointed the program
        // at another folder and imported into it during the turn before.
        build(testsupport::UseFreshDataFolder("limits-data") / "data.sqlite");
        const fs::path target = outFolder() / "target";
        fs::create_directories(outFolder());
        // The known content works both ways: a refusal has to leave it as it was, and an export
        // that reports no error has to have replaced it.
        platform::WriteFileBytes(target, "old");
        RunExportJob(t.code, t.bank, target);
        const std::string error = CAMTMT940::sERROR.Get();
        // A refusal quotes a stored value at a readable length.
        EXPECT_LT(error.size(), 1000u) << error.substr(0, 1000);
        // Repeats the cut that the messages make. The account of 100 characters is compared whole,
        // that of 16 MiB as its first 100 and three dots.
        const std::string shownAccount =
            account_.size() > 100 ? account_.substr(0, 100) + "..." : account_;
        // refusingForms narrows camt.053 alone. The statement identification of 36 characters is
        // such a case: refusedBy has kCamt and the list has only 99, so forms 1 to 4 go on to the
        // checks of a written file.
        const bool refusingForm = t.format != kCamt || c.refusingForms.empty() ||
                                  std::find(c.refusingForms.begin(), c.refusingForms.end(),
                                            t.bank) != c.refusingForms.end();
        if ((c.refusedBy & t.format) && refusingForm) {
            EXPECT_EQ(writertest::FileText(target), "old");
            EXPECT_NE(error.find("Afschrift 2 van rekening " + shownAccount), std::string::npos)
                << error.substr(0, 1000);
            for (const std::string &n : c.named)
                EXPECT_NE(error.find(n), std::string::npos) << error.substr(0, 1000);
            continue;
        }
        ASSERT_EQ(error, "");
        ASSERT_NE(writertest::FileText(target), "old");
        const std::string warning = BankJob::WarningText(writers::ExportNotes::Unbalanced());
        const bool warned =
            (c.warnedBy & t.format) &&
            (c.forms.empty() || std::find(c.forms.begin(), c.forms.end(), t.bank) != c.forms.end());
        if (warned) {
            // The leading line feed asks for the note to stand on a line of its own below a
            // heading; the account follows in its shortened form.
            const size_t at = warning.find("\nrekening " + shownAccount + ", afschrift 2");
            EXPECT_NE(at, std::string::npos) << warning;
            EXPECT_NE(warning.find(c.warning), std::string::npos) << warning;
        } else {
            EXPECT_EQ(warning, "");
        }
        if (t.format == kCamt) {
            // No format holds a year 0.
            EXPECT_EQ(writertest::FileText(target).find("0000-12-31"), std::string::npos);
        }
        // Comes last because judge may switch the data folder and run an import, after which
        // sERROR and the data set are no longer those of the export.
        EXPECT_EQ(judge(t, target), "");
    }
}

// A case's name as a test name: letters and digits, the rest "_".
std::string TestName(const char *caseName)
{
    // Google Test takes letters, digits and underscores in a parameter's name, so "amount 1e300"
    // becomes "amount_1e300". The cast is needed because isalnum is undefined for the negative
    // values that a signed char gives for bytes above 7F.
    std::string name;
    for (char ch : std::string(caseName))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportLimits, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return TestName(info.param.name); });

} // namespace

namespace {

// A two-account MT940 file whose statements hold balances and no entries,
// imported with a file that holds entries: every export writes both accounts
// with their balances in the currency the bank gave them, and its outside
// reader and the program's own import read them back.
class QuietStatementFile : public writertest::WriterTest
{
  protected:
    // The closing balances of the two quiet accounts in the data set of
    // data, "account cents currency date" each, in the order of the account.
    static std::string closings(const fs::path &data)
    {
        platform::Database db(data / "data.sqlite");
        if (!db.Connect())
            return "no data set";
        // Turns a balance into signed cents: 50.00 debit gives -5000 and 1234.56 credit 123456.
        // ROUND comes before the cast because the cast drops the fraction, and a product of binary
        // fractions can end just below the whole number. coalesce keeps a row without currency or
        // date in the list: joining a real NULL would make the whole text NULL, and group_concat
        // would pass it over.
        return db
            .ScalarText("SELECT group_concat(b, '|') FROM (SELECT StmtIBAN || ' ' || "
                        "((CASE WHEN CdtDbtInd = 'CRDT' THEN 1 ELSE -1 END) * "
                        "CAST(ROUND(Amt * 100) AS INTEGER)) || ' ' || coalesce(Ccy, 'NULL') "
                        "|| ' ' || coalesce(Dt, 'NULL') AS b FROM Balansen WHERE Tp = 'CLBD' "
                        "AND StmtIBAN IN ('NL20RABO0300065264', 'NL91RABO0315273637') ORDER "
                        "BY StmtIBAN)")
            .value_or("none");
    }
};

// In the order of the account, as the query sorts, so the debit balance comes first. The import of
// the source and the import of each export have to give this same text, currency and date
// included.
const char *const kQuietClosings =
    "NL20RABO0300065264 -5000 EUR 2024-03-04|NL91RABO0315273637 123456 EUR 2024-03-04";

TEST_F(QuietStatementFile, BothAccountsAreWrittenWithTheirBalances)
{
    const fs::path data = testsupport::UseFreshDataFolder("quiet-file");
    // The job is set up by hand because two files have to be read in one run. The action and the
    // list of files are shared state of CAMTMT940 and have to be in place before Run.
    CAMTMT940::sBANKactie.Set("READ");
    CAMTMT940::fBankFiles = {
        platform::FolderItem(fs::path(SALDIVO_FIXTURES) / "sweep/quiet-two-accounts.sta"),
        platform::FolderItem(fs::path(SALDIVO_FIXTURES) / "mt940/dialect0_plain.sta")};
    BankJob().Run();
    ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    ASSERT_EQ(closings(data), kQuietClosings) << "the import of the source file";

    const fs::path report = outFolder() / "report.htm";
    RunExportJob("96", 1, report);
    ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    const std::string html = writertest::FileText(report);
    for (const char *expected :
         {"Bank account number NL91RABO0315273637", "Bank account number NL20RABO0300065264",
          "1234.56 C", "50.00 D", "Bank statement 00064", "Bank statement 00012"})
        EXPECT_NE(html.find(expected), std::string::npos) << expected;

    const struct
    {
        Format format;
        const char *code;
        int64_t bank;
        const char *name;
    } exports[] = {
        {kCamt, "10", 1, "quiet.xml"},  {kCamt, "10", 4, "quiet-4.xml"},
        {kMt940, "20", 1, "quiet.sta"}, {kMt940, "20", 3, "quiet-3.sta"},
        {kOfx, "11", 1, "quiet.ofx"},
    };
    // Every export of the one data set first: the import back replaces it.
    for (const auto &e : exports) {
        SCOPED_TRACE(e.name);
        RunExportJob(e.code, e.bank, outFolder() / e.name);
        ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        ASSERT_TRUE(fs::exists(outFolder() / e.name));
    }
    // Both conditions are needed to run aqbanking-cli here. When one fails, its part is left out
    // and the other checks on each file still run.
    const bool aqbanking =
        !writertest::FindTool("aqbanking-cli").empty() && readertest::HomeCanBeConfined();
    for (const auto &e : exports) {
        SCOPED_TRACE(e.name);
        const fs::path file = outFolder() / e.name;
        const std::string text = writertest::FileText(file);
        for (const char *account : {"NL91RABO0315273637", "NL20RABO0300065264"})
            EXPECT_NE(text.find(account), std::string::npos) << account;
        if (e.format == kCamt) {
            EXPECT_EQ(writertest::CamtSchemaErrors(file, e.bank), "");
            if (aqbanking) {
                const readertest::AqbankingReading r =
                    readertest::AqbankingRead(file, "xml", "camt_053_001_04");
                EXPECT_EQ(r.importCode, 0) << r.log;
                EXPECT_EQ(r.listCode, 0) << r.log;
            }
        } else if (e.format == kMt940 && aqbanking) {
            fs::path forAqbanking = file;
            // Form 1 has the ING lines after its closing balance that aqbanking cannot take, so
            // aqbanking gets a copy without them. The file itself stays whole for the import back
            // at the end of the loop.
            if (e.bank == 1) {
                forAqbanking = outFolder() / "quiet-without-trailer.sta";
                platform::WriteFileBytes(forAqbanking, readertest::WithoutIngTrailer(text));
            }
            const readertest::AqbankingReading r =
                readertest::AqbankingRead(forAqbanking, "swift", "SWIFT-MT940");
            ASSERT_EQ(r.importCode, 0) << r.log;
            // The closing balance of each quiet account, as aqbanking lists it.
            for (const auto &[account, cents] :
                 {std::pair<std::string, int64_t>{"NL91RABO0315273637", 123456},
                  {"NL20RABO0300065264", -5000}}) {
                // A line counts when it names the account and its field 2 reads as an amount equal
                // to the expected cents. Where AqbankingCents returns false the line is passed
                // over, so a line of another kind cannot match by accident.
                bool seen = false;
                for (const std::string &line : r.balances) {
                    int64_t c = 0;
                    if (line.find(account) != std::string::npos &&
                        readertest::AqbankingCents(platform::NthField(line, "\t", 2), c) &&
                        c == cents)
                        seen = true;
                }
                EXPECT_TRUE(seen) << account << " in " << platform::Join(r.balances, "\n");
            }
        } else if (e.format == kOfx) {
            const fs::path ofxdump = writertest::FindTool("ofxdump");
            if (!ofxdump.empty()) {
                const fs::path out = outFolder() / "ofxdump.out";
                EXPECT_EQ(writertest::RunTool({ofxdump.string(), file.string()}, out), 0);
                const std::string said = writertest::FileText(out);
                EXPECT_EQ(said.find("LibOFX ERROR"), std::string::npos) << said;
                for (const char *seen :
                     {"NL91RABO0315273637", "NL20RABO0300065264", "1234.56", "-50.00"})
                    EXPECT_NE(said.find(seen), std::string::npos) << seen << " in " << said;
            }
        }
        // Each file gets a fresh data folder, so the closings found are those of this one file.
        // The exports were written in the loop before because the data set they came from is no
        // longer the current one after this line.
        const fs::path back = testsupport::UseFreshDataFolder("quiet-back");
        RunImportJob(file);
        EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        EXPECT_EQ(closings(back), kQuietClosings) << "the program's own import";
    }
}

} // namespace

namespace {

// Statements without entries under the main filter: the ticked accounts
// keep theirs, and a date filter keeps one only where one of its balances
// is dated within it.
class QuietStatementsFiltered : public writertest::WriterTest
{
};

// Three statements, five filters and four formats. A filter is set after its data set is built and
// stays in force for the four exports, which have to hold the accounts in shown and none of those
// in left.
TEST_F(QuietStatementsFiltered, TheFilterKeepsOnlyTheStatementsItsDatesAndAccountsHold)
{
    const std::string A = "NL01BANK0000000001", B = "NL02BANK0000000002", C = "NL03BANK0000000003";
    // A filter has two parts around the bar: a condition on the account before it and one on the
    // booking date after it, either of which may be empty. C's opening balance is dated 31 March,
    // yet C is expected to stay out under the March filter; its closing of 1 April falls within
    // the April one, where it is expected.
    const struct
    {
        const char *filter;
        std::vector<std::string> shown, left;
    } cases[] = {
        {"", {A, B, C}, {}},
        {"|(BookgDt BETWEEN '2024-03-01' AND '2024-03-31')", {A, B}, {C}},
        {"|(BookgDt BETWEEN '2024-04-01' AND '2024-04-02')", {C}, {A, B}},
        {"|(BookgDt BETWEEN '2024-05-01' AND '2024-05-31')", {}, {A, B, C}},
        {"StmtIBAN IN ('NL02BANK0000000002')|", {B}, {A, C}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        {
            // The inner block ends the builder's life before the first export opens the same
            // database.
            testsupport::StatementDbBuilder db(testsupport::UseFreshDataFolder("filtered") /
                                               "data.sqlite");
            // A holds entries in March; B and C none, B in March and C on 1 April.
            db.Transactions({"StmtIBAN", "StmtElctrncSeqNb", "StmtCcy", "BookgDt", "CdtDbtInd",
                             "Details", "Amt"},
                            Rows{{A, "1", "EUR", "2024-03-04", "CRDT", "false", "1.00"}});
            db.Balances({"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt", "Amt", "CdtDbtInd", "Ccy"},
                        Rows{{A, "1", "PRCD", "2024-03-03", "1.00", "CRDT", "EUR"},
                             {B, "5", "PRCD", "2024-03-03", "7.00", "CRDT", "EUR"},
                             {B, "5", "CLBD", "2024-03-04", "7.00", "CRDT", "EUR"},
                             {C, "9", "PRCD", "2024-03-31", "8.00", "DBIT", "EUR"},
                             {C, "9", "CLBD", "2024-04-01", "8.00", "DBIT", "EUR"}});
        }
        // A global that the export jobs read, which is why it is cleared again at the end: a later
        // test in the same process would otherwise export through the last filter.
        DECLenFUNCT::sMainFilter = c.filter;
        for (const char *code : {"96", "20", "11", "10"}) {
            // Form 99 is passed for each code. The May filter leaves no statement at all, and even
            // then the job has to end without an error.
            const std::string bytes = ExportBytes(code, 99);
            ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << code << ": " << CAMTMT940::sERROR.Get();
            for (const std::string &account : c.shown)
                EXPECT_NE(bytes.find(account), std::string::npos) << code << " " << account;
            for (const std::string &account : c.left)
                EXPECT_EQ(bytes.find(account), std::string::npos) << code << " " << account;
        }
    }
    DECLenFUNCT::sMainFilter.clear();
}

} // namespace

namespace {

// A statement without entries whose balance is no number refuses every
// export that would write it, by name; one whose balances carry no date is
// left out of every export and named in its warning, and the others are
// written; one that the main query writes (it has entries) is written
// whatever its balances' dates.
class QuietStatementsRefused : public writertest::WriterTest
{
};

// B is tried with two bad balances and twice without a date. A stands beside it with plain values,
// so a file that is written has to hold A whatever happens to B.
TEST_F(QuietStatementsRefused, ABadBalanceOrNoDayIsNamed)
{
    const std::string A = "NL01BANK0000000001", B = "NL02BANK0000000002";
    // 1e999 is stored as an infinite number, and the refusal calls it too large and quotes Inf;
    // "veel" stays text and is called no valid number. With an empty date the outcome hangs on
    // withEntry: without an entry B is left out with a warning, with one it is written and that
    // warning does not name it.
    const struct
    {
        const char *name, *amount, *date;
        bool withEntry;
        std::string refusal;  // "" when every export is written
        bool leftOut = false; // B is left out and named in the warning
    } cases[] = {
        {"balance infinite", "1e999", "2024-03-04", false,
         "Afschrift 5 van rekening " + B +
             " heeft een saldo dat te groot is voor de export (\"Inf\"; ten hoogste "
             "9999999999999.99)"},
        {"balance as text", "veel", "2024-03-04", false,
         "Afschrift 5 van rekening " + B + " heeft een saldo dat geen geldig getal is (\"veel\")"},
        {"no day", "7.00", "", false, "", true},
        {"no day, with an entry", "7.00", "", true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            testsupport::StatementDbBuilder db(testsupport::UseFreshDataFolder("refused") /
                                               "data.sqlite");
            Rows rows{{A, "1", "EUR", "2024-03-04", "CRDT", "false", "1.00"}};
            // An entry of its own brings B into the main query, which is the one difference
            // between the data of the last two cases.
            if (c.withEntry)
                rows.push_back({B, "5", "EUR", "2024-03-04", "CRDT", "false", "1.00"});
            db.Transactions({"StmtIBAN", "StmtElctrncSeqNb", "StmtCcy", "BookgDt", "CdtDbtInd",
                             "Details", "Amt"},
                            rows);
            db.Balances({"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt", "Amt", "CdtDbtInd", "Ccy"},
                        Rows{{A, "1", "PRCD", "2024-03-03", "1.00", "CRDT", "EUR"},
                             {B, "5", "CLBD", c.date, c.amount, "CRDT", "EUR"}});
        }
        for (const char *code : {"96", "20", "11", "10"}) {
            const fs::path target = outFolder() / "quiet-target";
            platform::WriteFileBytes(target, "old");
            RunExportJob(code, 99, target);
            if (c.refusal.empty()) {
                EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << code << ": " << CAMTMT940::sERROR.Get();
                EXPECT_NE(writertest::FileText(target).find(A), std::string::npos) << code;
                // Compares two truth values: B has to be absent exactly when leftOut is set. The
                // check of the warning below has the same form, so a case that writes B also fails
                // when the warning names it.
                EXPECT_EQ(writertest::FileText(target).find(B) == std::string::npos, c.leftOut)
                    << code;
                const std::string warning =
                    BankJob::WarningText(writers::ExportNotes::Unbalanced());
                EXPECT_EQ(
                    warning.find("zonder geldige datum; ze zijn niet geëxporteerd:\nrekening " + B +
                                 ", afschrift 5") != std::string::npos,
                    c.leftOut)
                    << code << ": " << warning;
                continue;
            }
            EXPECT_NE(CAMTMT940::sERROR.Get().find(c.refusal), std::string::npos)
                << code << ": " << CAMTMT940::sERROR.Get();
            EXPECT_EQ(writertest::FileText(target), "old") << code;
        }
    }
}

} // namespace

namespace {

// Stored amounts and balances as an edited or outside database may hold
// them, in the second of two statements, with entries and without (a quiet
// statement): every export, the statement workbook too, refuses one it
// cannot write by name, with the value as stored and why (no number, too
// large, below zero), never as "no number" for one too large nor with a
// sum the export made of it; one at the largest amount is written, where
// the format holds it.
enum Export { kCamtOut = 1, kMt940Out = 2, kOfxOut = 4, kXhtmlOut = 8, kBook = 16, kEvery = 31 };

// Holds what goes into the second statement, an optional entry and an opening balance, and what
// each export has to do with it. The closing follows from the two, so a case can have two values
// that fit and still be refused for their sum.
struct StoredCase
{
    const char *name;
    bool quiet;                               // the statement has no entry
    const char *amount, *mark;                // its entry
    const char *balance, *balanceMark;        // its opening balance
    int refusedBy;                            // the exports that refuse it
    std::vector<std::string> named;           // what the refusal says besides the statement
    std::vector<std::string> unsaid = {};     // what it must not say
    const char *written = "9999999999999.99"; // in every file written
};

const struct
{
    Export format;
    const char *code;
    int64_t bank;
} kExports[] = {{kCamtOut, "10", 1}, {kCamtOut, "10", 4},  {kMt940Out, "20", 1},
                {kOfxOut, "11", 1},  {kXhtmlOut, "96", 1}, {kBook, "95", 1}};

const std::vector<std::string> kNotNoNumber = {"geen geldig getal", "92233720368547758"};

// The limit is 9999999999999.99. A balance there less the entry of 10.00 closes at
// 9999999999989.99 and is written, though not by MT940, as 9999999999999,99 takes 16 characters
// and 15 fit. An amount there added to the opening of 5.00 closes at 10000000000004.99, and every
// export refuses and quotes that figure; taken off the 5.00 it closes at -9999999999994.99, which
// is within the limit again.
const StoredCase kStoredCases[] = {
    {"balance as text",
     false,
     "10.00",
     "DBIT",
     "abc",
     "CRDT",
     kEvery,
     {"\"abc\"", "geen geldig getal"}},
    {"balance infinite",
     false,
     "10.00",
     "DBIT",
     "1e999",
     "CRDT",
     kEvery,
     {"\"Inf\"", "te groot"},
     kNotNoNumber},
    {"balance 1e300",
     false,
     "10.00",
     "DBIT",
     "1e300",
     "CRDT",
     kEvery,
     {"\"1.0e+300\"", "te groot"},
     kNotNoNumber},
    {"balance below zero",
     false,
     "10.00",
     "DBIT",
     "-5.00",
     "CRDT",
     kEvery,
     {"\"-5.0\"", "onder nul"}},
    {"balance past the limit",
     false,
     "10.00",
     "DBIT",
     "10000000000000.00",
     "CRDT",
     kEvery,
     {"\"10000000000000.0\"", "te groot", "9999999999999.99"},
     kNotNoNumber},
    // Every written form holds the closing, the opening less the entry.
    {"balance at the limit",
     false,
     "10.00",
     "DBIT",
     "9999999999999.99",
     "CRDT",
     kMt940Out,
     {"past niet in MT940"},
     {},
     "9999999999989.99"},
    {"quiet balance as text", true, nullptr, nullptr, "abc", "CRDT", kEvery, {"\"abc\"", "geen"}},
    {"quiet balance infinite",
     true,
     nullptr,
     nullptr,
     "1e999",
     "CRDT",
     kEvery,
     {"\"Inf\"", "te groot"},
     kNotNoNumber},
    {"quiet balance 1e300",
     true,
     nullptr,
     nullptr,
     "1e300",
     "DBIT",
     kEvery,
     {"\"1.0e+300\"", "te groot"},
     kNotNoNumber},
    {"quiet balance below zero",
     true,
     nullptr,
     nullptr,
     "-5.00",
     "CRDT",
     kEvery,
     {"\"-5.0\"", "onder nul"}},
    {"quiet balance at the limit",
     true,
     nullptr,
     nullptr,
     "9999999999999.99",
     "DBIT",
     kMt940Out,
     {"past niet in MT940"}},
    {"amount at the limit, the closing past it",
     false,
     "9999999999999.99",
     "CRDT",
     "5.00",
     "CRDT",
     kEvery,
     {"berekend eindsaldo", "\"10000000000004.99\"", "te groot", "9999999999999.99"},
     kNotNoNumber},
    {"amount at the limit",
     false,
     "9999999999999.99",
     "DBIT",
     "5.00",
     "CRDT",
     kMt940Out,
     {"past niet in MT940"}},
    {"amount past the limit",
     false,
     "10000000000000.00",
     "CRDT",
     "5.00",
     "CRDT",
     kEvery,
     {"\"10000000000000.0\"", "te groot"},
     kNotNoNumber},
    {"amount of 15 digits",
     false,
     "99999999999999.9",
     "DBIT",
     "5.00",
     "CRDT",
     kEvery,
     {"\"99999999999999.9\"", "te groot"},
     kNotNoNumber},
    {"amount 1e300",
     false,
     "1e300",
     "DBIT",
     "5.00",
     "CRDT",
     kEvery,
     {"\"1.0e+300\"", "te groot"},
     kNotNoNumber},
    {"amount below zero",
     false,
     "-5.00",
     "CRDT",
     "5.00",
     "CRDT",
     kEvery,
     {"\"-5.0\"", "onder nul"}},
    {"amount as text", false, "abc", "CRDT", "5.00", "CRDT", kEvery, {"\"abc\"", "geen"}},
};

void PrintTo(const StoredCase &c, std::ostream *os)
{
    *os << c.name;
}

// Prints every number of the statement workbook's sheet "Mutaties", one a line.
const char *kBookNumbers = R"PY(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[-1], read_only=True, data_only=True)
for row in book["Mutaties"].iter_rows(values_only=True):
    for v in row:
        if isinstance(v, (int, float)) and not isinstance(v, bool):
            print(repr(float(v)))
)PY";

class StoredValues : public writertest::WriterTest, public ::testing::WithParamInterface<StoredCase>
{
  protected:
    void build(const fs::path &file)
    {
        const StoredCase &c = GetParam();
        const std::vector<std::string> columns = {
            "StmtIBAN", "StmtElctrncSeqNb", "StmtCcy", "BookgDt",
            "ValDt",    "CdtDbtInd",        "Details", "Amt"};
        // The first statement has plain values that each export can write, so a refusal has to
        // name the second. A quiet case gives the second no row here; it exists through its
        // balance alone.
        Rows rows{{kGood, "1", "EUR", "2024-03-04", "2024-03-04", "CRDT", "false", "10.00"}};
        if (!c.quiet)
            rows.push_back(
                {kBad, "2", "EUR", "2024-03-05", "2024-03-05", c.mark, "false", c.amount});
        testsupport::StatementDbBuilder db(file);
        db.Transactions(columns, rows);
        // The tested values go in as text, and SQLite keeps a text that reads as a number as that
        // number in a column of numeric type. So a refusal quotes 10000000000000.00 as
        // 10000000000000.0 and -5.00 as -5.0, while "abc" comes back unchanged.
        db.Balances({"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt", "Amt", "CdtDbtInd", "Ccy"},
                    Rows{{kGood, "1", "PRCD", "2024-03-03", "5.00", "CRDT", "EUR"},
                         {kBad, "2", "PRCD", "2024-03-04", c.balance, c.balanceMark, "EUR"}});
        db.Summarize();
    }
};

// What the format's outside reader says of a written file ("" when it takes
// it), and the amounts it holds as text in numbers; scratch is a folder for
// the reader's output.
std::string JudgeExport(Export e, int64_t bank, const fs::path &file, const fs::path &scratch,
                        std::string &numbers)
{
    // Set before a branch can return, so the caller can search the OFX text even when ofxdump is
    // not installed. For the workbook it is replaced further down, as amounts in a zipped file
    // cannot be found in its bytes.
    numbers = writertest::FileText(file);
    if (e == kCamtOut)
        return writertest::CamtSchemaErrors(file, bank);
    if (e == kOfxOut) {
        const fs::path ofxdump = writertest::FindTool("ofxdump");
        if (ofxdump.empty())
            return {};
        const fs::path out = scratch / "ofxdump.out";
        const int rc = writertest::RunTool({ofxdump.string(), file.string()}, out);
        const std::string text = writertest::FileText(out);
        return rc != 0 || text.find("LibOFX ERROR") != std::string::npos ? text : "";
    }
    if (e == kBook) {
        // The system's Python, where openpyxl is installed.
        const fs::path python =
            fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : writertest::FindTool("python3");
        if (python.empty())
            return {};
        const fs::path out = scratch / "numbers.out";
        // The script takes its last argument as the workbook and prints one number a line. The
        // output goes into numbers in either case and also serves as the verdict when the run
        // fails.
        const int rc =
            writertest::RunTool({python.string(), "-c", kBookNumbers, file.string()}, out);
        numbers = writertest::FileText(out);
        return rc == 0 ? "" : numbers;
    }
    return {};
}

TEST_P(StoredValues, EveryExportRefusesByNameWhatItCannotWriteAndWritesTheLargestAmount)
{
    const StoredCase &c = GetParam();
    for (const auto &t : kExports) {
        SCOPED_TRACE(std::string(c.name) + ", export " + t.code + " form " +
                     std::to_string(t.bank));
        build(testsupport::UseFreshDataFolder("stored-values") / "data.sqlite");
        fs::create_directories(outFolder());
        // The workbook needs its extension, because openpyxl refuses to load a path that does not
        // end in one it knows.
        const fs::path target = outFolder() / (t.format == kBook ? "target.xlsx" : "target");
        platform::WriteFileBytes(target, "old");
        RunExportJob(t.code, t.bank, target);
        const std::string error = CAMTMT940::sERROR.Get();
        if (c.refusedBy & t.format) {
            EXPECT_EQ(writertest::FileText(target), "old");
            EXPECT_NE(error.find("Afschrift 2 van rekening " + kBad), std::string::npos) << error;
            for (const std::string &n : c.named)
                EXPECT_NE(error.find(n), std::string::npos) << n << " in " << error;
            for (const std::string &n : c.unsaid)
                EXPECT_EQ(error.find(n), std::string::npos) << n << " in " << error;
            continue;
        }
        ASSERT_EQ(error, "");
        ASSERT_NE(writertest::FileText(target), "old");
        std::string numbers;
        EXPECT_EQ(JudgeExport(t.format, t.bank, target, outFolder(), numbers), "");
        EXPECT_NE(numbers.find(c.written), std::string::npos) << numbers;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredValues, ::testing::ValuesIn(kStoredCases),
                         [](const auto &info) { return TestName(info.param.name); });

} // namespace

namespace {

// The largest amount each reader stores, from a file of its format: every
// export writes it, and its outside reader takes the file, but MT940, whose
// amounts hold 15 characters, which refuses it by name. And the OFX account
// without movements: every export writes it.
class ReadersToExports : public writertest::WriterTest
{
  protected:
    // Builds one record of 128 characters and a line feed. Positions are counted from 1, so
    // fifteen digits at 44 overwrite indexes 43 to 57. A replacement is as long as what it covers,
    // which keeps the width; a text that ran past position 128 would lengthen the record.
    static std::string codaRecord(const std::string &start,
                                  std::initializer_list<std::pair<int, std::string>> fields)
    {
        std::string line = start;
        line.resize(128, ' ');
        for (const auto &[pos, text] : fields)
            line.replace(size_t(pos - 1), text.size(), text);
        return line + "\n";
    }
};

TEST_F(ReadersToExports, WhatTheReadersStoreEveryExportWritesOrNamesByItsFormatsLimit)
{
    // The opening is 0.00 and the single credit is the largest amount, so entry and closing are
    // both at the limit and the statement balances.
    const std::string camt =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt>\n"
        "<GrpHdr><MsgId>M</MsgId><CreDtTm>2024-03-05T10:00:00</CreDtTm></GrpHdr><Stmt><Id>S</Id>"
        "<ElctrncSeqNb>2</ElctrncSeqNb><CreDtTm>2024-03-05T10:00:00</CreDtTm>\n"
        "<Acct><Id><IBAN>NL91ABNA0417164300</IBAN></Id><Ccy>EUR</Ccy></Acct>\n"
        "<Bal><Tp><CdOrPrtry><Cd>PRCD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">0.00</Amt>"
        "<CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2024-03-04</Dt></Dt></Bal>\n"
        "<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">9999999999999.99</Amt>"
        "<CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2024-03-05</Dt></Dt></Bal>\n"
        "<Ntry><Amt Ccy=\"EUR\">9999999999999.99</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts>"
        "<BookgDt><Dt>2024-03-05</Dt></BookgDt><ValDt><Dt>2024-03-05</Dt></ValDt>"
        "<BkTxCd/></Ntry>\n</Stmt></BkToCstmrStmt></Document>\n";
    // The same statement in MT940. Its amounts have 16 characters, which the import has to accept
    // although the export refuses to write them.
    const std::string mt940 = ":20:X\n:25:NL12BANK0123456789\n:28C:2\n:60F:C240304EUR0,00\n"
                              ":61:2403050305C9999999999999,99NTRFREF\n:86:tekst\n"
                              ":62F:C240305EUR9999999999999,99\n";
    const std::string ofx =
        "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1\n"
        "<STMTRS><CURDEF>EUR<BANKACCTFROM><ACCTID>NL91ABNA0417164300</BANKACCTFROM>\n"
        "<BANKTRANLIST><STMTTRN><TRNTYPE>CREDIT\n<DTPOSTED>20240305\n"
        "<TRNAMT>9999999999999.99\n<FITID>1</STMTTRN></BANKTRANLIST>\n"
        "<LEDGERBAL><BALAMT>9999999999999.99<DTASOF>20240305</LEDGERBAL></STMTRS></STMTTRNRS>\n"
        "</BANKMSGSRSV1></OFX>\n";
    // CODA's fifteen digits hold at most 999999999999.999.
    const std::string coda =
        codaRecord("0000005032430005", {{61, "GEBABEBB"}, {128, "2"}}) +
        codaRecord("12002BE68539007547034                  EUR",
                   {{43, "0"}, {44, "000000000000000"}, {59, "040324"}, {126, "002"}}) +
        codaRecord("2100010000REF", {{32, "0"},
                                     {33, "999999999999999"},
                                     {48, "050324"},
                                     {54, "00150000"},
                                     {63, "Betaling"},
                                     {116, "050324"}}) +
        codaRecord("8002BE68539007547034                  EUR",
                   {{42, "0"}, {43, "999999999999999"}, {58, "050324"}});
    // bytes and largest are plain pointers, and bytes points into the strings above, which live
    // until the test ends. The amount for CODA is not the one in its file: 999999999999.999 has
    // three decimals and rounds to 1000000000000.00.
    const struct
    {
        const char *name, *bytes, *largest;
    } files[] = {
        {"largest.xml", camt.c_str(), "9999999999999.99"},
        {"largest.sta", mt940.c_str(), "9999999999999.99"},
        {"largest.ofx", ofx.c_str(), "9999999999999.99"},
        {"largest.cod", coda.c_str(), "1000000000000.00"},
    };
    for (const auto &f : files) {
        const fs::path input = folder() / "in" / f.name;
        fs::create_directories(input.parent_path());
        platform::WriteFileBytes(input, f.bytes);
        // A data folder for each file keeps the amounts of the file before out of the exports. The
        // six exports can share it, since JudgeExport reads files and imports nothing.
        testsupport::UseFreshDataFolder(std::string("readers-to-exports-") + f.name);
        RunImportJob(input);
        ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << f.name << ": " << CAMTMT940::sERROR.Get();
        for (const auto &t : kExports) {
            SCOPED_TRACE(std::string(f.name) + ", export " + t.code + " form " +
                         std::to_string(t.bank));
            fs::create_directories(outFolder());
            const fs::path target = outFolder() / (t.format == kBook ? "target.xlsx" : "target");
            platform::WriteFileBytes(target, "old");
            RunExportJob(t.code, t.bank, target);
            const std::string error = CAMTMT940::sERROR.Get();
            // Counted with point and decimals: 1000000000000.00 and 9999999999999.99 both take 16
            // characters, so the refusal is expected for each of the four files, with the limit in
            // its text.
            if (t.format == kMt940Out && std::string(f.largest).size() > 15) {
                EXPECT_NE(error.find("past niet in MT940 (ten hoogste 15 tekens)"),
                          std::string::npos)
                    << error;
                EXPECT_EQ(writertest::FileText(target), "old");
                continue;
            }
            ASSERT_EQ(error, "");
            std::string numbers;
            EXPECT_EQ(JudgeExport(t.format, t.bank, target, outFolder(), numbers), "");
            std::string shown = f.largest;
            if (t.format == kMt940Out)
                shown.replace(shown.find('.'), 1, ",");
            // The script prints 1000000000000.00 as 1000000000000.0, so the last zero is dropped
            // before the search. An amount ending in .99 reads the same both ways.
            if (t.format == kBook && shown.ends_with(".00")) // as a float prints it
                shown.pop_back();
            EXPECT_NE(numbers.find(shown), std::string::npos) << shown << " in " << numbers;
        }
    }
}

// An OFX file whose second account has a LEDGERBAL and no BANKTRANLIST:
// every export writes both accounts, the quiet one at its balance's day.
TEST_F(ReadersToExports, AnOfxAccountWithoutMovementsIsWrittenByEveryExport)
{
    testsupport::UseFreshDataFolder("ofx-quiet-account");
    RunImportJob(fs::path(SALDIVO_FIXTURES) / "ofx/quiet-account.ofx");
    ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    for (const auto &t : kExports) {
        SCOPED_TRACE(std::string("export ") + t.code + " form " + std::to_string(t.bank));
        fs::create_directories(outFolder());
        const fs::path target = outFolder() / (t.format == kBook ? "target.xlsx" : "target");
        RunExportJob(t.code, t.bank, target);
        ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        std::string numbers;
        EXPECT_EQ(JudgeExport(t.format, t.bank, target, outFolder(), numbers), "");
        // The workbook is a zip archive, so an account number cannot be looked up in its bytes;
        // for it the amount is checked, through numbers.
        if (t.format != kBook) {
            const std::string text = writertest::FileText(target);
            for (const char *account : {"NL91RABO0315273637", "NL20RABO0300065264"})
                EXPECT_NE(text.find(account), std::string::npos) << account;
        }
        // MT940 writes a decimal comma. "50.0" serves the other exports at once: it is part of the
        // text 50.00 and is also how Python prints the number.
        EXPECT_NE(numbers.find(t.format == kMt940Out ? "50,00" : "50.0"), std::string::npos)
            << numbers;
    }
}

} // namespace
