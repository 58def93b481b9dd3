// Archives written here are checked by Info-ZIP unzip and Python's zipfile;
// archives made at test time by Info-ZIP zip and by Python are read here.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <sstream>

#include "ZipTestUtil.h"
#include "platform/files.h"
#include "zip/BinaryStream.h"
#include "zip/StringReader.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZipSeqOutputStream.h"

using namespace zip;
namespace fs = std::filesystem;

namespace {

// Adds one member from a string and returns its entry number. Without a date the choice is left to
// the library, so tests that compare times must pass one.
int64_t addText(ZipArchive &a, const std::string &name, const std::string &text, bool compress,
                std::optional<ZipConfig::DateValue> date = std::nullopt)
{
    StringReader r(text);
    return a.AddItemByStreams(&r, int64_t(text.size()), nullptr, 0, MemoryBlock(), name, nullptr,
                              date, compress);
}

// Quotes a path for the shell, so that spaces don't split it into several words. The path must not
// contain a single quote itself.
std::string q(const fs::path &p)
{
    return "'" + p.string() + "'";
}

// A text long and repetitive enough to make deflate work over a lot of input. The Python scripts
// below build the same text with a loop of their own, so the line format and the count of 20000
// must be changed in all of them together.
const std::string kBig = [] {
    std::string s;
    for (int i = 0; i < 20000; ++i)
        s += "line " + std::to_string(i) + " of the member\n";
    return s;
}();

// Writes the common content set; the Python check below knows it.
void fillContent(ZipArchive &a)
{
    // The seconds are even because DOS time has two-second steps; an odd value could not come back
    // equal in the Python check.
    const ZipConfig::DateValue when{2023, 7, 14, 13, 45, 30};
    // The expected entry numbers pin the order of the members, which the Python check compares
    // too. A failed ASSERT leaves only this function, so the calling test still goes on to Close.
    ASSERT_EQ(addText(a, "stored.txt", "hello stored\n", false, when), 1);
    ASSERT_EQ(addText(a, "deflated.txt", kBig, true, when), 2);
    ASSERT_EQ(addText(a, "empty.txt", "", true, when), 3);
    // The trailing slash is what makes this member a folder; the check later looks for the
    // directory bit 0x10 in its attributes.
    ASSERT_EQ(addText(a, "folder/", "", false, when), 4);
    // The euro sign does not exist in the old DOS code page, so Python can only read this name
    // back if the member is flagged as UTF-8.
    ASSERT_EQ(addText(a, "folder/caf\xC3\xA9 \xE2\x82\xAC.txt", "unicode\n", true, when), 5);
    ASSERT_TRUE(a.SetComment("archive comment"));
}

std::string pythonCheck(const fs::path &zip)
{
    std::ostringstream big;
    return R"(
import zipfile, sys
z = zipfile.ZipFile(')" +
           zip.string() + R"(')
assert z.testzip() is None, 'testzip'
big = ''.join('line %d of the member\n' % i for i in range(20000)).encode()
want = {'stored.txt': b'hello stored\n', 'deflated.txt': big, 'empty.txt': b'',
        'folder/': b'', 'folder/caf\u00e9 \u20ac.txt': b'unicode\n'}
names = z.namelist()
assert names == list(want), names
for n, data in want.items():
    assert z.read(n) == data, n
    i = z.getinfo(n)
    assert i.date_time == (2023, 7, 14, 13, 45, 30), (n, i.date_time)
assert z.getinfo('folder/').external_attr & 0x10
assert z.getinfo('deflated.txt').compress_type == 8
assert z.getinfo('stored.txt').compress_type == 0
assert z.comment == b'archive comment', z.comment
)";
}

} // namespace

TEST(ZipArchiveInterop, SeekableArchivePassesUnzipAndPython)
{
    fs::path dir = ziptest::freshDir("interop-seekable");
    fs::path zip = dir / "out.zip";
    platform::FolderItem f(zip);
    {
        // The inner block destroys the archive before the outside tools open the file.
        ZipArchive a;
        ASSERT_TRUE(a.Open(&f, true));
        fillContent(a);
        ASSERT_TRUE(a.Close()) << a.ErrorMessage();
    }
    EXPECT_EQ(ziptest::runCommand("unzip -tq " + q(zip) + " >/dev/null"), 0);
    EXPECT_EQ(ziptest::runPython(pythonCheck(zip)), 0);
}

