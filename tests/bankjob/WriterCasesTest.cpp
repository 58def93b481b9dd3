// Entry lines, folds, the main filter, empty data and the failures of the exports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "support/StatementDbBuilder.h"
#include "support/WriterTestSupport.h"
#include "writers/ExportFrame.h"
#include "writers/MT940Lines.h"
#include "writers/SwiftText.h"

namespace fs = std::filesystem;
using testsupport::Rows;
using writers::FoldInformation;

namespace {

// Splits at CRLF and drops one empty last piece, the one that a closing line end leaves: "a\r\n"
// gives {"a"}. A further blank line at the end is kept, so a comparison still shows it.
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out = platform::Split(text, "\r\n");
    if (!out.empty() && out.back().empty())
        out.pop_back();
    return out;
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// The limit is 65 characters a line and the ":86:" tag counts towards it. The cases lie on both
// sides of the limit: 65 stays whole, 66 leaves one character for a second line, and 390 is
// exactly six full lines without an empty seventh.
TEST(MT940Fold, CutsAtCharacterCounts)
{
    const struct
    {
        size_t length;
        std::vector<size_t> lines;
    } cases[] = {
        {65, {65}},
        {66, {65, 1}},
        {130, {65, 65}},
        {131, {65, 65, 1}},
        {390, {65, 65, 65, 65, 65, 65}},
    };
    for (const auto &c : cases) {
        // The length includes the four characters of the tag, so 65 means the tag and 61 letters.
        const std::string text = ":86:" + std::string(c.length - 4, 'a');
        std::vector<size_t> got;
        std::string joined;
        for (const std::string &l : FoldInformation(text)) {
            got.push_back(l.size());
            joined += l;
        }
        EXPECT_EQ(got, c.lines) << c.length;
        // Folding plain text may neither add nor lose a character.
        EXPECT_EQ(joined, text);
    }
    // Characters, not bytes: 70 times "é" is 140 bytes in two lines of 65 and 9 characters.
    std::string accents = ":86:";
    for (int i = 0; i < 70; ++i)
        accents += "\xC3\xA9";
    const auto folded = FoldInformation(accents);
    ASSERT_EQ(folded.size(), 2u);
    // Len counts characters where size() counts bytes: the first line is the tag and 61 accented
    // letters, 65 characters in 126 bytes.
    EXPECT_EQ(platform::Len(folded[0]), 65);
    EXPECT_EQ(platform::Len(folded[1]), 9);
    // ASCII runs and letters of several bytes mixed.
    const std::string mixed =
        ":86:" + std::string(58, 'a') + "\xC3\xA9\xE2\x82\xAC" + std::string(10, 'b');
    // The tag and 58 letters make 62 characters, the two accented signs 64 and one "b" 65, so nine
    // are left. In bytes that first line is 68 long, so a cut by bytes would come too early.
    EXPECT_EQ(FoldInformation(mixed), (std::vector<std::string>{":86:" + std::string(58, 'a') +
                                                                    "\xC3\xA9\xE2\x82\xAC" + "b",
                                                                std::string(9, 'b')}));
}

TEST(MT940Fold, NoLineStartsATagOrEndsTheMessage)
{
    // The tag and 61 letters fill the first line exactly, so a plain cut would put ":62F:" at the
    // start of the second, where a reader takes it for a closing balance. The cut moves back one
    // character and an "x" leads the next line instead.
    const std::string tag = ":86:" + std::string(61, 'x') + ":62F:C220101EUR1,00";
    const auto a = FoldInformation(tag);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0], ":86:" + std::string(60, 'x'));
    EXPECT_EQ(a[1], "x:62F:C220101EUR1,00");

    // 4 + 58 + 3 characters fill the first line, so a plain cut would start the second with "-}",
    // the end of a message. One step back is not enough here, as the characters before it are
    // dashes too; the cut has to go back to a "y".
    const std::string dashes = ":86:" + std::string(58, 'y') + "---" + "-}" + "rest";
    for (const std::string &l : FoldInformation(dashes))
        EXPECT_TRUE(l.rfind(":86:", 0) == 0 || (l[0] != ':' && l[0] != '-')) << l;
    // A block start where the second line would begin.
    const auto block = FoldInformation(":86:" + std::string(61, 'z') + "{4:" + "rest");
    ASSERT_EQ(block.size(), 2u);
    EXPECT_NE(block[1][0], '{') << block[1];

    // Nothing to cut at: the next line starts with a blank.
    const std::string all = ":86:" + std::string(200, '-');
    const auto b = FoldInformation(all);
    // Starts at 1 because the first line opens with its tag. The added blank counts towards the
    // limit of 65.
    for (size_t i = 1; i < b.size(); ++i) {
        EXPECT_EQ(b[i][0], ' ') << i;
        EXPECT_LE(b[i].size(), 65u);
    }
}

