// The statement workbook (export "95") read back with openpyxl: heads, typed
// cells, signed amounts, running balances, the info sheet and the parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/db.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "shared/DECLenFUNCT.h"
#include "shared/LanguageTexts.h"
#include "statements/CAMTMT940.h"
#include "statements/MainFilter.h"
#include "support/DataFolder.h"
#include "support/StatementDbBuilder.h"
#include "writers/SpreadsheetFixtures.h"
#include "writers/SpreadsheetMessages.h"
#include "writers/SpreadsheetTools.h"
#include "writers/StatementBalance.h"
#include "writers/Writers.h"
#include "writers/XLSXWriteExcel.h"

namespace fs = std::filesystem;
using sheettest::Find;
using testsupport::Cell;

namespace {

const std::string kA = "NL01AAAA0000000001";
const std::string kB = "NL02BBBB0000000002";

// One fixture row and what the sheet should show for it.
struct Booking
{
    std::string iban, seq, bookg, amt, detail, cdtDbt, details, msgId;
};

// Statements 7 and 8 of account A and one of B, in the order the export sorts them.
const std::vector<Booking> kBookings = {
    {kA, "7", "2024-01-02", "10.00", "", "CRDT", "", "a1"},
    {kA, "7", "2024-01-03", "30.00", "12.50", "DBIT", "true", "a2"}, // a batch entry
    {kA, "7", "2024-01-04", "30.00", "17.50", "DBIT", "true", "a3"}, // its second detail
    {kA, "7", "2024-01-05", "", "", "DBIT", "", "a4"},               // a debit without Amt
    {kA, "7", "2024-01-06", "5.00", "", "", "", "a5"},               // no CdtDbtInd: debit
    {kA, "8", "2024-02-02", "1.00", "", "DBIT", "", "a6"},
    {kA, "8", "2024-02-03", "2.00", "CRDT", "CRDT", "", "a7"},
    {kB, "1", "geen datum", "3.00", "", "CRDT", "", "b1"}, // a booking date that is no date
};
const std::map<std::string, double> kOpening = {
    {kA + "|7", 100.00}, {kA + "|8", 250.00}, {kB + "|1", 500.00}};

// The running balance after each booking, from the fixture alone.
// A booking date that is no date gives a look-up by day nothing to go on, so
// that statement starts from 0; the statement export has the bank's opening.
std::vector<double> expectedBalances(const std::vector<Booking> &rows, bool banksOpening = false)
{
    std::vector<double> out;
    std::string prev;
    long long cents = 0;
    for (const Booking &b : rows) {
        if (b.iban + "|" + b.seq != prev) {
            prev = b.iban + "|" + b.seq;
            auto it = kOpening.find(prev);
            cents = it == kOpening.end() || (b.bookg == "geen datum" && !banksOpening)
                        ? 0
                        : std::llround(it->second * 100);
        }
        const std::string &amount = b.details == "true" ? b.detail : b.amt;
        const long long c = amount.empty() ? 0 : std::llround(std::stod(amount) * 100);
        cents += b.cdtDbt == "CRDT" ? c : -c;
        out.push_back(double(cents) / 100.0);
    }
    return out;
}

// The number of a cell line "sheet|cell|value|kind|format|bold", NaN when none.
double numberIn(const std::string &line)
{
    const std::vector<std::string> f = [&] {
        std::vector<std::string> parts;
        size_t at = 0;
        for (size_t bar; (bar = line.find('|', at)) != std::string::npos; at = bar + 1)
            parts.push_back(line.substr(at, bar - at));
        parts.push_back(line.substr(at));
        return parts;
    }();
    return f.size() == 6 && f[3] == "n" ? std::stod(f[2]) : std::nan("");
}

// The opening balance from the fixture's PRCD rows, as the statement export reads it.
double fixtureSaldo(const std::string &account, const std::string &seq, const std::string &)
{
    auto it = kOpening.find(account + "|" + seq);
    return it == kOpening.end() ? 0.0 : it->second;
}

class SpreadsheetStatementTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!sheettest::HavePythonModule("openpyxl"))
            GTEST_SKIP() << "python3-openpyxl is not installed (scripts/setup)";
        dir_ = testsupport::UseFreshDataFolder(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        CAMTMT940::ResetToInitialValues();
        saved_ = DECLenFUNCT::ISplitSET;
        DECLenFUNCT::sMainFilter.clear();
        writers::iExcelQueryPauseMs = 0;
        testsupport::StatementDbBuilder db(dir_ / "data.sqlite");
        testsupport::Rows rows;
        for (const Booking &b : kBookings) {
            auto cell = [](const std::string &s) { return s.empty() ? Cell() : Cell(s); };
            rows.push_back({b.msgId, b.iban, b.seq, b.bookg, cell(b.amt), cell(b.detail),
                            Cell(b.cdtDbt), cell(b.details), Cell("ref " + b.msgId)});
        }
        db.Transactions({"MsgId", "StmtIBAN", "StmtElctrncSeqNb", "BookgDt", "Amt", "AmtDtlsAmt",
                         "CdtDbtInd", "Details", "NtryRef"},
                        rows);
        db.Db().Execute("UPDATE Transactions SET XchgRate = 0.00001234, InstdAmt = 7.5, "
                        "CreDtTm = '2024-01-06T10:20:30', ValDt = 'morgen', StmtCcy = 'EUR' "
                        "WHERE MsgId = 'a5'");
        db.Balances({"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Amt", "CdtDbtInd", "Dt"},
                    {{kA, "7", "PRCD", "100.00", "CRDT", "2024-01-01"},
                     {kA, "8", "PRCD", "250.00", "CRDT", "2024-02-01"},
                     {kB, "1", "PRCD", "500.00", "CRDT", "2024-01-01"}});
        db.Summarize();
        db.Fact("FileCount", "2");
        db.Fact("FILE000", "a|b.xml|CAMT053|5");
        db.Fact("FILE001", "mt.sta|MT940");
    }
    void TearDown() override
    {
        DECLenFUNCT::ISplitSET = saved_;
        DECLenFUNCT::sMainFilter.clear();
        DECLenFUNCT::sTeksten.clear();
        writers::iExcelQueryPauseMs = 1000;
    }

    void filterOn(const std::vector<std::string> &accounts, const std::string &from = {},
                  const std::string &to = {})
    {
        MainFilter f;
        f.accounts = accounts;
        f.hasDates = !from.empty();
        f.startDate = from;
        f.endDate = to;
        DECLenFUNCT::sMainFilter = f.ToText();
    }

    void exportTo(const fs::path &target, const writers::SaldoLookup &saldo = fixtureSaldo)
    {
        CAMTMT940::fBankFiles = {platform::FolderItem(target)};
        CAMTMT940::bBANKklaar = false;
        writers::WriteExcelWith(saldo);
        EXPECT_TRUE(CAMTMT940::bBANKklaar.load());
    }

    std::vector<std::string> workbooks()
    {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(dir_))
            if (e.path().extension() != ".sqlite")
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The rows of "Mutaties" of one file checked against bookings[first...].
    void expectRows(const fs::path &file, const std::vector<Booking> &bookings, size_t first,
                    size_t count, const std::vector<double> &balances)
    {
        const auto cells = sheettest::XlsxCells(file);
        if (count == 0) {
            EXPECT_EQ(Find(cells, "Mutaties|"), "") << file;
            return;
        }
        EXPECT_EQ(Find(cells, "Mutaties|A1|"), "Mutaties|A1|MsgId|s|General|True");
        EXPECT_EQ(Find(cells, "Mutaties|N1|"), "Mutaties|N1|Balance|s|General|True");
        EXPECT_EQ(Find(cells, "Mutaties|AS1|"), "Mutaties|AS1|FileName|s|General|True");
        EXPECT_EQ(Find(cells, "Mutaties|AT1|"), "");
        for (size_t i = 0; i < count; ++i) {
            const Booking &b = bookings[first + i];
            const std::string row = std::to_string(i + 2);
            EXPECT_EQ(Find(cells, "Mutaties|A" + row + "|"),
                      "Mutaties|A" + row + "|" + b.msgId + "|s|General|False");
            const std::string balance = Find(cells, "Mutaties|N" + row + "|");
            EXPECT_NEAR(numberIn(balance), balances[first + i], 1e-9) << b.msgId;
            EXPECT_NE(balance.find("|n|#,##0.00|False"), std::string::npos) << balance;
            EXPECT_EQ(Find(cells, "Mutaties|M" + row + "|"),
                      "Mutaties|M" + row + "|" + (b.cdtDbt == "CRDT" ? "CRDT" : "DBIT") +
                          "|s|General|False");
        }
        EXPECT_EQ(Find(cells, "Mutaties|A" + std::to_string(count + 2) + "|"), "");
    }

    fs::path dir_;
    int64_t saved_ = 0;
};

