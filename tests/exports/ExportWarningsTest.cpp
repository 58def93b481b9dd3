// What every statement export writes, leaves out and names, or refuses by
// name, where the data set holds what a format cannot take whole: a quiet
// account whose balances have no date, balances in a currency of their own,
// a zero closing balance, a name with a combining mark at its cut, texts
// longer than a workbook cell. Each export is judged by its outside reader
// (xmllint with the camt schemas, ofxdump, aqbanking-cli, openpyxl) and by
// the program's own import: its entries, their signed sum and the bank's
// closing balances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bankjob/BankJob.h"
#include "bankjob/ToolRun.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/text.h"
#include "statements/CAMTMT940.h"
#include "statements/Money.h"
#include "support/DataFolder.h"
#include "support/ExternalTool.h"
#include "support/StatementDbBuilder.h"
#include "support/WriterTestSupport.h"
#include "writers/ExportNotes.h"
#include "writers/SpreadsheetTools.h"
#include "writers/XLSXWriteExcel.h"

namespace fs = std::filesystem;
using testsupport::Rows;

namespace {

// The format decides which outside reader judge() starts and which fragment the currency test
// looks for; the export job itself is told its format by the code and bank of a Target.
enum Format { kCamt, kMt940, kOfx, kXhtml };

// One export run: code and bank go to RunExportJob, name is the file it writes in the output
// folder and also labels the failures of that run.
struct Target
{
    Format format;
    const char *code;
    int64_t bank;
    const char *name;
};

// The file names must differ from each other: the first test writes all eight before it judges
// one, so a shared name would overwrite an earlier export. Runs with the same code differ by bank
// alone, as the three MT940 files of banks 1, 3 and 99 do.
const Target kTargets[] = {
    {kXhtml, "96", 1, "report.htm"}, {kOfx, "11", 1, "out.ofx"},    {kMt940, "20", 1, "ing.sta"},
    {kMt940, "20", 3, "rabo.sta"},   {kMt940, "20", 99, "gen.sta"}, {kCamt, "10", 1, "ing.xml"},
    {kCamt, "10", 4, "form4.xml"},   {kCamt, "10", 99, "gen.xml"},
};

// What the program's own import makes of a file: "entries|signed sum in
// cents|each account's latest closing balance as 'account cents currency'".
std::string ImportFacts(const fs::path &data)
{
    // A folder without a usable database gives a text of its own, so a comparison with the
    // expected facts fails and shows the cause instead of stopping the test.
    platform::Database db(data / "data.sqlite");
    if (!db.Connect())
        return "no data set";
    const std::string entries = db.ScalarText("SELECT COUNT(*) FROM Transactions").value_or("?");
    // SUM over no rows is NULL in SQL; coalesce makes it 0, so an empty import reads as "0|0|" and
    // not as a failed query.
    const std::string sum =
        db.ScalarText("SELECT coalesce(SUM(" + std::string(Money::kSignedCentsSql) +
                      "), 0) FROM Transactions")
            .value_or("?");
    // NOT EXISTS drops a closing balance when the same account has one with a later date, or with
    // the same date and a higher rowid, so the last stored wins a tie. ROUND comes before the cast
    // because the cast truncates: 0.29 * 100 is 28.999... in binary and would become 28 cents. A
    // missing currency is spelled NULL, since joining a real NULL would make the whole text NULL
    // and group_concat would skip that account.
    const std::string closings =
        db.ScalarText(
              "SELECT group_concat(b, ',') FROM (SELECT StmtIBAN || ' ' || ((CASE WHEN "
              "CdtDbtInd = 'CRDT' THEN 1 ELSE -1 END) * CAST(ROUND(Amt * 100) AS INTEGER)) || ' "
              "' || coalesce(Ccy, 'NULL') AS b FROM Balansen b1 WHERE Tp = 'CLBD' AND NOT EXISTS "
              "(SELECT 1 FROM Balansen b2 WHERE b2.Tp = 'CLBD' AND b2.StmtIBAN = b1.StmtIBAN AND "
              "(b2.Dt > b1.Dt OR (b2.Dt = b1.Dt AND b2.rowid > b1.rowid))) ORDER BY StmtIBAN)")
            .value_or("");
    return entries + "|" + sum + "|" + closings;
}

// Adds one verdict over the four formats to the writer fixture, so that a test can loop over
// kTargets without knowing which reader belongs to which file.
class ExportWarnings : public writertest::WriterTest
{
  protected:
    // The text is built from the notes held by writers::ExportNotes at the moment of the call, not
    // from a job object, so a test asks for it right after the export it is about.
    static std::string warning()
    {
        return BankJob::WarningText(writers::ExportNotes::Unbalanced());
    }

