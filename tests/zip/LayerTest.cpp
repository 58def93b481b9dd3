// The layer pieces under the zip code: memory blocks, encodings by table
// (checked against Python's codecs), Base64, local dates.
#include "zip/Base64.h"
#include "zip/LocalDate.h"
#include "zip/MemoryBlock.h"
#include "zip/PosixCalls.h"
#include "zip/TextEncodings.h"

#include "ZipTestUtil.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

using namespace zip;

TEST(MemoryBlockTest, SharedBytesByteOrderAndBounds)
{
    MemoryBlock a(8);
    // Copying a block copies a handle: bytes, size and byte order are shared, which the checks
    // below show by setting through one and reading through the other.
    MemoryBlock b = a;
    a.SetLittleEndian(true);
    // Little-endian order stores the low byte first, giving 50 4B 03 04. After the switch through
    // b, a reads the first two of them as 0x504B.
    a.SetUInt32Value(0, 0x04034B50);
    EXPECT_EQ(b.StringValue(0, 4), "PK\x03\x04");
    EXPECT_TRUE(b.LittleEndian());
    b.SetLittleEndian(false);
    EXPECT_EQ(a.UInt16Value(0), 0x504B);
    a.SetUInt16Value(6, 0x0102);
    EXPECT_EQ(a.Byte(6), 1);
    // Four bytes from offset 5 would end at 9, one past the size of 8. The whole range has to fit,
    // not just its start.
    EXPECT_THROW(a.UInt32Value(5), platform::OutOfBoundsException);
    EXPECT_THROW(a.Byte(8), platform::OutOfBoundsException);
    EXPECT_THROW(a.SetStringValue(7, "ab"), platform::OutOfBoundsException);
    // The largest offset plus 2 wraps round to 1, so a check that merely compared the sum with the
    // size would let this through.
    EXPECT_THROW(a.StringValue(static_cast<size_t>(-1), 2), platform::OutOfBoundsException);
    // Growing through one handle is seen by the other, and the added bytes are zero.
    a.SetSize(10);
    EXPECT_EQ(b.Size(), 10u);
    EXPECT_EQ(b.Byte(9), 0);
    // A nil block reports size 0, yet access raises its own exception type and not the one for
    // bounds.
    MemoryBlock nil;
    EXPECT_TRUE(nil.IsNil());
    EXPECT_EQ(nil.Size(), 0u);
    EXPECT_THROW(nil.Byte(0), platform::NilObjectException);
}

TEST(TextEncodingsTest, TablesMatchPythonCodecsBothWays)
{
    auto dir = ziptest::freshDir("encodings");
    // The 128 bytes from 0x80 up, in order; below them both encodings agree with ASCII.
    std::string high;
    for (int c = 0x80; c <= 0xFF; ++c)
        high.push_back(static_cast<char>(c));
    ziptest::writeFile(dir / "high.bin", high);
    // The directory is placed inside a single-quoted Python literal, so its path must hold neither
    // a quote nor a backslash. A failing script shows as a non-zero exit code.
    ASSERT_EQ(
        ziptest::runPython("d='" + dir.string() +
                           "'\n"
                           "b=open(d+'/high.bin','rb').read()\n"
                           "for n in ('cp437','mac_roman'):\n"
                           "    open(d+'/'+n+'.txt','wb').write(b.decode(n).encode('utf-8'))\n"),
        0);
    struct Case
    {
        const char *codec;
        uint32_t encoding;
    };
    for (auto c :
         {Case{"cp437", TextEncodings::kDOSLatinUS}, Case{"mac_roman", TextEncodings::kMacRoman}}) {
        std::string utf8 = ziptest::readFile(dir / (std::string(c.codec) + ".txt"));
        EXPECT_EQ(TextEncodings::ToUTF8(high, c.encoding), utf8) << c.codec;
        EXPECT_EQ(TextEncodings::FromUTF8(utf8, c.encoding), high) << c.codec;
        EXPECT_TRUE(TextEncodings::CanEncode(utf8, c.encoding));
    }
    // Windows-1252: every byte survives a round trip, the euro sign included.
    EXPECT_EQ(TextEncodings::FromUTF8(TextEncodings::ToUTF8(high, TextEncodings::kWindowsLatin1),
                                      TextEncodings::kWindowsLatin1),
              high);
    EXPECT_EQ(TextEncodings::ToUTF8("\x80", TextEncodings::kWindowsLatin1), "\u20AC");
    // The accented letter has a place in CP437, at 0x82, while the Chinese character has none and
    // becomes a question mark. CanEncode lets a caller find out before such a loss.
    EXPECT_EQ(TextEncodings::FromUTF8("caf\u00E9 \u4E2D", TextEncodings::kDOSLatinUS), "caf\x82 ?");
    EXPECT_FALSE(TextEncodings::CanEncode("\u4E2D", TextEncodings::kMacRoman));
    EXPECT_EQ(TextEncodings::ToUTF8("na\xC3\xAFve", TextEncodings::kUTF8), "na\u00EFve");
    EXPECT_EQ(TextEncodings::ToUTF8("\x81", TextEncodings::kUTF8), "\u00FC"); // not UTF-8: CP437
}

