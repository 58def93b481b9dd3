// The language database the build makes from resources/Language.tsv: every
// text number the program reads has a text in all four languages, the Dutch
// column carries the captions of the layouts, and the build tool refuses a
// malformed table.
#include "bankjob/JobMessages.h"
#include "platform/db.h"
#include "platform/files.h"
#include "readers/ReaderMessages.h"
#include "support/TestEnv.h"
#include "writers/SpreadsheetMessages.h"
#include "writers/WriterMessages.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// Every text number some window or command reads.
const int kInUse[] = {
    1,   2,   3,   5,   12,  13,  14,  30,  40,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,
    60,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,
    99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117,
    118, 119, 120, 121, 122, 123, 124, 125, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145,
    146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164,
    165, 166, 170, 171, 172, 173, 174, 175, 176, 177, 178, 180, 181, 182, 183, 184, 185, 186, 187,
    188, 189, 200, 201, 204, 205, 206, 207, 208, 209, 211, 212, 213, 214, 215, 216, 217, 218, 219,
    220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 240, 241, 242,
    243, 244, 245, 246, 247, 248, 249, 250, 260, 261, 262, 263, 264, 265, 266, 267, 270, 271, 272,
    273, 274, 275, 276, 277, 278, 279, 280, 281, 282, 283, 284, 285, 286, 126, 127, 128, 129, 130,
    131, 132, 133, 134, 190, 191, 192, 193, 195, 196, 197, 198, 199, 287, 288, 289, 290, 291, 292,
    293, 294, 295, 296, 297, 298, 299, 300, 251, 252, 253, 254, 255, 256, 257, 258, 259, 61,  62};

// Dutch captions that the layouts carry for the same numbers.
const std::map<int, std::string> kLayoutCaptions = {
    {1, "Bestand"},
    {2, "Instellingen"},
    {3, "Analyse"},
    {5, "Info"},
    {12, "Einde"},
    {13, "Export database"},
    {14, "Import database"},
    {30, "Status"},
    {40, "Info"},
    {50, "Info bankbestand"},
    {51, "Smartfilter"},
    {52, "Transactiedetails"},
    {53, "Som per tegenrekening"},
    {54, "Saldo details per afschrift"},
    {55, "Benford Law"},
    {56, "Dag van de week"},
    {57, "Dubbel gebr. tegenrekening"},
    {58, "Grafisch verloop"},
    {59, "Grafisch bij / af per maand"},
    {60, "Soort CAMT053 / MT940 export"},
    {100, "Exporteren"},
    {101, "Verwijder database"},
    {102, "Verwissel database"},
    {103, "Export opties:"},
    {104, "geen bankbestand geopend"},
    {151, "Filtermodus"},
    {152, "Draaitabelmodus"},
    {155, "Filter"},
    {156, "Geselecteerde rekeningen"},
    {157, "datumfilter"},
    {158, "Startdatum"},
    {159, "Einddatum"},
    {170, "Opslaan als Excel"},
    {172, "Getoonde records:"},
    {173, "Opslaan als PNG"},
    {174, "Ga naar website"},
    {175, "Nieuwe versie"},
    {176, "Een nieuwe versie van de Saldivo Analyser is beschikbaar!"},
    {177, "Naam huidig bankbestand:"},
    {178, "Selecteer tabel"},
    {180, "Selecteer kolomveld"},
    {181, "Selecteer rijveld"},
    {182, "Selecteer waarde"},
    {183, "Selecteer bewerking"},
    {184, "Geselecteerde velden:"},
    {185, "Niet geselecteerde velden:"},
    {200, "Open"},
    {204, "Kiezen"},
    {205, "Toevoegen"},
    {206, "Verwijderen"},
    {207, "Annuleren"},
    {208, "OK"},
    {209, "Uitvoeren"},
    {211, "Selecteer waarden"},
    {212, "Veld"},
    {213, "Waarden"},
    {217, "Verloop saldo over tijd:"},
    {219, "Dit rapport toont Af en Bij per maand:"},
    {220, "Toon Labels"},
    {260, "Filter:"},
    {261, "%1 van %2 rekeningen"},
    {262, "alle rekeningen"},
    {263, "1 rekening"},
    {264, "%1 rekeningen"},
    {265, "en %1 andere"},
    {266, "%1 t/m %2"},
    {267, "alle datums"},
    {270, "Gegeven"},
    {271, "Info"},
    {272, "IBAN(s)"},
    {273, "Aantal transacties"},
    {274, "Aantal bijschrijvingen"},
    {275, "Aantal afschrijvingen"},
    {276, "Totaal bijgeschreven"},
    {277, "Totaal afgeschreven"},
    {278, "Eerste boekdatum"},
    {279, "Laatste boekdatum"},
    {280, "Aantal bestanden"},
    {281, "Bestand"},
    {282, "geen auditfile geopend"},
    {283, "\u00a9 Mervalo, alle rechten voorbehouden"},
    {284, "Input dialoog"},
    {285, "Kies een datum"},
};

