// The ODS path of the result export: the package, its fixed parts, the
// content part in memory, in a file and streamed into the package, read back
// by zipfile, xmllint and odfpy.
#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/errors.h"
#include "platform/files.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "support/DataFolder.h"
#include "writers/ODSwrite.h"
#include "writers/SpreadsheetFixtures.h"
#include "writers/SpreadsheetTools.h"

namespace fs = std::filesystem;
using sheettest::Find;

namespace {

// A table whose odd columns have type 5 and even columns type 1. Each cell is row times 10 plus
// column, so row 2, column 3 holds 23; up to nine columns no value occurs twice.
DatasetRef numbers(int rows, int cols)
{
    auto ds = std::make_shared<Dataset>();
    for (int c = 1; c <= cols; ++c)
        ds->AddHead("K" + std::to_string(c), c % 2 ? 5 : 1);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            ds->AddCell(std::to_string(r * 10 + c), r, c);
    return ds;
}

std::string readFile(const fs::path &p)
{
    return platform::ReadFileBytes(p);
}

// Counts the places where the text occurs. The search resumes one byte after each hit, so
// overlapping hits count too.
size_t count(const std::string &s, const std::string &what)
{
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

// Each test works in a fresh data folder named after itself, so files of one test cannot disturb
// the directory checks of another.
class SpreadsheetOdsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir_ = testsupport::UseFreshDataFolder(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // Writes one package and keeps the row count for the test to check. A low spoolAbove sends
    // even a small table down the path for large ones.
    void writeOds(const DatasetRef &ds, const fs::path &target, int64_t spoolAbove = 500000)
    {
        ODSwrite w;
        w.datasetIN = ds;
        w.fODSfileOUT = platform::FolderItem(target);
        w.spoolAbove = spoolAbove;
        w.maakODSbestand();
        EXPECT_FALSE(w.CONTENTinFILE);
        rows_ = w.iRowCount.load();
    }

    fs::path dir_;
    int64_t rows_ = 0;
};

TEST_F(SpreadsheetOdsTest, ThePackageHoldsSixMembersWithMimetypeFirstAndStored)
{
    const fs::path target = dir_ / "lijst.ods";
    {
        // The target already exists and is no archive, so the writer has to replace it as a whole
        // and not add to it.
        std::ofstream(target) << "een oud bestand, geen archief";
    }
    writeOds(sheettest::MixedTable(), target);
    EXPECT_EQ(rows_, 4);
    EXPECT_EQ(sheettest::ZipMembers(target),
              (std::vector<std::string>{"mimetype", "META-INF/", "META-INF/manifest.xml",
                                        "meta.xml", "styles.xml", "content.xml"}));
    const std::string bytes = readFile(target);
    // A local zip header takes 30 bytes, the name mimetype 8 and the media type 46, together 84.
    // The fixed offsets below rely on this layout, which lets a program recognise the format from
    // the first bytes without unpacking anything.
    ASSERT_GT(bytes.size(), 84u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_EQ(bytes.substr(8, 2), std::string("\0\0", 2));  // stored
    EXPECT_EQ(bytes.substr(28, 2), std::string("\0\0", 2)); // no extra field
    EXPECT_EQ(bytes.substr(30, 8), "mimetype");
    EXPECT_EQ(bytes.substr(38, 46), "application/vnd.oasis.opendocument.spreadsheet");
    if (sheettest::HaveProgram("unzip")) {
        // Starts at a value that fails the check, so a program that never ran cannot pass as a
        // success.
        int rc = -1;
        sheettest::Run({"unzip", "-tq", target.string()}, &rc);
        EXPECT_EQ(rc, 0);
    }
    if (sheettest::HaveProgram("xmllint")) {
        for (const char *part :
             {"META-INF/manifest.xml", "meta.xml", "styles.xml", "content.xml"}) {
            const fs::path out = dir_ / (std::string("part-") + fs::path(part).filename().string());
            {
                // The stream is a temporary that closes at the end of this statement, so xmllint
                // finds the complete part on disk.
                std::ofstream(out, std::ios::binary) << sheettest::ZipMember(target, part);
            }
            int rc = -1;
            sheettest::Run({"xmllint", "--noout", out.string()}, &rc);
            EXPECT_EQ(rc, 0) << part;
        }
    }
    // Nothing else is left beside the package.
    std::vector<std::string> names;
    // Only names that begin like the target are gathered, because the extracted parts are in the
    // same folder. A leftover with a suffix or another extension after lijst would show up here.
    for (const auto &e : fs::directory_iterator(dir_))
        if (e.path().filename().string().rfind("lijst", 0) == 0)
            names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"lijst.ods"});
}

TEST_F(SpreadsheetOdsTest, FixedParts)
{
    ODSwrite w;
    EXPECT_EQ(w.ODSmaakMinetype(), "application/vnd.oasis.opendocument.spreadsheet");
    struct Part
    {
        std::string text;
        size_t lines;
        const char *root;
    } parts[] = {{w.ODSmaakMetaXML(), 10, "<office:document-meta "},
                 {w.ODSmaakStyles(), 34, "<office:document-styles "},
                 {w.ODSmaakManifest(), 9, "<manifest:manifest "}};
    for (const Part &p : parts) {
        // The parts end without a line break, so the number of lines is one more than the number
        // of breaks.
        EXPECT_EQ(count(p.text, "\r\n") + 1, p.lines) << p.root;
        // Equal counts mean that no LF stands without its CR.
        EXPECT_EQ(count(p.text, "\n"), count(p.text, "\r\n")) << p.root;
        EXPECT_NE(p.text.back(), '\n');
        EXPECT_EQ(
            p.text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n", 0),
            0u);
        EXPECT_NE(p.text.find("\r\n" + std::string(p.root)), std::string::npos);
    }
    // The time stamp: UTC, two digits a field, the same in both elements.
    EXPECT_NE(ODSwrite::MetaXML(1614917169)
                  .find( // 2021-03-05 04:06:09 UTC
                      "\r\n<meta:creation-date>2021-03-05T04:06:09Z</meta:creation-date>\r\n"
                      "<dc:date>2021-03-05T04:06:09Z</dc:date>\r\n"),
              std::string::npos);
    std::smatch m;
    const std::string meta = w.ODSmaakMetaXML();
    // This text carries a time the test does not set, so only its pattern is checked and that both
    // elements agree. The exact text is compared below with a fixed time, in which month, day,
    // hour, minute and second are all below ten and so show the leading zeros.
    ASSERT_TRUE(std::regex_search(
        meta, m, std::regex("<meta:creation-date>([0-9T:-]+Z)</meta:creation-date>")));
    EXPECT_NE(meta.find("<dc:date>" + m[1].str() + "</dc:date>"), std::string::npos);
    const std::string manifest = w.ODSmaakManifest();
    EXPECT_EQ(manifest,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<manifest:manifest "
              "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">\r\n"
              "<manifest:file-entry manifest:full-path=\"/\" "
              "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>\r\n"
              "<manifest:file-entry manifest:full-path=\"styles.xml\" "
              "manifest:media-type=\"text/xml\"/>\r\n"
              "<manifest:file-entry manifest:full-path=\"content.xml\" "
              "manifest:media-type=\"text/xml\"/>\r\n"
              "<manifest:file-entry manifest:full-path=\"meta.xml\" "
              "manifest:media-type=\"text/xml\"/>\r\n"
              "<manifest:file-entry manifest:full-path=\"mimetype\" "
              "manifest:media-type=\"text/plain\"/>\r\n"
              "<manifest:file-entry manifest:full-path=\"META-INF/manifest.xml\" "
              "manifest:media-type=\"text/xml\"/>\r\n"
              "</manifest:manifest>");
    EXPECT_EQ(ODSwrite::MetaXML(1614917169),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<office:document-meta "
              "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
              "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
              "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
              "xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.1\">\r\n"
              "<office:meta>\r\n<meta:generator>Quorvane</meta:generator>\r\n"
              "<meta:initial-creator>Quorvane</meta:initial-creator>\r\n"
              "<dc:creator>Quorvane</dc:creator>\r\n"
              "<meta:creation-date>2021-03-05T04:06:09Z</meta:creation-date>\r\n"
              "<dc:date>2021-03-05T04:06:09Z</dc:date>\r\n</office:meta>\r\n"
              "</office:document-meta>");
    // Each search starts at the previous hit, so the entries must appear in this order and not
    // merely be present.
    size_t at = 0;
    for (const char *path :
         {"\"/\"", "\"styles.xml\"", "\"content.xml\"", "\"meta.xml\"",
          "\"mimetype\" manifest:media-type=\"text/plain\"", "\"META-INF/manifest.xml\""}) {
        const size_t next = manifest.find(std::string("manifest:full-path=") + path, at);
        ASSERT_NE(next, std::string::npos) << path;
        at = next;
    }
}

TEST_F(SpreadsheetOdsTest, ContentLines)
{
    ODSwrite w;
    auto three = numbers(10, 3);
    w.datasetIN = three;
    const std::string c = w.ODSmaakContent();
    EXPECT_EQ(w.iRowCount.load(), 10);
    EXPECT_EQ(count(c, "\r\n"), count(c, "\n"));
    EXPECT_EQ(c.substr(c.size() - 2), "\r\n");
    // Three cells and a filler of 16380 make 16383 columns, one less than the 16384 of the sheet.
    // There are eleven fillers: one for the heads and one for each of the ten rows.
    EXPECT_EQ(count(c, "<table:table-cell table:number-columns-repeated=\"16380\"/>\r\n"), 11u);
    // The closing filler stands for the unused rows: 1048574 less the ten data rows is 1048564.
    // The head row is already accounted for in the 1048574, which is the filler of a table without
    // data.
    EXPECT_NE(c.find("<table:table-row table:number-rows-repeated=\"1048564\" "
                     "table:style-name=\"ro1\">\r\n"
                     "<table:table-cell table:number-columns-repeated=\"16384\"/>\r\n"
                     "</table:table-row>\r\n</table:table>\r\n</office:spreadsheet>\r\n"
                     "</office:body>\r\n</office:document-content>\r\n"),
              std::string::npos);
    // The first data row shows both kinds: column 1 has type 5 and becomes a float with its value
    // as an attribute, column 2 has type 1 and becomes a string with text only.
    EXPECT_NE(c.find("\r\n<table:table-row table:style-name=\"ro1\">\r\n"
                     "<table:table-cell office:value-type=\"float\" office:value=\"11\" "
                     "table:style-name=\"ce1\"><text:p>11</text:p></table:table-cell>\r\n"
                     "<table:table-cell office:value-type=\"string\" table:style-name=\"ce1\">"
                     "<text:p>12</text:p></table:table-cell>\r\n"),
              std::string::npos);
    EXPECT_NE(c.find("<table:table table:name=\"Blad1\" table:style-name=\"ta1\">\r\n"
                     "<table:table-column table:style-name=\"co1\" "
                     "table:number-columns-repeated=\"16384\" "
                     "table:default-cell-style-name=\"ce1\"/>\r\n"
                     "<table:table-row table:style-name=\"ro1\">\r\n"
                     "<table:table-cell office:value-type=\"string\" table:style-name=\"ce2\">"
                     "<text:p>K1</text:p></table:table-cell>\r\n"),
              std::string::npos);
    // In order: 26 lines before the table, 3 for the table, its columns and the opening of the
    // head row, 3 head cells, 2 for its filler and close, 6 for each data row, 4 up to the end of
    // the table and 3 closing tags. That makes 101, so a stray or missing line break is noticed.
    EXPECT_EQ(count(c, "\r\n"), 26u + 3 + 3 + 2 + 10 * 6 + 4 + 3);

    // No columns and no cells; cells without columns; a short last row.
    struct Case
    {
        DatasetRef ds;
        int64_t rows;
        std::vector<std::string> present;
    };
    // Cells without any head cannot form rows, so the expected count is 0 and the row filler is
    // that of an empty table.
    auto columnless = std::make_shared<Dataset>();
    columnless->sData = {"x", "y"};
    auto shortLast = numbers(2, 3);
    // The cells lie row after row in sData, so this drops row 2, column 3. The row still counts,
    // ends after 22 and gets a filler one wider: 16383 less 2 is 16381.
    shortLast->sData.pop_back();
    Case cases[] = {
        {std::make_shared<Dataset>(),
         0,
         {"<table:table-row table:style-name=\"ro1\">\r\n"
          "<table:table-cell table:number-columns-repeated=\"16383\"/>\r\n</table:table-row>\r\n",
          "table:number-rows-repeated=\"1048574\""}},
        {columnless, 0, {"table:number-rows-repeated=\"1048574\""}},
        {shortLast,
         2,
         {"<text:p>22</text:p></table:table-cell>\r\n"
          "<table:table-cell table:number-columns-repeated=\"16381\"/>\r\n</table:table-row>\r\n"
          "<table:table-row table:number-rows-repeated=\"1048572\""}},
    };
    for (const Case &k : cases) {
        ODSwrite v;
        v.datasetIN = k.ds;
        const std::string text = v.ODSmaakContent();
        EXPECT_EQ(v.iRowCount.load(), k.rows);
        for (const std::string &p : k.present)
            EXPECT_NE(text.find(p), std::string::npos) << p;
    }

    // A filler below one cell is left out; wider than a sheet is refused.
    auto wide = std::make_shared<Dataset>();
    // With 16383 heads the column filler comes to zero. A repeat count of 0 or below is not valid
    // in the format, so the element has to be absent.
    for (int i = 0; i < 16383; ++i)
        wide->AddHead("k", 0);
    wide->AddCell("", 1, 16383);
    w.datasetIN = wide;
    const std::string wideText = w.ODSmaakContent();
    EXPECT_EQ(wideText.find("number-columns-repeated=\"0\""), std::string::npos);
    EXPECT_EQ(wideText.find("number-columns-repeated=\"-"), std::string::npos);
    // Two more heads bring the table to 16385 columns, one past the 16384 a sheet has. The width
    // of exactly 16384 is not tried here.
    wide->AddHead("k", 0);
    wide->AddHead("k", 0);
    w.datasetIN = wide;
    EXPECT_THROW(w.ODSmaakContent(), platform::RuntimeException);
}

TEST_F(SpreadsheetOdsTest, EscapingAndRepair)
{
    // The input is plain text and not markup, so an ampersand is escaped even where it already
    // begins an entity. CR and LF become character references because an XML parser turns a
    // literal CR LF into a single LF. The control characters and the NUL disappear, and the
    // explicit length 7 keeps the z behind the NUL in the input.
    struct Case
    {
        std::string in, out;
    } escapes[] = {
        {"a<b&c>d", "a&lt;b&amp;c&gt;d"},
        {"\"'", "&quot;&apos;"},
        {"\r\n\t", "&#xD;&#xA;\t"},
        {std::string("x\x1A\x01\x1Fy\0z", 7), "xyz"},
        {"&amp;", "&amp;amp;"},
        {"\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD", "\xEF\xBF\xBD"}, // U+FFFE, U+FFFF go
        {"", ""},
    };
    for (const Case &c : escapes)
        EXPECT_EQ(ODSwrite::escapeXMLdata(c.in), c.out) << c.in;
    ODSwrite w;
    // Bytes that are not valid UTF-8 are dropped and not replaced by a mark. Only the broken part
    // goes: after the lead byte C3 the byte 28 is no continuation, so C3 is removed and 28 stays
    // as an opening parenthesis. A sequence cut off by the end of the text goes whole.
    Case repairs[] = {
        {"", ""},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\x41\x80\x42", "\x41\x42"},
        {"\x41\xC3\x28\x42", "\x41\x28\x42"},
        {"\x41\xE2\x82", "\x41"},
        {"\xFE\xFF", ""},
        {"\x41\xC0\x80\x42", "\x41\x42"},
        {"\xF8\x88\x80\x80\x80", ""}, // five bytes: never valid
        {"\xED\xA0\x80", ""},         // a surrogate
        {"\xE0\x80\xAF", ""},         // an overlong form
        {"a\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x80"},
    };
    for (const Case &c : repairs)
        EXPECT_EQ(w.MakeValidUTF8(c.in, false), c.out) << c.in;
    // With true as second argument the pair C0 80, an overlong form of NUL, becomes one NUL byte;
    // with false it was dropped above. The expected text needs its length 3 because of that NUL.
    EXPECT_EQ(w.MakeValidUTF8("\x41\xC0\x80\x42", true), std::string("\x41\0\x42", 3));
}

TEST_F(SpreadsheetOdsTest, CellsReadBackWithOdfpy)
{
    if (!sheettest::HavePythonModule("odf"))
        GTEST_SKIP() << "python3-odf is not installed (scripts/setup)";
    // Copied into a string, because a later setlocale call may overwrite the text the pointer
    // refers to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // A locale with a decimal comma shows whether the writer lets it into the stored values. Where
    // it is not installed the call changes nothing and the test goes on with a point.
    const bool comma = std::setlocale(LC_ALL, "nl_NL.UTF-8") != nullptr;
    const fs::path target = dir_ / "cellen.ods";
    writeOds(sheettest::MixedTable(), target);
    // Restored right after the write, so that the locale is in force for the writer alone.
    std::setlocale(LC_ALL, before.c_str());
    const auto cells = sheettest::OdsCells(target);
    // Only the displayed text follows the locale: -1234.50 stays the stored value while the cell
    // may show -1234,50.
    const std::string dec = comma ? "," : ".";
    // Row 0 holds the heads, so data row 1 is at 1, while columns count from 0. In the count
    // column 1.234e-05 is rounded to 0. In the text with line breaks the helper shows LF as a
    // backslash and n, while CR and TAB come through as they are and the two control characters
    // are gone.
    struct Case
    {
        std::string at, expected; // "row|col|" -> "type|value|text"; "" for no value
    } cases[] = {
        {"0|1|", "string||Tekst & <kop>"},
        {"0|6|", "string||Zes"},
        {"1|0|", ""}, // type 0
        {"1|6|", ""}, // type 6
        {"1|1|", "string||a & <b> \"c\" 'd'"},
        {"1|2|", "string||12,50"}, // not a number as a whole: its text, not 12
        {"1|3|", "date|2021-03-05|05-03-2021"},
        {"1|4|", "string||C1"},
        {"1|5|", "float|7|7"},
        {"2|1|", ""},
        {"2|2|", ""},
        {"2|3|", ""},
        {"2|5|", ""},
        {"3|1|", "string||r1\r\\nr2\tt"},
        {"3|2|", "string||letters"},    // not 0
        {"3|3|", "string||geen datum"}, // no date: its text
        {"3|5|", "float|0|0"},
        {"4|1|", "string||bad ( utf"},
        {"4|2|", "float|-1234.50|-1234" + dec + "50"},
        {"4|5|", "float|-3|-3"},
    };
    for (const Case &c : cases) {
        // A cell expected to be without value must have no line at all, for which an empty result
        // is the sign.
        const std::string line = Find(cells, "Blad1|" + c.at);
        EXPECT_EQ(line, c.expected.empty() ? "" : "Blad1|" + c.at + c.expected) << c.at;
    }
}

TEST_F(SpreadsheetOdsTest, MemoryAndFileVariantsGiveTheSameBytes)
{
    auto ds = sheettest::MixedTable();
    ODSwrite w;
    w.datasetIN = ds;
    // The content made in memory is the reference for the spooled file and for both packages
    // below.
    const std::string memory = w.ODSmaakContent();
    w.fContentFile = platform::FolderItem(dir_ / "spool.xml");
    w.ODSmaakContentfile();
    EXPECT_EQ(readFile(dir_ / "spool.xml"), memory);

    // Tables of two rows: the spooled content splits, rows stay whole, and
    // a table that filled up is followed by one more.
    w.datasetIN = numbers(4, 3);
    // Four rows at two a table give tables of 2, 2 and 0 rows.
    w.tableRows = 2;
    w.ODSmaakContentfile();
    const std::string split = readFile(dir_ / "spool.xml");
    EXPECT_EQ(w.iRowCount.load(), 4);
    // The blank at the end of the pattern keeps table rows, columns and cells out of the count.
    EXPECT_EQ(count(split, "<table:table "), 3u);
    EXPECT_NE(split.find("table:name=\"Blad3\""), std::string::npos);
    // Each full table has a row filler of 1048574 less 2, and the empty last one keeps 1048574.
    // The heads are repeated in all three.
    EXPECT_EQ(count(split, "table:number-rows-repeated=\"1048572\""), 2u);
    EXPECT_EQ(count(split, "table:number-rows-repeated=\"1048574\""), 1u);
    EXPECT_EQ(count(split, "<text:p>K1</text:p>"), 3u);
    if (sheettest::HaveProgram("xmllint")) {
        int rc = -1;
        sheettest::Run({"xmllint", "--noout", (dir_ / "spool.xml").string()}, &rc);
        EXPECT_EQ(rc, 0);
    }

    // The package holds the same content, small or above the split size, and
    // its content part streams into the archive: no copy of the table is left
    // in the data folder.
    const fs::path small = dir_ / "klein.ods", large = dir_ / "groot.ods";
    writeOds(ds, small);
    // The limit of 5 lies below the 28 cells of this table, so it takes the path for large tables.
    // Its row count stays far under the default table size, so the content must still equal the
    // unsplit one.
    writeOds(ds, large, 5);
    EXPECT_FALSE(fs::exists(dir_ / "content.xml"));
    EXPECT_EQ(sheettest::ZipMember(small, "content.xml"), memory);
    EXPECT_EQ(sheettest::ZipMember(large, "content.xml"), memory);
    // Above the split size the package splits its tables as the file variant does.
    const fs::path split4 = dir_ / "gesplitst.ods";
    ODSwrite s;
    s.datasetIN = numbers(4, 3);
    s.fODSfileOUT = platform::FolderItem(split4);
    // Twelve cells exceed this limit. With the same data and table size as the spool file above,
    // the bytes can be compared directly.
    s.spoolAbove = 5;
    s.tableRows = 2;
    s.maakODSbestand();
    EXPECT_EQ(sheettest::ZipMember(split4, "content.xml"), split);
}

TEST_F(SpreadsheetOdsTest, AFailureKeepsTheOldTargetAndLeavesNoTemporaryFile)
{
    // The subfolder makes map.ods a folder that is not empty, which a finished file cannot
    // replace. The other target lies in a folder that does not exist, so the two cases fail for
    // different reasons.
    fs::create_directories(dir_ / "map.ods" / "inhoud");
    for (const fs::path &target : {dir_ / "ontbreekt" / "x.ods", dir_ / "map.ods"}) {
        ODSwrite w;
        w.datasetIN = sheettest::MixedTable();
        w.fODSfileOUT = platform::FolderItem(target);
        try {
            w.maakODSbestand();
            ADD_FAILURE() << "no error for " << target;
        } catch (const platform::IOException &e) {
            // The message has to name the target the caller asked for; the name of a temporary
            // file alone would not do.
            EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
        }
        EXPECT_FALSE(w.CONTENTinFILE);
    }
    // The folder in the way must survive with its contents, since a failed write may not clear its
    // target first.
    EXPECT_TRUE(fs::is_directory(dir_ / "map.ods" / "inhoud"));
    for (const auto &e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

// A cancel while the content part streams into the archive: the old target
// stays, and no temporary file or spool file is left.
TEST_F(SpreadsheetOdsTest, ACancelWhileTheContentStreamsKeepsTheOldTarget)
{
    const fs::path target = dir_ / "oud.ods";
    {
        std::ofstream(target) << "het oude bestand";
    }
    // The flag is set before the write begins, so the cancel does not depend on timing and the
    // first check of the flag ends the job.
    std::atomic<bool> stop{true};
    ODSwrite w;
    w.datasetIN = numbers(50, 3);
    w.fODSfileOUT = platform::FolderItem(target);
    w.SetStopFlag(&stop);
    EXPECT_THROW(w.maakODSbestand(), CAMTMT940::JobCancelled);
    EXPECT_EQ(readFile(target), "het oude bestand");
    // Apart from the old target only main.sqlite may be in the folder, so a leftover under
    // whatever other name fails the test.
    for (const auto &e : fs::directory_iterator(dir_))
        EXPECT_TRUE(e.path().filename() == "oud.ods" || e.path().filename() == "main.sqlite")
            << e.path();
}

TEST_F(SpreadsheetOdsTest, AMillionRowsSplitAfter999999)
{
    auto ds = std::make_shared<Dataset>();
    ds->AddHead("Leeg", 0);
    // Filled directly, without a million calls of AddCell. With a single head each cell is a row,
    // and type 0 makes every one of them an empty cell element.
    ds->sData.assign(1000000, std::string());
    ODSwrite w;
    w.datasetIN = ds;
    w.fContentFile = platform::FolderItem(dir_ / "groot.xml");
    w.ODSmaakContentfile();
    EXPECT_EQ(w.iRowCount.load(), 1000000);
    const std::string c = readFile(dir_ / "groot.xml");
    const size_t blad2 = c.find("table:name=\"Blad2\"");
    ASSERT_NE(blad2, std::string::npos);
    // The second table holds one row and is not full, so no third one follows it.
    EXPECT_EQ(c.find("table:name=\"Blad3\""), std::string::npos);
    // The pattern matches neither the head, which has text, nor the fillers, which carry a repeat
    // count. What is counted is therefore data rows only: 999999 before the second table and 1
    // after its start.
    EXPECT_EQ(count(c.substr(0, blad2), "<table:table-cell/>"), 999999u);
    EXPECT_EQ(count(c.substr(blad2), "<table:table-cell/>"), 1u);
    // The row fillers follow from the split: 1048574 less 999999 is 48575 for the first table, and
    // less 1 is 1048573 for the second.
    EXPECT_NE(c.find("table:number-rows-repeated=\"48575\""), std::string::npos);
    EXPECT_NE(c.find("table:number-rows-repeated=\"1048573\""), std::string::npos);
    fs::remove(dir_ / "groot.xml");
}

} // namespace
