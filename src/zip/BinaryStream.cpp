/*
 * Builds sequential access on two positional primitives, readAt and writeAt, which subclasses
 * supply: Read and Write call them at pos_ and then advance pos_ by the bytes handled. The typed
 * integers go through the virtual Read and Write, so a subclass that overrides those serves the
 * integers too. The in-memory stream supplies the primitives over a string that grows on demand.
 */
#include "zip/BinaryStream.h"

#include "platform/errors.h"
#include "zip/ByteOrder.h"

#include <cstring>

namespace zip {

void BinaryStream::checkOpen() const
{
    if (closed_)
        throw platform::IOException("stream is closed");
}

std::string BinaryStream::Read(int64_t count)
{
    checkOpen();
    if (count <= 0)
        return {};
    uint64_t len = Length();
    // SetPosition accepts positions beyond the end, so this test also keeps len - pos_ below from
    // wrapping.
    if (pos_ >= len)
        return {};
    uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count), len - pos_);
    std::string out(n, '\0');
    size_t got = readAt(pos_, reinterpret_cast<uint8_t *>(out.data()), n);
    out.resize(got);
    pos_ += got;
    return out;
}

void BinaryStream::Write(std::string_view data)
{
    checkOpen();
    if (data.empty())
        return;
    writeAt(pos_, reinterpret_cast<const uint8_t *>(data.data()), data.size());
    pos_ += data.size();
}

uint64_t BinaryStream::readUInt(size_t width)
{
    std::string b = Read(static_cast<int64_t>(width));
    // Zeros go behind the bytes that were there, so a lone last byte 0x12 read as 16 bits gives
    // 0x1200 big-endian but 0x0012 little-endian.
    b.resize(width, '\0');
    return littleEndian_ ? ByteOrder::ReadLE(b, 0, width) : ByteOrder::ReadBE(b, 0, width);
}

void BinaryStream::writeUInt(size_t width, uint64_t v)
{
    std::string b;
    if (littleEndian_)
        ByteOrder::AppendLE(b, v, width);
    else
        ByteOrder::AppendBE(b, v, width);
    Write(b);
}

uint8_t BinaryStream::ReadUInt8()
{
    return static_cast<uint8_t>(readUInt(1));
}
uint16_t BinaryStream::ReadUInt16()
{
    return static_cast<uint16_t>(readUInt(2));
}
uint32_t BinaryStream::ReadUInt32()
{
    return static_cast<uint32_t>(readUInt(4));
}
uint64_t BinaryStream::ReadUInt64()
{
    return readUInt(8);
}
void BinaryStream::WriteUInt8(uint8_t v)
{
    writeUInt(1, v);
}
void BinaryStream::WriteUInt16(uint16_t v)
{
    writeUInt(2, v);
}
void BinaryStream::WriteUInt32(uint32_t v)
{
    writeUInt(4, v);
}
void BinaryStream::WriteUInt64(uint64_t v)
{
    writeUInt(8, v);
}

void MemoryBinaryStream::SetLength(uint64_t length)
{
    checkOpen();
    data_.resize(length, '\0');
}

size_t MemoryBinaryStream::readAt(uint64_t offset, uint8_t *dest, size_t n)
{
    if (offset >= data_.size())
        return 0;
    n = std::min<size_t>(n, data_.size() - offset);
    std::memcpy(dest, data_.data() + offset, n);
    return n;
}

void MemoryBinaryStream::writeAt(uint64_t offset, const uint8_t *src, size_t n)
{
    // A write beyond the end zero-fills the gap: one byte at offset 5 of a two-byte stream makes
    // it six bytes long.
    if (data_.size() < offset + n)
        data_.resize(offset + n, '\0');
    std::memcpy(data_.data() + offset, src, n);
}

} // namespace zip