// The texts of the folders' message tables that have a number.
const DECLenFUNCT::NumberedText kNumbered[] = {
    ReaderMessages::kNotRead,
    ReaderMessages::kCutOff,
    ReaderMessages::kNotWellFormed,
    ReaderMessages::kCharacterNotAllowed,
    ReaderMessages::kTagMismatch,
    ReaderMessages::kUnknownEntity,
    ReaderMessages::kEntityDeclared,
    ReaderMessages::kUnreadable,
    ReaderMessages::kNotWritten,
    ReaderMessages::kNothingKept,
    ReaderMessages::kTechnical,
    JobMessages::kStored,
    JobMessages::kNotStored,
    JobMessages::kWithoutEntries,
    JobMessages::kReplaced,
    JobMessages::kUnchanged,
    JobMessages::kRepeated,
    JobMessages::kOneRepeated,
    JobMessages::kStatement,
    JobMessages::kAlsoIn,
    JobMessages::kAndMore,
    JobMessages::kUpToTheError,
    JobMessages::kNotRecognised,
    JobMessages::kThisFileNotRead,
    JobMessages::kTheseFilesNotRead,
    JobMessages::kAndMoreFiles,
    JobMessages::kStatusTitle,
    JobMessages::kImportFailed,
    JobMessages::kExportFailed,
    JobMessages::kImportFailedUnknown,
    JobMessages::kExportFailedUnknown,
    JobMessages::kSaveAs,
    JobMessages::kChooseBankFiles,
    JobMessages::kErrorTitle,
    JobMessages::kToClipboard,
    JobMessages::kUnbalanced,
    JobMessages::kAccount,
    JobMessages::kExportStatement,
    JobMessages::kDifference,
    JobMessages::kMoreStatements,
    JobMessages::kStrictReaders,
    JobMessages::kLeftOutStatements,
    JobMessages::kLeftOutValues,
    JobMessages::kLongAccounts,
    JobMessages::kCutTexts,
    JobMessages::kTimes,
    SpreadsheetMessages::kNotSaved,
    SpreadsheetMessages::kTooManyColumns,
    SpreadsheetMessages::kQueryFailed,
    SpreadsheetMessages::kNoTarget,
    SpreadsheetMessages::kNoDatabase,
    SpreadsheetMessages::kNotAnAmount,
    SpreadsheetMessages::kTooLargeAmount,
    SpreadsheetMessages::kBelowZeroAmount,
    SpreadsheetMessages::kBankInfo,
    SpreadsheetMessages::kField,
    SpreadsheetMessages::kInfo,
    SpreadsheetMessages::kIbans,
    SpreadsheetMessages::kTransactions,
    SpreadsheetMessages::kCredits,
    SpreadsheetMessages::kDebits,
    SpreadsheetMessages::kCreditTotal,
    SpreadsheetMessages::kDebitTotal,
    SpreadsheetMessages::kStartDate,
    SpreadsheetMessages::kEndDate,
    SpreadsheetMessages::kFileCount,
    SpreadsheetMessages::kFileNumber,
    SpreadsheetMessages::kFileName,
    SpreadsheetMessages::kFileRows,
    writers::messages::kNoDatabase,
    writers::messages::kDatabaseDoesNotOpen,
    writers::messages::kStatementName,
    writers::messages::kNotADate,
    writers::messages::kNoCurrency,
    writers::messages::kBadCurrency,
    writers::messages::kBadAmount,
    writers::messages::kBadBalance,
    writers::messages::kDoesNotFit,
    writers::messages::kTheAccountNumber,
    writers::messages::kTheAmount,
    writers::messages::kThePartyAccount,
    writers::messages::kTheStatementId,
    writers::messages::kDateOutOfRange,
    writers::messages::kBalanceTooLarge,
    writers::messages::kAmountTooLarge,
    writers::messages::kBalanceBelowZero,
    writers::messages::kAmountBelowZero,
    writers::messages::kComputedClosingTooLarge,
    writers::messages::kComputedOpeningTooLarge,
    writers::messages::kBalanceInOtherCurrency,
    writers::messages::kBadOpeningCurrency,
    writers::messages::kBadClosingCurrency,
    writers::messages::kOpeningDateOutOfRange,
};

