// The member extraction engine over archives made by Python's zipfile at test
// time, and broken variants of them patched byte by byte.
#include "zip/ZipExtractionEngine.h"
#include "zip/AppleDouble.h"
#include "zip/MacMetadata.h"
#include "zip/StringWriter.h"
#include "zip/ZLibStream.h"
#include "zip/clsCRC16.h"

#include "ZipFixture.h"
#include "ZipTestUtil.h"

#include <gtest/gtest.h>

using namespace zip;
using namespace ziptest;

namespace {

// Makes n bytes of text that depend on n and seed alone, so a test can call it again to get the
// expected content instead of keeping a copy. The numbers come from a linear congruential
// generator whose unsigned arithmetic wraps at 32 bits by definition. Varying numbers between
// fixed words compress, but not down to almost nothing.
std::string pattern(size_t n, unsigned seed)
{
    std::string s;
    uint32_t x = seed * 2654435761u + 1;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        s += "Saldo " + std::to_string(x % 100000) + " EUR\n";
    }
    // The loop adds whole lines and may overshoot, so the last line is cut.
    s.resize(n);
    return s;
}

// A MacBinary II member: header with CRC, data padded to 128, resource fork.
std::string macBinary(const std::string &name, const std::string &data, const std::string &rsrc)
{
    MemoryBlock h(128);
    h.SetLittleEndian(false);
    // The name may have at most 63 bytes: it starts at 2, and the type and creator written at 65
    // would overwrite a longer one.
    h.SetByte(1, static_cast<uint8_t>(name.size()));
    h.SetStringValue(2, name);
    h.SetStringValue(65, "TEXTttxt");
    h.SetUInt32Value(83, static_cast<uint32_t>(data.size()));
    h.SetUInt32Value(87, static_cast<uint32_t>(rsrc.size()));
    // Computed after the fields in bytes 0 to 123 are in place, because it covers them.
    h.SetUInt16Value(124, clsCRC16::CCITT(h, 0, 124));
    std::string out = h.ToString() + data;
    // Pads the data fork so that the resource fork starts on a 128-byte boundary. With 10 data
    // bytes the offset is 256: 128 for the header and 128 for the padded fork.
    out.resize(MacMetadata::ResourceOffset(static_cast<uint32_t>(data.size())), '\0');
    return out + rsrc;
}

// What one run of the engine left behind. The message comes from the member's state, as Unzip
// itself returns just success or failure.
struct Outcome
{
    bool ok = false;
    bool aborted = false;
    std::string data, rsrc, error;
    MemoryBlock macHeader;
};

// Runs the engine on one member with in-memory writers for both forks. Without an access of its
// own, the test gets the fixture's stream, chunk size and no observer. The run works on the
// caller's member state, so marks and messages remain there afterwards.
Outcome extract(ZipFixture &fx, FixtureMember &m, bool withMac = false, bool headerOnly = false,
                const ZipArchiveAccess *access = nullptr, bool ignoreBadMac = false)
{
    StringWriter dataOut, rsrcOut;
    Outcome r;
    ZipArchiveAccess a = access ? *access : fx.Access();
    r.ok = ZipExtractionEngine::Unzip(m.state, a, &dataOut, &rsrcOut, withMac, headerOnly,
                                      r.macHeader, ignoreBadMac, r.aborted, false);
    r.data = dataOut.WrittenData().ToString();
    r.rsrc = rsrcOut.WrittenData().ToString();
    r.error = m.state.errmsg;
    return r;
}

