#pragma once
// Table-driven 16-bit CRCs for a polynomial chosen at construction, with
// optional reflection and final exclusive-or. CCITT is CRC-16/XMODEM.
#include "zip/MemoryBlock.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zip {

class clsCRC16
{
  public:
    explicit clsCRC16(uint16_t polynomial);
    uint16_t CRC16(std::string_view data, uint16_t initial, bool reflectInput, bool reflectOutput,
                   uint16_t finalXor) const;
    // CRC-16/XMODEM of length bytes from offset; a range outside the block
    // raises platform::OutOfBoundsException.
    static uint16_t CCITT(const MemoryBlock &block, int64_t offset, int64_t length);
    uint16_t TableEntry(size_t i) const { return static_cast<uint16_t>(crc16table[i]); }

  private:
    void table(int32_t polynomial);
    std::array<int32_t, 256> crc16table{};
};

} // namespace zip
