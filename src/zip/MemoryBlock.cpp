/*
 * Implements a byte buffer whose handles share storage and byte order through one shared pointer.
 * Numeric accessors funnel into readUInt and writeUInt, which call check before touching memory
 * and then follow the shared flag. String access makes the same check, but Data hands out a raw
 * pointer without bounds.
 */
#include "zip/MemoryBlock.h"

#include "platform/errors.h"
#include "zip/ByteOrder.h"

#include <cstring>

namespace zip {

MemoryBlock::MemoryBlock(size_t size) : d_(std::make_shared<Shared>())
{
    d_->bytes.resize(size);
}

MemoryBlock MemoryBlock::FromString(std::string_view bytes)
{
    // Empty input still gives a block with storage, of size 0, which is not nil.
    MemoryBlock b(bytes.size());
    if (!bytes.empty())
        std::memcpy(b.d_->bytes.data(), bytes.data(), bytes.size());
    return b;
}

size_t MemoryBlock::Size() const
{
    return d_ ? d_->bytes.size() : 0;
}

void MemoryBlock::SetSize(size_t size)
{
    if (!d_)
        throw platform::NilObjectException();
    // Each handle to this block sees the new size, and pointers obtained earlier from Data may
    // dangle.
    d_->bytes.resize(size);
}

bool MemoryBlock::LittleEndian() const
{
    return d_ && d_->littleEndian;
}

void MemoryBlock::SetLittleEndian(bool le)
{
    if (!d_)
        throw platform::NilObjectException();
    d_->littleEndian = le;
}

void MemoryBlock::check(size_t offset, size_t length) const
{
    if (!d_)
        throw platform::NilObjectException();
    // Subtracting after the first test avoids the overflow that offset + length could suffer with
    // huge values. In a block of 10, offset 8 allows length 2 but not 3.
    if (offset > d_->bytes.size() || length > d_->bytes.size() - offset)
        throw platform::OutOfBoundsException();
}

uint64_t MemoryBlock::readUInt(size_t offset, size_t width) const
{
    check(offset, width);
    const uint8_t *p = d_->bytes.data();
    // Bytes 01 02 read as 258 in big-endian order and as 513 in little-endian order.
    return d_->littleEndian ? ByteOrder::ReadLE(p, offset, width)
                            : ByteOrder::ReadBE(p, offset, width);
}

void MemoryBlock::writeUInt(size_t offset, size_t width, uint64_t v)
{
    check(offset, width);
    uint8_t *p = d_->bytes.data();
    if (d_->littleEndian)
        ByteOrder::WriteLE(p, offset, v, width);
    else
        ByteOrder::WriteBE(p, offset, v, width);
}

uint8_t MemoryBlock::Byte(size_t offset) const
{
    return static_cast<uint8_t>(readUInt(offset, 1));
}
void MemoryBlock::SetByte(size_t offset, uint8_t v)
{
    writeUInt(offset, 1, v);
}
uint16_t MemoryBlock::UInt16Value(size_t offset) const
{
    return static_cast<uint16_t>(readUInt(offset, 2));
}
void MemoryBlock::SetUInt16Value(size_t offset, uint16_t v)
{
    writeUInt(offset, 2, v);
}
uint32_t MemoryBlock::UInt32Value(size_t offset) const
{
    return static_cast<uint32_t>(readUInt(offset, 4));
}
void MemoryBlock::SetUInt32Value(size_t offset, uint32_t v)
{
    writeUInt(offset, 4, v);
}
uint64_t MemoryBlock::UInt64Value(size_t offset) const
{
    return readUInt(offset, 8);
}
void MemoryBlock::SetUInt64Value(size_t offset, uint64_t v)
{
    writeUInt(offset, 8, v);
}

std::string MemoryBlock::StringValue(size_t offset, size_t length) const
{
    // A nil block answers an empty read at 0, so ToString works on it; other reads of a nil block
    // raise.
    if (!d_ && offset == 0 && length == 0)
        return {};
    check(offset, length);
    return std::string(reinterpret_cast<const char *>(d_->bytes.data()) + offset, length);
}

void MemoryBlock::SetStringValue(size_t offset, std::string_view bytes)
{
    // Checking the whole range first means a write that does not fit changes nothing.
    check(offset, bytes.size());
    if (!bytes.empty())
        std::memcpy(d_->bytes.data() + offset, bytes.data(), bytes.size());
}

uint8_t *MemoryBlock::Data()
{
    if (!d_)
        throw platform::NilObjectException();
    return d_->bytes.data();
}

const uint8_t *MemoryBlock::Data() const
{
    if (!d_)
        throw platform::NilObjectException();
    return d_->bytes.data();
}

} // namespace zip