// The value marks "%1" to "%9" a text holds.
std::multiset<std::string> marks(const std::string &text)
{
    // A multiset ignores the order but keeps repeats: "%1 van %2" equals "%2: %1", while a text
    // with "%1" twice differs from one that has it once.
    std::multiset<std::string> out;
    // Written as i + 1 < size() so that an empty text ends the loop at once; size() - 1 would wrap
    // around to a huge number. "%1 van %2 rekeningen" gives "%1" and "%2", a percent sign at the
    // very end gives nothing, and "%10" counts as "%1".
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9')
            out.insert(text.substr(i, 2));
    return out;
}

// The database in the resources folder, the same one the program's texts come from. The tests on
// the build tool write to a folder of their own instead.
fs::path languageDb()
{
    return platform::SpecialFolder::Resources().Child("Language.db").Path();
}

struct ToolRun
{
    // The tool's own exit code, or -1 when it crashed. That value is neither the 0 of success nor
    // the 1 of a refusal, so a crash cannot pass for either.
    int exitCode;
    // What the tool wrote to standard error, where the reason for a refusal is searched.
    std::string errors;
};

// Runs the real tool as a separate process and waits for it, so the output file is complete, or
// absent, when this returns.
ToolRun runTool(const fs::path &table, const fs::path &out)
{
    QProcess p;
    // The arguments go as a list and not through a shell, so blanks in the paths need no quotes.
    // SALDIVO_BINARY_DIR has to be a string literal, because it is joined to the rest of the path
    // at compile time.
    p.start(SALDIVO_BINARY_DIR "/tools/make-language-db",
            {QString::fromStdString(table.string()), QString::fromStdString(out.string())});
    // Waits two minutes at most. A tool that cannot be started makes this false as well, so that
    // shows up here and not just in the exit code.
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardError().toStdString()};
}

} // namespace