TEST(MT940Entry, LinesOfTheDialects)
{
    writers::ExportRow r;
    r.bookingDate = "2021-12-31";
    r.valueDate = "2022-01-03";
    r.indicator = "CRDT";
    r.cents = 1250;
    // The booking date gives 211231, the value date only its month and day, 0103, and 1250 cents
    // become 12,50. The reference after "//" is the booking date and the entry number 7 filled up
    // to eight digits.
    EXPECT_EQ(writers::MT940EntryLines(r, 1, 7),
              (std::vector<std::string>{":61:2112310103C12,50NTRFNONREF//21123100000007",
                                        "/TRCD/00100/", ":86:/CNTP//////REMI/USTD///"}));
    EXPECT_EQ(writers::MT940EntryLines(r, 2, 7),
              (std::vector<std::string>{":61:2112310103C12,50N526NONREF", ":86:"}));
    EXPECT_EQ(writers::MT940EntryLines(r, 4, 7),
              (std::vector<std::string>{":61:2112310103C12,50FMSC6530000000//0758200000000000",
                                        "202112310005000303F0C7U000000000", ":86:"}));
    // The general form: a transfer without references, the text as in form 2.
    EXPECT_EQ(writers::MT940EntryLines(r, 99, 7),
              (std::vector<std::string>{":61:2112310103C12,50NTRFNONREF", ":86:"}));
    r.indicator = "DBIT";
    // Form 3 leaves out the value date and fills the amount with leading zeros.
    EXPECT_EQ(writers::MT940EntryLines(r, 3, 7)[0], ":61:211231D000000000012,50N035NONREF");
    // Any indicator but CRDT is a debit; an empty value date takes the booking date.
    r.indicator = "";
    r.valueDate = "";
    r.cents = 0;
    EXPECT_EQ(writers::MT940EntryLines(r, 2, 123456789)[0], ":61:2112311231D0,00N526NONREF");
    // Eight digits is the least width of the entry number, not the most: a number of nine digits
    // is written whole.
    EXPECT_EQ(writers::MT940EntryLines(r, 1, 123456789)[0],
              ":61:2112311231D0,00NTRFNONREF//211231123456789");
    // Blanks, slashes and a line end in the three texts show what each form cleans. Forms 1 and 3
    // turn the slash in the name and the description into a blank but keep it in the account.
    r.partyIBAN = "  NL01/X ";
    r.partyName = " A/B ";
    r.ustrd = "c/d\r\n";
    // A "/" inside a subfield would end it; "*" is no x character: a blank.
    EXPECT_EQ(writers::MT940EntryLines(r, 1, 1)[2], ":86:/CNTP/NL01/X //A B///REMI/USTD//c d/");
    EXPECT_EQ(writers::MT940EntryLines(r, 3, 1)[1], "NL01/X");
    EXPECT_EQ(writers::MT940EntryLines(r, 3, 1)[2], ":86:/CNTP/NL01/X//A B///REMI/USTD//c d/");
    // Form 2 has no subfields, so slashes stay. The parts are joined with one blank each and only
    // the ends are trimmed, which is why the blanks around the name remain in the middle.
    EXPECT_EQ(writers::MT940EntryLines(r, 2, 1)[1], ":86:NL01/X   A/B  c/d");
    r.partyName = "";
    r.partyIBAN = "";
    r.ustrd = "tekst";
    // Empty parts bring no separating blank with them.
    EXPECT_EQ(writers::MT940EntryLines(r, 2, 1)[1], ":86:tekst");
    EXPECT_EQ(writers::MT940EntryLines(r, 3, 1).size(), 2u) << "no account line without an account";
}

