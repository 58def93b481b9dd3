// Amounts and dates that are none, in every reader: a file holding one is
// refused whole, with a message that names the file, the line and the value,
// while the same file with a good value is stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/db.h"
#include "platform/text.h"
#include "statements/CAMTMT940.h"
#include "support/ReaderHarness.h"

using readertest::Cell;
using readertest::Harness;

namespace {

// Replaces the first occurrence only, so a placeholder that stands twice in a file needs two
// names, as {CCY} and {CCY2} do in the mt940 one. A text without the placeholder fails the test
// yet comes back unchanged.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // EXPECT_NE lets the function go on, and std::string::replace throws on npos; the test thus
    // reports the missing placeholder instead of ending in an exception.
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

using Values = std::vector<std::pair<const char *, std::string>>; // placeholder, value

// A value put in place of a placeholder of a file, and what the reader must say.
struct Case
{
    // Either a key of Format::good or a longer stretch of the file's text; withValues tells the
    // two apart by looking the text up in good.
    const char *placeholder;
    // Put into the file as it stands, blanks and line breaks included. For a fixed-width file it
    // has to be as long as the field, or the fields after it move.
    std::string value;
    // Counted from 1 in the filled-in file, so line breaks inside the good values count too.
    int line;                   // the line the message names
    const char *kind;           // "het bedrag", "de datum", "de valuta" or the mark's
    const char *says = nullptr; // what the message says of the value, when not that it is none
    Values with = {};           // other placeholders' values, when not the good ones
};

// A credit or debit mark is named as it stands, blanks and all.
const char *const kMark = "de aanduiding credit of debet";
// An entry or a balance with no mark at all is named by its line.
const char *const kNoEntryMark = "de aanduiding credit of debet ontbreekt bij de boeking";
const char *const kNoBalanceMark = "de aanduiding credit of debet ontbreekt bij het saldo";
const char *const kCurrency = "de valuta";
// Fifteen is the number of decimal digits a double is sure to keep. "+1234567890123.456" has
// sixteen and lies below the largest amount, so it gets this message; "12345678901234.567" has
// seventeen but is over the limit, and the limit is what the message must name.
const char *const kNotExact = "heeft meer dan 15 cijfers en kan niet exact worden bewaard";
// Past the one limit of the readers and the exports, named with it.
const char *const kTooLarge = "is groter dan het grootste bedrag dat tot op de cent exact wordt "
                              "bewaard (ten hoogste 9999999999999.99)";

// One reader with a template of a file it accepts. The template, its good values and its cases
// belong together: a line break added to the template shifts the line number of every case below
// it.
struct Format
{
    const char *name;
    readertest::Reader read;
    const char *extension;
    std::string file; // with every placeholder's good value
    // Has to list every placeholder of the file, also one whose good value is empty such as
    // {DMARK}: withValues fills in only what is listed here, and the reader would get the rest as
    // literal text.
    Values good;      // placeholder, good value
    std::vector<Case> cases;
};

// A placeholder may also be a stretch of the file ("<CdtDbtInd>{MARK}</CdtDbtInd>"):
// the placeholders inside it go with it.
std::string withValues(const Format &f, const char *placeholder, const std::string &value,
                       const Values &with = {})
{
    // A std::string, so that the comparisons below are of text and not of the addresses of two
    // literals.
    const std::string own = placeholder;
    // True for any text that is not a key of good, which includes the empty placeholder. That one
    // changes nothing by itself: withValues(f, "", "") gives the file with all its good values.
    const bool stretch = std::none_of(f.good.begin(), f.good.end(),
                                      [&own](const auto &g) { return g.first == own; });
    // The stretch goes first, while its inner placeholders still stand in the file; once {MARK}
    // had become CRDT, "<CdtDbtInd>{MARK}</CdtDbtInd>" would no longer be found.
    std::string text = stretch && !own.empty() ? replaced(f.file, own, value) : f.file;
    for (const auto &[p, v] : f.good) {
        // This placeholder left the file with the stretch, and looking for it again would fail the
        // EXPECT in replaced.
        if (stretch && own.find(p) != std::string::npos)
            continue;
        // The init capture p = p is there because C++17 does not let a lambda capture a structured
        // binding by its plain name.
        const auto other = std::find_if(
            with.begin(), with.end(), [p = p](const auto &w) { return w.first == std::string(p); });
        // The case's own value comes first, then one from with, then the good one. For {AMT} with
        // "1e3" in the camt file, {BAL} becomes 100.00 and {AMT} becomes 1e3. The values go in one
        // after another into the same text, so none may contain a placeholder that is still to
        // come.
        text = replaced(text, p, p == own ? value : other != with.end() ? other->second : v);
    }
    return text;
}

// Above the largest signed 64-bit number, 9223372036854775807, so a reader that gathers the digits
// in an int64_t would overflow before it could compare with the limit.
const std::string kTwentyDigits = "12345678901234567890";

// Builds the templates anew at each call; a test that keeps iterators into the list has to hold it
// in a variable of its own.
std::vector<Format> formats()
{
    std::vector<Format> out;
    out.push_back({
        "camt",
        &readers::ReadCAMT053,
        ".xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt>\n"
        "<GrpHdr><MsgId>M</MsgId></GrpHdr><Stmt><Id>S</Id>\n"
        "<Acct><Id><IBAN>NL91ABNA0417164300</IBAN></Id><Ccy>{CCY}</Ccy></Acct>\n"
        "<Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"{BCCY}\">{BAL}</Amt>\n"
        "<CdtDbtInd>{BMARK}</CdtDbtInd><Dt><Dt>{BALDT}</Dt></Dt></Bal>\n"
        "<Ntry><Amt Ccy=\"{ACCY}\">{AMT}</Amt><CdtDbtInd>{MARK}</CdtDbtInd>\n"
        "<BookgDt><Dt>{DATE}</Dt></BookgDt>\n"
        "<ValDt><DtTm>{VALDT}</DtTm></ValDt>\n"
        "<NtryDtls><TxDtls><AmtDtls><TxAmt><Amt Ccy=\"EUR\">{DTL}</Amt>"
        "<CcyXchg><SrcCcy>{XCCY}</SrcCcy><XchgRate>1</XchgRate></CcyXchg></TxAmt></AmtDtls>\n"
        "<AmtDtls><InstdAmt><Amt Ccy=\"EUR\">{INSTD}</Amt></InstdAmt></AmtDtls>{DMARK}</TxDtls>\n"
        "</NtryDtls></Ntry></Stmt></BkToCstmrStmt></Document>\n",
        {{"{BAL}", "100.00"},
         {"{BALDT}", "2024-02-29"},
         {"{AMT}", "12.50"},
         {"{DATE}", "2024-03-01"},
         {"{VALDT}", "2024-03-01T10:00:00+01:00"},
         {"{DTL}", "\n  12.50\n"},
         {"{INSTD}", "12.5"},
         {"{CCY}", "EUR"},
         {"{BCCY}", "EUR"},
         {"{ACCY}", "EUR"},
         {"{XCCY}", "USD"},
         {"{MARK}", "CRDT"},
         {"{BMARK}", "CRDT"},
         {"{DMARK}", ""}},
        {{"{AMT}", "12,5x", 7, "het bedrag"},
         {"{AMT}", "99999999999999.99", 7, "het bedrag", kTooLarge},
         {"{AMT}", "999999999999999.99", 7, "het bedrag", kTooLarge},
         {"{AMT}", "99999999999999.9", 7, "het bedrag", kTooLarge},
         {"{AMT}", "10000000000000", 7, "het bedrag", kTooLarge},
         {"{AMT}", "123456789012345", 7, "het bedrag", kTooLarge},
         {"{AMT}", "9999999999999.991", 7, "het bedrag", kTooLarge},
         {"{AMT}", kTwentyDigits, 7, "het bedrag", kTooLarge},
         {"{BAL}", "99999999999999.9", 5, "het bedrag", kTooLarge},
         {"{INSTD}", "99999999999999.9", 13, "het bedrag", kTooLarge},
         {"{AMT}", "+1234567890123.456", 7, "het bedrag", kNotExact},
         {"{AMT}", "0.00001", 7, "het bedrag",
          "is kleiner dan 0.0001 en kan niet exact worden bewaard"},
         {"{AMT}", "+", 7, "het bedrag"},
         {"{AMT}", "+-5", 7, "het bedrag"},
         {"{BAL}", "100000000000000.01", 5, "het bedrag", kTooLarge},
         {"{DTL}", "12345678901234.567", 10, "het bedrag", kTooLarge},
         {"{CCY}", "EURO", 4, kCurrency},
         {"{CCY}", "E", 4, kCurrency},
         {"{CCY}", "\xE2\x82\xAC\xE2\x82\xAC", 4, kCurrency},
         {"{CCY}", "EU1", 4, kCurrency},
         {"{BCCY}", "EURO", 5, kCurrency},
         {"{ACCY}", "$", 7, kCurrency},
         {"{ACCY}", "E U", 7, kCurrency},
         {"{XCCY}", "dollar", 12, kCurrency},
         {"{MARK}", "crdt", 7, kMark},
         {"{MARK}", " CRDT ", 7, kMark},
         {"{MARK}", "XYZ", 7, kMark},
         {"{MARK}", "", 7, kMark},
         {"{BMARK}", "Credit", 6, kMark},
         // Each row of an entry counts by the entry's own mark: a detail's
         // or a charge's mark does not stand in for it.
         {"<CdtDbtInd>{MARK}</CdtDbtInd>", "", 7, kNoEntryMark, "(Ntry)"},
         {"<CdtDbtInd>{MARK}</CdtDbtInd>",
          "",
          7,
          kNoEntryMark,
          "(Ntry)",
          {{"{DMARK}", "<CdtDbtInd>CRDT</CdtDbtInd>"}}},
         {"<CdtDbtInd>{MARK}</CdtDbtInd>",
          "<Chrgs><Rcrd><Amt Ccy=\"EUR\">1.00</Amt><CdtDbtInd>DBIT</CdtDbtInd></Rcrd></Chrgs>", 7,
          kNoEntryMark, "(Ntry)"},
         {"<CdtDbtInd>{BMARK}</CdtDbtInd>", "", 5, kNoBalanceMark, "(Bal)"},
         {"{AMT}", "", 7, "het bedrag"},
         {"{AMT}", "1e3", 7, "het bedrag"},
         {"{AMT}", "--5", 7, "het bedrag"},
         {"{AMT}", "-5", 7, "het bedrag"},
         {"{BAL}", "12,5x", 5, "het bedrag"},
         {"{DTL}", "1e3", 10, "het bedrag"},
         {"{INSTD}", "", 13, "het bedrag"}, // below the amount on lines of its own
         {"{DATE}", "14AB25", 8, "de datum"},
         {"{DATE}", "240230", 8, "de datum"},
         {"{DATE}", "0000-00-00", 8, "de datum"},
         {"{DATE}", "2024-02-30", 8, "de datum"},
         {"{DATE}", "", 8, "de datum"},
         {"{VALDT}", "2023-02-29T10:00:00", 9, "de datum"},
         {"{BALDT}", "2024-13-01", 6, "de datum"}},
    });
    // Amounts have a decimal comma and dates run year, month, day. {VALDT} is a month and day
    // without a year, so "0230" is a day no year has. The euro sign takes three bytes: with "10"
    // after it the bad {CCY} is three characters but five bytes, and the message must quote it
    // whole. Its literal is split because "\xAC10" would be read as one hex escape.
    out.push_back({
        "mt940",
        &readers::ReadMT940,
        ".sta",
        ":20:X\n:25:NL12BANK0123456789\n:28C:1\n:60F:{BMARK}{BALDT}{CCY}{BAL}\n"
        ":61:{DATE}{VALDT}{MARK}{AMT}NTRFREF\n:86:tekst\n:62F:C240131{CCY2}112,50\n",
        {{"{BALDT}", "240130"},
         {"{BAL}", "100,00"},
         {"{DATE}", "240131"},
         {"{VALDT}", "0131"},
         {"{AMT}", "12,50"},
         {"{CCY}", "EUR"},
         {"{CCY2}", "EUR"},
         {"{MARK}", "C"},
         {"{BMARK}", "C"}},
        {{"{AMT}", "12,5x", 5, "het bedrag"},
         {"{AMT}", "99999999999999,99", 5, "het bedrag", kTooLarge},
         {"{AMT}", "12345678901234,567", 5, "het bedrag", kTooLarge},
         {"{AMT}", "99999999999999,9", 5, "het bedrag", kTooLarge},
         {"{AMT}", kTwentyDigits + ",00", 5, "het bedrag", kTooLarge},
         {"{BAL}", "999999999999999,99", 4, "het bedrag", kTooLarge},
         {"{BAL}", "10000000000000,00", 4, "het bedrag", kTooLarge},
         {"{CCY}", "EU1", 4, kCurrency},
         {"{CCY}",
          "\xE2\x82\xAC"
          "10",
          4, kCurrency},
         {"{CCY2}", "E$R", 7, kCurrency},
         {"{MARK}", "X", 5, kMark},
         {"{MARK}", "RX", 5, kMark},
         {"{BMARK}", "X", 4, kMark},
         {"{AMT}", "19x2,36", 5, "het bedrag"},
         {"{AMT}", "", 5, "het bedrag"},
         {"{AMT}", "1e3", 5, "het bedrag"},
         {"{AMT}", "--5", 5, "het bedrag"},
         {"{BAL}", "12,5x", 4, "het bedrag"},
         {"{BAL}", "", 4, "het bedrag"},
         {"{DATE}", "14AB25", 5, "de datum"},
         {"{DATE}", "240230", 5, "de datum"},
         {"{DATE}", "000000", 5, "de datum"},
         {"{VALDT}", "0230", 5, "de datum"},
         {"{BALDT}", "241301", 4, "de datum"}},
    });
    // Makes one record of 128 characters. Positions count from 1, hence the pos - 1, and each text
    // overwrites as many characters as it has, so the record keeps its length as long as no field
    // runs past the end.
    auto coda = [](const std::string &record,
                   std::initializer_list<std::pair<int, const char *>> fields) {
        std::string line = record;
        line.resize(128, ' ');
        for (const auto &[pos, text] : fields)
            line.replace(size_t(pos - 1), std::string(text).size(), text);
        return line + "\n";
    };
    // Each placeholder is as wide as its field: fifteen characters for an amount, six for a date,
    // three for {C}, one for the marks "^" and "~". Filling them in therefore moves nothing, and
    // the bad values are padded to the same width. Dates run day, month, year, so "300224" is 30
    // February. A {VDT.} of "000000" is accepted, "000024" is not. The last three digits of an
    // amount are decimals: 000000000012500 is 12.5.
    out.push_back({
        "coda",
        &readers::ReadCODA,
        ".cod",
        coda("0000001032430005", {{61, "GEBABEBB"}}) +
            coda("12001BE68539007547034                  {C}",
                 {{43, "^"}, {44, "{BAL..........}"}, {59, "{BDT.}"}, {126, "001"}}) +
            coda("2100010000REF", {{32, "~"},
                                   {33, "{AMT..........}"},
                                   {48, "{VDT.}"},
                                   {54, "00150000"},
                                   {63, "Betaling"},
                                   {116, "{DAT.}"}}) +
            coda("8001BE68539007547034                  EUR",
                 {{42, "0"}, {43, "000000000112500"}, {58, "010324"}}),
        {{"{BAL..........}", "000000000100000"},
         {"{BDT.}", "290224"},
         {"{AMT..........}", "000000000012500"},
         {"{VDT.}", "000000"},
         {"{DAT.}", "010324"},
         {"{C}", "EUR"},
         {"^", "0"},
         {"~", "0"}},
        {{"{AMT..........}", "00000000012,5x ", 3, "het bedrag"},
         {"{C}", "EU1", 2, kCurrency},
         {"{C}", "E$R", 2, kCurrency},
         {"~", "2", 3, kMark},
         {"~", "-", 3, kMark},
         {"^", "C", 2, kMark},
         {"{AMT..........}", "               ", 3, "het bedrag"},
         {"{AMT..........}", "0000000000001e3", 3, "het bedrag"},
         {"{AMT..........}", "------------005", 3, "het bedrag"},
         {"{BAL..........}", "0000000001x0000", 2, "het bedrag"},
         {"{DAT.}", "14AB25", 3, "de datum"},
         {"{DAT.}", "300224", 3, "de datum"},
         {"{VDT.}", "000024", 3, "de datum"},
         {"{BDT.}", "      ", 2, "de datum"}},
    });
    // The good values are awkward on purpose: a time with a zone behind the date, and an amount
    // with a minus, a grouping point and a decimal comma, which is stored as 1234.5. Points have
    // to group by threes, so "1.2.3,4" is refused. "9999999999999.995" is half a cent over the
    // limit and must not be rounded back under it.
    out.push_back({
        "ofx",
        &readers::ReadOFX10,
        ".ofx",
        "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1\n"
        "<STMTRS><CURDEF>{CCY}<BANKACCTFROM><ACCTID>NL91ABNA0417164300</BANKACCTFROM>\n"
        "<BANKTRANLIST><STMTTRN><TRNTYPE>CREDIT\n"
        "<DTPOSTED>{DATE}</DTPOSTED>\n"
        "<DTUSER>{VALDT}\n"
        "<TRNAMT>{AMT}</TRNAMT>\n"
        "<FITID>1</STMTTRN></BANKTRANLIST>\n"
        "<LEDGERBAL><BALAMT>{BAL}<DTASOF>20240131</LEDGERBAL></STMTRS></STMTTRNRS>\n"
        "</BANKMSGSRSV1></OFX>\n",
        {{"{DATE}", "20240131120000.000[-5:EST]"},
         {"{VALDT}", "20240130"},
         {"{AMT}", "-1.234,50"},
         {"{BAL}", "100.00"},
         {"{CCY}", "EUR"}},
        {{"{AMT}", "12,5x", 9, "het bedrag"},
         {"{AMT}", "99999999999999.99", 9, "het bedrag", kTooLarge},
         {"{AMT}", "-99.999.999.999.999,99", 9, "het bedrag", kTooLarge},
         {"{AMT}", "99999999999999.9", 9, "het bedrag", kTooLarge},
         {"{AMT}", "9999999999999.995", 9, "het bedrag", kTooLarge},
         {"{AMT}", kTwentyDigits, 9, "het bedrag", kTooLarge},
         {"{BAL}", "100000000000000.01", 11, "het bedrag", kTooLarge},
         {"{BAL}", "-99999999999999.9", 11, "het bedrag", kTooLarge},
         {"{CCY}", "EURO", 5, kCurrency},
         {"{CCY}", "E", 5, kCurrency},
         {"{CCY}", "\xE2\x82\xAC\xE2\x82\xAC", 5, kCurrency},
         {"{AMT}", "", 9, "het bedrag"},
         {"{AMT}", "1e3", 9, "het bedrag"},
         {"{AMT}", "--5", 9, "het bedrag"},
         {"{AMT}", "1.2.3,4", 9, "het bedrag"},
         {"{BAL}", "12,5x", 11, "het bedrag"},
         {"{DATE}", "14AB25", 7, "de datum"},
         {"{DATE}", "240230", 7, "de datum"},
         {"{DATE}", "0000-00-00", 7, "de datum"},
         {"{DATE}", "20240230", 7, "de datum"},
         {"{VALDT}", "00000000", 8, "de datum"}},
    });
    return out;
}

} // namespace