    // The outside reader's verdict on file: "" when it takes it, and there
    // the signed amounts and closing balances it read, in cents.
    std::string judge(const Target &t, const fs::path &file, std::vector<int64_t> *amounts,
                      std::vector<int64_t> *closings)
    {
        // A camt file gets two verdicts: the schema check here, and when that passes it goes on to
        // aqbanking-cli at the end of the method. The other formats have one reader each.
        if (t.format == kCamt) {
            if (std::string errors = writertest::CamtSchemaErrors(file, t.bank); !errors.empty())
                return errors;
        }
        // xmllint exits with 0 when the report parses; --nonet keeps it from fetching a DTD over
        // the network. It lists no amounts, so both vectors stay empty.
        if (t.format == kXhtml) {
            const fs::path xmllint = writertest::FindTool("xmllint");
            // A reader that is not installed counts as acceptance. Callers therefore compare
            // amounts or closings after checking that at least one of the two vectors was filled.
            if (xmllint.empty())
                return {};
            const fs::path out = outFolder() / "xmllint.out";
            return writertest::RunTool({xmllint.string(), "--noout", "--nonet", file.string()},
                                       out) == 0
                       ? std::string()
                       : writertest::FileText(out);
        }
        if (t.format == kOfx) {
            const fs::path ofxdump = writertest::FindTool("ofxdump");
            if (ofxdump.empty())
                return {};
            const fs::path out = outFolder() / "ofxdump.out";
            const int rc = writertest::RunTool({ofxdump.string(), file.string()}, out);
            const std::string text = writertest::FileText(out);
            // The exit code alone does not settle it: an error line of the library in the output
            // also makes the verdict a refusal, with the whole output as its text.
            if (rc != 0 || text.find("LibOFX ERROR") != std::string::npos)
                return text;
            // The dump is read line by line: what follows "Total money amount:" is an entry, what
            // follows "Ledger balance:" a closing balance. Text that does not parse as an amount
            // is skipped, and the order in the vectors is that of the dump.
            for (const std::string &line : platform::Split(text, "\n")) {
                int64_t c = 0;
                // The first pair spells out its type because the list's element type is deduced
                // from it; the second, in bare braces, is converted to it.
                for (const auto &[label, into] : {std::pair<const char *, std::vector<int64_t> *>{
                                                      "Total money amount:", amounts},
                                                  {"Ledger balance:", closings}}) {
                    const size_t at = line.find(label);
                    if (at != std::string::npos &&
                        readertest::AqbankingCents(platform::Trim(line.substr(at + strlen(label))),
                                                   c))
                        into->push_back(c);
                }
            }
            return {};
        }
        // Camt and MT940 arrive here. As with the other readers, a machine that cannot run this
        // one yields an empty verdict and empty vectors.
        if (writertest::FindTool("aqbanking-cli").empty() || !readertest::HomeCanBeConfined())
            return {};
        fs::path forAqbanking = file;
        // The MT940 of bank 1 is handed over as a copy without its trailer. The exported file
        // stays as written, because the tests import that same file afterwards.
        if (t.format == kMt940 && t.bank == 1) {
            forAqbanking = outFolder() / "without-trailer.sta";
            platform::WriteFileBytes(forAqbanking,
                                     readertest::WithoutIngTrailer(writertest::FileText(file)));
        }
        const readertest::AqbankingReading r =
            t.format == kCamt ? readertest::AqbankingRead(file, "xml", "camt_053_001_04", "booked")
                              : readertest::AqbankingRead(forAqbanking, "swift", "SWIFT-MT940");
        // Importing and listing are separate steps of the reader, and either one failing refuses
        // the file; the log then becomes the verdict.
        if (r.importCode != 0 || r.listCode != 0)
            return r.log;
        *amounts = readertest::AqbankingAmounts(r);
        // The second tab-separated field of a balance line is its amount (NthField counts from 1).
        // Closings are appended, whereas the amounts above replace what the vector held, so
        // callers pass fresh vectors.
        for (const std::string &line : r.balances) {
            int64_t c = 0;
            if (readertest::AqbankingCents(platform::NthField(line, "\t", 2), c))
                closings->push_back(c);
        }
        return {};
    }
};

// An OFX file whose second account has a ledger balance and no transaction
// list, nor a date: every export writes the first account whole, leaves the
// second out and names it; none stops.
TEST_F(ExportWarnings, AQuietAccountWithoutADateIsLeftOutAndNamed)
{
    RunImportJob(fs::path(SALDIVO_FIXTURES) / "ofx/quiet-second-account.ofx");
    ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    {
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        // NULLIF turns an empty date into NULL and COUNT skips NULLs, so "2 0" means two balances
        // of which none has a date, however the absence is stored. If the fixture or the import
        // changed this, the rest of the test would prove nothing.
        ASSERT_EQ(db.ScalarText("SELECT COUNT(*) || ' ' || COUNT(NULLIF(Dt, '')) FROM Balansen "
                                "WHERE StmtIBAN = 'NL02BANK0000000002'")
                      .value_or("none"),
                  "2 0")
            << "the fixture's second account has balances without a date";
    }
    // The expected text stops before the statement number, which leaves the number itself open.
    const std::string kNamed =
        "Deze afschriften hebben saldi zonder boekingen en zonder geldige datum; ze zijn niet "
        "geëxporteerd:\nrekening NL02BANK0000000002, afschrift ";
    // Exporting and judging are two loops on purpose: the second moves to a fresh data folder for
    // each import back, after which the data set being exported here is no longer the current one.
    for (const Target &t : kTargets) {
        SCOPED_TRACE(t.name);
        RunExportJob(t.code, t.bank, outFolder() / t.name);
        ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        EXPECT_NE(warning().find(kNamed), std::string::npos) << warning();
        const std::string text = writertest::FileText(outFolder() / t.name);
        EXPECT_NE(text.find("NL01BANK0000000001"), std::string::npos);
        EXPECT_EQ(text.find("NL02BANK0000000002"), std::string::npos);
    }
    for (const Target &t : kTargets) {
        SCOPED_TRACE(t.name);
        const fs::path file = outFolder() / t.name;
        std::vector<int64_t> amounts, closings;
        EXPECT_EQ(judge(t, file, &amounts, &closings), "");
        // Where the reader lists them: the entries and the bank's closing balance.
        if (!amounts.empty() || !closings.empty()) {
            // 100.00 in and 30.25 out give the sum 6975 that the import below must find; with the
            // closing balance of 569.75 this puts the opening at 500.00.
            EXPECT_EQ(amounts, (std::vector<int64_t>{10000, -3025}));
            EXPECT_EQ(closings, std::vector<int64_t>{56975});
        }
        // The report is not a statement file to import, so its check ends with the reader.
        if (t.format == kXhtml)
            continue;
        const fs::path back = testsupport::UseFreshDataFolder("quiet-back");
        RunImportJob(file);
        EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        // Two entries and a single closing balance: the quiet account must not come back by way of
        // the exported file either.
        EXPECT_EQ(ImportFacts(back), "2|6975|NL01BANK0000000001 56975 EUR");
    }
}

// Balances stored with a currency of their own (the camt reader keeps each
// balance's): written with it where the format has one per balance, refused
// by name where it has one per statement (OFX); without one (older data
// sets) in the statement's.
TEST_F(ExportWarnings, EachBalanceKeepsItsOwnCurrency)
{
    const std::string A = "NL01BANK0000000001";
    const struct Case
    {
        // An empty currency here stands for a balance stored with NULL, the state of a data set
        // without currencies per balance.
        const char *name, *openingCcy, *closingCcy;
        bool quiet;               // a statement without entries
        const char *html, *mt940; // what the balance lines hold
        std::vector<std::string> camt;
        const char *refusal; // of OFX, "" when it writes it
    } cases[] = {
        {"SEK beside EUR",
         "EUR",
         "SEK",
         false,
         "<td class =\"alignR bold\">27.00 C</td>\r\n\t\t\t<td class =\"alignR bold\">SEK</td>",
         ":62F:C240304SEK",
         {"<Amt Ccy=\"EUR\">10.00</Amt>", "<Amt Ccy=\"SEK\">27.00</Amt>"},
         "Afschrift 1 van rekening NL01BANK0000000001 heeft een eindsaldo in SEK en boekingen in "
         "EUR; OFX kent één valuta per afschrift"},
        {"both in USD",
         "USD",
         "USD",
         false,
         "<td class =\"alignR bold\">10.00 C</td>\r\n\t\t\t<td class =\"alignR bold\">USD</td>",
         ":60F:C240303USD",
         {"<Amt Ccy=\"USD\">10.00</Amt>", "<Amt Ccy=\"USD\">27.00</Amt>"},
         "heeft een eindsaldo in USD en boekingen in EUR"},
        {"no currency stored",
         "",
         "",
         false,
         "<td class =\"alignR bold\">10.00 C</td>\r\n\t\t\t<td class =\"alignR bold\">EUR</td>",
         ":62F:C240304EUR",
         {"<Amt Ccy=\"EUR\">10.00</Amt>", "<Amt Ccy=\"EUR\">27.00</Amt>"},
         ""},
        {"quiet, SEK beside EUR",
         "EUR",
         "SEK",
         true,
         "<td class =\"alignR bold\">27.00 C</td>\r\n\t\t\t<td class =\"alignR bold\">SEK</td>",
         ":62F:C240304SEK",
         {"<Amt Ccy=\"EUR\">10.00</Amt>", "<Amt Ccy=\"SEK\">27.00</Amt>"},
         "heeft een eindsaldo in SEK en boekingen in EUR"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Each case starts from an empty data folder, so no rows of the previous case mix in.
            // The block ends the builder's life before the export opens the same file.
            testsupport::StatementDbBuilder db(testsupport::UseFreshDataFolder("ccy") /
                                               "data.sqlite");
            // The second account is there in every case, with one entry of 1.00 and no stored
            // balance. It keeps the data set from being without entries in the quiet case, and its
            // closing balance has to come from that entry.
            Rows rows{{"NL09BANK0000000009", "3", "EUR", "2024-03-04", "CRDT", "false", "1.00"}};
            if (!c.quiet)
                rows.push_back({A, "1", "EUR", "2024-03-04", "CRDT", "false", "17.00"});
            db.Transactions({"StmtIBAN", "StmtElctrncSeqNb", "StmtCcy", "BookgDt", "CdtDbtInd",
                             "Details", "Amt"},
                            rows);
            // Opening 10.00 plus the entry of 17.00 gives the closing 27.00. In the quiet case
            // that entry is absent, yet both stored balances must still be written as they are.
            // Testing the first character of the currency tells an empty text from a filled one.
            db.Balances({"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt", "Amt", "CdtDbtInd", "Ccy"},
                        Rows{{A, "1", "PRCD", "2024-03-03", "10.00", "CRDT",
                              *c.openingCcy ? testsupport::Cell(c.openingCcy) : std::nullopt},
                             {A, "1", "CLBD", "2024-03-04", "27.00", "CRDT",
                              *c.closingCcy ? testsupport::Cell(c.closingCcy) : std::nullopt}});
        }
        for (const Target &t : kTargets) {
            SCOPED_TRACE(t.name);
            const fs::path target = outFolder() / t.name;
            // The file already exists with known content, so a refused export can be shown to
            // leave it untouched.
            platform::WriteFileBytes(target, "old");
            RunExportJob(t.code, t.bank, target);
            const std::string text = writertest::FileText(target);
            // Of the five formats and banks that can meet this, the refusal text applies to OFX
            // alone; there is no new file to judge then, so the run ends here.
            if (t.format == kOfx && *c.refusal) {
                EXPECT_NE(CAMTMT940::sERROR.Get().find(c.refusal), std::string::npos)
                    << CAMTMT940::sERROR.Get();
                EXPECT_EQ(text, "old");
                continue;
            }
            ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
            if (t.format == kXhtml) {
                EXPECT_NE(text.find(c.html), std::string::npos) << text;
            }
            if (t.format == kMt940) {
                EXPECT_NE(text.find(c.mt940), std::string::npos) << text;
            }
            if (t.format == kCamt) {
                for (const std::string &amount : c.camt)
                    EXPECT_NE(text.find(amount), std::string::npos) << amount;
            }
            std::vector<int64_t> amounts, closings;
            EXPECT_EQ(judge(t, target, &amounts, &closings), "");
            if (!amounts.empty() || !closings.empty()) {
                // The reader lists the first account before the second: 17.00 then 1.00, or 1.00
                // alone when the first is quiet. The closings are the same in both cases: the
                // stored 27.00 and the 1.00 worked out for the second account.
                const std::vector<int64_t> entries =
                    c.quiet ? std::vector<int64_t>{100} : std::vector<int64_t>{1700, 100};
                EXPECT_EQ(amounts, entries);
                EXPECT_EQ(closings, (std::vector<int64_t>{2700, 100}));
            }
        }
    }
    // What the program's own camt import reads back from the export.
    const fs::path file = outFolder() / "gen.xml";
    // Each case overwrote gen.xml, so the file holds the export of the last one, the quiet
    // statement with SEK beside EUR. The expected 2700 SEK depends on that order of the cases.
    const fs::path back = testsupport::UseFreshDataFolder("ccy-back");
    RunImportJob(file);
    EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    EXPECT_NE(ImportFacts(back).find("NL01BANK0000000001 2700 SEK"), std::string::npos)
        << ImportFacts(back);
}

// A balance currency that is not a code refuses by name where the format
// writes it; the statement's currency is not checked twice.
TEST_F(ExportWarnings, ABalanceCurrencyThatIsNoCodeIsRefusedByName)
{
    const std::string A = "NL01BANK0000000001";
    {
        testsupport::StatementDbBuilder db(dataFile());
        db.Transactions(
            {"StmtIBAN", "StmtElctrncSeqNb", "StmtCcy", "BookgDt", "CdtDbtInd", "Details", "Amt"},
            Rows{{A, "1", "EUR", "2024-03-04", "CRDT", "false", "17.00"}});
        // The opening is valid and the closing has lower-case letters, so the refusal must name
        // the closing balance and quote what was stored.
        db.Balances({"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt", "Amt", "CdtDbtInd", "Ccy"},
                    Rows{{A, "1", "PRCD", "2024-03-03", "10.00", "CRDT", "EUR"},
                         {A, "1", "CLBD", "2024-03-04", "27.00", "CRDT", "sek"}});
    }
    for (const Target &t : kTargets) {
        SCOPED_TRACE(t.name);
        const fs::path target = outFolder() / t.name;
        platform::WriteFileBytes(target, "old");
        RunExportJob(t.code, t.bank, target);
        // The report accepts the stored text as it is; the other targets must refuse it and keep
        // the old file.
        if (t.format == kXhtml) {
            EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
            continue;
        }
        EXPECT_NE(CAMTMT940::sERROR.Get().find("Afschrift 1 van rekening " + A +
                                               " heeft een eindsaldo zonder geldige valuta "
                                               "(\"sek\" is geen code van drie hoofdletters)"),
                  std::string::npos)
            << CAMTMT940::sERROR.Get();
        EXPECT_EQ(writertest::FileText(target), "old");
    }
}

// The MT940 balance lines and texts at their edges.
TEST_F(ExportWarnings, Mt940BalancesAndRefusalsSayWhatTheyAre)
{
    const struct Case
    {
        // One booking date serves the entry, its value date and both balances, so a case moves all
        // of them by changing one field.
        const char *name, *account, *booking, *closing;
        int64_t bank;
        std::string expected; // in the file, or in the refusal when it starts with "!"
    } cases[] = {
        // Zero is a credit balance, on the closing line as on the opening one.
        {"zero closing", "NL01BANK0000000001", "2024-03-04", "0.00", 1,
         ":62F:C240304EUR0,00\r\n:64:C240304EUR0,00"},
        {"zero closing, Rabobank", "NL01BANK0000000001", "2024-03-04", "0.00", 3,
         ":62F:C240304EUR000000000000,00"},
        {"zero closing, general form", "NL01BANK0000000001", "2024-03-04", "0.00", 99,
         ":62F:C240304EUR0,00"},
        // The account's room in :25: beside the currency after it.
        {"33-character account, ING", "NL01BANK0000000001234567890123456", "2024-03-04", "1.00", 1,
         "!ten hoogste 32 tekens"},
        {"32-character account, Rabobank", "NL01BANK000000000123456789012345", "2024-03-04", "1.00",
         3, "!ten hoogste 31 tekens"},
        {"32-character account, ING", "NL01BANK000000000123456789012345", "2024-03-04", "1.00", 1,
         ":25:NL01BANK000000000123456789012345EUR"},
        // An opening dated the day before the first booking is computed, and named so.
        {"opening in 1999", "NL01BANK0000000001", "2000-01-01", "1.00", 99,
         "!De datum van het beginsaldo van Afschrift 1 van rekening NL01BANK0000000001, "
         "1999-12-31 (de dag voor de eerste boeking op 2000-01-01), kan niet in MT940 worden "
         "geschreven"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            testsupport::StatementDbBuilder db(testsupport::UseFreshDataFolder("mt940") /
                                               "data.sqlite");
            db.Transactions(
                {"StmtIBAN", "StmtElctrncSeqNb", "StmtCcy", "BookgDt", "ValDt", "CdtDbtInd",
                 "Details", "Amt"},
                Rows{{c.account, "1", "EUR", c.booking, c.booking, "DBIT", "false", "1.00"}});
            // The entry takes 1.00 off an opening of 1.00, which leads to 0.00. Where a case
            // stores 1.00 as closing, the stored balance is expected in the file, not the computed
            // one.
            db.Balances({"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt", "Amt", "CdtDbtInd", "Ccy"},
                        Rows{{c.account, "1", "PRCD", c.booking, "1.00", "CRDT", "EUR"},
                             {c.account, "1", "CLBD", c.booking, c.closing, "CRDT", "EUR"}});
        }
        const fs::path target = outFolder() / "out.sta";
        platform::WriteFileBytes(target, "old");
        RunExportJob("20", c.bank, target);
        // The mark is cut off before the search. A refusal is also held to leaving the old content
        // in place, and has no file to read back.
        if (c.expected[0] == '!') {
            EXPECT_NE(CAMTMT940::sERROR.Get().find(c.expected.substr(1)), std::string::npos)
                << CAMTMT940::sERROR.Get();
            EXPECT_EQ(writertest::FileText(target), "old");
            continue;
        }
        ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        EXPECT_NE(writertest::FileText(target).find(c.expected), std::string::npos)
            << writertest::FileText(target);
        // judge() goes by format and bank; the bank matters here because that of bank 1 takes the
        // trailer off before aqbanking-cli reads the file.
        const Target t{kMt940, "20", c.bank, "out.sta"};
        std::vector<int64_t> amounts, closings;
        EXPECT_EQ(judge(t, target, &amounts, &closings), "");
        if (!closings.empty()) {
            // The last balance listed is compared; without an outside reader the list is empty and
            // the import below remains as the check.
            EXPECT_EQ(closings.back(), std::string(c.closing) == "0.00" ? 0 : 100);
        }
        const fs::path back = testsupport::UseFreshDataFolder("mt940-back");
        RunImportJob(target);
        EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        // The third part holds the closing balances, for example "NL01BANK0000000001 0 EUR". It
        // also shows that a 32-character account comes back whole, without the currency that was
        // written behind it.
        EXPECT_EQ(platform::NthField(ImportFacts(back), "|", 3),
                  std::string(c.account) + (std::string(c.closing) == "0.00" ? " 0" : " 100") +
                      " EUR");
    }
}

// The OFX name is composed before it is cut to its 32 characters: a letter
// with its mark that fits stays whole.
TEST_F(ExportWarnings, AnOfxNameKeepsTheAccentThatFits)
{
    const struct
    {
        const char *name;
        // The bytes CC 88 are the combining diaeresis in UTF-8. After 31 letters, e with its mark
        // composes to one character, the 32nd, written as EB; cutting first would leave a bare e.
        // After 32 letters both fall away. With q there is no composed form, so the mark counts as
        // a character of its own, the 32nd after 30 letters and q, and becomes a question mark.
        std::string stored, written; // written in Windows-1252
    } cases[] = {
        {"mark at the cut", std::string(31, 'a') + "e\xCC\x88xyz", std::string(31, 'a') + "\xEB"},
        {"composed at the cut", std::string(31, 'a') + "\xC3\xAB" + "xyz",
         std::string(31, 'a') + "\xEB"},
        {"mark past the cut", std::string(32, 'a') + "e\xCC\x88", std::string(32, 'a')},
        {"mark that composes with nothing", std::string(30, 'a') + "q\xCC\x88" + "bc",
         std::string(30, 'a') + "q?"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            testsupport::StatementDbBuilder db(testsupport::UseFreshDataFolder("ofx-name") /
                                               "data.sqlite");
            db.Transactions({"StmtIBAN", "StmtElctrncSeqNb", "StmtCcy", "BookgDt", "CdtDbtInd",
                             "Details", "Amt", "PartyNm"},
                            Rows{{"NL01BANK0000000001", "1", "EUR", "2024-03-04", "CRDT", "false",
                                  "1.00", c.stored}});
        }
        const std::string text = ExportBytes("11");
        ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        // The line end is part of the search: it proves that nothing of the name follows the cut.
        EXPECT_NE(text.find("<NAME>" + c.written + "\r\n"), std::string::npos) << text;
        const fs::path ofxdump = writertest::FindTool("ofxdump");
        if (ofxdump.empty())
            continue;
        const fs::path file = outFolder() / "names.ofx";
        platform::WriteFileBytes(file, text);
        const fs::path out = outFolder() / "ofxdump.out";
        EXPECT_EQ(writertest::RunTool({ofxdump.string(), file.string()}, out), 0);
        EXPECT_EQ(writertest::FileText(out).find("LibOFX ERROR"), std::string::npos);
    }
}

// A text longer than a workbook cell holds is cut to it and named in the
// warning; openpyxl reads the cut cell.
TEST_F(ExportWarnings, AWorkbookCellCutIsNamed)
{
    if (!sheettest::HavePythonModule("openpyxl"))
        GTEST_SKIP() << "python3-openpyxl is not installed (scripts/setup)";
    {
        // One text is over the limit and one exactly on it, both in the same statement, so the
        // second can show that the limit itself is still allowed.
        testsupport::StatementDbBuilder db(dataFile());
        db.Transactions({"StmtIBAN", "StmtElctrncSeqNb", "StmtCcy", "BookgDt", "CdtDbtInd",
                         "Details", "Amt", "Ustrd", "PartyNm"},
                        Rows{{"NL01BANK0000000001", "1", "EUR", "2024-03-04", "CRDT", "false",
                              "1.00", std::string(40000, 'u'), "Jansen"},
                             {"NL01BANK0000000001", "1", "EUR", "2024-03-05", "CRDT", "false",
                              "2.00", std::string(32767, 'v'), "Smit"}});
    }
    // The pause is a global shared with other tests. It is put back before the first ASSERT,
    // because a failing ASSERT leaves the test at once and would leave the pause at zero.
    writers::iExcelQueryPauseMs = 0;
    const fs::path target = outFolder() / "cut.xlsx";
    RunExportJob("95", 1, target);
    writers::iExcelQueryPauseMs = 1000;
    ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    // The whole warning is compared, so a note about the text of exactly 32,767 characters or
    // about another column would fail the test.
    EXPECT_EQ(warning(), "Deze teksten zijn langer dan de 32767 tekens van een cel; ze zijn "
                         "ingekort:\nrekening NL01BANK0000000001, afschrift 1: Ustrd");
    const auto cells = sheettest::XlsxCells(target);
    // A line of XlsxCells holds more than the cell's text, hence a range: above 32,767 and less
    // than 100 beyond it. An uncut text of 40,000 would fall outside. The run of 100 letters picks
    // the cut cell and passes over the one filled with v.
    size_t longest = 0;
    for (const std::string &line : cells)
        if (line.find(std::string(100, 'u')) != std::string::npos)
            longest = std::max(longest, line.size());
    EXPECT_GT(longest, 32767u);
    EXPECT_LT(longest, 32767u + 100);
    if (sheettest::HaveProgram("soffice")) {
        // LibreOffice reads the cut cell and the whole one of 32,767 characters.
        const std::string csv = sheettest::LibreOfficeCsv({target}, folder() / "csv")[0];
        // Finding a run of 32,767 and none of 32,768 fixes the length of the cut exactly, which
        // the range above cannot do.
        EXPECT_NE(csv.find(std::string(32767, 'u')), std::string::npos);
        EXPECT_EQ(csv.find(std::string(32768, 'u')), std::string::npos);
        EXPECT_NE(csv.find(std::string(32767, 'v')), std::string::npos);
    }
}

} // namespace

