#pragma once
// The seekable byte stream the zip code reads and writes archives through:
// position and length (setting the length cuts or extends), raw reads and
// writes, typed integers in the stream's byte order, flush and close.
// Failures of the underlying file raise platform::IOException.
#include <cstdint>
#include <string>
#include <string_view>

namespace zip {

class BinaryStream
{
  public:
    virtual ~BinaryStream() = default;
    BinaryStream(const BinaryStream &) = delete;
    BinaryStream &operator=(const BinaryStream &) = delete;

    // At most count bytes from the position; fewer only at the end.
    virtual std::string Read(int64_t count);
    virtual void Write(std::string_view data);

    // Typed reads; bytes missing at the end read as zero.
    uint8_t ReadUInt8();
    virtual uint16_t ReadUInt16();
    virtual uint32_t ReadUInt32();
    uint64_t ReadUInt64();
    void WriteUInt8(uint8_t v);
    virtual void WriteUInt16(uint16_t v);
    virtual void WriteUInt32(uint32_t v);
    void WriteUInt64(uint64_t v);

    virtual uint64_t Position() const { return pos_; }
    virtual void SetPosition(uint64_t pos) { pos_ = pos; }
    virtual uint64_t Length() = 0;
    virtual void SetLength(uint64_t length) = 0;
    virtual bool EndOfFile() { return pos_ >= Length(); }
    virtual void Flush() {}
    virtual void Close() { closed_ = true; }
    bool IsClosed() const { return closed_; }

    bool LittleEndian() const { return littleEndian_; }
    void SetLittleEndian(bool le) { littleEndian_ = le; }

  protected:
    BinaryStream() = default;
    // Reads up to n bytes at the position without moving it; returns the count.
    virtual size_t readAt(uint64_t offset, uint8_t *dest, size_t n) = 0;
    virtual void writeAt(uint64_t offset, const uint8_t *src, size_t n) = 0;
    void checkOpen() const;

    uint64_t pos_ = 0;
    bool closed_ = false;

  private:
    uint64_t readUInt(size_t width);
    void writeUInt(size_t width, uint64_t v);
    bool littleEndian_ = false;
};

// A byte stream over bytes held in memory.
class MemoryBinaryStream : public BinaryStream
{
  public:
    explicit MemoryBinaryStream(std::string data = std::string()) : data_(std::move(data)) {}
    uint64_t Length() override { return data_.size(); }
    void SetLength(uint64_t length) override;
    const std::string &Data() const { return data_; }

  protected:
    size_t readAt(uint64_t offset, uint8_t *dest, size_t n) override;
    void writeAt(uint64_t offset, const uint8_t *src, size_t n) override;

  private:
    std::string data_;
};

} // namespace zip