// One database per format: the good file goes in first and sets the counts, then each broken file
// is read into the same database and must leave them as they were.
TEST(ReaderValues, AValueThatIsNoAmountOrDateRefusesTheFile)
{
    for (const Format &f : formats()) {
        SCOPED_TRACE(f.name);
        Harness h(std::string("values-") + f.name);
        // The file with good values is stored; so are the rows of the files
        // before a broken one.
        h.Run(f.read, h.Write(std::string("good") + f.extension, withValues(f, "", "")));
        // The assertions up to the loop over the cases leave the whole test when they fail, so the
        // formats after this one are not tried either.
        ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        const int64_t rows = h.Count("Transactions"), balances = h.Count("Balansen");
        // Without stored rows to start from, the equal counts below would also hold for a reader
        // that never stores anything.
        ASSERT_GT(rows, 0);
        ASSERT_GT(balances, 0);
        // These counters are kept outside the database, so taking back the rows does not restore
        // them; the loop checks them apart.
        const int64_t details = CAMTMT940::iDETAILcount, entries = CAMTMT940::iNTRYcount;
        int n = 0;
        for (const Case &c : f.cases) {
            // A new name for each case, so the file name in the message shows that it is about
            // this file.
            const std::string name = "bad" + std::to_string(++n) + f.extension;
            SCOPED_TRACE(std::string(c.placeholder) + " \"" + c.value + "\"");
            // Empties the message of the case before, so that what is read below comes from this
            // run.
            CAMTMT940::sERROR.Clear();
            h.Run(f.read, h.Write(name, withValues(f, c.placeholder, c.value, c.with)));
            const std::string error = CAMTMT940::sERROR.Get();
            const std::string shown =
                c.kind == kMark ? c.value : std::string(platform::TrimView(c.value));
            // Compares addresses, as the test for kMark does: a case has to use the constant
            // itself, not a literal with the same words.
            const bool missing = c.kind == kNoEntryMark || c.kind == kNoBalanceMark;
            // For {AMT} "12,5x" in the camt file this gives: het bedrag "12,5x" op regel 7, with a
            // space behind it. For a missing mark there is no value to quote, and it reads: ...
            // ontbreekt bij de boeking op regel 7 (Ntry).
            const std::string told =
                std::string(c.kind) + (missing ? std::string() : " \"" + shown + "\"") +
                " op regel " + std::to_string(c.line) + " " + (c.says ? c.says : "");
            // rfind from position 0 can only match at the start, so this is a prefix test. What
            // follows the expected text is left open: a case without says does not fix the reason
            // given.
            EXPECT_EQ(
                error.rfind("Het bestand \"" + name + "\" kon niet worden ingelezen: " + told, 0),
                0u)
                << error;
            EXPECT_NE(error.find("\nEr is niets uit dit bestand opgeslagen."), std::string::npos)
                << error;
            // The message claims that nothing was stored; the counts hold the reader to it, also
            // for what it had read before it came to the bad value.
            EXPECT_EQ(h.Count("Transactions"), rows);
            EXPECT_EQ(h.Count("Balansen"), balances);
            EXPECT_EQ(CAMTMT940::iDETAILcount, details);
            EXPECT_EQ(CAMTMT940::iNTRYcount, entries);
        }
    }
}

