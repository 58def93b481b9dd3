// CRC-16 against the published check values of the CRC catalogue.
#include "zip/clsCRC16.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

using namespace zip;

// One text, the digits 1 to 9, goes through seven parameter sets. The polynomial is fixed at
// construction and the rest is given per call.
TEST(CRC16Test, CatalogueCheckValues)
{
    struct Case
    {
        const char *name;
        uint16_t poly, init;
        bool refIn, refOut;
        uint16_t xorOut, check;
    };
    const Case cases[] = {
        {"XMODEM", 0x1021, 0x0000, false, false, 0x0000, 0x31C3},
        {"KERMIT", 0x1021, 0x0000, true, true, 0x0000, 0x2189},
        {"CCITT-FALSE", 0x1021, 0xFFFF, false, false, 0x0000, 0x29B1},
        {"X-25", 0x1021, 0xFFFF, true, true, 0xFFFF, 0x906E},
        {"ARC", 0x8005, 0x0000, true, true, 0x0000, 0xBB3D},
        {"BUYPASS", 0x8005, 0x0000, false, false, 0x0000, 0xFEE8},
        {"MODBUS", 0x8005, 0xFFFF, true, true, 0x0000, 0x4B37},
    };
    for (const auto &c : cases) {
        clsCRC16 crc(c.poly);
        EXPECT_EQ(crc.CRC16("123456789", c.init, c.refIn, c.refOut, c.xorOut), c.check) << c.name;
        // Empty data: the initial value, reflected when asked, then the final xor.
        uint16_t empty = crc.CRC16("", c.init, c.refIn, c.refOut, c.xorOut);
        uint16_t expectEmpty = c.init;
        if (c.refOut) {
            uint16_t r = 0;
            // Mirrors the sixteen bits, so bit 0 lands in bit 15. For X-25 the start 0xFFFF
            // mirrors to itself and the final xor makes it 0.
            for (int i = 0; i < 16; ++i)
                if (c.init & (1u << i))
                    r |= static_cast<uint16_t>(1u << (15 - i));
            expectEmpty = r;
        }
        EXPECT_EQ(empty, static_cast<uint16_t>(expectEmpty ^ c.xorOut)) << c.name;
    }
    clsCRC16 t(0x1021);
    // Entry 1 starts as 0x0100 and its bit leaves the top on the eighth shift, which leaves the
    // polynomial. For entry 2 that happens one shift earlier, so 0x1021 is doubled once to 0x2042.
    EXPECT_EQ(t.TableEntry(1), 0x1021);
    EXPECT_EQ(t.TableEntry(2), 0x2042);
    EXPECT_EQ(t.TableEntry(255), 0x1EF0);
}

TEST(CRC16Test, CCITTOverBlockRangesAndBounds)
{
    MemoryBlock b = MemoryBlock::FromString("xx123456789yy");
    // The range is a start and a length, here just the digits; the result equals the XMODEM row.
    EXPECT_EQ(clsCRC16::CCITT(b, 2, 9), 0x31C3);
    EXPECT_EQ(clsCRC16::CCITT(b, 0, 0), 0);
    // The block has 13 bytes, so an empty range may start at 13 but not at 14. Start 5 with length
    // 9 would end at 14 and throws.
    EXPECT_EQ(clsCRC16::CCITT(b, 13, 0), 0);
    EXPECT_THROW(clsCRC16::CCITT(b, 5, 9), platform::OutOfBoundsException);
    EXPECT_THROW(clsCRC16::CCITT(b, -1, 2), platform::OutOfBoundsException);
    EXPECT_THROW(clsCRC16::CCITT(b, 14, 0), platform::OutOfBoundsException);
    EXPECT_THROW(clsCRC16::CCITT(b, 0, -1), platform::OutOfBoundsException);
}