namespace {

// A refusal quotes a stored value of 16 MiB at a readable length, the
// statement workbook's as the statement exports'.
TEST_F(ExportWarnings, ARefusalQuotesAHugeValueCut)
{
    // 16 shifted left by 20 bits is 16,777,216 characters. It is stored as the amount, where it is
    // no number, so each export has to refuse the statement.
    const std::string huge(size_t(16) << 20, 'x');
    {
        testsupport::StatementDbBuilder db(dataFile());
        db.Transactions(
            {"StmtIBAN", "StmtElctrncSeqNb", "StmtCcy", "BookgDt", "CdtDbtInd", "Details", "Amt"},
            Rows{{"NL01BANK0000000001", "1", "EUR", "2024-03-04", "CRDT", "false", huge}});
    }
    // The five codes share one target name, and its content is set again for each, so every
    // refusal is checked against an old file of its own.
    for (const char *code : {"95", "96", "11", "20", "10"}) {
        SCOPED_TRACE(code);
        const fs::path target = outFolder() / "huge";
        platform::WriteFileBytes(target, "old");
        writers::iExcelQueryPauseMs = 0;
        RunExportJob(code, 1, target);
        writers::iExcelQueryPauseMs = 1000;
        const std::string error = CAMTMT940::sERROR.Get();
        EXPECT_NE(error.find("Afschrift 1 van rekening NL01BANK0000000001"), std::string::npos)
            << error.substr(0, 300);
        // The quotation marks enclose exactly 100 characters and the dots, so a longer or shorter
        // quote is not found. Failure messages show the first 300 characters, which keeps the test
        // log small should the full value be quoted after all.
        EXPECT_NE(error.find("\"" + std::string(100, 'x') + "...\""), std::string::npos)
            << error.substr(0, 300);
        EXPECT_LT(error.size(), 1000u);
        EXPECT_EQ(writertest::FileText(target), "old");
    }
}

} // namespace