TEST(Base64Test, EncodeDecodeTable)
{
    struct Case
    {
        std::string raw, encoded;
    };
    // The lengths cover each padding case: none, two signs and one sign. The last row yields both
    // "/" and "+", the two symbols outside letters and digits.
    const Case cases[] = {
        {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\0\xFF\xFE", 3), "AP/+"}};
    for (const auto &c : cases) {
        EXPECT_EQ(Base64::Encode(c.raw), c.encoded);
        // The fallback text keeps a failed decode apart from a successful decode to an empty
        // string.
        EXPECT_EQ(Base64::Decode(c.encoded).value_or("<fail>"), c.raw);
    }
    std::string long1(100, 'a');
    // 100 bytes encode to 136 characters, so one break falls after the first 76. Decoding has to
    // pass over the line break.
    std::string wrapped = Base64::Encode(long1, 76);
    EXPECT_EQ(wrapped.find("\r\n"), 76u);
    EXPECT_EQ(Base64::Decode(wrapped).value_or(""), long1);
    // Three kinds of bad input: a foreign character, a length that is no multiple of four, and
    // padding before the end.
    EXPECT_FALSE(Base64::Decode("Zm9v!"));
    EXPECT_FALSE(Base64::Decode("Zm9"));
    EXPECT_FALSE(Base64::Decode("Zg==Zg=="));
}

TEST(LocalDateTest, RoundTripsThroughTheLocalTimeZone)
{
    LocalDate d{2026, 7, 15, 13, 45, 30};
    std::time_t t = d.ToTime();
    EXPECT_EQ(LocalDate::FromTime(t), d);
    // A summer and a winter date together cover both offsets in zones with daylight saving time.
    LocalDate winter{2026, 1, 15, 8, 0, 0};
    EXPECT_EQ(LocalDate::FromTime(winter.ToTime()), winter);
    EXPECT_GT(LocalDate::Now(), t - 365 * 86400);
    // The offset is in seconds. Zones reach 14 hours from GMT at most, so 15 hours is a bound that
    // holds wherever the test runs.
    EXPECT_LT(std::labs(LocalDate::GMTOffset(t)), 15 * 3600L);
}

TEST(PosixCallsTest, LinkModeAndErrors)
{
    auto dir = ziptest::freshDir("posix");
    std::string link = (dir / "l").string();
    EXPECT_EQ(Posix::Symlink("target/x", link), 0);
    // The second call must not replace the existing link, which the target read back next
    // confirms.
    EXPECT_EQ(Posix::Symlink("other", link), EEXIST);
    EXPECT_EQ(Posix::ReadLink(link).value_or(""), "target/x");
    struct stat st;
    EXPECT_EQ(Posix::Lstat(link, st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // Stat follows the link to a target that does not exist, while Lstat just before described the
    // link itself.
    EXPECT_EQ(Posix::Stat(link, st), ENOENT);
    ziptest::writeFile(dir / "f", "x");
    EXPECT_EQ(Posix::Chmod((dir / "f").string(), 0640), 0);
    EXPECT_EQ(Posix::Stat((dir / "f").string(), st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    int err = 0;
    EXPECT_FALSE(Posix::ReadLink((dir / "f").string(), &err));
    // The error code separates an existing file that is no link from a missing one; the empty
    // result alone would not.
    EXPECT_EQ(err, EINVAL);
    EXPECT_FALSE(Posix::ReadLink((dir / "none").string(), &err));
    EXPECT_EQ(err, ENOENT);
    EXPECT_EQ(Posix::Unlink(link), 0);
}
