#pragma once
// Writes what it is given to a byte stream at its current position, dropping
// a fixed number of leading bytes (the zlib header of a deflater's output) and
// keeping the CRC-32 of everything given on request. Never closes the stream.
#include "zip/BinaryStream.h"
#include "zip/IStreamWriter.h"
#include "zip/ZLibStream.h"

namespace zip {

class ZipBinaryStreamWriter : public IStreamWriter
{
  public:
    ZipBinaryStreamWriter(BinaryStream &stream, int64_t drop);

    int64_t BytesWritten() const { return written; }
    void Close() {}
    int64_t CRC() const { return crc_; }
    void EnableCRCCalculation() { calcCRC = true; }
    int64_t ErrorValue() const { return 0; }
    int64_t LastError() const { return 0; }
    void Write(std::string_view data) override;
    // The deflater's sink. With 2 bytes to drop, the first piece must start
    // with the header 0x78 0x9C; otherwise UnsupportedFormatException.
    bool WriteFromZLib(const uint8_t *bytes, uint32_t count, std::any &context);
    // A sink bound to this writer, for the deflater's constructor.
    ZLibStream::WriteProc Sink();

  private:
    BinaryStream &binstream;
    bool calcCRC = false;
    int64_t crc_ = 0;
    int64_t discardLeadingBytes;
    int64_t written = 0;
};

} // namespace zip