TEST(ZipArchiveInterop, SequentialArchivePassesUnzipAndPython)
{
    fs::path dir = ziptest::freshDir("interop-seq");
    fs::path zip = dir / "seq.zip";
    {
        auto out = std::make_shared<ZipSeqOutputStream>();
        // Declared before the archive, so it is destroyed after it. The end of the block also
        // flushes and closes the file, which has to happen before unzip reads it.
        std::ofstream file(zip, std::ios::binary);
        out->SetWriteHandler([&](const MemoryBlock &m, bool &err) {
            file.write(reinterpret_cast<const char *>(m.Data()), std::streamsize(m.Size()));
            // Tells the archive that a write failed; without this a full disk would go unnoticed
            // until the checks below.
            err = !file;
        });
        ZipArchive a;
        ASSERT_TRUE(a.OpenForSequentialWriting(out));
        fillContent(a);
        ASSERT_TRUE(a.Close()) << a.ErrorMessage();
    }
    EXPECT_EQ(ziptest::runCommand("unzip -tq " + q(zip) + " >/dev/null"), 0);
    // Flag 8 is bit 3, which says that CRC and sizes follow the data. A sequential writer can't go
    // back to fill them into the header, and the test expects the flag on every member, the folder
    // included.
    EXPECT_EQ(ziptest::runPython(pythonCheck(zip) + R"(
for i in z.infolist():
    assert i.flag_bits & 8, i.filename
)"),
              0);
}

TEST(ZipArchiveInterop, EmptyArchiveIsAcceptedWithUnzipsWarning)
{
    fs::path zip = ziptest::freshDir("interop-empty") / "empty.zip";
    platform::FolderItem f(zip);
    ZipArchive a;
    ASSERT_TRUE(a.Open(&f, true));
    ASSERT_TRUE(a.Close());
    EXPECT_EQ(fs::file_size(zip), 22u);
    // For an archive without members unzip gives a warning and exit code 1, so 1 is the expected
    // result here, not 0. The warning text is discarded with the rest of the output.
    EXPECT_EQ(ziptest::runCommand("unzip -tq " + q(zip) + " >/dev/null 2>&1"), 1);
    EXPECT_EQ(ziptest::runPython("import zipfile\nz = zipfile.ZipFile('" + zip.string() +
                                 "')\nassert z.namelist() == [] and z.testzip() is None\n"),
              0);
}

TEST(ZipArchiveInterop, OdsShapedPackageHasMimetypeAtOffset30)
{
    fs::path zip = ziptest::freshDir("interop-ods") / "book.ods";
    platform::FolderItem f(zip);
    const std::string mime = "application/vnd.oasis.opendocument.spreadsheet";
    {
        ZipArchive a;
        ASSERT_TRUE(a.Open(&f, true));
        // This member has to come first and be stored uncompressed, or its text would not be
        // readable at a fixed place in the file.
        ASSERT_EQ(addText(a, "mimetype", mime, false), 1);
        ASSERT_EQ(addText(a, "content.xml", "<office:document-content/>", true), 2);
        ASSERT_EQ(addText(a, "META-INF/manifest.xml", "<manifest:manifest/>", true), 3);
        ASSERT_TRUE(a.Close());
    }
    const std::string b = ziptest::readFile(zip);
    // A local header has 30 fixed bytes, so the first name starts at 30. "mimetype" has eight
    // letters, which puts the content at 38 provided there is no extra field in between.
    EXPECT_EQ(b.substr(30, 8), "mimetype");
    EXPECT_EQ(b.substr(38, mime.size()), mime);
    EXPECT_EQ(ZipConfig::Get16(b, 28), 0); // no extra field
    EXPECT_EQ(ziptest::runCommand("unzip -tq " + q(zip) + " >/dev/null"), 0);
}