TEST_F(SpreadsheetStatementTest, CellsAmountsBalancesAndTheInfoSheet)
{
    const fs::path target = dir_ / "mutaties.xlsx";
    exportTo(target);
    EXPECT_EQ(CAMTMT940::sERROR.Get(), "");
    EXPECT_EQ(CAMTMT940::iBANKtotal.load(), 8);
    EXPECT_EQ(CAMTMT940::iBANKcurrent.load(), 8);
    EXPECT_EQ(CAMTMT940::sBANKstatus.Get(), "TRAN");
    EXPECT_EQ(workbooks(), std::vector<std::string>{"mutaties.xlsx"});
    EXPECT_EQ(sheettest::XlsxSheets(target),
              (std::vector<std::string>{"Mutaties", "Bankmutatie info"}));
    expectRows(target, kBookings, 0, kBookings.size(), expectedBalances(kBookings));

    const auto cells = sheettest::XlsxCells(target);
    struct Case
    {
        const char *cell, *expected;
    } cases[] = {
        {"K2", "10.0|n|#,##0.00|False"}, // a1 credit
        {"L2", "10.0|n|#,##0.00|False"},
        {"K3", "-30.0|n|#,##0.00|False"}, // a2: the batch amount, signed
        {"L3", "-12.5|n|#,##0.00|False"}, // and its detail
        {"K5", "0.0|n|#,##0.00|False"},   // a4: a debit without Amt is 0
        {"L5", "0.0|n|#,##0.00|False"},
        {"K6", "-5.0|n|#,##0.00|False"},         // a5: no CdtDbtInd counts as debit
        {"AQ6", "1.234e-05|n|#,##0.00|False"},   // XchgRate keeps its full value
        {"AM6", "7.5|n|#,##0.00|False"},         // InstdAmt
        {"B6", "2024-01-06|d|yyyy-mm-dd|False"}, // a date-time writes its day
        {"P6", "morgen|s|General|False"},        // ValDt that is no date: its text, not 1900-01-01
        {"H6", "EUR|s|General|False"},
        {"O2", "2024-01-02|d|yyyy-mm-dd|False"},
        {"O9", "geen datum|s|General|False"}, // b1's booking date
        {"Q2", "ref a1|s|General|False"},
        {"B2", ""}, // no CreDtTm: no cell
        {"K9", "3.0|n|#,##0.00|False"},
    };
    for (const Case &c : cases) {
        const std::string line = Find(cells, std::string("Mutaties|") + c.cell + "|");
        EXPECT_EQ(line, *c.expected ? std::string("Mutaties|") + c.cell + "|" + c.expected : "")
            << c.cell;
    }
    // The info sheet: texts as stored, the file list with a "|" in a name.
    struct Info
    {
        const char *cell, *expected;
    } info[] = {
        {"A1", "Bankgegevens|s|General|True"}, // Dutch where no language table is loaded
        {"A4", "Gegeven|s|General|True"},
        {"B4", "Info|s|General|True"},
        {"A5", "IBAN(s)|s|General|False"},
        {"B5", "(both accounts)"},
        {"B6", "8|s|General|False"},
        {"B13", "2|s|General|False"},
        {"A6", "Aantal transacties|s|General|False"},
        {"A15", "Bestand nr.|s|General|True"},
        {"C15", "Transacties|s|General|False"},
        {"A16", "1|s|General|False"},
        {"B16", "a|b.xml|s|General|False"},
        {"C16", "5|s|General|False"},
        {"A17", "2|s|General|False"},
        {"B17", "mt.sta|s|General|False"},
        {"C17", ""}, // too few fields: an empty cell
        {"A18", ""},
    };
    const std::string ibans = kA + " | " + kB + "|s|General|False";
    for (const Info &c : info) {
        const std::string expected = std::string(c.cell) == "B5" ? ibans : c.expected;
        const std::string line = Find(cells, std::string("Bankmutatie info|") + c.cell + "|");
        EXPECT_EQ(line, expected.empty()
                            ? ""
                            : std::string("Bankmutatie info|") + c.cell + "|" + expected)
            << c.cell;
    }
}