// Stored texts that used to forge an entry, end a message or lose the
// description, in every form: each line is a field the writer means or text
// that opens none, in the x character set, and the description comes once.
TEST(MT940Entry, TextsOpenNoFieldAndKeepTheirDescription)
{
    // The block case is measured for form 2: tag 4, account 4, blank 1, name 10, blank 1 and 45
    // letters make 65, so the second "{4:" falls just behind the first line.
    const struct
    {
        const char *name;
        std::string iban, party, ustrd, addtl;
        // This is the text after its conversion, not as stored: the German sharp s becomes "ss",
        // accents fall away, and a soft hyphen disappears without leaving a blank, or "Jansen"
        // would not be found.
        std::string carried; // must stand in the ":86:" text, in every form
    } cases[] = {
        {"account that is a statement line", ":61:2401010101C999,00N127NONREF", "", "Huur", "",
         "Huur"},
        {"account that ends the message", "-}", "", "Huur", "", "Huur"},
        // In form 2 the "{4:" would open the second line.
        {"block and braces in the text", "NL01", "Jansen {4:", std::string(45, 'x') + "{4:-}x", "",
         "xxxx"},
        {"text only in AddtlNtryInf", "NL01", "Jansen", "", "Omschrijving alleen hier",
         "Omschrijving alleen hier"},
        {"text that brought its tag", "", "", ":86::86:Huur januari", "", "Huur januari"},
        {"letters beyond ASCII", "NL01",
         "\xC5\x81"
         "\xC3\xB3"
         "d\xC5\xBA",
         "Stra\xC3\x9F"
         "e caf\xC3\xA9",
         "", "Strasse cafe"},
        {"soft hyphen and line ends", "NL01", "Jan\xC2\xADsen", "a\r\n:62F:C1", "", "Jansen"},
    };
    // Forms 1 to 4 have layouts of their own; 99 stands for the general form.
    for (const int64_t bank : {1, 2, 3, 4, 99}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", form " + std::to_string(bank));
            writers::ExportRow r;
            r.bookingDate = "2024-01-01";
            r.indicator = "DBIT";
            r.cents = 100;
            r.partyIBAN = c.iban;
            r.partyName = c.party;
            r.ustrd = c.ustrd;
            r.addtlNtryInf = c.addtl;
            const std::vector<std::string> got = writers::MT940EntryLines(r, bank, 1);
            ASSERT_GE(got.size(), 2u);
            EXPECT_TRUE(got[0].rfind(":61:", 0) == 0) << got[0];
            std::string info;
            bool inInfo = false;
            for (size_t i = 1; i < got.size(); ++i) {
                const std::string &l = got[i];
                // Read as unsigned char so that a byte above 127 does not turn negative.
                for (unsigned char ch : l)
                    EXPECT_TRUE(writers::IsSwiftByte(ch)) << int(ch) << " in " << l;
                if (l.rfind(":86:", 0) == 0) {
                    EXPECT_FALSE(inInfo) << "a second :86: line";
                    inInfo = true;
                    // The tag is cut off and the continuation lines are added bare, so a
                    // description that was split by the fold can be found in one piece.
                    info = l.substr(4);
                    EXPECT_NE(l.rfind(":86::86:", 0), 0u) << l;
                    continue;
                }
                ASSERT_FALSE(l.empty());
                // Also covers the lines between ":61:" and ":86:", such as the account line of
                // form 3, where a stored account like "-}" would otherwise stand at the start of a
                // line.
                EXPECT_TRUE(l[0] != ':' && l[0] != '-' && l[0] != '{') << l;
                if (inInfo)
                    info += l;
            }
            EXPECT_NE(info.find(c.carried), std::string::npos) << info;
        }
    }
}