TEST(ZipArchiveInterop, LocalTreeKeepsModesAndLinks)
{
    fs::path dir = ziptest::freshDir("interop-tree");
    fs::path src = dir / "src";
    fs::create_directories(src / "sub");
    ziptest::writeFile(src / "b.txt", "bee\n");
    ziptest::writeFile(src / "a.sh", "#!/bin/sh\n");
    ziptest::writeFile(src / "sub" / "ro.txt", "read only\n");
    ::chmod((src / "a.sh").c_str(), 0755);
    ::chmod((src / "sub" / "ro.txt").c_str(), 0444);
    // Both links have relative targets, and that target text is what the archive must hold as the
    // member's data.
    fs::create_symlink("b.txt", src / "link");
    fs::create_directory_symlink("sub", src / "sublink");
    fs::path zip = dir / "tree.zip";
    platform::FolderItem f(zip), srcItem(src);
    {
        ZipArchive a;
        ASSERT_TRUE(a.Open(&f, true));
        // With StoreAlias links go in as links and are not followed, so nothing from "sub" appears
        // a second time below "sublink".
        ASSERT_TRUE(a.AddFolderContents(&srcItem, "", 0, ZipArchive::StoreAlias, false))
            << a.ErrorMessage();
        // Files and links come first in name order, then the subfolder followed by its contents.
        // "sublink" therefore stands before "sub/" although it points to a folder.
        EXPECT_EQ(
            a.AllEntriesAsRawPaths(),
            (std::vector<std::string>{"a.sh", "b.txt", "link", "sublink", "sub/", "sub/ro.txt"}));
        ASSERT_TRUE(a.Close());
    }
    ::chmod((src / "sub" / "ro.txt").c_str(), 0644);
    EXPECT_EQ(ziptest::runCommand("unzip -tq " + q(zip) + " >/dev/null"), 0);
    // The upper 16 bits of the external attributes hold the Unix mode with the file type, 0o100755
    // being a regular file with mode 755. The lowest bit is the DOS read-only flag, which must be
    // set for the file without write permission. A creating system of 3 means Unix and tells
    // readers to use the mode.
    EXPECT_EQ(ziptest::runPython(R"(
import zipfile, stat
z = zipfile.ZipFile(')" + zip.string() +
                                 R"(')
assert z.testzip() is None
i = {x.filename: x for x in z.infolist()}
assert i['a.sh'].external_attr >> 16 == 0o100755, oct(i['a.sh'].external_attr >> 16)
assert i['a.sh'].create_system == 3
assert i['sub/ro.txt'].external_attr >> 16 == 0o100444
assert i['sub/ro.txt'].external_attr & 1
assert stat.S_ISLNK(i['link'].external_attr >> 16)
assert z.read('link') == b'b.txt'
assert stat.S_ISLNK(i['sublink'].external_attr >> 16)
assert z.read('sublink') == b'sub'
assert stat.S_ISDIR(i['sub/'].external_attr >> 16)
assert z.read('b.txt') == b'bee\n'
)"),
              0);
}

namespace {

struct Expect
{
    std::string name;
    std::string data;
};

// CRC-32 as zip archives store it, computed with zlib so that the expected value does not come
// from the code under test.
uint32_t crcOf(const std::string &s)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef *>(s.data()), uInt(s.size())));
}

// Reads a member's data straight from the file, without the library's own extraction, so that
// offsets and sizes from the parsed directory are tested against the real bytes. It handles stored
// and deflated members only.
std::string memberData(const fs::path &zip, const ZipEntry &e)
{
    const std::string b = ziptest::readFile(zip);
    const uint32_t off = e.z_Header().UInt32Value(42);
    // Name and extra field lengths are taken from the local header, because its extra field may
    // differ in length from the one in the central record. A first member with an eight-letter
    // name and no extra field would have its data at 0 + 30 + 8 + 0 = 38.
    const size_t start = off + 30 + ZipConfig::Get16(b, off + 26) + ZipConfig::Get16(b, off + 28);
    std::string raw = b.substr(start, e.CompressedSize());
    if (e.CompressionMethod() == 0)
        return raw;
    z_stream zs{};
    // A negative window size selects raw deflate; zip members have no zlib header or trailer.
    inflateInit2(&zs, -15);
    std::string out(e.Size(), '\0');
    zs.next_in = reinterpret_cast<Bytef *>(raw.data());
    zs.avail_in = uInt(raw.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    // All input and the full output space are supplied at once, so a single call can finish.
    inflate(&zs, Z_FINISH);
    // If less came out than the directory promised, the string is cut to the real length and the
    // comparison fails, instead of being padded with zeros.
    out.resize(zs.total_out);
    inflateEnd(&zs);
    return out;
}

// Opens the archive and checks names, sizes and CRCs against the contents.
void checkArchive(const fs::path &zip, const std::vector<Expect> &want)
{
    platform::FolderItem f(zip);
    ZipArchive a;
    ASSERT_TRUE(a.Open(&f, false)) << zip << ": " << a.ErrorMessage();
    EXPECT_FALSE(a.IsCorrupted());
    // Has to be an ASSERT: the loop below asks for one entry per expected item and must not run
    // past the last one.
    ASSERT_EQ(a.EntryCount(), int64_t(want.size())) << zip;
    for (size_t i = 0; i < want.size(); ++i) {
        // The list counts from 0, the archive from 1.
        auto e = a.Entry(int64_t(i) + 1);
        EXPECT_EQ(e->RawPath(), want[i].name) << zip;
        EXPECT_EQ(e->Size(), want[i].data.size()) << want[i].name;
        EXPECT_EQ(e->z_Header().UInt32Value(16), crcOf(want[i].data)) << want[i].name;
        EXPECT_FALSE(e->z_damaged) << want[i].name;
        if (!e->IsDirectory()) {
            EXPECT_EQ(memberData(zip, *e), want[i].data) << want[i].name;
        }
    }
}

} // namespace