// The forms real files use are amounts and days: stored as numbers, summed as such.
TEST(ReaderValues, TheFormsOfRealFilesAreStoredAsNumbersAndDays)
{
    // Only the good values are used here, so the cases of a format play no part.
    for (const Format &f : formats()) {
        SCOPED_TRACE(f.name);
        Harness h(std::string("values-stored-") + f.name);
        h.Run(f.read, h.Write(std::string("good") + f.extension, withValues(f, "", "")));
        ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        platform::Database db(h.Database());
        ASSERT_TRUE(db.Connect());
        // SQLite's date() gives a bare YYYY-MM-DD, so d equals day only when the column holds just
        // that. The camt {VALDT}, 2024-03-01T10:00:00+01:00, has to lose its time and zone to
        // pass.
        for (const char *sql :
             {"SELECT typeof(Amt) AS t, BookgDt AS d, date(BookgDt) AS day FROM Transactions",
              "SELECT typeof(Amt) AS t, ValDt AS d, date(ValDt) AS day FROM Transactions",
              "SELECT typeof(Amt) AS t, Dt AS d, date(Dt) AS day FROM Balansen"}) {
            SCOPED_TRACE(sql);
            int rows = 0;
            for (auto rs = db.Select(sql); !rs.AtEnd(); rs.MoveNext(), ++rows) {
                EXPECT_EQ(rs.Field("t"), "real");
                EXPECT_EQ(rs.Field("d"), rs.Field("day"));
            }
            // A query without rows would skip the loop and pass with nothing checked.
            EXPECT_GT(rows, 0);
        }
    }
}

