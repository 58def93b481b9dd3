// Header structures, CRC entry points and the short description of errors.
#include <gtest/gtest.h>

#include <zlib.h>

#include "platform/errors.h"
#include "zip/ZLibStreamException.h"
#include "zip/ZipArchiveBase.h"
#include "zip/ZipConfig.h"
#include "zip/ZipErrors.h"

using namespace zip;

// The central directory record is checked as bytes, because its layout has to match the ZIP format
// exactly and not just survive a round trip.
TEST(ZipConfig, HeadersRoundTripAndSwap)
{
    ZipConfig::LongFileHeader l;
    l.signature = ZipConfig::kCentralHeaderSig;
    l.versionMadeBy = 0x0314;
    l.flags = 8;
    l.crc32 = 0x11223344;
    l.externalAttributes = 0x81A40000;
    l.localHeaderOffset = 0x01020304;
    const std::string le = l.StringValue(true);
    // An assertion rather than an expectation, since the lines below read at fixed offsets up to
    // the end of the 46 bytes.
    ASSERT_EQ(le.size(), 46u);
    EXPECT_EQ(le.substr(0, 4), std::string("PK\x01\x02", 4));
    // The offset at 42 is the last field, so a wrong width in an earlier field would shift it and
    // show up here.
    EXPECT_EQ(ZipConfig::Get32(le, 42), 0x01020304u);
    ZipConfig::LongFileHeader back;
    back.SetStringValue(true, le);
    EXPECT_EQ(back.StringValue(true), le);
    // Swapping reverses each field; twice restores it.
    ZipConfig::LongFileHeader sw = back;
    // EndianSwap changes the structure in place: 0x02014B50 becomes 0x504B0102, and 0x0314 becomes
    // 0x1403.
    sw.EndianSwap();
    EXPECT_EQ(sw.signature, 0x504B0102u);
    EXPECT_EQ(sw.versionMadeBy, 0x1403);
    sw.EndianSwap();
    EXPECT_EQ(sw.StringValue(true), le);
    // With false the fields are written high byte first, so the signature reads 02 01 4B 50.
    EXPECT_EQ(l.StringValue(false).substr(0, 4), std::string("\x02\x01KP", 4));
    EXPECT_EQ(l.signature, ZipConfig::kCentralHeaderSig); // read form leaves it alone
}

// Each field gets a different value, so two fields swapped in the conversion cannot go unnoticed.
TEST(ZipConfig, LocalHeaderConvertsToCentralRecord)
{
    ZipConfig::ShortFileHeader s;
    s.signature = ZipConfig::kLocalHeaderSig;
    s.versionNeeded = 20;
    s.method = 8;
    s.time = 0x1234;
    s.date = 0x5678;
    s.crc32 = 0xCAFEBABE;
    s.compressedSize = 100;
    s.uncompressedSize = 300;
    s.nameLength = 5;
    s.extraLength = 7;
    ZipConfig::ShortFileHeader parsed;
    parsed.SetStringValue(true, s.StringValue(true));
    const std::string l = ZipArchiveBase::z_convertShortToLongHeader(parsed).StringValue(true);
    // The conversion copies the local signature as it is. The version made by has no counterpart
    // in a local header and becomes 0.
    EXPECT_EQ(ZipConfig::Get32(l, 0), ZipConfig::kLocalHeaderSig);
    EXPECT_EQ(ZipConfig::Get16(l, 4), 0);
    // From here to the extra length the central offsets are the local ones plus 2, because of the
    // inserted version field: the method moves from 8 to 10, the name length from 26 to 28.
    EXPECT_EQ(ZipConfig::Get16(l, 6), 20);
    EXPECT_EQ(ZipConfig::Get16(l, 10), 8);
    EXPECT_EQ(ZipConfig::Get16(l, 12), 0x1234);
    EXPECT_EQ(ZipConfig::Get16(l, 14), 0x5678);
    EXPECT_EQ(ZipConfig::Get32(l, 16), 0xCAFEBABEu);
    EXPECT_EQ(ZipConfig::Get32(l, 20), 100u);
    EXPECT_EQ(ZipConfig::Get32(l, 24), 300u);
    EXPECT_EQ(ZipConfig::Get16(l, 28), 5);
    EXPECT_EQ(ZipConfig::Get16(l, 30), 7);
    // A local header does not know its own position, so the offset is left at 0 for the caller to
    // fill in.
    EXPECT_EQ(ZipConfig::Get32(l, 42), 0u);
    // A short text reads its missing bytes as zero.
    ZipConfig::ShortFileHeader cut;
    // Five bytes hold the signature and the low byte of the version. The absent high byte counts
    // as 0, which gives 0x0014.
    cut.SetStringValue(true, std::string("PK\x03\x04\x14", 5));
    EXPECT_EQ(cut.signature, ZipConfig::kLocalHeaderSig);
    EXPECT_EQ(cut.versionNeeded, 0x14);
    EXPECT_EQ(cut.extraLength, 0);
}

TEST(ZipConfig, CRC32ContinuesAndCRC16IsXmodem)
{
    // zlib itself supplies the reference value. Passing a previous result as the start value
    // continues the checksum, so "a" then "bc" equals "abc", and empty text returns the start
    // value unchanged.
    const uint32_t abc = uint32_t(crc32(0, reinterpret_cast<const Bytef *>("abc"), 3));
    EXPECT_EQ(ZipConfig::CRC32(0, "abc"), abc);
    EXPECT_EQ(ZipConfig::CRC32(ZipConfig::CRC32(0, "a"), "bc"), abc);
    EXPECT_EQ(ZipConfig::CRC32(0x1234, ""), 0x1234u);
    // 0x31C3 is the published check value of CRC-16/XMODEM for these nine digits.
    EXPECT_EQ(ZipConfig::CRC16(MemoryBlock::FromString("123456789"), 9), 0x31C3);
}

TEST(ZipConfig, ShortDescriptionNamesTheKind)
{
    struct Case
    {
        std::exception_ptr e;
        std::string text;
    };
    // The message follows in parentheses only if there is one. A plain std::bad_alloc is given the
    // same kind as the library's own exception but none of its what() text, and a null pointer has
    // a text of its own instead of failing.
    const std::vector<Case> cases = {
        {nullptr, "<null>"},
        {std::make_exception_ptr(platform::NilObjectException("")), "Nil Object"},
        {std::make_exception_ptr(OutOfMemoryException("m")), "Out Of Memory (m)"},
        {std::make_exception_ptr(std::bad_alloc()), "Out Of Memory"},
        {std::make_exception_ptr(platform::OutOfBoundsException("")), "Out Of Bounds"},
        {std::make_exception_ptr(platform::IllegalCastException("")), "Illegal Cast"},
        {std::make_exception_ptr(KeyNotFoundException()), "Key Not Found"},
        {std::make_exception_ptr(platform::UnsupportedFormatException()), "Unsupported Format"},
        {std::make_exception_ptr(platform::RuntimeException()), "Runtime"},
        {std::make_exception_ptr(platform::IOException("disk full")), "IO (disk full)"},
        {std::make_exception_ptr(ZLibStreamException(nullptr, -1)),
         "ZLibStream (zlib missing, Code -1)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZipConfig::ShortDescription(c.e), c.text);
}
