/*
 * Passes bytes on to a stream after dropping a set number from the front, with deflater output
 * arriving through Sink, then WriteFromZLib for the header test, then Write.
 */
#include "zip/ZipBinaryStreamWriter.h"

#include "platform/errors.h"

namespace zip {

ZipBinaryStreamWriter::ZipBinaryStreamWriter(BinaryStream &stream, int64_t drop)
    : binstream(stream), discardLeadingBytes(drop < 0 ? 0 : drop)
{}

void ZipBinaryStreamWriter::Write(std::string_view data)
{
    // The CRC also covers the bytes about to be dropped.
    if (calcCRC)
        crc_ = ZLibStream::CRC32(static_cast<uint32_t>(crc_), data);
    int64_t n = static_cast<int64_t>(data.size());
    // The drop can span pieces: with 2 to drop, pieces of 1 and 5 bytes write nothing, then 4.
    if (discardLeadingBytes > 0) {
        if (discardLeadingBytes > n) {
            discardLeadingBytes -= n;
            return;
        }
        binstream.Write(data.substr(static_cast<size_t>(discardLeadingBytes)));
        written += n - discardLeadingBytes;
        discardLeadingBytes = 0;
        return;
    }
    binstream.Write(data);
    written += n;
}

bool ZipBinaryStreamWriter::WriteFromZLib(const uint8_t *bytes, uint32_t count, std::any &)
{
    if (written == 0 && discardLeadingBytes == 2) {
        if (count < 2 || bytes[0] != 0x78 || bytes[1] != 0x9C)
            throw platform::UnsupportedFormatException();
    }
    Write(std::string_view(reinterpret_cast<const char *>(bytes), count));
    return true;
}

ZLibStream::WriteProc ZipBinaryStreamWriter::Sink()
{
    // The callable holds a bare pointer to this writer, which must outlive it.
    return [this](const uint8_t *bytes, uint32_t count, std::any &context) {
        return WriteFromZLib(bytes, count, context);
    };
}

} // namespace zip
