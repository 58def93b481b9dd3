/*
 * Computes CRCs one byte at a time, highest bit first, from a 256-entry table built by the
 * constructor; reflection is applied to the input bytes and the result, so one table serves both
 * bit orders.
 */
#include "zip/clsCRC16.h"

#include "platform/errors.h"

namespace zip {

namespace {
// Mirrors the low width bits: 0x06 with width 8 becomes 0x60.
uint32_t reflectBits(uint32_t v, int width)
{
    uint32_t r = 0;
    for (int i = 0; i < width; ++i)
        if (v & (1u << i))
            r |= 1u << (width - 1 - i);
    return r;
}
} // namespace

clsCRC16::clsCRC16(uint16_t polynomial)
{
    table(polynomial);
}

void clsCRC16::table(int32_t polynomial)
{
    for (int32_t i = 0; i < 256; ++i) {
        int32_t c = i << 8;
        // For polynomial 0x1021, entry 1 starts as 0x0100, reaches 0x8000 after seven shifts and
        // ends as 0x1021 once masked.
        for (int k = 0; k < 8; ++k)
            c = (c & 0x8000) ? ((c << 1) ^ polynomial) : (c << 1);
        crc16table[static_cast<size_t>(i)] = c & 0xFFFF;
    }
}

uint16_t clsCRC16::CRC16(std::string_view data, uint16_t initial, bool reflectInput,
                         bool reflectOutput, uint16_t finalXor) const
{
    uint32_t crc = initial;
    for (unsigned char ch : data) {
        uint32_t b = reflectInput ? reflectBits(ch, 8) : ch;
        uint32_t index = ((crc >> 8) ^ b) & 0xFF;
        crc = (static_cast<uint32_t>(crc16table[index]) ^ (crc << 8)) & 0xFFFF;
    }
    if (reflectOutput)
        crc = reflectBits(crc, 16);
    return static_cast<uint16_t>(crc ^ finalXor);
}

uint16_t clsCRC16::CCITT(const MemoryBlock &block, int64_t offset, int64_t length)
{
    // Built once, thread-safely, on first use.
    static const clsCRC16 mCCITT(0x1021);
    // Subtracting offset from the size avoids an overflowing sum: with 10 bytes and offset 4, a
    // length of 7 exceeds 6 and throws.
    if (offset < 0 || length < 0 || static_cast<uint64_t>(offset) > block.Size() ||
        static_cast<uint64_t>(length) > block.Size() - static_cast<uint64_t>(offset))
        throw platform::OutOfBoundsException();
    if (length == 0)
        return mCCITT.CRC16({}, 0, false, false, 0);
    std::string_view bytes(reinterpret_cast<const char *>(block.Data()) + offset,
                           static_cast<size_t>(length));
    return mCCITT.CRC16(bytes, 0, false, false, 0);
}

} // namespace zip