// What is unambiguous is stored in the one form every writer takes: a
// currency code in capitals, a mark of the system's own, an amount without
// its "+", the largest and smallest amounts as the file wrote them; an empty
// OFX balance, as a bank writes it, is no balance and the entries stay.
TEST(ReaderValues, UnambiguousFormsAreStoredInTheirOneForm)
{
    // One value in one format, with the query that fetches what became of it. The query must give
    // a single value, so it names the Tp where the file yields more than one balance.
    struct Accepted
    {
        const char *format, *placeholder;
        std::string value;
        const char *sql, *stored;
    };
    // DISTINCT folds equal currencies into one, so a second currency would show up as a list. The
    // query for marks has no DISTINCT: a second entry would show there even with the same mark.
    const char *const ccy = "SELECT group_concat(DISTINCT StmtCcy) FROM Transactions";
    const char *const amt = "SELECT Amt FROM Transactions";
    const char *const mark = "SELECT group_concat(CdtDbtInd) FROM Transactions";
    // SQLite writes a real as text with a decimal part, hence "100.0" for +100.00. The largest
    // coda amount, fifteen nines, stands for 999999999999.999 and is stored as 1000000000000.0.
    // The ofx balance loses its minus in Amt. The last two cases read the same file twice: once to
    // see that no balance is stored, once to see that the entry still is.
    const Accepted cases[] = {
        {"camt", "{CCY}", "eur", ccy, "EUR"},
        {"camt", "{CCY}", "\n  EUR\n", ccy, "EUR"},
        {"camt", "{CCY}", "\xE2\x82\xAC", ccy, "EUR"},
        {"camt", "{XCCY}", "usd", "SELECT SrcCcy FROM Transactions", "USD"},
        {"camt", "{AMT}", "+12.50", amt, "12.5"},
        {"camt", "{AMT}", "9999999999999.99", amt, "9999999999999.99"},
        {"camt", "{BAL}", "9999999999999.99", "SELECT Amt FROM Balansen", "9999999999999.99"},
        {"camt", "{INSTD}", "9999999999999.99", "SELECT InstdAmt FROM Transactions",
         "9999999999999.99"},
        {"camt", "{AMT}", "0.0001", amt, "0.0001"},
        {"camt", "{BAL}", "+100.00", "SELECT Amt FROM Balansen", "100.0"},
        {"mt940", "{CCY}", "eur", ccy, "EUR"},
        {"mt940", "{AMT}", "9999999999999,99", amt, "9999999999999.99"},
        {"mt940", "{BAL}", "9999999999999,99", "SELECT Amt FROM Balansen WHERE Tp = 'PRCD'",
         "9999999999999.99"},
        {"coda", "{AMT..........}", "999999999999999", amt, "1000000000000.0"},
        {"coda", "{BAL..........}", "999999999999999", "SELECT Amt FROM Balansen WHERE Tp = 'PRCD'",
         "1000000000000.0"},
        {"mt940", "{MARK}", "RD", mark, "CRDT"},
        {"mt940", "{MARK}", "d", mark, "DBIT"},
        {"coda", "{C}", "eur", ccy, "EUR"},
        {"coda", "~", "1", mark, "DBIT"},
        {"ofx", "{CCY}", "eur", ccy, "EUR"},
        {"ofx", "{CCY}", "\xE2\x82\xAC", ccy, "EUR"},
        {"ofx", "{AMT}", "9.999.999.999.999,99", amt, "9999999999999.99"},
        {"ofx", "{BAL}", "-9999999999999.99", "SELECT Amt FROM Balansen WHERE Tp = 'CLBD'",
         "9999999999999.99"},
        {"ofx", "{BAL}", "", "SELECT COUNT(*) FROM Balansen", "0"},
        {"ofx", "{BAL}", "</BALAMT>", "SELECT COUNT(*) FROM Balansen", "0"},
        {"ofx", "{BAL}", "</BALAMT>", "SELECT COUNT(*) || ' ' || Amt FROM Transactions",
         "1 1234.5"},
    };
    const std::vector<Format> all = formats();
    int n = 0;
    for (const Accepted &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.placeholder + " \"" + c.value + "\"");
        const auto f = std::find_if(all.begin(), all.end(), [&c](const Format &g) {
            return g.name == std::string(c.format);
        });
        ASSERT_NE(f, all.end());
        // A database for each case, as the queries do not filter by file.
        Harness h("values-accepted-" + std::to_string(++n));
        h.Run(f->read,
              h.Write(std::string("in") + f->extension, withValues(*f, c.placeholder, c.value)));
        EXPECT_EQ(CAMTMT940::sERROR.Get(), "");
        platform::Database db(h.Database());
        ASSERT_TRUE(db.Connect());
        // No case expects "NULL", so a query that yields no value fails with a readable text.
        EXPECT_EQ(db.ScalarText(c.sql).value_or("NULL"), c.stored);
    }
}