class ZipExtractionEngineTest : public ::testing::Test
{
  protected:
    // Builds the archive once for the whole suite. Tests that need damage change a copy of its
    // bytes, so the file on disk stays the same for the others.
    static void SetUpTestSuite()
    {
        dir_ = freshDir("engine");
        stored_ = pattern(3000, 1);
        deflated_ = pattern(70000, 2);
        writeFile(dir_ / "stored.txt", stored_);
        writeFile(dir_ / "deflated.txt", deflated_);
        writeFile(dir_ / "mac.bin", macBinary("Read Me", "data fork!", "RSRC-bytes"));
        AppleDouble::Contents c;
        // Finder info is 32 bytes with type and creator in the first eight. The values set here
        // are looked up again in the MacBinary header by the companion test, the 0x80 from offset
        // 24 at header byte 106.
        c.finderInfo = std::string(32, '\0');
        c.finderInfo.replace(0, 8, "APPLttxt");
        c.finderInfo[8] = 0x01; // Finder flags 0x0121
        c.finderInfo[9] = 0x21;
        c.finderInfo[24] = static_cast<char>(0x80);
        c.resourceFork = pattern(600, 3);
        writeFile(dir_ / "ad.bin", AppleDouble::Build(c));
        std::string d = dir_.string();
        // The source files have to exist before the script runs. The two empty members differ in
        // the archive: the stored one has no data, while the deflated one still holds an empty
        // final deflate block. "bad/._doc.txt" has the name of a companion but not its format.
        ASSERT_EQ(
            runPython("import zipfile\n"
                      "d='" +
                      d +
                      "'\n"
                      "z=zipfile.ZipFile(d+'/t.zip','w')\n"
                      "z.write(d+'/stored.txt','stored.txt',zipfile.ZIP_STORED)\n"
                      "z.write(d+'/deflated.txt','deflated.txt',zipfile.ZIP_DEFLATED)\n"
                      "z.writestr(zipfile.ZipInfo('empty-stored'),b'',zipfile.ZIP_STORED)\n"
                      "z.writestr(zipfile.ZipInfo('empty-deflated'),b'',zipfile.ZIP_DEFLATED)\n"
                      "z.write(d+'/mac.bin','mac.bin',zipfile.ZIP_DEFLATED)\n"
                      "z.writestr('doc.txt',b'document body',zipfile.ZIP_DEFLATED)\n"
                      "z.write(d+'/ad.bin','._doc.txt',zipfile.ZIP_DEFLATED)\n"
                      "z.writestr('bad/doc.txt',b'x',zipfile.ZIP_STORED)\n"
                      "z.writestr('bad/._doc.txt',b'not appledouble data here, really "
                      "not',zipfile.ZIP_STORED)\n"
                      "z.close()\n"),
            0);
    }
    // Reads the file anew on each call, so every test starts with fresh member states.
    static ZipFixture fixture() { return ZipFixture::FromFile(dir_ / "t.zip"); }

    static inline std::filesystem::path dir_;
    static inline std::string stored_, deflated_;
};

} // namespace

TEST_F(ZipExtractionEngineTest, ExtractsStoredDeflatedAndEmptyMembers)
{
    auto fx = fixture();
    struct Case
    {
        const char *name;
        std::string expected;
    };
    const Case cases[] = {{"stored.txt", stored_},
                          {"deflated.txt", deflated_},
                          {"empty-stored", ""},
                          {"empty-deflated", ""}};
    for (const auto &c : cases) {
        std::vector<std::pair<int64_t, int64_t>> progress;
        ZipArchiveAccess a = fx.Access();
        a.copyChunkSize = 100; // below the floor of 2048
        // The observer records the calls and leaves the abort flag alone, so extraction goes on to
        // the end.
        a.progress = [&](ZipMemberState &, int64_t total, int64_t done, bool &) {
            progress.emplace_back(total, done);
        };
        Outcome r = extract(fx, fx.Member(c.name), false, false, &a);
        EXPECT_TRUE(r.ok) << c.name << ": " << r.error;
        EXPECT_EQ(r.data, c.expected) << c.name;
        // Even an empty member has to report its start and its end. The assertion stops the test
        // before front() and back() are used on an empty vector.
        ASSERT_GE(progress.size(), 2u);
        EXPECT_EQ(progress.front().second, 0);
        EXPECT_EQ(progress.back().second, progress.back().first);
        for (auto [total, done] : progress)
            EXPECT_LE(done, total);
    }
    // Verify-style run with no outputs.
    MemoryBlock hdr;
    // With null writers there is nowhere to put the data, yet a good member still has to succeed.
    bool aborted = false;
    EXPECT_TRUE(ZipExtractionEngine::Unzip(fx.Member("deflated.txt").state, fx.Access(), nullptr,
                                           nullptr, false, false, hdr, false, aborted, false));
}

