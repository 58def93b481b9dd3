/*
 * Checks how CAMTMT940 derives a bank file's type code from its content: "10" for CAMT, "11" for
 * OFX, "20" for MT940, "30" for CODA and "00" for anything else. The tests enter at three levels:
 * an index into the shared list fBankFiles, a single file, and the leading bytes alone. Fixtures
 * cover realistic files, while files and strings built here pin down the exact byte limits.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>

#include "platform/files.h"
#include "statements/CAMTMT940.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

fs::path fixture(const std::string &name)
{
    return fs::path(SALDIVO_FIXTURES) / "statements" / name;
}

// Every call shares one folder, so a later case that uses the same name overwrites the earlier
// file.
fs::path scratch(const std::string &name)
{
    fs::path dir = testsupport::home() / "detection";
    fs::create_directories(dir);
    return dir / name;
}

struct FixtureCase
{
    const char *file;
    const char *type;
};

// Readable and stable in test names and listings (not the struct's raw bytes).
void PrintTo(const FixtureCase &c, std::ostream *os)
{
    *os << c.file << " -> " << c.type;
}

// A test name of letters, digits and "_" from a text.
std::string nameOf(std::string text)
{
    for (char &ch : text)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return text;
}

class DetectFixture : public ::testing::TestWithParam<FixtureCase>
{
};

TEST_P(DetectFixture, GivesTypeFromContent)
{
    // sGetTypeBank looks its file up in this static list, so each case replaces the whole list and
    // asks for index 0.
    CAMTMT940::fBankFiles = {platform::FolderItem(fixture(GetParam().file))};
    EXPECT_EQ(CAMTMT940::sGetTypeBank(0), GetParam().type) << GetParam().file;
}

// GoogleTest accepts only letters, digits and "_" in these names and requires them to be unique,
// so two file names must not become equal in nameOf. For example, coda_v2.cod becomes coda_v2_cod.
// A file that does not exist yields "00" like an unrecognised one, not an error.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, DetectFixture,
    ::testing::Values(FixtureCase{"camt053_root.xml", "10"},      // root element + group header
                      FixtureCase{"camt053_namespace.xml", "10"}, // namespace, split lines
                      FixtureCase{"camt054.xml", "10"},           // namespace only
                      FixtureCase{"camt052_oneline.xml", "10"},   // root + header adjacent
                      FixtureCase{"camt052_multiline.xml", "10"}, // namespace, split lines
                      FixtureCase{"camt052_no_namespace_multiline.xml", "00"},
                      FixtureCase{"camt053_with_mt940_text.xml", "10"}, // CAMT tests come first
                      FixtureCase{"statement.ofx", "11"},
                      FixtureCase{"ofx_xml_header.ofx", "00"},        // header 100 but not SGML
                      FixtureCase{"mt940_named.xml", "20"},           // extension plays no part
                      FixtureCase{"mt940_without_account.sta", "00"}, // :20: alone
                      FixtureCase{"coda_v2.cod", "30"},
                      FixtureCase{"coda_v1.cod", "00"},  // version byte 1
                      FixtureCase{"coda_bom.cod", "00"}, // shifted by a byte-order mark
                      FixtureCase{"empty.txt", "00"}, FixtureCase{"does_not_exist.xml", "00"}),
    [](const auto &info) { return nameOf(info.param.file); });

// Where a marker stands relative to the 5000-byte window (0-based offsets).
struct WindowCase
{
    size_t offset;
    const char *marker;
    const char *type;
};

void PrintTo(const WindowCase &c, std::ostream *os)
{
    *os << c.marker << " at " << c.offset << " -> " << c.type;
}

class DetectWindow : public ::testing::TestWithParam<WindowCase>
{
};

TEST_P(DetectWindow, SeesOnlyTheFirst5000Bytes)
{
    const auto &c = GetParam();
    std::string bytes = ":20:REF\n";
    // Pads the 8-byte start up to the offset, so the marker's first byte lands exactly there. The
    // :20: at the start gives "00" on its own, which leaves the marker to decide the result.
    bytes.resize(c.offset, 'x');
    bytes += c.marker;
    // The tail takes the file past 5000 bytes, so a marker that is cut off is cut by the window
    // and not by the end of the file.
    bytes += std::string(200, 'x');
    fs::path p = scratch("window.sta");
    platform::WriteFileBytes(p, bytes);
    EXPECT_EQ(CAMTMT940::TypeOfFile(platform::FolderItem(p)), c.type)
        << c.offset << " " << c.marker;
}

// A marker counts only when its last byte is inside the window. ":25:" has 4 bytes, so 4996 + 4 =
// 5000 just fits and 4997 misses by one; "xsd:camt.053" has 12, so 4988 fits and 4989 does not.
INSTANTIATE_TEST_SUITE_P(Window, DetectWindow,
                         ::testing::Values(WindowCase{4996, ":25:", "20"},
                                           WindowCase{4997, ":25:", "00"},
                                           WindowCase{4988, "xsd:camt.053", "10"},
                                           WindowCase{4989, "xsd:camt.053", "00"}),
                         [](const auto &info) {
                             return nameOf(std::string(info.param.marker) + "_at_" +
                                           std::to_string(info.param.offset));
                         });

TEST(Detect, ByteFilesWithoutMarkersAreUnknown)
{
    std::string binary;
    // 6000 bytes fill the whole window and run through all 256 byte values, zero bytes included.
    for (int i = 0; i < 6000; ++i)
        binary += char(i % 256);
    fs::path bin = scratch("binary.xml");
    platform::WriteFileBytes(bin, binary);
    EXPECT_EQ(CAMTMT940::TypeOfFile(platform::FolderItem(bin)), "00");

    // UTF-16: the markers are not single-byte text.
    std::string utf16 = "\xff\xfe";
    for (char ch :
         std::string("<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">"))
        utf16 += std::string{ch, '\0'};
    fs::path u16 = scratch("utf16.xml");
    platform::WriteFileBytes(u16, utf16);
    EXPECT_EQ(CAMTMT940::TypeOfFile(platform::FolderItem(u16)), "00");

    EXPECT_EQ(CAMTMT940::TypeOfFile(platform::FolderItem(testsupport::home())), "00"); // a folder
}

TEST(Detect, CodaNeedsTheWholeHeaderRecord)
{
    // 5 + 122 + 1 = 128 bytes, with the version digit as the last one, at offset 127.
    std::string header = "00000" + std::string(122, ' ') + "2";
    EXPECT_EQ(CAMTMT940::TypeOfHead(header), "30");
    // One byte short, so the version digit is gone.
    EXPECT_EQ(CAMTMT940::TypeOfHead(header.substr(0, 127)), "00");
    // The length and version stay the same; only the fifth character changes, from 0 to a space.
    EXPECT_EQ(CAMTMT940::TypeOfHead("0000 " + header.substr(5)), "00");
}

TEST(Detect, IndexOutsideTheListIsUnknown)
{
    // The one listed file would give "11", so "00" below can only come from the index.
    CAMTMT940::fBankFiles = {platform::FolderItem(fixture("statement.ofx"))};
    EXPECT_EQ(CAMTMT940::sGetTypeBank(1), "00");
    EXPECT_EQ(CAMTMT940::sGetTypeBank(-1), "00");
}

} // namespace