// Every balance carries the currency it is written in, in its one form: a
// statement with balances and no entries has no other. A file that gives no
// currency stores none.
TEST(ReaderValues, EveryBalanceKeepsItsCurrencyInItsOneForm)
{
    struct Kept
    {
        // Compared with Format::name as text.
        const char *format;
        Values with;
        const char *stored; // "Tp Ccy" of each balance in insert order
    };
    // An ofx file has one balance, from which two are stored, the closing one first. In the coda
    // file {C} stands only in the second record while the last one keeps a fixed EUR; with "usd"
    // both balances are expected in USD.
    const Kept cases[] = {
        {"camt", {}, "OPBD EUR"},
        {"camt", {{"{BCCY}", "eur"}}, "OPBD EUR"},
        {"camt", {{"{BCCY}", "\xE2\x82\xAC"}}, "OPBD EUR"},
        {"mt940", {}, "PRCD EUR|CLBD EUR"},
        {"mt940", {{"{CCY}", "eur"}, {"{CCY2}", "Eur"}}, "PRCD EUR|CLBD EUR"},
        {"coda", {}, "PRCD EUR|CLBD EUR"},
        {"coda", {{"{C}", "usd"}}, "PRCD USD|CLBD USD"},
        {"ofx", {}, "CLBD EUR|PRCD EUR"},
        {"ofx", {{"{CCY}", "eur"}}, "CLBD EUR|PRCD EUR"},
        {"ofx", {{"{CCY}", ""}}, "CLBD NULL|PRCD NULL"},
    };
    const std::vector<Format> all = formats();
    int n = 0;
    for (const Kept &c : cases) {
        std::string trace = c.format;
        for (const auto &[p, v] : c.with)
            trace += std::string(" ") + p + " \"" + v + "\"";
        SCOPED_TRACE(trace);
        const auto f = std::find_if(all.begin(), all.end(), [&c](const Format &g) {
            return g.name == std::string(c.format);
        });
        ASSERT_NE(f, all.end());
        Harness h("balance-currency-" + std::to_string(++n));
        // The empty placeholder replaces nothing, so the file differs from the good one only by
        // what with holds.
        h.Run(f->read, h.Write(std::string("in") + f->extension, withValues(*f, "", "", c.with)));
        ASSERT_EQ(CAMTMT940::sERROR.Get(), "");
        platform::Database db(h.Database());
        ASSERT_TRUE(db.Connect());
        // Joining text with NULL gives NULL in SQL, and group_concat leaves NULLs out: without
        // coalesce a balance that has no currency would vanish from the list. The inner query puts
        // the balances in insert order, and "none" stands for a table without any.
        EXPECT_EQ(db.ScalarText("SELECT group_concat(Tp || ' ' || coalesce(Ccy, 'NULL'), '|') FROM "
                                "(SELECT Tp, Ccy FROM Balansen ORDER BY rowid)")
                      .value_or("none"),
                  c.stored);
    }
}