TEST_F(ZipExtractionEngineTest, FailureTableFromMutatedArchives)
{
    // One way to damage the archive and the message it must lead to. mutate gets the offsets of
    // the member's central record and local header, which hold the same fields at different
    // places.
    struct Case
    {
        const char *name;
        const char *member;
        std::function<void(std::string &zip, size_t central, size_t local)> mutate;
        std::string expected;
    };
    // Fields sit at these offsets in the central and local records: flags 8 and 6, method 10 and
    // 8, CRC 16 and 14, compressed size 20 and 18, full size 24 and 22. Changing one record tests
    // the comparison of the two; changing both alike gets past it to a later check. Member data
    // starts after the 30-byte local header and the name, so for "stored.txt" at l + 40, and the
    // altered byte is data byte 100.
    const std::vector<Case> cases = {
        {"bad local signature", "stored.txt", [](std::string &z, size_t, size_t l) { z[l] = 'X'; },
         "Invalid Local File Header signature (archive appears to be severely corrupted)"},
        {"unknown method", "stored.txt",
         [](std::string &z, size_t c, size_t l) {
             put16(z, c + 10, 12);
             put16(z, l + 8, 12);
         },
         "Unsupported compression method (12)"},
        {"encrypted flag", "stored.txt",
         [](std::string &z, size_t c, size_t l) {
             // Bit 0 of the flags marks an encrypted member.
             put16(z, c + 8, 1);
             put16(z, l + 6, 1);
         },
         "Unsupported format (encrypted)"},
        {"local method differs", "stored.txt",
         [](std::string &z, size_t, size_t l) { put16(z, l + 8, 8); }, "File Headers mismatch"},
        {"local size differs", "deflated.txt",
         [](std::string &z, size_t, size_t l) { put32(z, l + 22, get32(z, l + 22) + 1); },
         "File Headers mismatch"},
        {"stored data altered", "stored.txt",
         [](std::string &z, size_t, size_t l) { z[l + 30 + 10 + 100] ^= 0x20; }, "Checksum error"},
        {"deflated CRC wrong", "deflated.txt",
         [](std::string &z, size_t c, size_t l) {
             // Flipping one bit the same way in both records keeps them equal to each other but
             // different from the CRC of the data.
             put32(z, c + 16, get32(z, c + 16) ^ 1);
             put32(z, l + 14, get32(z, l + 14) ^ 1);
         },
         "Checksum error"},
        {"more data than recorded", "deflated.txt",
         [](std::string &z, size_t c, size_t l) {
             // The stream inflates to 70000 bytes, so it runs past the 1000 now recorded.
             put32(z, c + 24, 1000);
             put32(z, l + 22, 1000);
         },
         "Compressed stream overflow"},
        {"less data than recorded", "stored.txt",
         [](std::string &z, size_t c, size_t l) {
             // Claims more bytes than the archive holds after the member.
             put32(z, c + 20, 0x00FFFFFF);
             // Both sizes rise together, since a stored member's compressed and full sizes are
             // equal. 0x00FFFFFF is 16777215 bytes, far beyond the end of this archive.
             put32(z, l + 18, 0x00FFFFFF);
             put32(z, c + 24, 0x00FFFFFF);
             put32(z, l + 22, 0x00FFFFFF);
         },
         "Incomplete"},
        {"damaged deflate data", "deflated.txt",
         [](std::string &z, size_t, size_t l) {
             // The name "deflated.txt" has 12 bytes, so this overwrites 40 bytes starting at byte
             // 200 of the compressed data.
             for (int k = 0; k < 40; ++k)
                 z[l + 30 + 12 + 200 + k] = static_cast<char>(0xFF);
         },
         "Incomplete"},
    };
    for (const auto &c : cases) {
        std::string bytes = fixture().Bytes();
        size_t central = centralOffset(bytes, c.member);
        // Central offset 42 holds the position of the local header. It is read before the
        // mutation, from bytes that are still intact.
        c.mutate(bytes, central, get32(bytes, central + 42));
        // The fixture copies the central records when it is built, so the bytes must be damaged
        // before this point.
        ZipFixture fx(bytes);
        Outcome r = extract(fx, fx.Member(c.member));
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.error, c.expected) << c.name;
    }
}