TEST(ZipArchiveInterop, ArchivesOfInfoZipOpen)
{
    fs::path dir = ziptest::freshDir("interop-infozip");
    fs::path src = dir / "tree";
    fs::create_directories(src / "d");
    ziptest::writeFile(src / "one.txt", kBig);
    ziptest::writeFile(src / "d" / "two.txt", "two\n");
    // Each command runs inside the test folder, so the stored names begin with "tree/" and not
    // with the full path.
    const std::string cd = "cd " + q(dir) + " && ";
    ASSERT_EQ(ziptest::runCommand(cd + "touch -t 202106151020.30 tree/one.txt"), 0);
    ASSERT_EQ(ziptest::runCommand(cd + "zip -qr r.zip tree"), 0);
    // The three archives differ in how the same tree is written: the default, -0 for stored
    // without compression, and -X without the extra file attributes.
    ASSERT_EQ(ziptest::runCommand(cd + "zip -qr0 stored.zip tree"), 0);
    ASSERT_EQ(ziptest::runCommand(cd + "zip -qrX plain.zip tree"), 0);
    ASSERT_EQ(ziptest::runCommand(cd + "echo 'the comment' | zip -qz c.zip tree/one.txt"), 0);
    // Data from standard input gets the member name "-". Its size isn't known beforehand, and -fz-
    // keeps zip from switching to Zip64 records for that reason.
    ASSERT_EQ(ziptest::runCommand(cd + "printf 'from stdin' | zip -q -fz- - - > pipe.zip"), 0);
    const std::vector<Expect> tree = {
        {"tree/", ""}, {"tree/d/", ""}, {"tree/d/two.txt", "two\n"}, {"tree/one.txt", kBig}};
    for (const char *name : {"r.zip", "stored.zip", "plain.zip"}) {
        // Info-ZIP's order is its directory walk; compare as sets by name.
        platform::FolderItem f(dir / name);
        ZipArchive a;
        ASSERT_TRUE(a.Open(&f, false)) << name;
        std::vector<std::string> names = a.AllEntriesAsRawPaths();
        // Sorting by bytes puts a folder before its contents, since "tree/d/" is a prefix of
        // "tree/d/two.txt".
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names,
                  (std::vector<std::string>{"tree/", "tree/d/", "tree/d/two.txt", "tree/one.txt"}))
            << name;
        a.Close();
        platform::FolderItem g(dir / name);
        ZipArchive b;
        ASSERT_TRUE(b.Open(&g, false));
        for (const Expect &e : tree) {
            int64_t i = b.EntryIdxByRawPath(e.name);
            // A name that isn't found gives index 0, which must not be passed on to Entry.
            ASSERT_GT(i, 0) << e.name;
            auto m = b.Entry(i);
            EXPECT_EQ(m->Size(), e.data.size()) << name << " " << e.name;
            EXPECT_EQ(m->z_Header().UInt32Value(16), crcOf(e.data)) << name << " " << e.name;
            if (!m->IsDirectory()) {
                EXPECT_EQ(memberData(dir / name, *m), e.data) << name << " " << e.name;
            }
        }
        // zip stores local time rounded up to an even second; the fixed time
        // keeps that rounding from crossing a minute.
        auto t = b.Entry(b.EntryIdxByRawPath("tree/one.txt"))->Time();
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->year, 2021);
        EXPECT_EQ(t->month, 6);
        EXPECT_EQ(t->day, 15);
        EXPECT_EQ(t->hour, 10);
        EXPECT_EQ(t->minute, 20);
        EXPECT_EQ(t->second, 30);
    }
    {
        platform::FolderItem f(dir / "c.zip");
        ZipArchive a;
        ASSERT_TRUE(a.Open(&f, false));
        EXPECT_EQ(a.Comment(), "the comment");
    }
    checkArchive(dir / "pipe.zip", {{"-", "from stdin"}});
}