TEST_F(SpreadsheetStatementTest, TheMainFilterAndTheParts)
{
    const std::vector<Booking> ofA(kBookings.begin(), kBookings.begin() + 7);
    const std::vector<double> balances = expectedBalances(ofA);
    DECLenFUNCT::ISplitSET = 3;
    struct Case
    {
        std::string from, to;
        size_t rows;
        std::vector<std::string> files;
        std::vector<size_t> perPart;
    } cases[] = {
        {"", "", 7, {"uit_001.XLSX", "uit_002.XLSX", "uit_003.XLSX"}, {3, 3, 1}},
        {"2024-01-01",
         "2024-02-02",
         6,
         {"uit_001.XLSX", "uit_002.XLSX", "uit_003.XLSX"},
         {3, 3, 0}},
        {"2024-01-01", "2024-01-03", 2, {"uit.xlsx"}, {2}},
        {"2030-01-01", "2030-12-31", 0, {"uit.xlsx"}, {0}},
    };
    for (const Case &c : cases) {
        fs::remove_all(dir_ / "uit");
        for (const std::string &f : workbooks())
            fs::remove(dir_ / f);
        filterOn({kA}, c.from, c.to);
        exportTo(dir_ / "uit.xlsx");
        EXPECT_EQ(CAMTMT940::sERROR.Get(), "");
        EXPECT_EQ(CAMTMT940::iBANKtotal.load(), int64_t(c.rows));
        ASSERT_EQ(workbooks(), c.files) << c.rows;
        EXPECT_EQ(CAMTMT940::iBANKfileCount.load(), int64_t(c.files.size())) << "the file counter";
        EXPECT_EQ(CAMTMT940::iBANKfileCurrent.load(), int64_t(c.files.size()));
        size_t first = 0;
        for (size_t p = 0; p < c.files.size(); ++p) {
            const fs::path file = dir_ / c.files[p];
            const bool last = p + 1 == c.files.size();
            const std::vector<std::string> order =
                last ? std::vector<std::string>{"Mutaties", "Bankmutatie info"}
                     : std::vector<std::string>{"Bankmutatie info", "Mutaties"};
            EXPECT_EQ(sheettest::XlsxSheets(file), order) << c.files[p];
            // The balance goes on across parts.
            expectRows(file, ofA, first, c.perPart[p], balances);
            EXPECT_EQ(Find(sheettest::XlsxCells(file), "Bankmutatie info|B16|"),
                      "Bankmutatie info|B16|a|b.xml|s|General|False");
            first += c.perPart[p];
        }
    }
}