class Exports : public writertest::WriterTest
{
};

// The filter removes the first and last day of a statement, so the balances must be worked out
// again: the opening takes in the rows before the range, and the closing leaves out those after
// it.
TEST_F(Exports, AMainFilterThatCutsAStatement)
{
    testsupport::StatementDbBuilder db(dataFile());
    db.Transactions({"StmtIBAN", "StmtElctrncSeqNb", "StmtCcy", "BookgDt", "ValDt", "CdtDbtInd",
                     "Details", "Amt"},
                    Rows{
                        {"NL01", "5", "EUR", "2024-01-01", "2024-01-01", "CRDT", "false", "100.00"},
                        {"NL01", "5", "EUR", "2024-01-02", "2024-01-02", "DBIT", "false", "30.00"},
                        {"NL01", "5", "EUR", "2024-01-03", "2024-01-03", "CRDT", "false", "5.00"},
                        {"NL01", "5", "EUR", "2024-01-04", "2024-01-04", "XXXX", "false", "2.00"},
                        {"NL01", "5", "EUR", "2024-01-05", "2024-01-05", "CRDT", "false", "1.00"},
                        {"NL02", "1", "EUR", "2024-01-03", "2024-01-03", "CRDT", "false", "9.00"},
                    });
    // The stored opening balance of 10.00 is dated before the filter's range, so it can't be used
    // as it stands.
    db.Balances({"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt", "Amt", "CdtDbtInd"},
                Rows{{"NL01", "5", "PRCD", "2024-01-01", "10.00", "CRDT"}});
    // Both conditions must hold. The NL02 row lies within the dates and is dropped for its
    // account; the NL01 rows of 1 and 5 January are dropped for their dates.
    DECLenFUNCT::sMainFilter =
        "StmtIBAN IN ('NL01')|(BookgDt BETWEEN '2024-01-02' AND '2024-01-04')";
    // From 110,00 the three rows give 110 - 30 + 5 - 2 = 83,00. The row with indicator XXXX counts
    // as a debit, so the sum line shows two debits of 32,00 together and one credit of 5,00.
    const std::vector<std::string> got = lines(ExportBytes("20", 1));
    // Opening at the first day in the range: 10 + 100; the rows of the range only.
    const std::vector<std::string> expected = {
        "{1:F01INGBNL2ABXXX0000000000}",
        "{2:I940INGBNL2AXXXN}",
        "{4:",
        ":20:P240506000000001",
        ":25:NL01EUR",
        ":28C:00000",
        ":60F:C240101EUR110,00",
        ":61:2401020102D30,00NTRFNONREF//24010200000001",
        "/TRCD/00100/",
        ":86:/CNTP//////REMI/USTD///",
        ":61:2401030103C5,00NTRFNONREF//24010300000002",
        "/TRCD/00100/",
        ":86:/CNTP//////REMI/USTD///",
        ":61:2401040104D2,00NTRFNONREF//24010400000003",
        "/TRCD/00100/",
        ":86:/CNTP//////REMI/USTD///",
        ":62F:C240104EUR83,00",
        ":64:C240104EUR83,00",
        ":65:C240104EUR83,00",
        ":65:C240104EUR83,00",
        ":86:/SUM/2/1/32,00/5,00/",
        "-}",
    };
    EXPECT_EQ(got, expected);
    // The total counts the rows that pass the filter, not the six stored ones.
    EXPECT_EQ(CAMTMT940::iBANKtotal.load(), 3);

    // HTML dates the opening balance on the first row shown, 2 January, where the MT940 form above
    // has 1 January; the amount is the same.
    const std::string html = ExportBytes("96");
    EXPECT_TRUE(contains(html, "Opening balance on <span class=\"bold\">2024-01-02</span></td>\r\n"
                               "\t\t\t<td class =\"alignR bold\">110.00 C</td>"));
    EXPECT_TRUE(contains(html, "Closing balance on <span class=\"bold\">2024-01-04</span></td>\r\n"
                               "\t\t\t<td class =\"alignR bold\">83.00 C</td>"));
    EXPECT_FALSE(contains(html, "NL02"));
    const std::string ofx = ExportBytes("11");
    EXPECT_TRUE(contains(ofx, "<DTSTART>20240102120000\r\n"));
    EXPECT_TRUE(contains(ofx, "<BALAMT>83.00\r\n"));
    // The XXXX row of 4 January is a debit in OFX as well.
    EXPECT_TRUE(contains(ofx, "<TRNTYPE>DEBIT\r\n            <DTPOSTED>20240104120000"));
}

