// The camt.053 export through the job: the bank layouts byte for byte, the
// schema each file names, and the figures the layouts carry.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "ToolRun.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/files.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "statements/Money.h"
#include "support/DataFolder.h"
#include "support/StatementDbBuilder.h"
#include "support/TestClock.h"
#include "support/WriterTestSupport.h"
#include "writers/CAMTWRITER.h"
#include "writers/ExportNotes.h"

namespace fs = std::filesystem;

namespace {

// The tests that loop over this list need a golden file per code for each data set they compare:
// camt053-N.xml, camt053-empty-N.xml, camt053-one-N.xml and camt053-range-N.xml. A code added here
// fails until those files exist and its schema is known to the schema check.
const std::vector<int> kBanks = {1, 2, 3, 4, 99, 7};

// The export data set with message and statement identifications, plus the
// cases of the camt layouts: references alone, the party roles (also none),
// a party without name or without BIC, an account that is no IBAN in USD,
// sequence numbers 9 and 10, a statement netting to 0 and an opening balance
// of -250.50.
void buildCamtData(const fs::path &file)
{
    // Must come first: the statements below insert into Transactions and Balansen and do not
    // create them. The ASSERT lines in this helper leave only the helper when they fail, so the
    // calling test goes on with a partly filled database.
    writertest::BuildExportData(file);
    testsupport::Rows rows;
    const std::string F = "NL06BANK0000000006", G = "ACC-USD-1";
    // Every row in extra lists its values in exactly this order, 25 of them. A column added or
    // moved here has to be added or moved in all six rows, since values are matched to columns by
    // position alone.
    std::vector<std::string> columns = {
        "StmtIBAN",   "StmtElctrncSeqNb", "StmtCcy",  "BookgDt",      "ValDt",
        "CdtDbtInd",  "Details",          "Amt",      "AmtDtlsAmt",   "PartyType",
        "PartyNm",    "PartyIBAN",        "PartyBIC", "PartyAdress",  "RefsMsgId",
        "RefsMndtId", "RefsEndToEndId",   "DomnCd",   "FmlyCd",       "SubFmlyCd",
        "PrtryCd",    "PrtryIssr",        "Ustrd",    "AddtlNtryInf", "NTRYcount"};
    platform::Database db(file);
    ASSERT_TRUE(db.Connect());
    // The three rows of sequence 9 count as +100.00, -40.00 and +25.50; in the third, Details is
    // true and the amount that counts is AmtDtlsAmt, not the 80.00 in Amt. Sequence 10 is +10.00
    // and -10.00, so it nets to 0. The sequence numbers are strings, and as text "10" sorts before
    // "9".
    const std::vector<std::vector<std::string>> extra = {
        {F,
         "9",
         "EUR",
         "2024-03-01",
         "2024-03-01",
         "CRDT",
         "false",
         "100.00",
         "",
         "Dbtr",
         "Betaler",
         "NL91ABNA0417164300",
         "ABNANL2A",
         "Straat 1||Plaats|",
         "MSG-REF-1",
         "",
         "",
         "",
         "",
         "",
         "",
         "",
         "Huur maart",
         "",
         "101"},
        {F,       "9",     "EUR", "2024-03-02", "2024-03-02", "DBIT",
         "false", "40.00", "",    "Cdtr",       "Ontvanger",  "NL20INGB0001234567",
         "",      "",      "",    "MNDT-1",     "",           "",
         "",      "",      "",    "",           "",           "",
         "102"},
        {F,          "9",     "EUR",   "2024-03-03", "2024-03-03", "CRDT",
         "true",     "80.00", "25.50", "",           "Zonder rol", "BE71096123456769",
         "GEBABEBB", "Rue 2", "",      "",           "E2E-9",      "",
         "",         "",      "",      "",           "Deel 1",     "",
         "103"},
        {F,          "10",    "EUR", "2025-01-01", "2025-01-01", "CRDT",
         "false",    "10.00", "",    "Dbtr",       "",           "NL44BUNQ0444444444",
         "BUNQNL2A", "",      "",    "",           "",           "",
         "",         "",      "",    "",           "",           "",
         "104"},
        {F,      "10", "EUR", "2025-01-01", "2025-01-01", "DBIT", "false", "10.00", "",
         "Cdtr", "",   "",    "",           "",           "",     "",      "",      "",
         "",     "",   "",    "",           "",           "",     "105"},
        {G,       "1",         "USD",          "2024-03-04", "2024-03-04", "CRDT",     "false",
         "7.00",  "",          "Dbtr",         "Buitenland", "US-ACC-77",  "CHASUS33", "",
         "",      "",          "E2E&1",        "PMNT",       "RCDT",       "ESCT",     "NTRF",
         "SWIFT", "A & B <c>", "Extra & meer", "106"},
    };
    std::string sql = "INSERT INTO Transactions (";
    for (size_t i = 0; i < columns.size(); ++i)
        sql += (i ? ", " : "") + columns[i];
    sql += ") VALUES (";
    // One placeholder per column, so the values are bound and not pasted into the SQL; text such
    // as "A & B <c>" needs no quoting here and reaches the export unchanged.
    for (size_t i = 0; i < columns.size(); ++i)
        sql += i ? ", ?" : "?";
    sql += ")";
    for (const auto &row : extra) {
        std::vector<platform::SqlValue> values(row.begin(), row.end());
        ASSERT_TRUE(db.Execute(sql, values)) << db.ErrorMessage();
    }
    // There is no WHERE, so this also covers the rows of BuildExportData, and it has to follow the
    // inserts to reach the six rows above. The USD row gets MsgId MSG-ACC-USD-1 and StmtId
    // ACC-USD-1/1.
    ASSERT_TRUE(db.Execute("UPDATE Transactions SET MsgId = 'MSG-' || StmtIBAN, "
                           "StmtId = StmtIBAN || '/' || StmtElctrncSeqNb"));
    // The amount is stored without a sign; DBIT is what makes this opening balance -250.50.
    ASSERT_TRUE(db.Execute("INSERT INTO Balansen (StmtIBAN, StmtElctrncSeqNb, Tp, Dt, Amt, "
                           "CdtDbtInd) VALUES ('" +
                           F + "', '9', 'PRCD', '2024-03-01', 250.50, 'DBIT')"));
}

// Runs the camt export for a bank code and hands back either its bytes, for comparing text, or the
// path of the written file, for checking it against a schema. The clock is set before each test,
// so the moments in the output are the same on every run. Tests fill dataFile() first and export
// afterwards; a test that needs another moment sets the clock again before exporting.
class CamtExport : public writertest::WriterTest
{
  protected:
    void SetUp() override
    {
        WriterTest::SetUp();
        // The golden files and the literal moments in the tests, such as 20240305140709, depend on
        // this value; changing it means changing them too.
        testsupport::SetTestClockAt(2024, 3, 5, 14, 7, 9);
    }
    std::string camt(int64_t bank) { return ExportBytes("10", bank); }
    fs::path camtFile(int64_t bank)
    {
        // The bank code is in the name so that exports for different codes stay apart within a
        // test; a second call for the same code uses the same path.
        const fs::path target = outFolder() / ("camt-" + std::to_string(bank) + ".xml");
        RunExportJob("10", bank, target);
        return target;
    }
    // xmllint's verdict on file against the schema of its bank ("" when it passes).
    static std::string schemaErrors(const fs::path &file, int64_t bank)
    {
        return writertest::CamtSchemaErrors(file, bank);
    }
};

TEST_F(CamtExport, GoldenFilesOfTheExportData)
{
    buildCamtData(dataFile());
    for (int bank : kBanks) {
        writertest::ExpectGolden("camt053-" + std::to_string(bank) + ".xml", camt(bank));
        EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        EXPECT_TRUE(CAMTMT940::bBANKklaar.load());
        // The total follows from the data set, so a row added to buildCamtData moves this figure
        // and the next as well as the golden files. Current equal to total shows that the progress
        // count ran to its end.
        EXPECT_EQ(CAMTMT940::iBANKtotal.load(), 20);
        EXPECT_EQ(CAMTMT940::iBANKcurrent.load(), 20);
    }
}

TEST_F(CamtExport, EveryLayoutPassesItsSchema)
{
    buildCamtData(dataFile());
    for (int bank : kBanks)
        EXPECT_EQ(schemaErrors(camtFile(bank), bank), "") << "bank " << bank;
}

TEST_F(CamtExport, TheLayoutsCarryTheirIdentifiersAndFigures)
{
    buildCamtData(dataFile());
    const std::string ing = camt(1), rabo = camt(3), abn = camt(2), four = camt(4);
    auto has = [](const std::string &text, const std::string &part) {
        return text.find(part) != std::string::npos;
    };
    // The identification is the date 20240305 with zeros behind it, an underscore, and the moment
    // down to milliseconds. Tabs and CRLF are part of the expected text, so a change in nesting
    // depth or line endings fails here as well.
    EXPECT_TRUE(has(ing, "\t\t\t<MsgId>202403050000000_20240305140709000</MsgId>\r\n"
                         "\t\t\t<CreDtTm>2024-03-05T14:07:09.000+01:00</CreDtTm>\r\n"));
    // The same sequence number 3 is padded with zeros to a width that depends on the layout: 00003
    // for code 3, 003 for code 4 and a much longer run for code 2.
    EXPECT_TRUE(has(rabo, "<Id>CAMT05300000000000000003</Id>\r\n\t\t\t<ElctrncSeqNb>00003<"));
    EXPECT_TRUE(has(abn, "<ElctrncSeqNb>000000000000000003</ElctrncSeqNb>"));
    EXPECT_TRUE(has(four, "<ElctrncSeqNb>003</ElctrncSeqNb>"));
    // Code 2's message identification comes from the first row's account.
    EXPECT_TRUE(has(abn, "<MsgId>ACC-USD-1.2024-03-05</MsgId>"));
    // First booking dates 2024-03-01 and 2025-01-01.
    EXPECT_TRUE(has(ing, "<FrDtTm>2024-02-29T00:00:00</FrDtTm>"));
    // The range starts on the day before the first booking date. The two dates are chosen for
    // their borders: 2024-03-01 goes back to the leap day and 2025-01-01 to the previous year.
    EXPECT_TRUE(has(four, "<FrDtTm>2024-12-31T00:00:00</FrDtTm>"));
    // The statement of 100.00 CRDT, 40.00 DBIT and a detail of 25.50 on -250.50.
    EXPECT_TRUE(has(ing, "<NbOfNtries>3</NbOfNtries>\r\n\t\t\t\t\t<Sum>165.50</Sum>"));
    // Amounts carry no minus sign; the indicator after them gives the direction, so -250.50
    // appears as 250.50 with DBIT.
    EXPECT_TRUE(has(ing, "<Amt Ccy=\"EUR\">250.50</Amt>\r\n\t\t\t\t<CdtDbtInd>DBIT<"));
    // The closing balance: -250.50 + 100.00 - 40.00 + 25.50 = -165.00.
    EXPECT_TRUE(has(ing, "<Amt Ccy=\"EUR\">165.00</Amt>\r\n\t\t\t\t<CdtDbtInd>DBIT<"));
    // Values with markup are escaped; an account that is no IBAN goes in Othr.
    EXPECT_TRUE(has(ing, "<Ustrd>A &amp; B &lt;c&gt;</Ustrd>"));
    EXPECT_TRUE(has(ing, "<Othr>\r\n\t\t\t\t\t\t<Id>ACC-USD-1</Id>"));
    // Code 99 writes the stored MsgId, where code 2 above builds one from the account and the
    // date.
    EXPECT_TRUE(has(camt(99), "<MsgId>MSG-ACC-USD-1</MsgId>"));
    // No role stored: a credit's counter-party is the debtor.
    EXPECT_TRUE(has(ing, "<Dbtr>\r\n\t\t\t\t\t\t\t\t<Nm>Zonder rol</Nm>"));
    // A party role becomes an element name, so an empty role written as it stands would show up as
    // "<>".
    EXPECT_FALSE(has(ing, "<>"));
    // Statements "7", "07" and "7" again of one account: each counts its own row.
    size_t runs = 0;
    // Each hit on the account's IBAN is followed by a look at the next TtlNtries after it; ++at
    // steps past the hit so that the search moves on. The 56 is the exact length of the expected
    // text and must change along with it. Without a TtlNtries behind a hit, find returns npos and
    // compare throws std::out_of_range.
    for (size_t at = 0; (at = ing.find("<IBAN>NL03BANK0000000003</IBAN>", at)) != std::string::npos;
         ++at, ++runs)
        EXPECT_EQ(
            ing.compare(ing.find("<TtlNtries>", at), 56,
                        "<TtlNtries>\r\n\t\t\t\t\t<NbOfNtries>1</NbOfNtries>\r\n\t\t\t\t\t<Sum>"),
            0);
    EXPECT_EQ(runs, 3u);
    // The detail row's own amount, 25.50 of the batch's 80.00.
    EXPECT_FALSE(has(ing, "80.00"));
    EXPECT_TRUE(has(four, "<Amt Ccy=\"EUR\">25.50</Amt>\r\n\t\t\t\t<CdtDbtInd>CRDT<"));
}

TEST_F(CamtExport, NoRowsOneRowAndAFilteredRange)
{
    // The braces make this a temporary object. With plain parentheses the line would declare a
    // local function named dataFile, and no database would be built.
    testsupport::StatementDbBuilder({dataFile()});
    for (int bank : kBanks) {
        writertest::ExpectGolden("camt053-empty-" + std::to_string(bank) + ".xml", camt(bank));
        EXPECT_TRUE(CAMTMT940::bBANKklaar.load());
        EXPECT_EQ(CAMTMT940::iBANKtotal.load(), 0);
    }
    {
        // The block ends the builder's life before the export job opens the same file.
        testsupport::StatementDbBuilder db(dataFile());
        db.Transactions(
            {"StmtIBAN", "StmtElctrncSeqNb", "StmtId", "MsgId", "StmtCcy", "BookgDt", "ValDt",
             "CdtDbtInd", "Details", "Amt", "Ustrd"},
            testsupport::Rows{{"NL01BANK0000000001", "1", "S1", "M1", "EUR", "2024-03-01",
                               "2024-03-01", "DBIT", "false", "12.34", "Een regel"}});
    }
    for (int bank : kBanks) {
        writertest::ExpectGolden("camt053-one-" + std::to_string(bank) + ".xml", camt(bank));
        EXPECT_EQ(CAMTMT940::iBANKcurrent.load(), 1);
        EXPECT_EQ(schemaErrors(camtFile(bank), bank), "") << bank;
    }
    buildCamtData(dataFile());
    // The filter is static state that later exports pick up, so it is set only after the loops
    // that expect unfiltered data.
    DECLenFUNCT::sMainFilter = "|(BookgDt BETWEEN '2021-12-21' AND '2021-12-22')";
    for (int bank : kBanks) {
        writertest::ExpectGolden("camt053-range-" + std::to_string(bank) + ".xml", camt(bank));
        EXPECT_EQ(CAMTMT940::iBANKtotal.load(), 4);
        EXPECT_EQ(schemaErrors(camtFile(bank), bank), "") << bank;
    }
}

TEST_F(CamtExport, TheOffsetStaysWhateverTheTimeZone)
{
    buildCamtData(dataFile());
    const char *tz = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer getenv returned; after that,
    // tz serves only to tell whether the variable was set.
    const std::string old = tz ? tz : "";
    setenv("TZ", "America/New_York", 1);
    tzset();
    std::tm summer{};
    // std::tm counts years from 1900 and months from 0, so 124 and 6 stand for July 2024. A summer
    // date matters: New York is then at -04:00 and Central European Time at +02:00, so the
    // expected +01:00 can come from neither.
    summer.tm_year = 2024 - 1900;
    summer.tm_mon = 6;
    summer.tm_mday = 5;
    summer.tm_hour = 14;
    summer.tm_min = 7;
    summer.tm_sec = 9;
    platform::SetTestClock(summer);
    const std::string text = camt(1);
    if (tz)
        setenv("TZ", old.c_str(), 1);
    else
        unsetenv("TZ");
    // The environment belongs to the whole process, so the old zone is put back, and made
    // effective, before later tests run.
    tzset();
    EXPECT_NE(text.find("<CreDtTm>2024-07-05T14:07:09.000+01:00</CreDtTm>"), std::string::npos);
}

// The group header's MsgId and CreDtTm and the statements' Id and CreDtTm
// come from one reading of the clock, also where a second reading would
// fall in the next second, day and year.
TEST_F(CamtExport, OneMomentForTheWholeFile)
{
    buildCamtData(dataFile());
    // Collects the text of each element with this exact tag, in document order. It searches plain
    // text, so it relies on every opening tag having its closing tag and on the element carrying
    // no attributes.
    auto values = [](const std::string &text, const std::string &tag) {
        std::vector<std::string> out;
        const std::string open = "<" + tag + ">", close = "</" + tag + ">";
        for (size_t at = 0; (at = text.find(open, at)) != std::string::npos;) {
            at += open.size();
            out.push_back(text.substr(at, text.find(close, at) - at));
        }
        return out;
    };
    for (const int bank : {1, 2, 4}) {
        SCOPED_TRACE(bank);
        // Set anew for each code, because an export uses up readings of the clock. One second
        // before midnight on New Year's Eve, a second reading would give 2025-01-01T00:00:00 and
        // differ in every part.
        testsupport::SetTestClockAt(2024, 12, 31, 23, 59, 59, 1);
        const std::string text = camt(bank);
        const std::vector<std::string> created = values(text, "CreDtTm");
        // At least one in the group header and one in a statement; with fewer, the comparison
        // below would prove nothing.
        ASSERT_GE(created.size(), 2u);
        for (const std::string &c : created)
            EXPECT_EQ(c, created[0]);
        // yyyy-mm-ddThh:mm:ss as the 14 digits of the identifiers, and its day.
        std::string digits;
        // The first 19 characters leave out milliseconds and offset: 2024-12-31T23:59:59 becomes
        // 20241231235959.
        for (char c : created[0].substr(0, 19))
            if (c >= '0' && c <= '9')
                digits += c;
        const std::string day = created[0].substr(0, 10);
        const std::string msgId = values(text, "MsgId")[0];
        const std::vector<std::string> ids = values(text, "Id");
        if (bank == 2) {
            // Code 2 puts only the day in its identification, at the end, as in
            // ACC-USD-1.2024-12-31; hence the last ten characters.
            EXPECT_EQ(msgId.substr(msgId.size() - 10), day) << msgId;
        } else {
            EXPECT_NE(msgId.find(digits), std::string::npos) << msgId << " " << digits;
            // This counts on the first Id in the file being the statement's; an account that is no
            // IBAN also has an Id element, further down.
            EXPECT_EQ(ids[0].substr(0, 14), digits) << ids[0];
        }
    }
}

// A stored message identification that fits is the group header's own; a
// longer one, cut short, would name another message: one made from the
// moment stands in, as for data without one, and the stored one is named.
TEST_F(CamtExport, AStoredMessageIdentificationPastItsElementIsNamedNotCut)
{
    const struct
    {
        std::string stored, written;
    } cases[] = {
        {std::string(35, 'm'), std::string(35, 'm')},
        {std::string(36, 'm'), "20240305140709000000000"},
        {std::string(34, 'm') + "\xc3\xab", std::string(34, 'm') + "\xc3\xab"},
        {std::string(35, 'm') + "\xc3\xab", "20240305140709000000000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        {
            testsupport::StatementDbBuilder db(dataFile());
            db.Transactions(
                {"StmtIBAN", "StmtElctrncSeqNb", "StmtId", "MsgId", "StmtCcy", "BookgDt", "ValDt",
                 "CdtDbtInd", "Details", "Amt", "Ustrd"},
                testsupport::Rows{{"NL01BANK0000000001", "1", "S1", c.stored, "EUR", "2024-03-01",
                                   "2024-03-01", "DBIT", "false", "12.34", "Een regel"}});
        }
        const fs::path file = camtFile(99);
        const std::string text = platform::ReadFileBytes(file);
        EXPECT_NE(text.find("<MsgId>" + c.written + "</MsgId>"), std::string::npos) << text;
        EXPECT_EQ(schemaErrors(file, 99), "");
        const std::vector<writers::ExportNote> notes = writers::ExportNotes::Notes();
        if (c.written == c.stored) {
            // The third case comes right after one that left a note, so an empty list here also
            // shows that notes do not carry over from one export to the next.
            EXPECT_TRUE(notes.empty());
        } else {
            // An ASSERT, since the lines below index notes[0]. The note has to hold the full
            // stored value and say which account and sequence it belongs to, because the file
            // itself no longer shows it.
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_EQ(notes[0].kind, writers::NoteKind::LeftOutValue);
            EXPECT_EQ(notes[0].what, "GrpHdr/MsgId");
            EXPECT_EQ(notes[0].value, c.stored);
            EXPECT_EQ(notes[0].account, "NL01BANK0000000001");
            EXPECT_EQ(notes[0].sequence, "1");
        }
    }
}

} // namespace