TEST(ZipArchiveInterop, ArchivesOfPythonOpen)
{
    fs::path dir = ziptest::freshDir("interop-python");
    // The script makes three archives: one with explicit dates, attributes and comments, one
    // through a stream that can't seek, and one with the longest possible comment. NoSeek reports
    // itself as not seekable, which makes zipfile put CRC and sizes behind the data instead of in
    // the local header.
    ASSERT_EQ(ziptest::runPython(R"(
import zipfile, io, os
d = ')" + dir.string() + R"('
big = ''.join('line %d of the member\n' % i for i in range(20000)).encode()
with zipfile.ZipFile(d + '/py.zip', 'w') as z:
    i = zipfile.ZipInfo('stored.bin', (2001, 2, 3, 4, 5, 6))
    z.writestr(i, b'\x00\x01stored', compress_type=zipfile.ZIP_STORED)
    i = zipfile.ZipInfo('deflated.txt', (2020, 12, 31, 23, 59, 58))
    i.comment = b'member comment'
    z.writestr(i, big, compress_type=zipfile.ZIP_DEFLATED)
    i = zipfile.ZipInfo('link')
    i.create_system = 3
    i.external_attr = (0o120777 << 16)
    z.writestr(i, b'stored.bin')
    z.comment = b'py comment'
class NoSeek(io.RawIOBase):
    def __init__(self, f): self.f = f
    def writable(self): return True
    def write(self, b): return self.f.write(b)
    def seekable(self): return False
with open(d + '/noseek.zip', 'wb') as raw:
    with zipfile.ZipFile(NoSeek(raw), 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('a.txt', b'streamed a')
        z.writestr('b.txt', big)
with zipfile.ZipFile(d + '/longcomment.zip', 'w') as z:
    z.writestr('x', b'x')
    z.comment = b'C' * 65535
)"),
              0);
    // The length is given because the data begins with a zero byte, where a plain C string would
    // end: two control bytes and six letters make 8.
    checkArchive(dir / "py.zip", {{"stored.bin", std::string("\x00\x01stored", 8)},
                                  {"deflated.txt", kBig},
                                  {"link", "stored.bin"}});
    {
        platform::FolderItem f(dir / "py.zip");
        ZipArchive a;
        ASSERT_TRUE(a.Open(&f, false));
        EXPECT_EQ(a.Comment(), "py comment");
        auto s = a.Entry(1)->Time();
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(*s, (ZipConfig::DateValue{2001, 2, 3, 4, 5, 6}));
        EXPECT_EQ(*a.Entry(2)->Time(), (ZipConfig::DateValue{2020, 12, 31, 23, 59, 58}));
        EXPECT_EQ(a.Entry(2)->Comment(), "member comment");
        // The number is octal, as in the script: a symbolic link with mode 777, in the upper half
        // of the attributes.
        EXPECT_EQ(a.Entry(3)->ExternalFileAttributes() >> 16, 0120777);
        EXPECT_EQ(a.Entry(3)->OSMadeBy(), 3);
    }
    // The local headers of these members don't hold the sizes, so the check passes only if they
    // are taken from the central directory.
    checkArchive(dir / "noseek.zip", {{"a.txt", "streamed a"}, {"b.txt", kBig}});
    {
        platform::FolderItem f(dir / "longcomment.zip");
        ZipArchive a;
        ASSERT_TRUE(a.Open(&f, false)) << a.ErrorMessage();
        // 65535 is the largest length the two-byte comment field allows. The end record then
        // starts 22 + 65535 = 65557 bytes before the end of the file, the farthest back that Open
        // has to look for it.
        EXPECT_EQ(a.Comment(), std::string(65535, 'C'));
        EXPECT_EQ(a.EntryCount(), 1);
    }
}