// A database without transactions is no error: each form still finishes, HTML and OFX with an
// empty frame and MT940 with a file of zero bytes. Compare ExportFailures, where the database
// itself is missing.
TEST_F(Exports, NoRows)
{
    testsupport::StatementDbBuilder db(dataFile());
    const std::string html = ExportBytes("96");
    EXPECT_TRUE(contains(html, "</head>\r\n<body>\r\n</body>\r\n</html>\r\n"));
    EXPECT_TRUE(CAMTMT940::bBANKklaar.load());
    EXPECT_EQ(CAMTMT940::iBANKtotal.load(), 0);
    const std::string ofx = ExportBytes("11");
    EXPECT_TRUE(contains(ofx, "  <BANKMSGSRSV1>\r\n  </BANKMSGSRSV1>\r\n</OFX>\r\n"));
    const fs::path mt940 = outFolder() / "empty.txt";
    // Run as a job with its own target, because the test has to see that the file exists even with
    // nothing in it.
    RunExportJob("20", 1, mt940);
    EXPECT_TRUE(fs::exists(mt940));
    EXPECT_EQ(fs::file_size(mt940), 0u);
    EXPECT_TRUE(CAMTMT940::bJOBsucceeded.load());
}

struct FailureCase
{
    // Becomes the last part of the test's name, so it must be unique and may hold only characters
    // that GoogleTest accepts there.
    const char *name;
    const char *code;
    int64_t bank;
};

class ExportFailures : public writertest::WriterTest,
                       public ::testing::WithParamInterface<FailureCase>
{
};