namespace {

// The document tree saved by pugixml is XML that the import reads back.
TEST_F(CamtExport, TheSavedTreeReadsBack)
{
    buildCamtData(dataFile());
    ::CAMTWRITER tree;
    // Called directly and not through the export job; the tree in CAMTXML is what this test saves,
    // so it has to be built first.
    tree.maakbestand();
    ASSERT_TRUE(tree.CAMTXML);
    const fs::path file = folder().parent_path() / "tree.053.xml";
    ASSERT_TRUE(
        tree.CAMTXML->save_file(file.c_str(), "\t", pugi::format_default, pugi::encoding_utf8));
    // xmllint is installed by scripts/setup: a missing one is a broken set-up.
    EXPECT_EQ(readertest::XmllintErrors(file), "");

    std::vector<std::string> written;
    {
        // Read before the switch to a fresh data folder. The block closes this database before the
        // import starts.
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        platform::Statement rows = db.Prepare("SELECT " + std::string(Money::kSignedCentsSql) +
                                              " FROM Transactions ORDER BY BookgDt, NTRYcount");
        while (rows.Step())
            written.push_back(std::to_string(rows.ColumnInt(0)));
    }
    // An empty folder, so that the rows read back can only come from the saved file.
    const fs::path other = testsupport::UseFreshDataFolder("tree-read-back");
    RunImportJob(file);
    ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    std::vector<std::string> read;
    platform::Database db(other / "data.sqlite");
    ASSERT_TRUE(db.Connect());
    platform::Statement rows = db.Prepare("SELECT " + std::string(Money::kSignedCentsSql) +
                                          " FROM Transactions ORDER BY rowid");
    while (rows.Step())
        read.push_back(std::to_string(rows.ColumnInt(0)));
    // The two queries return rows in different orders, so both lists are sorted. They are sorted
    // as text, which is enough because both sides are treated alike. Equal lists mean that no
    // amount was lost, doubled or changed in sign; other fields are not compared.
    std::sort(written.begin(), written.end());
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, written);
}

} // namespace

namespace {

// Data imported from MT940 and OFX lacks bank transaction codes, BICs and
// more; what the layouts leave out keeps the files valid.
TEST_F(CamtExport, ImportedMT940AndOfxDataPassTheSchema)
{
    // Four source files times the six codes gives 24 exports. A failed import ends the test at the
    // ASSERT, so the files after it are then not tried; a schema error is reported with file name
    // and code, and the loop goes on.
    for (const char *name : {"mt940/dialect2_ing.940", "mt940/dialect4_rabobank.940",
                             "mt940/dialect1_abnamro.sta", "ofx/two-statements.ofx"}) {
        SCOPED_TRACE(name);
        RunImportJob(fs::path(SALDIVO_FIXTURES) / name);
        ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        for (int bank : kBanks)
            EXPECT_EQ(schemaErrors(camtFile(bank), bank), "") << "bank " << bank;
    }
}

} // namespace