TEST_F(SpreadsheetStatementTest, LibreOfficeReadsTheWorkbook)
{
    if (!sheettest::HaveProgram("soffice"))
        GTEST_SKIP() << "libreoffice-calc-nogui is not installed (scripts/setup)";
    const fs::path target = dir_ / "mutaties.xlsx";
    exportTo(target);
    const std::string csv = sheettest::LibreOfficeCsv({target}, dir_ / "csv")[0];
    std::vector<std::string> lines;
    for (size_t at = 0, nl; (nl = csv.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(csv.substr(at, nl - at));
    ASSERT_EQ(lines.size(), kBookings.size() + 1) << csv;
    EXPECT_EQ(lines[0].rfind("MsgId,CreDtTm,CompanyName,StmtId,StmtElctrncSeqNb,", 0), 0u);
    const std::vector<double> balances = expectedBalances(kBookings);
    for (size_t i = 0; i < kBookings.size(); ++i) {
        // Column N (the fourteenth field); the fixture's texts hold no comma.
        std::vector<std::string> f;
        size_t at = 0;
        for (size_t comma; (comma = lines[i + 1].find(',', at)) != std::string::npos;
             at = comma + 1)
            f.push_back(lines[i + 1].substr(at, comma - at));
        f.push_back(lines[i + 1].substr(at));
        ASSERT_EQ(f.size(), 45u) << lines[i + 1];
        EXPECT_EQ(f[0], kBookings[i].msgId);
        EXPECT_NEAR(std::stod(f[13]), balances[i], 1e-9) << lines[i + 1];
    }
}

// Texts that XML 1.0 cannot hold whole, in the bookings' descriptions: the
// workbook stays well-formed for openpyxl and LibreOffice, with the rest of
// every text.
TEST_F(SpreadsheetStatementTest, TextsXmlCannotHoldKeepTheWorkbookReadable)
{
    const auto &texts = sheettest::HostileTexts();
    {
        platform::Database db(dir_ / "data.sqlite");
        ASSERT_TRUE(db.Connect());
        for (size_t i = 0; i < texts.size(); ++i)
            ASSERT_TRUE(db.Execute("UPDATE Transactions SET Ustrd = ? WHERE MsgId = ?",
                                   {texts[i].text, kBookings[i].msgId}));
    }
    const fs::path target = dir_ / "teksten.xlsx";
    exportTo(target);
    EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    const auto cells = sheettest::XlsxCells(target);
    ASSERT_FALSE(cells.empty()) << "openpyxl did not read " << target;
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string row = std::to_string(i + 2);
        EXPECT_EQ(Find(cells, "Mutaties|J" + row + "|"),
                  "Mutaties|J" + row + "|" + texts[i].kept + "|s|General|False");
    }
    if (sheettest::HaveProgram("soffice")) {
        EXPECT_NE(sheettest::LibreOfficeCsv({target}, dir_ / "csv")[0].find(",abc,"),
                  std::string::npos);
    }
}

TEST_F(SpreadsheetStatementTest, ACancelKeepsThePartsSavedBefore)
{
    DECLenFUNCT::ISplitSET = 3;
    filterOn({kA});
    std::atomic<bool> stop{false};
    CAMTMT940::SetStopFlag(&stop);
    CAMTMT940::fBankFiles = {platform::FolderItem(dir_ / "uit.xlsx")};
    // Statement 8 begins at the sixth row, the last of part 2; the next row stops.
    auto saldo = [&](const std::string &a, const std::string &s, const std::string &d) {
        if (s == "8")
            stop = true;
        return fixtureSaldo(a, s, d);
    };
    EXPECT_THROW(writers::WriteExcelWith(saldo), CAMTMT940::JobCancelled);
    CAMTMT940::SetStopFlag(nullptr);
    EXPECT_EQ(CAMTMT940::iBANKcurrent.load(), 6);
    EXPECT_EQ(workbooks(), (std::vector<std::string>{"uit_001.XLSX", "uit_002.XLSX"}));
}

TEST_F(SpreadsheetStatementTest, FailuresEndTheJobWithAMessage)
{
    // A target folder that cannot take the file: the message names it.
    fs::create_directories(dir_ / "map.xlsx" / "inhoud");
    exportTo(dir_ / "map.xlsx");
    EXPECT_NE(CAMTMT940::sERROR.Get().find((dir_ / "map.xlsx").string()), std::string::npos)
        << CAMTMT940::sERROR.Get();
    EXPECT_EQ(workbooks(), std::vector<std::string>{"map.xlsx"});
    EXPECT_TRUE(fs::is_directory(dir_ / "map.xlsx" / "inhoud"));

    // A target whose folder is a file: the temporary file cannot be made.
    CAMTMT940::sERROR.Clear();
    std::ofstream(dir_ / "bestand") << "oud";
    exportTo(dir_ / "bestand" / "x.xlsx");
    EXPECT_EQ(CAMTMT940::sERROR.Get().rfind("Het bestand kon niet worden opgeslagen", 0), 0u)
        << CAMTMT940::sERROR.Get();
    fs::remove(dir_ / "bestand");

    // A balance look-up that fails.
    CAMTMT940::sERROR.Clear();
    exportTo(dir_ / "saldo.xlsx",
             [](const std::string &, const std::string &, const std::string &) -> double {
                 throw platform::DatabaseException("no such table: Balansen");
             });
    EXPECT_NE(CAMTMT940::sERROR.Get().find("no such table"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "saldo.xlsx"));

    // A query that fails.
    CAMTMT940::sERROR.Clear();
    {
        platform::Database db(dir_ / "data.sqlite");
        ASSERT_TRUE(db.Connect());
        ASSERT_TRUE(db.Execute("ALTER TABLE Transactions RENAME TO Weg"));
    }
    exportTo(dir_ / "query.xlsx");
    EXPECT_EQ(CAMTMT940::sERROR.Get().rfind("De mutaties konden niet worden gelezen", 0), 0u)
        << CAMTMT940::sERROR.Get();
    EXPECT_FALSE(fs::exists(dir_ / "query.xlsx"));

    // No statement database.
    CAMTMT940::sERROR.Clear();
    fs::remove(dir_ / "data.sqlite");
    exportTo(dir_ / "geen.xlsx");
    EXPECT_NE(CAMTMT940::sERROR.Get(), "");
    EXPECT_FALSE(fs::exists(dir_ / "geen.xlsx"));
    for (const std::string &f : workbooks())
        EXPECT_EQ(f.find(".tmp-"), std::string::npos) << f;
}

// Dates the workbook's day count cannot hold and stored dates that are no
// dates are text cells, for openpyxl and LibreOffice alike.
TEST_F(SpreadsheetStatementTest, ADateThatIsNoneOrBefore1900IsText)
{
    struct Case
    {
        const char *msgId, *column, *stored, *cell, *expected;
    } cases[] = {
        {"a1", "CreDtTm", "0001-01-01T00:00:00", "B2", "0001-01-01|s|General"},
        {"a1", "ValDt", "2024-02-30", "P2", "2024-02-30|s|General"},
        {"a2", "ValDt", "2024-3-5", "P3", "2024-3-5|s|General"},
        {"a2", "StmtCreDtTm", "1900-02-28", "F3", "1900-02-28|s|General"},
        {"a3", "ValDt", "1900-03-01", "P4", "1900-03-01|d|yyyy-mm-dd"},
        {"a3", "CreDtTm", "9999-12-31T23:59:59", "B4", "9999-12-31|d|yyyy-mm-dd"},
    };
    {
        platform::Database db(dir_ / "data.sqlite");
        ASSERT_TRUE(db.Connect());
        for (const Case &c : cases)
            ASSERT_TRUE(db.Execute(std::string("UPDATE Transactions SET ") + c.column +
                                       " = ? WHERE MsgId = ?",
                                   {std::string(c.stored), std::string(c.msgId)}));
    }
    const fs::path target = dir_ / "data.xlsx";
    exportTo(target);
    EXPECT_EQ(CAMTMT940::sERROR.Get(), "");
    const auto cells = sheettest::XlsxCells(target);
    for (const Case &c : cases) {
        const std::string at = std::string("Mutaties|") + c.cell + "|";
        EXPECT_EQ(Find(cells, at), at + c.expected + "|False") << c.stored;
    }
    if (sheettest::HaveProgram("soffice")) {
        const std::string csv = sheettest::LibreOfficeCsv({target}, dir_ / "csv")[0];
        EXPECT_NE(csv.find("a1,0001-01-01,"), std::string::npos) << csv;
        EXPECT_EQ(csv.find("1899-12-"), std::string::npos) << csv;
    }
}

// A stored amount that is no finite number, or past what cents of 15 digits
// hold, refuses the workbook naming account, statement and value; no part is
// written, also where the row comes after a split, and the old target stays.
TEST_F(SpreadsheetStatementTest, AnAmountTheSheetCannotHoldRefusesTheWorkbook)
{
    const int64_t split = saved_;
    struct Case
    {
        const char *set;   // SQL assignments for booking a6 (statement 8 of A, row 6)
        const char *value; // as the message names it ("" when the export goes through)
    } cases[] = {
        {"Amt = 9e999", "Inf"},
        {"Amt = -9e999", "-Inf"},
        {"Amt = 1e300", "1.0e+300"},
        {"Amt = 'NaN'", "NaN"},
        {"Amt = '12,50'", "12,50"},
        {"Amt = 1e13", "10000000000000.0"},
        {"Details = 'true', AmtDtlsAmt = 9e999", "Inf"},
        {"InstdAmt = 1e15", "1.0e+15"},
        {"XchgRate = 9e999", "Inf"},
        // Not refused: the largest amount the column holds, a rate that is
        // large but finite, and a detail amount the sheet does not show.
        {"Amt = 9999999999999.99", ""},
        {"XchgRate = 1e300", ""},
        {"AmtDtlsAmt = 9e999", ""},
    };
    for (const Case &c : cases) {
        SetUp(); // a fresh data set
        saved_ = split;
        {
            platform::Database db(dir_ / "data.sqlite");
            ASSERT_TRUE(db.Connect());
            ASSERT_TRUE(db.Execute(std::string("UPDATE Transactions SET ") + c.set +
                                   " WHERE MsgId = 'a6'"));
        }
        // In parts of three rows (a6 is in the second part), and in one workbook.
        for (const int64_t rows : {int64_t(3), int64_t(500000)}) {
            DECLenFUNCT::ISplitSET = rows;
            for (const std::string &f : workbooks())
                fs::remove(dir_ / f);
            const std::string old = rows == 3 ? "uit_001.XLSX" : "uit.xlsx";
            std::ofstream(dir_ / old) << "oud";
            CAMTMT940::sERROR.Clear();
            exportTo(dir_ / "uit.xlsx");
            const std::string error = CAMTMT940::sERROR.Get();
            if (!*c.value) {
                EXPECT_EQ(error, "") << c.set;
                EXPECT_EQ(workbooks().size(), rows == 3 ? 3u : 1u) << c.set;
                continue;
            }
            for (const std::string &part : {"Afschrift 8 van rekening " + std::string(kA),
                                            std::string("\"") + c.value + "\""})
                EXPECT_NE(error.find(part), std::string::npos) << c.set << ": " << error;
            EXPECT_EQ(workbooks(), std::vector<std::string>{old}) << c.set;
            std::ifstream in(dir_ / old);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "oud") << c.set;
        }
    }
}