TEST(LanguageTable, EveryTextInUseHasAllFourLanguages)
{
    platform::Database db(languageDb());
    // Without a connection the queries below would have nothing to say, so the test ends here and
    // shows the path it tried.
    ASSERT_TRUE(db.Connect()) << languageDb();
    // Compares names and order, so an added language column fails here until the tests know about
    // it.
    EXPECT_EQ(db.ColumnNames("language"), (std::vector<std::string>{"ID", "NL", "EN", "DE", "FR"}));
    for (int id : kInUse) {
        platform::RecordSet rs =
            db.Select("SELECT NL, EN, DE, FR FROM language WHERE ID = ?", {int64_t(id)});
        // Exactly one row: none means the number is missing, two that it was given twice. The
        // ASSERT ends the test at the first such number, so later ones show up after that one is
        // put right.
        ASSERT_EQ(rs.RecordCount(), 1u) << "text " << id;
        // Fields are counted from 1, so 1 to 4 are NL, EN, DE and FR. NULL and an empty text are
        // both refused, because either would leave a blank caption.
        for (int col = 1; col <= 4; ++col)
            EXPECT_FALSE(rs.IsNull(rs.ColumnName(col)) || rs.IdxField(col).empty())
                << "text " << id << " column " << rs.ColumnName(col);
    }
}

TEST(LanguageTable, EveryIdFitsTheTextTable)
{
    platform::Database db(languageDb());
    ASSERT_TRUE(db.Connect());
    // SQLite can keep text in a column declared as a number, so the type is checked beside the
    // range. A NULL has the type 'null' and is counted here too. The range 0 to 300 is that of the
    // 301 places in the program's text list.
    EXPECT_EQ(db.ScalarText("SELECT count(*) FROM language WHERE typeof(ID) <> 'integer' OR ID < 0 "
                            "OR ID > 300"),
              "0");
    // The rows minus the different numbers: with 7, 7 and 8 that is 3 - 2 = 1, and 0 means that no
    // number occurs twice.
    EXPECT_EQ(db.ScalarText("SELECT count(*) - count(DISTINCT ID) FROM language"), "0");
}

TEST(LanguageTable, DutchTextsAreTheLayoutCaptions)
{
    platform::Database db(languageDb());
    ASSERT_TRUE(db.Connect());
    // The layouts' own captions are what shows when there is no language database, so the Dutch
    // column has to match them letter for letter. A changed Dutch text needs the same change in
    // the layout and in kLayoutCaptions.
    for (const auto &[id, caption] : kLayoutCaptions)
        EXPECT_EQ(db.ScalarText("SELECT NL FROM language WHERE ID = ?", {int64_t(id)}), caption)
            << "text " << id;
}

// A message's Dutch text is the table's, and every language fills in the
// same values: a mark left out loses a value, one too many shows as "%3".
TEST(LanguageTable, TheMessageTablesAreTheTablesTextsWithTheSameValues)
{
    platform::Database db(languageDb());
    ASSERT_TRUE(db.Connect());
    // Collects the numbers seen so far. insert() reports false for one that is already there, so
    // two messages with the same number are found even when their texts are alike.
    std::set<int> numbers;
    for (const DECLenFUNCT::NumberedText &t : kNumbered) {
        SCOPED_TRACE("text " + std::to_string(t.number));
        EXPECT_TRUE(numbers.insert(t.number).second) << "two messages share the number";
        platform::RecordSet rs =
            db.Select("SELECT NL, EN, DE, FR FROM language WHERE ID = ?", {int64_t(t.number)});
        ASSERT_EQ(rs.RecordCount(), 1u);
        // The Dutch text stands both in the code and in the table, and the two must be identical.
        // The other languages are compared by their marks alone, which leaves the translator free
        // in wording and word order.
        EXPECT_EQ(rs.IdxField(1), t.dutch);
        for (int col = 2; col <= 4; ++col)
            EXPECT_EQ(marks(rs.IdxField(col)), marks(t.dutch)) << rs.ColumnName(col);
    }
}

