#pragma once
// A block of bytes shared by reference: copies of a MemoryBlock handle see the
// same bytes and the same byte-order flag. Every access is bounds-checked and
// raises platform::OutOfBoundsException outside the block.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zip {

class MemoryBlock
{
  public:
    // A nil block (no storage); IsNil() is true.
    MemoryBlock() = default;
    // A zero-filled block of size bytes.
    explicit MemoryBlock(size_t size);
    static MemoryBlock FromString(std::string_view bytes);

    bool IsNil() const { return !d_; }
    explicit operator bool() const { return d_ != nullptr; }
    bool SameBlock(const MemoryBlock &o) const { return d_ == o.d_; }

    size_t Size() const;
    // Grows with zero bytes or cuts; the data may move.
    void SetSize(size_t size);

    bool LittleEndian() const;
    void SetLittleEndian(bool le);

    uint8_t Byte(size_t offset) const;
    void SetByte(size_t offset, uint8_t v);
    uint16_t UInt16Value(size_t offset) const;
    void SetUInt16Value(size_t offset, uint16_t v);
    uint32_t UInt32Value(size_t offset) const;
    void SetUInt32Value(size_t offset, uint32_t v);
    uint64_t UInt64Value(size_t offset) const;
    void SetUInt64Value(size_t offset, uint64_t v);

    std::string StringValue(size_t offset, size_t length) const;
    // Copies bytes into the block at offset; the block must be large enough.
    void SetStringValue(size_t offset, std::string_view bytes);
    // All bytes as a string.
    std::string ToString() const { return StringValue(0, Size()); }

    uint8_t *Data();
    const uint8_t *Data() const;

  private:
    struct Shared
    {
        std::vector<uint8_t> bytes;
        bool littleEndian = false;
    };
    void check(size_t offset, size_t length) const;
    uint64_t readUInt(size_t offset, size_t width) const;
    void writeUInt(size_t offset, size_t width, uint64_t v);
    std::shared_ptr<Shared> d_;
};

} // namespace zip