// Statements stored with balances and no entries (a quiet day, an account
// without movements) are rows of the sheet with their balance, in the order
// of the statements; the main filter's accounts and dates choose them too.
TEST_F(SpreadsheetStatementTest, AStatementWithBalancesAndNoEntriesIsARow)
{
    const std::string kC = "BE03CCCC0000000003"; // sorts before A
    {
        testsupport::StatementDbBuilder db(dir_ / "data.sqlite");
        db.Transactions({"MsgId", "StmtIBAN", "StmtElctrncSeqNb", "BookgDt", "Amt", "CdtDbtInd"},
                        {{"a1", kA, "7", "2024-01-02", "10.00", "CRDT"},
                         {"a2", kA, "7", "2024-01-03", "4.00", "DBIT"},
                         {"a3", kA, "10", "2024-03-02", "1.00", "CRDT"}});
        db.Balances(
            {"StmtIBAN", "StmtElctrncSeqNb", "StmtId", "Tp", "Amt", "CdtDbtInd", "Dt", "FileName"},
            {{kA, "7", "A7", "PRCD", "100.00", "CRDT", "2024-01-01", "a.sta"},
             {kA, "7", "A7", "CLBD", "106.00", "CRDT", "2024-01-03", "a.sta"},
             // A quiet statement between 7 and 10 of A: its closing is its row.
             {kA, "9", "A9", "PRCD", "106.00", "CRDT", "2024-02-01", "a.sta"},
             {kA, "9", "A9", "CLBD", "106.00", "CRDT", "2024-02-01", "a.sta"},
             {kA, "10", "A10", "PRCD", "106.00", "CRDT", "2024-03-01", "a.sta"},
             {kA, "10", "A10", "CLBD", "107.00", "CRDT", "2024-03-02", "a.sta"},
             // Accounts without any entry, one only with an opening.
             {kB, "3", "B3", "PRCD", "25.50", "DBIT", "2024-01-31", "b.sta"},
             {kB, "3", "B3", "CLBD", "25.50", "DBIT", "2024-01-31", "b.sta"},
             {kC, "1", "C1", "OPBD", "7.00", "CRDT", "0001-01-01", "c.xml"}});
        db.Summarize();
    }
    // What a row shows: MsgId of an entry, or "=" and the statement of a
    // balance-only row, with the balance.
    struct Row
    {
        std::string what;
        double balance;
    };
    const Row c1{"=C1", 7.00}, a1{"a1", 110.00}, a2{"a2", 106.00}, a9{"=A9", 106.00},
        a3{"a3", 107.00}, b3{"=B3", -25.50};
    struct Case
    {
        std::vector<std::string> accounts;
        std::string from, to;
        std::vector<Row> rows;
    } cases[] = {
        {{}, "", "", {c1, a1, a2, a9, a3, b3}},
        {{kA, kB}, "", "", {a1, a2, a9, a3, b3}},
        {{kB}, "", "", {b3}},
        {{}, "2024-01-15", "2024-02-28", {a9, b3}}, // no balance of C in the dates
        {{}, "2024-02-02", "2024-02-28", {}},
    };
    for (const Case &c : cases) {
        for (const std::string &f : workbooks())
            fs::remove(dir_ / f);
        filterOn(c.accounts, c.from, c.to);
        if (c.accounts.empty() && !c.from.empty()) {
            MainFilter f;
            f.hasDates = true;
            f.startDate = c.from;
            f.endDate = c.to;
            DECLenFUNCT::sMainFilter = f.ToText();
        }
        const fs::path target = dir_ / "stil.xlsx";
        CAMTMT940::sERROR.Clear();
        CAMTMT940::fBankFiles = {platform::FolderItem(target)};
        writers::WriteExcel(); // the statement exports' own opening balances
        const std::string label = c.from + " " + std::to_string(c.accounts.size());
        EXPECT_EQ(CAMTMT940::sERROR.Get(), "") << label;
        EXPECT_EQ(CAMTMT940::iBANKtotal.load(), int64_t(c.rows.size())) << label;
        const auto cells = sheettest::XlsxCells(target);
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const std::string row = std::to_string(i + 2);
            const Row &want = c.rows[i];
            const bool only = want.what[0] == '=';
            const std::string msgId = Find(cells, "Mutaties|A" + row + "|");
            const std::string stmtId = Find(cells, "Mutaties|D" + row + "|");
            if (only) {
                EXPECT_EQ(msgId, "") << label << " " << row;
                EXPECT_EQ(stmtId,
                          "Mutaties|D" + row + "|" + want.what.substr(1) + "|s|General|False")
                    << label;
                EXPECT_EQ(Find(cells, "Mutaties|K" + row + "|"), "") << "no amount";
                EXPECT_EQ(Find(cells, "Mutaties|M" + row + "|"), "") << "no indicator";
                EXPECT_NE(Find(cells, "Mutaties|AS" + row + "|"), "") << "its file";
            } else {
                EXPECT_EQ(msgId, "Mutaties|A" + row + "|" + want.what + "|s|General|False")
                    << label;
            }
            EXPECT_DOUBLE_EQ(numberIn(Find(cells, "Mutaties|N" + row + "|")), want.balance)
                << label << " " << want.what;
        }
        EXPECT_EQ(Find(cells, "Mutaties|A" + std::to_string(c.rows.size() + 2) + "|"), "");
        EXPECT_EQ(Find(cells, "Mutaties|N" + std::to_string(c.rows.size() + 2) + "|"), "");
        if (c.rows.size() == 6) {
            // C's opening dated 0001-01-01 is a text; B's row its date and account.
            EXPECT_EQ(Find(cells, "Mutaties|O2|"), "Mutaties|O2|0001-01-01|s|General|False");
            EXPECT_EQ(Find(cells, "Mutaties|O7|"), "Mutaties|O7|2024-01-31|d|yyyy-mm-dd|False");
            EXPECT_EQ(Find(cells, "Mutaties|G7|"), "Mutaties|G7|" + kB + "|s|General|False");
            EXPECT_EQ(Find(cells, "Mutaties|E5|"), "Mutaties|E5|9|s|General|False");
        }
    }

    // Split into parts of two rows: the balance-only rows count as rows.
    DECLenFUNCT::sMainFilter.clear();
    DECLenFUNCT::ISplitSET = 2;
    for (const std::string &f : workbooks())
        fs::remove(dir_ / f);
    CAMTMT940::fBankFiles = {platform::FolderItem(dir_ / "deel.xlsx")};
    writers::WriteExcel();
    EXPECT_EQ(CAMTMT940::sERROR.Get(), "");
    EXPECT_EQ(workbooks(), (std::vector<std::string>{"deel_001.XLSX", "deel_002.XLSX",
                                                     "deel_003.XLSX", "deel_004.XLSX"}));
    // C1, a1 | a2, A9 | a3, B3 | none
    EXPECT_EQ(Find(sheettest::XlsxCells(dir_ / "deel_002.XLSX"), "Mutaties|D3|"),
              "Mutaties|D3|A9|s|General|False");
    EXPECT_EQ(Find(sheettest::XlsxCells(dir_ / "deel_003.XLSX"), "Mutaties|G3|"),
              "Mutaties|G3|" + kB + "|s|General|False");
}