// The steps build on each other and their order matters. The first two need a target that does not
// exist yet; the later ones put an old target there and check that a broken export leaves it
// alone. Data file, output folder and the static CAMTMT940 state are shared by all steps.
TEST_P(ExportFailures, LeaveNoFileOrTheOldOne)
{
    const FailureCase c = GetParam();
    const fs::path target = outFolder() / "target";

    // No statement database: a message, no file, a finished writer.
    RunExportJob(c.code, c.bank, target);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(contains(CAMTMT940::sERROR.Get(), "geen bankgegevens geladen"))
        << CAMTMT940::sERROR.Get();
    // The writer counts as finished although the job did not succeed. An export that breaks off
    // halfway, further down, leaves this flag false.
    EXPECT_TRUE(CAMTMT940::bBANKklaar.load());
    EXPECT_FALSE(CAMTMT940::bJOBsucceeded.load());

    // One that does not open.
    platform::WriteFileBytes(dataFile(), std::string(4096, 'z'));
    RunExportJob(c.code, c.bank, target);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(contains(CAMTMT940::sERROR.Get(), "kon niet worden geopend"))
        << CAMTMT940::sERROR.Get();

    // A booking date that is not a date: the job names it, the old target stays.
    fs::remove(dataFile());
    writertest::BuildExportData(dataFile());
    {
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        // 30 February has the right shape, so a check of the pattern alone would let it through;
        // only a check against the calendar finds it.
        ASSERT_TRUE(db.Execute("UPDATE Transactions SET BookgDt = '2022-02-30' WHERE StmtIBAN = "
                               "'NL04BANK0000000004'"));
    }
    // Known content, so that a target that was emptied or partly overwritten shows up as well as
    // one that was removed.
    platform::WriteFileBytes(target, "oud");
    RunExportJob(c.code, c.bank, target);
    EXPECT_EQ(writertest::FileText(target), "oud");
    // Also in the middle of a statement, where the lines show no date of their own.
    {
        // Kept because the next run replaces the error text; it is compared again at the end of
        // this block.
        const std::string firstError = CAMTMT940::sERROR.Get();
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        // This account gets a valid date for now, so that the export can't stop on it and the
        // error must come from the other rows.
        ASSERT_TRUE(db.Execute("UPDATE Transactions SET BookgDt = '2022-02-01' WHERE StmtIBAN = "
                               "'NL04BANK0000000004'"));
        // The first ten characters are still a valid date; the trailing "x" must be enough to
        // refuse it.
        ASSERT_TRUE(db.Execute(
            "UPDATE Transactions SET BookgDt = '2021-12-21x' WHERE BookgDt = '2021-12-21'"));
        // Closed before the job opens the same file; the object connects again afterwards to put
        // the data back.
        db.Close();
        RunExportJob(c.code, c.bank, target);
        EXPECT_EQ(writertest::FileText(target), "oud");
        EXPECT_TRUE(contains(CAMTMT940::sERROR.Get(), "2021-12-21x")) << CAMTMT940::sERROR.Get();
        ASSERT_TRUE(db.Connect());
        ASSERT_TRUE(db.Execute("UPDATE Transactions SET BookgDt = '2022-02-30' WHERE StmtIBAN = "
                               "'NL04BANK0000000004'"));
        ASSERT_TRUE(db.Execute(
            "UPDATE Transactions SET BookgDt = '2021-12-21' WHERE BookgDt = '2021-12-21x'"));
        db.Close();
        RunExportJob(c.code, c.bank, target);
        // With the data back as it was, the message must be the same again, without a trace of the
        // run in between.
        EXPECT_EQ(CAMTMT940::sERROR.Get(), firstError);
    }
    const std::string error = CAMTMT940::sERROR.Get();
    EXPECT_TRUE(contains(error, "De export is afgebroken door een fout")) << error;
    EXPECT_TRUE(contains(error, "NL04BANK0000000004")) << error;
    // The message has to lead the user to the place: the statement number and account here, the
    // refused date below.
    EXPECT_TRUE(contains(error, "Afschrift 1 van rekening NL04BANK0000000004")) << error;
    EXPECT_TRUE(contains(error, "2022-02-30")) << error;
    EXPECT_FALSE(CAMTMT940::bBANKklaar.load());
    EXPECT_FALSE(CAMTMT940::bJOBsucceeded.load());
    // The old target is the only file allowed in the folder after the broken runs.
    for (const auto &entry : fs::directory_iterator(outFolder()))
        EXPECT_EQ(entry.path().filename(), "target") << "a temporary file was left";

    // A target that cannot be written.
    fs::remove(dataFile());
    // Sound data again, so that the only cause of failure left is the target, whose folder
    // "missing" was never made.
    writertest::BuildExportData(dataFile());
    RunExportJob(c.code, c.bank, outFolder() / "missing" / "target");
    EXPECT_FALSE(CAMTMT940::sERROR.Empty());
    EXPECT_FALSE(CAMTMT940::bJOBsucceeded.load());
}

// One case for each kind of export, as every writer has to leave the target alone by itself. MT940
// runs in form 3 and camt in the layout of bank 4.
INSTANTIATE_TEST_SUITE_P(Writers, ExportFailures,
                         ::testing::Values(FailureCase{"html", "96", 1},
                                           FailureCase{"ofx", "11", 1},
                                           FailureCase{"mt940", "20", 3},
                                           FailureCase{"camt", "10", 4}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