TEST_F(ZipExtractionEngineTest, TruncatedArchiveWritesWhatWasThereAndStaysMarked)
{
    std::string bytes = fixture().Bytes();
    size_t central = centralOffset(bytes, "stored.txt");
    uint32_t local = get32(bytes, central + 42);
    // Keep the central record, cut the member's data after 1000 bytes.
    ZipFixture full(bytes);
    FixtureMember m = full.Member("stored.txt");
    // Cuts after the 30-byte header, the 10-byte name and 1000 data bytes. Nothing is left of the
    // central directory, which a fixture needs, so the member's record comes from the full archive
    // and just the stream is the short one.
    MemoryBinaryStream cut(bytes.substr(0, local + 30 + 10 + 1000));
    ZipArchiveAccess a{&cut, 16384, {}};
    StringWriter out;
    MemoryBlock hdr;
    bool aborted = false;
    EXPECT_FALSE(ZipExtractionEngine::Unzip(m.state, a, &out, nullptr, false, false, hdr, false,
                                            aborted, false));
    EXPECT_EQ(m.state.errmsg, "Incomplete");
    EXPECT_TRUE(m.state.endsPrematurely);
    // The output keeps the 1000 bytes that were there and is not filled up to the recorded 3000.
    EXPECT_EQ(out.WrittenData().ToString(), stored_.substr(0, 1000));
}

TEST_F(ZipExtractionEngineTest, ObserverAbortClosesOutputsAndReportsAborted)
{
    auto fx = fixture();
    ZipArchiveAccess a = fx.Access();
    // The first report already asks to stop, before any data has been copied.
    a.progress = [](ZipMemberState &, int64_t, int64_t, bool &abort) { abort = true; };
    Outcome r = extract(fx, fx.Member("deflated.txt"), false, false, &a);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(r.error, "Aborted");
    EXPECT_EQ(r.data, ""); // closed (cut to size) with nothing copied
}

TEST_F(ZipExtractionEngineTest, DataDescriptorMemberTakesValuesFromCentralRecord)
{
    std::string bytes = fixture().Bytes();
    size_t c = centralOffset(bytes, "deflated.txt");
    size_t l = get32(bytes, c + 42);
    // Bit 3 says that CRC and sizes follow the data, so the local header may hold zeros. The loop
    // clears those three fields, at 14, 18 and 22, and extraction then has to rely on the central
    // record.
    put16(bytes, c + 8, 0x08);
    put16(bytes, l + 6, 0x08);
    for (size_t o : {14u, 18u, 22u})
        put32(bytes, l + o, 0);
    ZipFixture fx(bytes);
    Outcome r = extract(fx, fx.Member("deflated.txt"), true);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.data, deflated_);
    // Central bit 3 without it in the local header: a fake entry, accepted.
    std::string fake = fixture().Bytes();
    size_t fc = centralOffset(fake, "stored.txt");
    put16(fake, fc + 8, 0x08);
    ZipFixture fx2(fake);
    Outcome r2 = extract(fx2, fx2.Member("stored.txt"));
    EXPECT_TRUE(r2.ok) << r2.error;
}

TEST_F(ZipExtractionEngineTest, MacBinaryMemberSplitsForksAndHeader)
{
    auto fx = fixture();
    Outcome r = extract(fx, fx.Member("mac.bin"), true);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.data, "data fork!");
    EXPECT_EQ(r.rsrc, "RSRC-bytes");
    ASSERT_FALSE(r.macHeader.IsNil());
    EXPECT_EQ(r.macHeader.StringValue(2, 7), "Read Me");

    Outcome plain = extract(fx, fx.Member("mac.bin"), false);
    EXPECT_TRUE(plain.ok);
    EXPECT_EQ(plain.data.size(), 256u + 10u); // the encoded member as it is

    // With headerOnly the Mac header is filled in while the data writer gets nothing.
    Outcome head = extract(fx, fx.Member("mac.bin"), true, true);
    EXPECT_TRUE(head.ok);
    EXPECT_FALSE(head.macHeader.IsNil());
    EXPECT_EQ(head.data, "");

    Outcome small = extract(fx, fx.Member("stored.txt"), true, true);
    EXPECT_TRUE(small.ok);
    EXPECT_TRUE(small.macHeader.IsNil()); // no MacBinary header: plain data
}