// The info sheet's labels come from the language table in the interface
// language, as the info window's do; the Dutch of the table is the writer's own.
TEST_F(SpreadsheetStatementTest, TheInfoSheetSpeaksTheInterfaceLanguage)
{
    LanguageTexts::LanguageDatabase texts;
    ASSERT_TRUE(texts.Open(platform::SpecialFolder::Resources().Child("Language.db").Path()));
    namespace M = SpreadsheetMessages;
    // Cell, text; the rows 5 to 13 in the order of the sheet.
    const std::pair<const char *, M::Numbered> labels[] = {
        {"A1", M::kBankInfo},    {"A4", M::kField},        {"B4", M::kInfo},
        {"A5", M::kIbans},       {"A6", M::kTransactions}, {"A7", M::kCredits},
        {"A8", M::kDebits},      {"A9", M::kCreditTotal},  {"A10", M::kDebitTotal},
        {"A11", M::kStartDate},  {"A12", M::kEndDate},     {"A13", M::kFileCount},
        {"A15", M::kFileNumber}, {"B15", M::kFileName},    {"C15", M::kFileRows},
    };
    std::set<std::string> english;
    for (std::string_view code : LanguageTexts::kCodes) {
        std::vector<std::string> table(301);
        ASSERT_TRUE(texts.ReadTexts(code, table));
        DECLenFUNCT::sTeksten = table;
        const fs::path target = dir_ / ("info-" + std::string(code) + ".xlsx");
        exportTo(target);
        const auto cells = sheettest::XlsxCells(target);
        for (const auto &[cell, text] : labels) {
            const std::string &t = table[size_t(text.number)];
            EXPECT_FALSE(t.empty()) << code << " " << text.number;
            if (code == "NL") {
                EXPECT_EQ(t, text.dutch);
            }
            if (code == "EN")
                english.insert(t);
            const std::string line = Find(cells, std::string("Bankmutatie info|") + cell + "|");
            EXPECT_EQ(line.substr(0, line.find("|s|")),
                      std::string("Bankmutatie info|") + cell + "|" + t)
                << code;
        }
        // The facts stay as stored.
        EXPECT_EQ(Find(cells, "Bankmutatie info|B6|"), "Bankmutatie info|B6|8|s|General|False");
    }
    // The old one-language labels are gone.
    for (const char *old : {"TOTAL transactions", "CREDIT Amnt total", "DEBIT Amnt total"})
        EXPECT_EQ(english.count(old), 0u) << old;
}

