// Every statement file of the fixtures is imported and written out in every
// export and form. Each export is read by the software written elsewhere that
// fits it (xmllint against the schemas and the XHTML DTD, aqbanking-cli,
// ofxdump, openpyxl) and, where the program reads the format, by the
// program's own import: the same number of entries, the same signed sum and
// the bank's own closing balance of every statement.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ToolRun.h"
#include "bankjob/BankJob.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/text.h"
#include "statements/CAMTMT940.h"
#include "statements/Money.h"
#include "support/DataFolder.h"
#include "support/ExternalTool.h"
#include "support/StatementDbBuilder.h"
#include "support/WriterTestSupport.h"
#include "writers/StatementPlan.h"

namespace fs = std::filesystem;

namespace {

struct StatementFile
{
    const char *name; // the test case's name
    const char *path; // under tests/fixtures
    // A file imported with it (under tests/fixtures).
    const char *with = nullptr;
    // Where set, the data set is built by it instead, as an import stores it.
    void (*build)(const fs::path &data) = nullptr;
};

// Two accounts whose statements hold balances and no entries (a quiet day),
// as an import of a two-account MT940 file stores them, beside a statement
// of a third account with entries; the second quiet account's balances do
// not add up.
void buildQuietAccounts(const fs::path &data)
{
    using testsupport::Rows;
    testsupport::StatementDbBuilder db(data);
    db.Transactions({"StmtIBAN", "StmtElctrncSeqNb", "StmtCcy", "BookgDt", "ValDt", "CdtDbtInd",
                     "Details", "Amt", "PartyIBAN", "PartyNm", "Ustrd"},
                    Rows{{"NL55BANK0555555555", "3", "EUR", "2024-03-04", "2024-03-04", "CRDT",
                          "false", "25.00", "NL01BANK0000000001", "Jansen", "Huur"},
                         {"NL55BANK0555555555", "3", "EUR", "2024-03-04", "2024-03-04", "DBIT",
                          "false", "5.00", "", "", "Kosten"}});
    db.Balances({"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt", "Amt", "CdtDbtInd", "Ccy"},
                Rows{{"NL20RABO0300065264", "12", "PRCD", "2024-03-03", "50.00", "DBIT", "EUR"},
                     {"NL20RABO0300065264", "12", "CLBD", "2024-03-04", "50.00", "DBIT", "EUR"},
                     {"NL55BANK0555555555", "3", "PRCD", "2024-03-03", "10.00", "CRDT", "EUR"},
                     {"NL55BANK0555555555", "3", "CLBD", "2024-03-04", "30.00", "CRDT", "EUR"},
                     {"NL91RABO0315273637", "64", "PRCD", "2024-03-03", "1234.56", "CRDT", "EUR"},
                     {"NL91RABO0315273637", "64", "CLBD", "2024-03-04", "1234.56", "CRDT", "EUR"},
                     {"NL91RABO0315273638", "7", "PRCD", "2024-03-03", "100.00", "CRDT", "EUR"},
                     {"NL91RABO0315273638", "7", "CLBD", "2024-03-04", "90.00", "CRDT", "EUR"}});
    db.Summarize();
}

// The statement files of other banks' software (and of the hand-written
// ones beside them) that hold entries.
const StatementFile kFiles[] = {
    {"camt053_two_statements", "camt/two-statements.053.xml"},
    {"camt053_newer_001_08", "camt/newer.053.001.08.xml"},
    {"camt053_batch", "camt/batch.053.xml"},
    {"camt053_batch_amounts", "camt/batch-amounts.053.xml"},
    {"camt053_details_not_adding_up", "camt/details-not-adding-up.053.xml"},
    {"camt053_two_accounts", "shell/two-accounts.053.xml"},
    {"camt053_two_entries", "statements/two_entries.camt053.xml"},
    {"camt053_batch_charges", "sweep/batch-charges.053.xml"},
    {"camt052_no_account_currency", "sweep/no-account-currency.052.xml"},
    {"camt054_notifications", "sweep/notifications.054.xml"},
    {"mt940_plain", "mt940/dialect0_plain.sta"},
    {"mt940_abnamro", "mt940/dialect1_abnamro.sta"},
    {"mt940_ing", "mt940/dialect2_ing.940"},
    {"mt940_cena", "mt940/dialect3_cena.sta"},
    {"mt940_rabobank", "mt940/dialect4_rabobank.940"},
    {"mt940_ing_old", "mt940/dialect5_ingold.940"},
    {"mt940_knab", "mt940/dialect6_knab.sta"},
    {"mt940_mollie", "mt940/dialect7_mollie.sta"},
    {"mt940_vanlanschot", "mt940/dialect8_vanlanschot.sta"},
    {"mt940_asn", "mt940/dialect9_asn.sta"},
    {"mt940_triodos", "mt940/dialect10_triodos.sta"},
    {"mt940_unterminated", "mt940/unterminated_statement.940"},
    {"mt940_early_entries", "writers/early-entries.sta"},
    {"mt940_value_dates_before_opening", "sweep/value-dates-before-opening.sta"},
    {"coda_two_statements", "coda/two-statements.cod"},
    {"coda_globalisation", "coda/globalisation.cod"},
    {"coda_account_structures", "coda/account-structures.cod"},
    {"coda_early_entries", "writers/early-entries.cod"},
    {"coda_globalised_credits", "sweep/globalised-credits.cod"},
    {"ofx_two_statements", "ofx/two-statements.ofx"},
    {"ofx_empty_curdef", "sweep/empty-curdef.ofx"},
    {"quiet_accounts", nullptr, nullptr, buildQuietAccounts},
};

// Imports the file (and the one it comes with) into the current data folder.
void importFile(const StatementFile &f, const fs::path &data)
{
    if (f.build) {
        f.build(data / "data.sqlite");
        return;
    }
    CAMTMT940::sBANKactie.Set("READ");
    CAMTMT940::fBankFiles = {platform::FolderItem(fs::path(SALDIVO_FIXTURES) / f.path)};
    if (f.with)
        CAMTMT940::fBankFiles.emplace_back(fs::path(SALDIVO_FIXTURES) / f.with);
    BankJob job;
    job.Run();
}

// Names the case by its file, not by its bytes.
void PrintTo(const StatementFile &f, std::ostream *os)
{
    *os << (f.path ? f.path : f.name);
}

// What a reader found in a file or an export: its entries with their signed
// amounts and sum, the currencies they are in, and the opening and closing
// balance of each statement in the export's order (none where the bank wrote
// none, or where the reader shows none).
struct Figures
{
    int64_t entries = 0;
    int64_t sum = 0;              // cents
    std::vector<int64_t> amounts; // signed cents, sorted once complete
    std::set<std::string> currencies;
    std::vector<std::optional<int64_t>> openings, closings;
    std::vector<std::string> accounts; // of each statement, where known