TEST_F(ZipExtractionEngineTest, AppleDoubleCompanionSuppliesForkAndFinderInfo)
{
    auto fx = fixture();
    auto &data = fx.Member("doc.txt");
    auto &companion = fx.Member("._doc.txt");
    // The fixture does not pair members, so the test links the companion to its data member by
    // hand. The pointers and references lead into the fixture's vector and stay valid while fx
    // lives and the vector does not grow.
    data.state.appleDoubleEntry = &companion.state;
    companion.state.thisIsTheAppleDoubleEntry = true;
    data.state.unixModTime = 1000000000;
    companion.state.unixModTime = 1000000000;
    Outcome r = extract(fx, data, true);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.data, "document body");
    EXPECT_EQ(r.rsrc, pattern(600, 3));
    ASSERT_FALSE(r.macHeader.IsNil());
    EXPECT_EQ(r.macHeader.StringValue(65, 8), "APPLttxt");
    // The Finder flags 0x0121 are split in the MacBinary header: the high byte 0x01 goes to 73 and
    // the low byte 0x21 to 101, while 74 stays zero.
    EXPECT_EQ(r.macHeader.Byte(73), 0x01);
    EXPECT_EQ(r.macHeader.Byte(74), 0x00);
    EXPECT_EQ(r.macHeader.Byte(101), 0x21);
    EXPECT_EQ(r.macHeader.Byte(106), 0x80);
    EXPECT_EQ(r.macHeader.UInt32Value(83), 13u); // the data member's length
    EXPECT_EQ(r.macHeader.UInt32Value(87), 600u);

    auto &bad = fx.Member("bad/doc.txt");
    auto &badCompanion = fx.Member("bad/._doc.txt");
    bad.state.appleDoubleEntry = &badCompanion.state;
    badCompanion.state.thisIsTheAppleDoubleEntry = true;
    // A damaged companion fails the whole extraction, although the data member itself is intact.
    // With ignoreBadMac, below, the data comes out and the header stays nil.
    Outcome damaged = extract(fx, bad, true);
    EXPECT_FALSE(damaged.ok);
    EXPECT_EQ(damaged.error, "Mac meta data is damaged: Invalid AppleDouble header");
    Outcome ignored = extract(fx, bad, true, false, nullptr, true);
    EXPECT_TRUE(ignored.ok) << ignored.error;
    EXPECT_TRUE(ignored.macHeader.IsNil());
    EXPECT_EQ(ignored.data, "x");
}

TEST_F(ZipExtractionEngineTest, SmallForkInsideTheFirstChunkIsNotLost)
{
    // A companion whose whole resource fork lies in its first 256 bytes.
    AppleDouble::Contents c{std::string(32, '\0'), "tiny fork"};
    std::string ad = AppleDouble::Build(c);
    auto dir = freshDir("engine-small-fork");
    writeFile(dir / "ad.bin", ad);
    ASSERT_EQ(runPython("import zipfile\nd='" + dir.string() +
                        "'\nz=zipfile.ZipFile(d+'/s.zip','w')\n"
                        "z.writestr('f',b'body')\nz.write(d+'/ad.bin','._f')\nz.close()\n"),
              0);
    auto fx = ZipFixture::FromFile(dir / "s.zip");
    fx.Member("f").state.appleDoubleEntry = &fx.Member("._f").state;
    fx.Member("._f").state.thisIsTheAppleDoubleEntry = true;
    Outcome r = extract(fx, fx.Member("f"), true);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.rsrc, "tiny fork");
}

TEST(ZipExtractionEngineBasics, ClosedArchiveAndFakeEntryRule)
{
    ZipMemberState m;
    m.header = MemoryBlock(46);
    MemoryBlock hdr;
    // Starts as true to show that the engine resets it even when it gives up at once. The default
    // access has no stream, which counts as a closed archive.
    bool aborted = true;
    EXPECT_FALSE(ZipExtractionEngine::Unzip(m, ZipArchiveAccess{}, nullptr, nullptr, false, false,
                                            hdr, false, aborted, false));
    EXPECT_FALSE(aborted);
    EXPECT_EQ(m.errmsg, "Archive is closed");
    MemoryBlock rec(46);
    rec.SetLittleEndian(true);
    // 0x0808 has bits 3 and 11 set. A local value of 0x0800 lacks just bit 3, which makes the
    // entry a fake one; with 0x0000 bit 11 differs too, so it is not. Once the central flags are
    // 0x0800 they equal the local ones and nothing is fake.
    rec.SetUInt16Value(8, 0x0808);
    EXPECT_TRUE(ZipExtractionEngine::IsFakeEntry(rec, 0x0800));
    EXPECT_FALSE(ZipExtractionEngine::IsFakeEntry(rec, 0x0000));
    rec.SetUInt16Value(8, 0x0800);
    EXPECT_FALSE(ZipExtractionEngine::IsFakeEntry(rec, 0x0800));
}