TEST_F(SpreadsheetStatementTest, TheOpeningBalancesOfTheStatementExport)
{
    const fs::path target = dir_ / "saldo.xlsx";
    CAMTMT940::fBankFiles = {platform::FolderItem(target)};
    writers::WriteExcel();
    EXPECT_EQ(CAMTMT940::sERROR.Get(), "");
    expectRows(target, kBookings, 0, kBookings.size(), expectedBalances(kBookings, true));
}

} // namespace

namespace {

// A statement whose rows are dated before its opening balance, with every
// kind of indicator: the sheet starts from the bank's opening and counts only
// "CRDT" as a credit, as the statement exports do.
TEST_F(SpreadsheetStatementTest, TheBanksOpeningAndTheSignOfEveryIndicator)
{
    {
        testsupport::StatementDbBuilder db(dir_ / "data.sqlite");
        db.Transactions({"StmtIBAN", "StmtElctrncSeqNb", "BookgDt", "Amt", "CdtDbtInd", "Details"},
                        {{kB, "3", "2024-03-01", "200.00", "CRDT", "false"},
                         {kB, "3", "2024-03-02", "10.00", "", "false"},
                         {kB, "3", "2024-03-03", "5.00", "crdt", "false"},
                         {kB, "3", "2024-03-04", "1.00", "DBIT", "false"}});
        db.Balances({"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Amt", "CdtDbtInd", "Dt"},
                    {{kB, "3", "PRCD", "1000.00", "CRDT", "2024-03-05"},
                     {kB, "3", "CLBD", "1184.00", "CRDT", "2024-03-05"}});
    }
    const fs::path target = dir_ / "bank.xlsx";
    CAMTMT940::fBankFiles = {platform::FolderItem(target)};
    writers::WriteExcel();
    EXPECT_EQ(CAMTMT940::sERROR.Get(), "");
    const auto cells = sheettest::XlsxCells(target);
    const char *indicators[] = {"CRDT", "DBIT", "DBIT", "DBIT"};
    const double amounts[] = {200, -10, -5, -1}, balances[] = {1200, 1190, 1185, 1184};
    for (int i = 0; i < 4; ++i) {
        const std::string row = std::to_string(i + 2);
        EXPECT_EQ(Find(cells, "Mutaties|M" + row + "|"),
                  "Mutaties|M" + row + "|" + indicators[i] + "|s|General|False");
        EXPECT_DOUBLE_EQ(numberIn(Find(cells, "Mutaties|K" + row + "|")), amounts[i]) << row;
        EXPECT_DOUBLE_EQ(numberIn(Find(cells, "Mutaties|N" + row + "|")), balances[i]) << row;
    }
}

} // namespace