    void Entry(int64_t cents)
    {
        ++entries;
        sum += cents;
        amounts.push_back(cents);
    }
};

// The closing balance of each account's last statement, sorted; none when
// the bank wrote none for one of them.
std::optional<std::vector<int64_t>> lastClosings(const Figures &f)
{
    std::vector<int64_t> last;
    for (size_t i = 0; i < f.closings.size(); ++i) {
        if (i + 1 < f.accounts.size() && f.accounts[i + 1] == f.accounts[i])
            continue;
        if (!f.closings[i])
            return std::nullopt;
        last.push_back(*f.closings[i]);
    }
    std::sort(last.begin(), last.end());
    return last;
}

std::string centsText(int64_t cents)
{
    return Money::SignedText(cents);
}

std::string describe(const Figures &f)
{
    std::string s = std::to_string(f.entries) + " entries, sum " + centsText(f.sum) + ", in";
    for (const std::string &c : f.currencies)
        s += " \"" + c + "\"";
    for (const auto *balances : {&f.openings, &f.closings}) {
        s += balances == &f.openings ? ", opening" : ", closing";
        for (const auto &c : *balances)
            s += " " + (c ? centsText(*c) : std::string("-"));
    }
    return s;
}

const std::string kSignedBalanceSql =
    "(CASE WHEN CdtDbtInd='CRDT' THEN 1 ELSE -1 END) * CAST(ROUND(Amt * 100) AS INTEGER)";

// The figures of an import in a statement database. Its statements are the
// runs of the export's order and, each before the first run of a later
// account or number, those with balances and no entries; each with the opening and closing
// balance the bank stored for it as the exports choose them (the earliest PRCD, else OPBD; the
// latest CLBD); or, for an export read back, its balances in the order of the file (the export
// writes them for each statement it holds).
Figures imported(const fs::path &file, bool closingsInFileOrder = false, bool quietToo = true,
                 bool quietOpeningsUnknown = false)
{
    Figures f;
    platform::Database db(file);
    EXPECT_TRUE(db.Connect()) << file;
    platform::Statement rows =
        db.Prepare("SELECT StmtIBAN, StmtElctrncSeqNb, " + std::string(Money::kSignedCentsSql) +
                   ", CAST(StmtElctrncSeqNb AS INTEGER) FROM Transactions" +
                   std::string(writers::kStatementOrder));
    struct Key
    {
        std::string account, sequence;
        int64_t number = 0;
        bool operator==(const Key &o) const
        {
            return account == o.account && sequence == o.sequence;
        }
    };
    std::vector<Key> runs;
    while (rows.Step()) {
        f.Entry(rows.ColumnInt(2));
        Key key{rows.ColumnText(0), rows.ColumnText(1), rows.ColumnInt(3)};
        if (runs.empty() || !(runs.back() == key))
            runs.push_back(std::move(key));
    }
    platform::Statement quiet = db.Prepare(
        "SELECT DISTINCT StmtIBAN, StmtElctrncSeqNb, CAST(StmtElctrncSeqNb AS INTEGER) AS n FROM "
        "Balansen b WHERE StmtIBAN IS NOT NULL AND StmtElctrncSeqNb IS NOT NULL AND NOT EXISTS "
        "(SELECT 1 FROM Transactions t WHERE t.StmtIBAN = b.StmtIBAN AND t.StmtElctrncSeqNb = "
        "b.StmtElctrncSeqNb) ORDER BY StmtIBAN, n, StmtElctrncSeqNb");
    std::vector<std::pair<std::string, std::string>> statements;
    std::vector<bool> quietOnes;
    size_t next = 0;
    const auto takeRunsBefore = [&](const Key *q) {
        for (; next < runs.size(); ++next) {
            const Key &r = runs[next];
            if (q && (q->account < r.account || (q->account == r.account && q->number < r.number)))
                return;
            statements.emplace_back(r.account, r.sequence);
            quietOnes.push_back(false);
        }
    };
    while (quietToo && quiet.Step()) {
        const Key q{quiet.ColumnText(0), quiet.ColumnText(1), quiet.ColumnInt(2)};
        takeRunsBefore(&q);
        statements.emplace_back(q.account, q.sequence);
        quietOnes.push_back(true);
    }
    takeRunsBefore(nullptr);
    std::sort(f.amounts.begin(), f.amounts.end());
    platform::Statement currencies = db.Prepare("SELECT DISTINCT StmtCcy FROM Transactions");
    while (currencies.Step())
        f.currencies.insert(currencies.ColumnText(0));
    if (closingsInFileOrder) {
        const auto inOrder = [&](const std::string &tp, std::vector<std::optional<int64_t>> &out) {
            platform::Statement st = db.Prepare("SELECT " + kSignedBalanceSql +
                                                " FROM Balansen WHERE Tp = ? ORDER BY rowid");
            st.Bind(1, std::string_view(tp));
            while (st.Step())
                out.push_back(st.ColumnInt(0));
        };
        inOrder("CLBD", f.closings);
        inOrder("PRCD", f.openings);
        if (f.openings.empty())
            inOrder("OPBD", f.openings);
        return f;
    }
    for (size_t k = 0; k < statements.size(); ++k) {
        const auto &[account, sequence] = statements[k];
        platform::Statement opening =
            db.Prepare("SELECT " + kSignedBalanceSql +
                       " FROM Balansen WHERE Tp IN ('PRCD', 'OPBD') AND StmtIBAN = ? AND "
                       "StmtElctrncSeqNb = ? ORDER BY Tp = 'OPBD', Dt IS NOT NULL, Dt, rowid "
                       "LIMIT 1");
        opening.Bind(1, std::string_view(account));
        opening.Bind(2, std::string_view(sequence));
        // The workbook shows one balance of a statement without entries.
        const bool shown = !(quietOnes[k] && quietOpeningsUnknown);
        f.openings.push_back(shown && opening.Step() ? std::optional<int64_t>(opening.ColumnInt(0))
                                                     : std::nullopt);
        platform::Statement closing =
            db.Prepare("SELECT " + kSignedBalanceSql +
                       " FROM Balansen WHERE Tp = 'CLBD' AND StmtIBAN = ? AND StmtElctrncSeqNb = ? "
                       "ORDER BY Dt IS NOT NULL DESC, Dt DESC, rowid DESC LIMIT 1");
        closing.Bind(1, std::string_view(account));
        closing.Bind(2, std::string_view(sequence));
        f.closings.push_back(closing.Step() ? std::optional<int64_t>(closing.ColumnInt(0))
                                            : std::nullopt);
        f.accounts.push_back(account);
    }
    return f;
}

// An amount as an outside reader prints it ("-1234.5", "12,50", "-10:EUR")
// in cents, read without the locale.
std::optional<int64_t> amountCents(std::string_view text)
{
    text = platform::TrimView(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int64_t cents = 0;
    int decimals = -1;
    bool digits = false;
    for (char c : text) {
        if (c == '.' || c == ',') {
            if (decimals >= 0)
                return std::nullopt;
            decimals = 0;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (decimals < 2) {
                cents = cents * 10 + (c - '0');
                if (decimals >= 0)
                    ++decimals;
            }
        } else {
            break;
        }
    }
    if (!digits)
        return std::nullopt;
    for (int d = decimals < 0 ? 0 : decimals; d < 2; ++d)
        cents *= 10;
    return negative ? -cents : cents;
}

std::vector<std::string> linesOf(const fs::path &file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Reads the XHTML report (Python's own XML parser), the statement workbook
// (openpyxl) or its first sheet as LibreOffice wrote it in CSV, and prints "entry <cents>" per
// entry and "opening <cents>" and "closing <cents>" per statement, in the file's order (the
// workbook's opening is its first running balance less its first entry).
const char *kPythonReader = R"PY(
import sys
kind, path = sys.argv[1], sys.argv[2]
def cents(text, debit):
    digits = "".join(ch for ch in text if ch.isdigit())
    value = int(digits) if digits else 0
    return -value if debit else value
if kind == "xhtml":
    import xml.etree.ElementTree as ET
    ns = {"h": "http://www.w3.org/1999/xhtml"}
    body = ET.parse(path).getroot().find("h:body", ns)
    for table in body.findall("h:table", ns):
        rows = table.findall("h:tr", ns)
        if table.get("class") == "balance":
            for word, row in (("opening", rows[0]), ("closing", rows[1])):
                text = "".join(row.findall("h:td", ns)[1].itertext()).strip()
                print(word, cents(text, text.endswith("D")))
        elif table.get("class") == "trx":
            for row in rows[1:]:
                cells = ["".join(c.itertext()).strip() for c in row.findall("h:td", ns)]
                print("entry", cents(cells[3], cells[2] == "D"))
else:
    if kind == "xlsx":
        import openpyxl
        book = openpyxl.load_workbook(path, read_only=True, data_only=True)
        rows = book["Mutaties"].iter_rows(values_only=True)
    else:
        import csv
        rows = csv.reader(open(path, newline="", encoding="utf-8"))
    head = list(next(rows))
    account, sequence = head.index("StmtIBAN"), head.index("StmtElctrncSeqNb")
    amount, balance = head.index("DtlsAmt"), head.index("Balance")
    mark = head.index("CdtDbt")
    last, closing = None, None
    for row in rows:
        key = (row[account], row[sequence])
        if not row[mark]:
            # A statement without entries: one row with its balance.
            if last is not None:
                print("closing", closing)
            value = round(float(row[balance]) * 100)
            print("opening", value)
            print("closing", value)
            last, closing = None, None
            continue
        entry = round(float(row[amount] or 0) * 100)
        if key != last:
            if last is not None:
                print("closing", closing)
            print("opening", round(float(row[balance]) * 100) - entry)
        last = key
        print("entry", entry)
        closing = round(float(row[balance]) * 100)
    if last is not None:
        print("closing", closing)
)PY";

// What a reader shows besides the entries, their amounts and their sum.
enum Shows { kAmountsOnly = 0, kCurrencies = 1, kClosings = 2, kOpenings = 4 };

// The entries, their amounts and sum as found; each balance the bank wrote,
// in order, where the reader shows it.
void expectSame(Figures found, const Figures &expected, const std::string &reader, int shows)
{
    std::sort(found.amounts.begin(), found.amounts.end());
    SCOPED_TRACE(reader + " found " + describe(found) + "; the source holds " + describe(expected));
    EXPECT_EQ(found.entries, expected.entries);
    EXPECT_EQ(found.sum, expected.sum);
    EXPECT_EQ(found.amounts, expected.amounts);
    if (shows & kCurrencies) {
        EXPECT_EQ(found.currencies, expected.currencies);
    }
    const auto compare = [](const auto &got, const auto &bank, const char *what) {
        ASSERT_EQ(got.size(), bank.size()) << what;
        for (size_t i = 0; i < got.size(); ++i) {
            if (bank[i]) {
                EXPECT_EQ(got[i], bank[i]) << what << " of statement " << i + 1;
            }
        }
    };
    if (shows & kClosings)
        compare(found.closings, expected.closings, "the closing balance");
    if (shows & kOpenings)
        compare(found.openings, expected.openings, "the opening balance");
}

// The figures the Python reader of this kind prints for file; none when the
// system has no /usr/bin/python3.
std::optional<Figures> pythonFigures(const std::string &kind, const fs::path &file,
                                     const fs::path &out)
{
    if (!fs::exists("/usr/bin/python3")) {
        std::cout << "[ SKIPPED  ] no /usr/bin/python3\n";
        return std::nullopt;
    }
    Figures found;
    const int rc =
        writertest::RunTool({"/usr/bin/python3", "-c", kPythonReader, kind, file.string()}, out);
    EXPECT_EQ(rc, 0) << writertest::FileText(out);
    for (const std::string &line : linesOf(out)) {
        const std::string word = platform::NthField(line, " ", 1);
        const std::string number = platform::NthField(line, " ", 2);
        int64_t cents = 0;
        const bool known = word == "entry" || word == "opening" || word == "closing";
        EXPECT_TRUE(known && !number.empty() &&
                    std::from_chars(number.data(), number.data() + number.size(), cents).ec ==
                        std::errc())
            << line;
        if (word == "entry")
            found.Entry(cents);
        else if (known)
            (word == "opening" ? found.openings : found.closings).push_back(cents);
    }
    return found;
}

enum class Kind { Camt, Mt940, Ofx, Xhtml, Xlsx };

struct Target
{
    Kind kind;
    const char *code; // the export's type code
    int64_t bank;     // its layout or form
    const char *extension;
};

class StatementSweep : public writertest::WriterTest,
                       public ::testing::WithParamInterface<StatementFile>
{
  protected:
    void SetUp() override
    {
        writertest::WriterTest::SetUp();
        const StatementFile &f = GetParam();
        if (f.path) {
            source_ = fs::path(SALDIVO_FIXTURES) / f.path;
            ASSERT_TRUE(fs::exists(source_)) << source_;
        }
        ASSERT_TRUE(sourceFigures());
    }

    // Writes the source's data set as the target, then lets each reader judge it.
    void Sweep(const Target &t)
    {
        const std::string name = std::string(GetParam().name) + "." + t.code + "-" +
                                 std::to_string(t.bank) + "." + t.extension;
        const fs::path file = outFolder() / name;
        RunExportJob(t.code, t.bank, file);
        ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        ASSERT_TRUE(fs::exists(file)) << name;
        switch (t.kind) {
        case Kind::Camt:
            EXPECT_EQ(writertest::CamtSchemaErrors(file, t.bank), "");
            expectAqbanking(file, {"--importer=xml", "--profile=camt_053_001_04"}, "booked");
            expectReadBack(file, kCurrencies | kOpenings | kClosings);
            break;
        case Kind::Mt940:
            // aqbanking cannot read the ING summary lines: form 1 goes without them.
            expectAqbanking(t.bank == 1 ? withoutIngTrailer(file) : file,
                            {"--importer=swift",
                             t.bank == 2 ? "--profile=AMRO-MT940" : "--profile=SWIFT-MT940"},
                            "noted");
            expectReadBack(file, kCurrencies | kOpenings | kClosings);
            break;
        case Kind::Ofx:
            expectOfxdump(file);
            // OFX holds no opening balance.
            expectReadBack(file, kCurrencies | kClosings);
            break;
        case Kind::Xhtml:
            expectValidXhtml(file);
            expectPython("xhtml", file);
            break;
        case Kind::Xlsx:
            expectPython("xlsx", file);
            break;
        }
    }

  private:
    bool sourceFigures()
    {
        const fs::path data = testsupport::UseFreshDataFolder(testName() + "-source");
        importFile(GetParam(), data);
        EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        if (!fs::exists(data / "data.sqlite"))
            return false;
        expected_ = imported(data / "data.sqlite");
        // The statement workbook shows a statement without entries by its closing balance.
        workbook_ = imported(data / "data.sqlite", false, true, true);
        EXPECT_GT(expected_.entries, 0);
        return expected_.entries > 0;
    }

    static std::string testName()
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char &c : name)
            if (c == '/')
                c = '_';
        return name;
    }

    void expectFigures(const Figures &found, const std::string &reader, int shows)
    {
        expectSame(found, expected_, reader, shows);
    }

    void expectReadBack(const fs::path &file, int shows)
    {
        const fs::path data = testsupport::UseFreshDataFolder(testName() + "-back");
        RunImportJob(file);
        EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        ASSERT_TRUE(fs::exists(data / "data.sqlite")) << "nothing read back from " << file;
        expectFigures(imported(data / "data.sqlite", true), "the program's own import", shows);
    }

    // aqbanking-cli with a configuration folder of its own, and the test's
    // home as its home: the transactions' values and the balances of the
    // type its importer files them under (its SWIFT reader files ":62F:" as
    // "noted").
    void expectAqbanking(const fs::path &file, const std::vector<std::string> &importer,
                         const std::string &balanceType)
    {
        const fs::path cli = readertest::FindProgram("aqbanking-cli");
        if (cli.empty() || !readertest::HomeCanBeConfined()) {
            std::cout << "[ SKIPPED  ] aqbanking-cli: not installed or the home cannot be "
                         "confined\n";
            return;
        }
        const fs::path config = outFolder() / "aqbanking", context = outFolder() / "aq.ctx",
                       log = outFolder() / "aq.out";
        fs::create_directories(config);
        std::vector<std::string> args = {cli.string(), "-D", config.string(), "import"};
        args.insert(args.end(), importer.begin(), importer.end());
        args.insert(args.end(), {"-f", file.string(), "-c", context.string()});
        ASSERT_EQ(readertest::RunProgram(args, log), 0) << writertest::FileText(log);
        const fs::path listing = outFolder() / "aq-list.txt";
        ASSERT_EQ(readertest::RunProgram({cli.string(), "-D", config.string(), "listtrans", "-c",
                                          context.string(), "--template=$(valueAsString)"},
                                         listing),
                  0);
        Figures found;
        for (const std::string &line : linesOf(listing)) {
            if (line.empty())
                continue;
            const std::optional<int64_t> cents = amountCents(line);
            ASSERT_TRUE(cents) << "aqbanking-cli listed \"" << line << "\"";
            found.Entry(*cents);
        }
        expectFigures(found, "aqbanking-cli", kAmountsOnly);

        // It keeps one balance of each account, the one of the latest date:
        // the closing of the account's last statement. Its camt profile reads
        // an account's IBAN alone, so accounts without one share its balance.
        const std::optional<std::vector<int64_t>> closings = lastClosings(expected_);
        if (!closings)
            return;
        const fs::path balances = outFolder() / "aq-balances.txt";
        ASSERT_EQ(
            readertest::RunProgram({cli.string(), "-D", config.string(), "listbal", "-c",
                                    context.string(), "-bt", balanceType, "-T", "$(valueAsString)"},
                                   balances),
            0);
        std::vector<int64_t> left = *closings;
        int64_t seen = 0;
        for (const std::string &line : linesOf(balances)) {
            if (line.empty())
                continue;
            const std::optional<int64_t> cents = amountCents(line);
            ASSERT_TRUE(cents) << "aqbanking-cli listed \"" << line << "\"";
            ++seen;
            const auto at = std::find(left.begin(), left.end(), *cents);
            EXPECT_NE(at, left.end()) << "aqbanking-cli's balance " << centsText(*cents)
                                      << " is no account's closing balance";
            if (at != left.end())
                left.erase(at);
        }
        EXPECT_GT(seen, 0) << "aqbanking-cli found no balance";
    }

    // aqbanking's SWIFT reader stops with "Too many bytes in line" at the
    // ING summary, and ":64:" or ":65:" right before "-}" make it loop: it
    // gets the file without the lines between ":62F:" and "-}".
    fs::path withoutIngTrailer(const fs::path &full)
    {
        const std::string trimmed = readertest::WithoutIngTrailer(writertest::FileText(full));
        const fs::path cut = outFolder() / (full.filename().string() + ".cut");
        platform::WriteFileBytes(cut, trimmed);
        return cut;
    }

    void expectOfxdump(const fs::path &file)
    {
        const fs::path ofxdump = writertest::FindTool("ofxdump");
        if (ofxdump.empty()) {
            std::cout << "[ SKIPPED  ] ofxdump is not installed (package ofx)\n";
            return;
        }
        const fs::path out = outFolder() / "ofxdump.out";
        ASSERT_EQ(writertest::RunTool({ofxdump.string(), file.string()}, out), 0)
            << writertest::FileText(out);
        Figures found;
        for (const std::string &line : linesOf(out)) {
            EXPECT_EQ(line.find("LibOFX ERROR"), std::string::npos) << line;
            const auto after = [&](const std::string &label) -> std::optional<int64_t> {
                const size_t at = line.find(label);
                if (at == std::string::npos)
                    return std::nullopt;
                return amountCents(line.substr(at + label.size()));
            };
            if (const auto amount = after("Total money amount:")) {
                found.Entry(*amount);
            } else if (const auto balance = after("Ledger balance:")) {
                found.closings.push_back(*balance);
            }
        }
        expectFigures(found, "ofxdump", kClosings);
    }

    void expectValidXhtml(const fs::path &file)
    {
        const fs::path xmllint = writertest::FindTool("xmllint");
        if (xmllint.empty()) {
            std::cout << "[ SKIPPED  ] xmllint is not installed (package libxml2-utils)\n";
            return;
        }
        // The XHTML 1.1 DTD comes from the system's XML catalog (package
        // w3c-sgml-lib), never from the net.
        const fs::path out = outFolder() / "xmllint.out";
        EXPECT_EQ(writertest::RunTool(
                      {xmllint.string(), "--noout", "--nonet", "--valid", file.string()}, out),
                  0)
            << writertest::FileText(out);
    }

    void expectPython(const std::string &kind, const fs::path &file)
    {
        const std::optional<Figures> found =
            pythonFigures(kind, file, outFolder() / ("python-" + kind + ".out"));
        if (found)
            expectSame(*found, kind == "xlsx" ? workbook_ : expected_,
                       kind == "xlsx" ? "openpyxl" : "Python's XML parser", kOpenings | kClosings);
    }

    fs::path source_;
    Figures expected_, workbook_;
};

constexpr Target kCamt(int64_t layout)
{
    return {Kind::Camt, "10", layout, "xml"};
}
constexpr Target kMt940(int64_t form)
{
    return {Kind::Mt940, "20", form, "sta"};
}

TEST_P(StatementSweep, Camt053Layout1)
{
    Sweep(kCamt(1));
}
TEST_P(StatementSweep, Camt053Layout2)
{
    Sweep(kCamt(2));
}
TEST_P(StatementSweep, Camt053Layout3)
{
    Sweep(kCamt(3));
}
TEST_P(StatementSweep, Camt053Layout4)
{
    Sweep(kCamt(4));
}
TEST_P(StatementSweep, Camt053Layout99)
{
    Sweep(kCamt(99));
}
TEST_P(StatementSweep, Mt940Form1)
{
    Sweep(kMt940(1));
}
TEST_P(StatementSweep, Mt940Form2)
{
    Sweep(kMt940(2));
}
TEST_P(StatementSweep, Mt940Form3)
{
    Sweep(kMt940(3));
}
TEST_P(StatementSweep, Mt940Form4)
{
    Sweep(kMt940(4));
}
TEST_P(StatementSweep, Mt940Form99)
{
    Sweep(kMt940(99));
}
TEST_P(StatementSweep, Ofx)
{
    Sweep({Kind::Ofx, "11", 1, "ofx"});
}
TEST_P(StatementSweep, Xhtml)
{
    Sweep({Kind::Xhtml, "96", 1, "htm"});
}
TEST_P(StatementSweep, StatementWorkbook)
{
    Sweep({Kind::Xlsx, "95", 1, "xlsx"});
}

INSTANTIATE_TEST_SUITE_P(Files, StatementSweep, ::testing::ValuesIn(kFiles),
                         [](const auto &info) { return std::string(info.param.name); });

// The statement workbook of every file, read by LibreOffice: one headless
// run turns each first sheet into CSV (raw values), which gives the same
// entries and balances.
class StatementWorkbooks : public writertest::WriterTest
{
};

TEST_F(StatementWorkbooks, LibreOfficeReadsEveryEntryAndBalance)
{
    const fs::path soffice = writertest::FindTool("soffice"), env = writertest::FindTool("env");
    if (soffice.empty() || env.empty())
        GTEST_SKIP() << "LibreOffice is not installed (package libreoffice-calc-nogui)";
    std::vector<Figures> expected;
    std::vector<fs::path> books;
    for (const StatementFile &f : kFiles) {
        const fs::path data = testsupport::UseFreshDataFolder(std::string("lo-") + f.name);
        importFile(f, data);
        ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << f.name << ": " << CAMTMT940::sERROR.Get();
        expected.push_back(imported(data / "data.sqlite", false, true, true));
        books.push_back(outFolder() / (std::string(f.name) + ".xlsx"));
        RunExportJob("95", 1, books.back());
        ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << f.name << ": " << CAMTMT940::sERROR.Get();
    }
    const fs::path csv = outFolder() / "csv";
    fs::create_directories(csv / "profile");
    std::vector<std::string> args = {
        env.string(), "LC_ALL=C.UTF-8", "LANG=C.UTF-8", soffice.string(),
        "-env:UserInstallation=file://" + (csv / "profile").string(), "--headless", "--convert-to",
        // UTF-8, first line 1, raw values (not as shown), no formulas.
        "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false", "--outdir",
        csv.string()};
    for (const fs::path &b : books)
        args.push_back(b.string());
    const fs::path log = outFolder() / "soffice.out";
    ASSERT_EQ(writertest::RunTool(args, log, 300), 0) << writertest::FileText(log);
    for (size_t i = 0; i < books.size(); ++i) {
        SCOPED_TRACE(kFiles[i].name);
        const fs::path sheet = csv / (books[i].stem().string() + ".csv");
        ASSERT_TRUE(fs::exists(sheet)) << writertest::FileText(log);
        const std::optional<Figures> found = pythonFigures("csv", sheet, outFolder() / "csv.out");
        if (found)
            expectSame(*found, expected[i], "LibreOffice", kOpenings | kClosings);
    }
}

// The deliberately broken files are still refused, with an error.
class BrokenStatementFile : public writertest::WriterTest,
                            public ::testing::WithParamInterface<StatementFile>
{
};

TEST_P(BrokenStatementFile, IsRefusedWithAnError)
{
    RunImportJob(fs::path(SALDIVO_FIXTURES) / GetParam().path);
    EXPECT_FALSE(CAMTMT940::sERROR.Empty());
}

const StatementFile kBrokenFiles[] = {
    {"mt940_amount", "mt940/broken_amount.940"},
    {"mt940_ends_in_entry", "mt940/broken_ends_in_entry.sta"},
    {"mt940_header_only", "mt940/broken_header_only.sta"},
    {"mt940_unconvertible", "mt940/broken_unconvertible.sta"},
};

INSTANTIATE_TEST_SUITE_P(Files, BrokenStatementFile, ::testing::ValuesIn(kBrokenFiles),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
