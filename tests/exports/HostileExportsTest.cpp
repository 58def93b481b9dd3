// Every export of the hostile statements, in every layout and form, judged by
// software written elsewhere and by the program's own import: the same
// entries, the same signed sum, the bank's own closing balance, schema-valid
// camt, every transaction seen by ofxdump. A failure says what the reader saw.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/Fendrix.h"
#include "exports/HostileCases.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/text.h"
#include "statements/CAMTMT940.h"
#include "statements/Money.h"
#include "support/ExternalTool.h"
#include "support/WriterTestSupport.h"
#include "writers/ODSwrite.h"
#include "writers/SpreadsheetTools.h"

namespace fs = std::filesystem;
using hostile::Case;

namespace {

std::string cents(int64_t c)
{
    return Money::SignedText(c);
}

// Puts the comma before each value but the first, so no values at all still print as "[]" and a
// failure shows that the reader saw nothing.
std::string list(std::vector<int64_t> values)
{
    std::string s = "[";
    for (size_t k = 0; k < values.size(); ++k)
        s += (k ? ", " : "") + cents(values[k]);
    return s + "]";
}

// Takes its own copy, so the order in which a reader found the values stays as it was for the
// failure text. Sorted lists make the comparisons blind to order but not to count: an entry seen
// twice still differs from the same entry seen once.
std::vector<int64_t> sorted(std::vector<int64_t> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// What one reader made of an export.
struct Reading
{
    std::vector<int64_t> entries;  // signed amount of every entry it saw
    bool hasClosings = false;      // whether the reader tells balances
    std::vector<int64_t> closings; // the closing balance of every statement
};

// Google Test makes a fresh fixture for each test and case, so what_ and keepsTexts_ start anew
// and no test sees the data set another one left. The checks record failures without throwing, so
// one run can report several differences for the same export.
class HostileExports : public writertest::WriterTest, public ::testing::WithParamInterface<Case>
{
  protected:
    void SetUp() override
    {
        WriterTest::SetUp();
        const Case &c = GetParam();
        if (c.build) {
            // A built case goes straight into the database, with no import to judge, so the check
            // of the source below is for statement files alone.
            c.build(dataFile());
            return;
        }
        // A statement file: the program's import of it must already carry
        // what the bank wrote, or every export inherits the fault.
        what_ = "source";
        RunImportJob(fs::path(SALDIVO_FIXTURES) / "hostile" / c.fixture);
        checkOwnImport("the program's import of the source file " + std::string(c.fixture));
    }

    // Exports the loaded data set with code and bank; "" when no file came
    // or when the case is one the export refuses (checked here).
    fs::path exportAs(hostile::Export format, const std::string &code, int64_t bank,
                      const std::string &name)
    {
        const Case &c = GetParam();
        const fs::path target = outFolder() / name;
        // A bit test per export: with refusedBy at kCamt | kMt940 | kOfx, which is 7, the XHTML
        // report (8) gives 0 and must still be written, while MT940 (2) gives 2 and must refuse.
        if (c.refusedBy & format) {
            fs::create_directories(outFolder());
            // A file with known bytes stands at the target before the job runs; without it a
            // refusal that emptied or replaced an earlier export could not be told from one that
            // left it alone.
            platform::WriteFileBytes(target, "old");
            RunExportJob(code, bank, target);
            const std::string error = CAMTMT940::sERROR.Get();
            // An empty error is noted and the checks go on, so a case written in silence also
            // fails on the missing statement number and names, and on the target if that was
            // overwritten.
            if (error.empty())
                ADD_FAILURE() << what_ << ": the export wrote the case without a word";
            if (error.find("Afschrift 5 van rekening ") == std::string::npos)
                ADD_FAILURE() << what_ << ": the refusal does not name statement 5: " << error;
            for (const std::string &named : c.refusalNames)
                if (error.find(named) == std::string::npos)
                    ADD_FAILURE() << what_ << ": the refusal does not name \"" << named
                                  << "\": " << error;
            if (platform::ReadFileBytes(target) != "old")
                ADD_FAILURE() << what_ << ": the refusal did not keep the old target";
            // A correct refusal returns the empty path too. Callers take it as the sign to stop,
            // as there is no new file for any reader to judge.
            return {};
        }
        RunExportJob(code, bank, target);
        // A reported error does not end the check: if a file came all the same, its path goes back
        // and the readers still judge what is in it.
        if (!CAMTMT940::sERROR.Empty())
            ADD_FAILURE() << what_ << ": the export reported: " << CAMTMT940::sERROR.Get();
        if (!fs::exists(target)) {
            ADD_FAILURE() << what_ << ": the export wrote no file";
            return {};
        }
        return target;
    }

    // Holds a reader's view against what the bank meant.
    void judge(const std::string &reader, const Reading &r)
    {
        const Case &c = GetParam();
        const int64_t sum = std::accumulate(r.entries.begin(), r.entries.end(), int64_t(0));
        // Take the entry of 8.85 with a detail of 105.75: the bank booked {-885, 2000}, sum 1115.
        // A reader that was handed the detail sees {-10575, 2000}, and both this check and the one
        // on the sum, now -8575, fail.
        if (r.entries.size() != c.entries.size() || sorted(r.entries) != sorted(c.entries))
            ADD_FAILURE() << what_ << ": " << reader << " saw " << r.entries.size() << " entries "
                          << list(r.entries) << ", the bank booked " << c.entries.size() << " "
                          << list(c.entries);
        if (sum != hostile::SignedSum(c))
            ADD_FAILURE() << what_ << ": " << reader << " sums the entries to " << cents(sum)
                          << ", the bank to " << cents(hostile::SignedSum(c));
        // A reader that tells no balances leaves closings empty, which would differ from any
        // case's list; hasClosings keeps that from counting as a fault of the export.
        if (r.hasClosings && sorted(r.closings) != sorted(c.closings))
            ADD_FAILURE() << what_ << ": " << reader << " reads the closing balances "
                          << list(r.closings) << ", the bank wrote " << list(c.closings);
    }

    // The program's own import of what is loaded now, against the bank.
    void checkOwnImport(const std::string &reader)
    {
        // Serves both the source file in SetUp and the re-import of an export, and reads the
        // database directly. It depends on what_ and keepsTexts_ being set beforehand by the
        // caller.
        const Case &c = GetParam();
        if (!CAMTMT940::sERROR.Empty())
            ADD_FAILURE() << what_ << ": " << reader << " reported: " << CAMTMT940::sERROR.Get();
        // With no database there is nothing to query, so the check stops here; the type code in
        // the message tells what the import took the file for.
        if (!fs::exists(dataFile())) {
            ADD_FAILURE() << what_ << ": " << reader << " loaded no statements (type code \""
                          << CAMTMT940::sBANKtype.Get() << "\")";
            return;
        }
        platform::Database db(dataFile());
        // A failed ASSERT leaves this function only; the caller carries on after it.
        ASSERT_TRUE(db.Connect());
        // Its count and sums as the import job summed them.
        const auto fact = [&](const char *key) {
            return db.ScalarText("SELECT info FROM Generiek WHERE veld = ?", {key}).value_or("");
        };
        int64_t credit = 0, debit = 0;
        Money::ParseCents(fact("TOTamtCdt"), credit);
        Money::ParseCents(fact("TOTamtDbt"), debit);
        const int64_t rows =
            std::stoll(db.ScalarText("SELECT COUNT(*) FROM Transactions").value_or("0"));
        if (rows != int64_t(c.entries.size()))
            ADD_FAILURE() << what_ << ": " << reader << " holds " << rows
                          << " transactions, the bank booked " << c.entries.size();
        // Debits are subtracted by their size, whichever sign the stored total has: credits 2000
        // with debits of 885 or -885 both give 1115.
        const int64_t sum = credit - (debit < 0 ? -debit : debit);
        if (sum != hostile::SignedSum(c))
            ADD_FAILURE() << what_ << ": " << reader << " sums the entries to " << cents(sum)
                          << " (credits " << fact("TOTamtCdt") << ", debits " << fact("TOTamtDbt")
                          << "), the bank to " << cents(hostile::SignedSum(c));
        std::vector<int64_t> closings;
        // Amounts are stored unsigned beside their indicator, so a DBIT balance of 50.00 becomes
        // -5000. ROUND has to come before CAST, which cuts off the fraction: 1.15 * 100 is
        // 114.99999999999999 in a double and would turn into 114.
        platform::Statement b = db.Prepare("SELECT (CASE WHEN CdtDbtInd='CRDT' THEN 1 ELSE -1 "
                                           "END) * CAST(ROUND(Amt * 100) AS INTEGER) FROM "
                                           "Balansen WHERE Tp = 'CLBD' ORDER BY rowid");
        while (b.Step())
            closings.push_back(b.ColumnInt(0));
        if (sorted(closings) != sorted(c.closings))
            ADD_FAILURE() << what_ << ": " << reader << " reads the closing balances "
                          << list(closings) << ", the bank wrote " << list(c.closings);
        std::string currencies;
        // quote() keeps an absent currency apart from an empty one: NULL comes out as NULL, the
        // empty text as two quotes. With DISTINCT, a data set wholly in EUR yields the single item
        // 'EUR' and a space, which is the exact text compared below.
        platform::Statement ccy = db.Prepare("SELECT DISTINCT quote(StmtCcy) FROM Transactions");
        while (ccy.Step())
            currencies += ccy.ColumnText(0) + " ";
        // Without transactions the query gives no row and the text stays empty; the row count
        // check has already spoken in that case, unless the bank booked none.
        if (rows > 0 && currencies != "'" + std::string(hostile::kCurrency) + "' ")
            ADD_FAILURE() << what_ << ": " << reader << " gives the account the currencies "
                          << currencies << "where the bank's balances are in "
                          << hostile::kCurrency;
        // In SQL a NULL joined with || makes the whole text NULL, and group_concat skips NULLs, so
        // without coalesce one missing field would hide the other two of its transaction. The bars
        // keep the end of one field and the start of the next from forming a match together.
        const std::string texts =
            db.ScalarText("SELECT group_concat(coalesce(Ustrd,'') || '|' || "
                          "coalesce(AddtlNtryInf,'') || '|' || coalesce(PartyNm,''), '|') "
                          "FROM Transactions")
                .value_or("");
        // keepsTexts_ lifts only this demand, for formats with no room for the text. The forbidden
        // text below is looked for after each import, whatever the format.
        if (keepsTexts_ && !c.survives.empty() && texts.find(c.survives) == std::string::npos)
            ADD_FAILURE() << what_ << ": " << reader << " lost the text \"" << c.survives
                          << "\"; its texts are \"" << texts << "\"";
        if (!c.never.empty() && texts.find(c.never) != std::string::npos)
            ADD_FAILURE() << what_ << ": " << reader << " holds \"" << c.never
                          << "\" in its texts \"" << texts << "\"";
    }

    // The program's own import of an export, replacing the loaded data set.
    void importBack(const fs::path &file)
    {
        // Without the loaded set an import that takes nothing shows as such.
        platform::RemoveDatabaseFiles(dataFile());
        // From here on the loaded data set is the one read back from the export, no longer the
        // case itself. Anything that must still export or read the original has to come before
        // this call.
        RunImportJob(file);
        checkOwnImport("the program's own import");
    }

    // Runs one layout through its readers in a fixed order: schema, aqbanking-cli, then the
    // program's own import, which comes last because it replaces the data set the export was made
    // from.
    void camt(int64_t bank)
    {
        what_ = "camt.053 bank layout " + std::to_string(bank);
        const fs::path file =
            exportAs(hostile::kCamt, "10", bank, "camt-" + std::to_string(bank) + ".xml");
        if (file.empty())
            return;
        const std::string text = platform::ReadFileBytes(file);
        std::string schema;
        // The schema follows from the namespace the file itself names, not from the layout number,
        // so a layout may move between versions 02 and 04 without a change here. A file that names
        // neither fails and skips xmllint, but the other readers still get it.
        for (const char *version : {"02", "04"})
            if (text.find(std::string("urn:iso:std:iso:20022:tech:xsd:camt.053.001.") + version) !=
                std::string::npos)
                schema = std::string("camt.053.001.") + version + ".xsd";
        if (schema.empty())
            ADD_FAILURE() << what_ << ": names no camt.053 schema the tests hold";
        else if (const std::string e = readertest::XmllintErrors(file, schema); !e.empty())
            ADD_FAILURE() << what_ << ": xmllint against " << schema << ": " << e;
        aqbanking(file, "xml", "camt_053_001_04");
        importBack(file);
    }

    // As with camt, the outside reader goes first and the own import last. The form number also
    // decides the profile aqbanking-cli reads with and whether the additional information must
    // come back.
    void mt940(int64_t form)
    {
        what_ = "MT940 form " + std::to_string(form);
        const fs::path file =
            exportAs(hostile::kMt940, "20", form, "mt940-" + std::to_string(form) + ".sta");
        if (file.empty())
            return;
        fs::path forAqbanking = file;
        // Form 1 goes to aqbanking-cli as a copy without its trailer. The export itself stays
        // untouched, so importBack below still reads the file exactly as the program wrote it.
        if (form == 1) {
            forAqbanking = outFolder() / "mt940-1-without-trailer.sta";
            platform::WriteFileBytes(forAqbanking,
                                     readertest::WithoutIngTrailer(platform::ReadFileBytes(file)));
        }
        aqbanking(forAqbanking, "swift", form == 2 ? "AMRO-MT940" : "SWIFT-MT940");
        // The forms with a remittance subfield carry a description that is
        // only additional information; the others write the party and Ustrd.
        keepsTexts_ = form == 1 || form == 3;
        importBack(file);
    }

    // A missing program is a failure, not a skip, so a machine without the tool cannot pass by
    // having judged nothing.
    void aqbanking(const fs::path &file, const std::string &importer, const std::string &profile)
    {
        if (readertest::FindProgram("aqbanking-cli").empty()) {
            ADD_FAILURE() << "aqbanking-cli is not installed (scripts/setup --tests)";
            return;
        }
        if (!readertest::HomeCanBeConfined())
            return; // said by the aqbanking tests of the readers
        const readertest::AqbankingReading r = readertest::AqbankingRead(file, importer, profile);
        // Importing and listing are separate runs with their own exit codes. If either fails, the
        // amounts are not judged, since an incomplete listing would only add misleading
        // differences.
        if (r.importCode != 0 || r.listCode != 0) {
            // Its messages without the notes on the fresh settings folder.
            std::string said;
            for (const std::string &line : platform::Split(r.log, "\n"))
                if (!line.empty() && line.find("banking_update.c") == std::string::npos)
                    said += "\n  " + line;
            ADD_FAILURE() << what_ << ": aqbanking-cli refused the file (import exit "
                          << r.importCode << ", listing exit " << r.listCode << ")"
                          << (said.empty() ? std::string(" without a message") : ":" + said);
            return;
        }
        Reading reading;
        std::string bad;
        // Values that are no amounts are gathered in bad and reported by themselves; the amounts
        // that could be read still go to judge.
        reading.entries = readertest::AqbankingAmounts(r, &bad);
        if (!bad.empty())
            ADD_FAILURE() << what_ << ": aqbanking-cli listed values that are no amounts: " << bad;
        // It keeps the closing balances of SWIFT statements only.
        if (importer == "swift") {
            reading.hasClosings = true;
            // A balance line without a readable amount adds nothing to closings, and judge then
            // compares the shorter list with the bank's.
            for (const std::string &line : r.balances) {
                int64_t c = 0;
                if (readertest::AqbankingCents(platform::NthField(line, "\t", 2), c))
                    reading.closings.push_back(c);
            }
        }
        judge("aqbanking-cli", reading);
    }

    // The first sheet's cells of a workbook by row: column head -> value.
    static std::vector<std::map<std::string, std::string>> sheetRows(const fs::path &file,
                                                                     const std::string &sheet)
    {
        // Keyed by number, so row 10 comes after row 9; as text it would sort before row 2, and
        // running balances depend on the order of the rows.
        std::map<int, std::map<std::string, std::string>> byRow;
        for (const std::string &line : sheettest::XlsxCells(file)) {
            // "sheet|A1|value|kind|number format|bold"; a value may hold "|".
            const size_t a = line.find('|'), b = line.find('|', a + 1);
            // The value is bounded from both sides, as it may hold bars itself. In
            // "Mutaties|B2|a|b|s|General|0", a and b are the first two bars; three steps back from
            // the end pass "0", "General" and "s", which leaves "a|b" as the value.
            size_t e = line.size();
            for (int k = 0; k < 3 && e != std::string::npos; ++k)
                e = line.rfind('|', e - 1);
            if (a == std::string::npos || b == std::string::npos || e == std::string::npos ||
                line.substr(0, a) != sheet)
                continue;
            const std::string cell = line.substr(a + 1, b - a - 1);
            // Splits the reference at its first digit: "AB12" gives column "AB" and row 12.
            const size_t digits = cell.find_first_of("0123456789");
            byRow[std::stoi(cell.substr(digits))][cell.substr(0, digits)] =
                line.substr(b + 1, e - b - 1);
        }
        std::vector<std::map<std::string, std::string>> rows;
        // Needed before the head row is taken, because begin() of an empty map may not be
        // dereferenced.
        if (byRow.empty())
            return rows;
        // The lowest row with cells supplies the column heads and is not returned, so the result's
        // size is the number of rows below it that have a cell.
        const std::map<std::string, std::string> heads = byRow.begin()->second;
        for (auto it = std::next(byRow.begin()); it != byRow.end(); ++it) {
            std::map<std::string, std::string> row;
            // A cell in a column without a head is left out. Where two columns share a head, the
            // later one in the text order of column letters stays, "B" after "AA".
            for (const auto &[column, value] : it->second)
                if (heads.count(column))
                    row[heads.at(column)] = value;
            rows.push_back(row);
        }
        return rows;
    }

    // A number as openpyxl prints it ("-105.75", "2.5"), read without the locale.
    static int64_t amountCents(const std::string &number)
    {
        int64_t c = 0;
        Money::ParseCents(number, c);
        return c;
    }

    // Whether openpyxl is there to judge a workbook; says so when it cannot open it.
    bool openpyxlReads(const fs::path &file)
    {
        // Only a missing module gives false. A workbook that does not open is recorded as a
        // failure and still gives true, so the caller goes on with its checks.
        if (!sheettest::HavePythonModule("openpyxl")) {
            ADD_FAILURE() << "python3-openpyxl is not installed (scripts/setup --tests)";
            return false;
        }
        if (sheettest::XlsxSheets(file).empty())
            ADD_FAILURE() << what_ << ": openpyxl could not open the workbook";
        return true;
    }

    // LibreOffice's verdict: it converts the file's first sheet to CSV.
    void libreOffice(const fs::path &file)
    {
        if (!sheettest::HaveProgram("soffice")) {
            ADD_FAILURE() << "libreoffice-calc-nogui is not installed (scripts/setup --tests)";
            return;
        }
        // This asks just whether the file opens and converts to something; the CSV's figures are
        // not compared with the bank's.
        const std::string csv = sheettest::LibreOfficeCsv({file}, outFolder() / "lo")[0];
        if (csv.empty())
            ADD_FAILURE() << what_ << ": LibreOffice could not open " << file.filename();
    }

    // A result table as the result window hands it to the spreadsheet writer:
    // the transaction list of the loaded data set.
    fs::path resultWorkbook(bool ods)
    {
        // This path does not go through exportAs and so does not look at refusedBy: cases that the
        // statement exports refuse, such as an infinite amount, must still yield a result workbook
        // here.
        std::string error;
        const DatasetRef list = Fendrix::DSanalyse(1, {}, &error);
        EXPECT_EQ(error, "");
        EXPECT_EQ(list->rowcount, int64_t(GetParam().entries.size()))
            << what_ << ": the transaction list of the data set";
        ODSwrite writer;
        writer.datasetIN = list;
        const fs::path target = outFolder() / (ods ? "lijst.ods" : "lijst.xlsx");
        // Both formats take their target from this one field, for XLSX as well as ODS, so it has
        // to be set before either call.
        writer.fODSfileOUT = platform::FolderItem(target);
        try {
            if (ods)
                writer.maakODSbestand();
            else
                writer.XLSXcreate();
        } catch (const std::exception &e) {
            // A throw from the writer becomes a failure of this case with its message, and the
            // check below then tells whether a file was left behind.
            ADD_FAILURE() << what_ << ": the writer failed: " << e.what();
        }
        if (!fs::exists(target)) {
            ADD_FAILURE() << what_ << ": the writer wrote no file";
            return {};
        }
        return target;
    }

    // Names the export under test at the head of the failure texts. Each test sets it before its
    // first export, since SetUp may have left it at "source".
    std::string what_;
    // Whether the format carries a description that is only additional
    // entry information (OFX has no place for it).
    bool keepsTexts_ = true;
};

// Each layout is a test of its own, because camt() ends with an import that replaces the data set;
// a second layout in the same test would export the re-import instead of the case.
TEST_P(HostileExports, Camt053Layout1)
{
    camt(1);
}
TEST_P(HostileExports, Camt053Layout2)
{
    camt(2);
}
TEST_P(HostileExports, Camt053Layout3)
{
    camt(3);
}
TEST_P(HostileExports, Camt053Layout4)
{
    camt(4);
}
TEST_P(HostileExports, Camt053Layout99)
{
    camt(99);
}
// Separate tests for the same reason as the camt layouts: mt940() leaves both the data set and
// keepsTexts_ changed.
TEST_P(HostileExports, Mt940Form1)
{
    mt940(1);
}
TEST_P(HostileExports, Mt940Form2)
{
    mt940(2);
}
TEST_P(HostileExports, Mt940Form3)
{
    mt940(3);
}
TEST_P(HostileExports, Mt940Form4)
{
    mt940(4);
}
TEST_P(HostileExports, Mt940Form99)
{
    mt940(99);
}

TEST_P(HostileExports, Ofx)
{
    what_ = "OFX";
    const fs::path file = exportAs(hostile::kOfx, "11", 1, "statements.ofx");
    if (file.empty())
        return;
    const fs::path ofxdump = readertest::FindProgram("ofxdump");
    if (ofxdump.empty()) {
        ADD_FAILURE() << "ofxdump is not installed (scripts/setup --tests)";
        return;
    }
    const fs::path out = outFolder() / "ofxdump.out";
    const int rc = readertest::RunOutside({ofxdump.string(), file.string()}, out);
    const std::string dump = platform::ReadFileBytes(out);
    std::string errors;
    // The output is searched for ERROR even when the exit code is 0, so a complaint printed during
    // an otherwise successful run counts as well.
    for (const std::string &line : platform::Split(dump, "\n"))
        if (line.find("ERROR") != std::string::npos)
            errors += "\n  " + line;
    if (rc != 0 || !errors.empty())
        ADD_FAILURE() << what_ << ": ofxdump (exit " << rc << ") reported:" << errors;
    Reading r;
    r.hasClosings = true;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        // Each line is tried against both labels, and what follows a label goes to that label's
        // list: "Total money amount: -8.85" adds -885 to the entries. Lines with neither label add
        // nothing.
        for (const auto &[label, into] : {std::pair{"Total money amount:", &r.entries},
                                          std::pair{"Ledger balance:", &r.closings}}) {
            const size_t at = line.find(label);
            int64_t c = 0;
            if (at != std::string::npos &&
                Money::ParseCents(platform::Trim(line.substr(at + std::string(label).size())), c))
                into->push_back(c);
        }
    }
    judge("ofxdump", r);
    // Has to be set before importBack, which reads it when it looks for the surviving text.
    keepsTexts_ = false;
    importBack(file);
}

TEST_P(HostileExports, Xhtml)
{
    what_ = "XHTML report";
    const fs::path file = exportAs(hostile::kXhtml, "96", 1, "rapport.htm");
    if (file.empty())
        return;
    // The report is held against XHTML alone; no reader takes figures from it, so a wrong amount
    // in it would not show here.
    if (const std::string e = readertest::XmllintErrors(file, {}, true); !e.empty())
        ADD_FAILURE() << what_ << ": xmllint, well-formed and valid XHTML 1.1: " << e;
}

TEST_P(HostileExports, StatementWorkbookXlsx)
{
    what_ = "statement workbook";
    const fs::path file = exportAs(hostile::kWorkbook, "95", 1, "mutaties.xlsx");
    if (file.empty())
        return;
    if (!openpyxlReads(file))
        return;
    // Each row's signed amount; a statement's last running balance is its closing.
    Reading r;
    r.hasClosings = true;
    std::string statement;
    // For 8.85 off and then 20.00 on after an opening of 100.00, the closing of that statement
    // starts at 0, becomes 9115 and ends at 11115. This counts on the rows of one statement
    // standing together: a statement taken up again later would add a second closing.
    for (const auto &row : sheetRows(file, "Mutaties")) {
        const auto at = [&](const char *head) {
            const auto it = row.find(head);
            return it == row.end() ? std::string() : it->second;
        };
        // The account is part of the key, so statements with the same number in two accounts stay
        // apart.
        const std::string key = at("StmtIBAN") + "|" + at("StmtElctrncSeqNb");
        if (at("CdtDbt").empty()) {
            // A statement without entries: one row with its balance.
            r.closings.push_back(amountCents(at("Balance")));
            // Forgets the statement before it, so that a following row opens a closing of its own
            // instead of overwriting the one just added. No real key equals the empty text, as
            // each holds a bar.
            statement.clear();
            continue;
        }
        r.entries.push_back(amountCents(at("DtlsAmt")));
        if (key != statement)
            r.closings.push_back(0);
        statement = key;
        r.closings.back() = amountCents(at("Balance"));
    }
    judge("openpyxl", r);
    // sheetRows drops the kind of a cell, so the raw cells are searched: for 0001-01-01 one on
    // this sheet must contain "|0001-01-01|s|". A date stored as a number has another kind and
    // does not match.
    if (const std::string &date = GetParam().dateAsText; !date.empty()) {
        const std::vector<std::string> cells = sheettest::XlsxCells(file);
        if (std::none_of(cells.begin(), cells.end(), [&](const std::string &cell) {
                return cell.starts_with("Mutaties|") &&
                       cell.find("|" + date + "|s|") != std::string::npos;
            }))
            ADD_FAILURE() << what_ << ": openpyxl finds no text cell \"" << date << "\"";
    }
    libreOffice(file);
}

TEST_P(HostileExports, ResultWorkbookXlsx)
{
    what_ = "result workbook (XLSX)";
    const fs::path file = resultWorkbook(false);
    if (file.empty())
        return;
    if (!openpyxlReads(file))
        return;
    // Only the number of rows is held against the bank here. The head row is already gone from
    // sheetRows, so it is compared without adding one.
    const size_t rows = sheetRows(file, "Mutaties").size();
    if (rows != GetParam().entries.size())
        ADD_FAILURE() << what_ << ": openpyxl reads " << rows << " rows, the bank booked "
                      << GetParam().entries.size() << " entries";
    libreOffice(file);
}

TEST_P(HostileExports, ResultWorkbookOds)
{
    what_ = "result workbook (ODS)";
    const fs::path file = resultWorkbook(true);
    if (file.empty())
        return;
    if (!sheettest::HavePythonModule("odf")) {
        ADD_FAILURE() << "python3-odf is not installed (scripts/setup --tests)";
        return;
    }
    // Used as a set of row numbers: the many cells of a row fall on one key. Unlike sheetRows it
    // keeps the head, so two entries must give three keys.
    std::map<std::string, int> rows;
    for (const std::string &cell : sheettest::OdsCells(file))
        rows[platform::NthField(cell, "|", 2)] = 1;
    // The head row and one row per entry.
    if (rows.size() != GetParam().entries.size() + 1)
        ADD_FAILURE() << what_ << ": python3-odf reads " << rows.size()
                      << " rows with cells, the head and " << GetParam().entries.size()
                      << " entries were written";
    // An ODS file is a zip archive, so its content.xml is first written out as a file xmllint can
    // open. No schema is passed, which leaves well-formedness as the one thing judged.
    if (const std::string e = readertest::XmllintErrors([&] {
            const fs::path content = outFolder() / "content.xml";
            platform::WriteFileBytes(content, sheettest::ZipMember(file, "content.xml"));
            return content;
        }());
        !e.empty())
        ADD_FAILURE() << what_ << ": content.xml is not well-formed: " << e;
    libreOffice(file);
}

// Each test above runs once per case, under names like
// Statements/HostileExports.Ofx/DecomposedAccents. Google Test demands that case names are unique
// and made of letters, digits and underscores. It asks for the values when it registers the tests,
// after static initialization, so the account strings that Cases() uses from file scope are ready
// by then.
INSTANTIATE_TEST_SUITE_P(Statements, HostileExports, ::testing::ValuesIn(hostile::Cases()),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