TEST(LanguageTable, TheBuildToolRefusesAMalformedTable)
{
    const fs::path dir = testsupport::home() / "language-tool";
    fs::create_directories(dir);
    struct Case
    {
        const char *what;
        const char *table;
        // A piece of the error text that has to appear, so a table refused for some other reason
        // does not count as a pass.
        const char *reason;
    };
    // Each table has one thing wrong. The field counts lie on both sides of the five expected, and
    // 301 and -1 just outside the valid 0 to 300. "1a" begins like a number, so reading just its
    // first digits would let it through as 1. In the first case the row has four fields like its
    // header, which leaves the header as the mistake.
    const Case cases[] = {
        {"wrong header", "ID\tNL\tEN\tDE\n1\ta\tb\tc\n", "header"},
        {"missing header", "# only a comment\n", "no header"},
        {"four fields", "ID\tNL\tEN\tDE\tFR\n1\ta\tb\tc\n", "expected 5"},
        {"six fields", "ID\tNL\tEN\tDE\tFR\n1\ta\tb\tc\td\te\n", "expected 5"},
        {"ID past the table", "ID\tNL\tEN\tDE\tFR\n301\ta\tb\tc\td\n", "301"},
        {"negative ID", "ID\tNL\tEN\tDE\tFR\n-1\ta\tb\tc\td\n", "-1"},
        {"ID not a number", "ID\tNL\tEN\tDE\tFR\n1a\ta\tb\tc\td\n", "1a"},
        {"ID twice", "ID\tNL\tEN\tDE\tFR\n7\ta\tb\tc\td\n7\te\tf\tg\th\n", "twice"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::path table = dir / "table.tsv", out = dir / "out.db";
        // Both paths are used again for every case, so an output file from an earlier one must be
        // gone before its absence can mean anything.
        fs::remove(out);
        // The stream is a temporary that closes at the end of this statement, so the whole table
        // is on disk before the tool starts. Binary mode keeps the bytes as written.
        std::ofstream(table, std::ios::binary) << c.table;
        ToolRun r = runTool(table, out);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.errors.find(c.reason), std::string::npos) << r.errors;
        // A refusal must not leave a half-filled database behind that a later step could pick up.
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST(LanguageTable, TheBuildToolKeepsTextsAsWritten)
{
    const fs::path dir = testsupport::home() / "language-tool-good";
    fs::create_directories(dir);
    fs::path table = dir / "table.tsv", out = dir / "out.db";
    // Puts the awkward but valid cases in one table: a comment and a blank line before the header,
    // Windows line ends, an empty field, the word null, accents, both kinds of quotes and a text
    // that looks like SQL. The numbers 0 and 300 are the two ends of the range.
    std::ofstream(table, std::ios::binary)
        << "# comment\r\n\r\nID\tNL\tEN\tDE\tFR\r\n0\t\tzero\tnull\tz\u00e9ro\r\n"
           "300\tl'\u00e9t\u00e9 \"x\"\t; DROP TABLE language;\tGr\u00fc\u00dfe\tfin\r\n";
    ToolRun r = runTool(table, out);
    // Ends the test on a failed run, since there would be no database to read; the tool's message
    // is shown with it.
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    platform::Database db(out);
    ASSERT_TRUE(db.Connect());
    // Sorted, because the checks below go by position: number 0 comes first, and after MoveNext
    // number 300.
    platform::RecordSet rs = db.Select("SELECT ID, NL, EN, DE, FR FROM language ORDER BY ID");
    ASSERT_EQ(rs.RecordCount(), 2u);
    EXPECT_EQ(rs.IdxField(1), "0");
    // The empty field between two tabs is kept as an empty text and does not shift the fields
    // after it.
    EXPECT_EQ(rs.IdxField(2), "");
    // The last field of a line, so this also shows that the carriage return was taken off.
    EXPECT_EQ(rs.IdxField(5), "z\u00e9ro");
    rs.MoveNext();
    EXPECT_EQ(rs.IdxField(2), "l'\u00e9t\u00e9 \"x\"");
    // Stored as plain text. Had it been run as a statement, the table would be gone and the query
    // above would have found no rows.
    EXPECT_EQ(rs.IdxField(3), "; DROP TABLE language;");
    EXPECT_EQ(rs.IdxField(4), "Gr\u00fc\u00dfe");
    EXPECT_EQ(rs.IdxField(5), "fin");
}
