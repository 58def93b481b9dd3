/*
 * Feeds input to zlib's deflate and passes the output to the sink one buffer at a time. Both Write
 * forms and Finish end in Deflate, which holds the loop, the optional CRC and the error checks.
 * Finish must come last, as zlib takes no new input after it until Reset.
 */
#include "zip/ZLibDeflator.h"

namespace zip {

ZLibDeflator::ZLibDeflator(WriteProc sink, int level, int windowBits) : ZLibStream(std::move(sink))
{
    int rc = deflateInit2(&mStream, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK)
        throw ZLibStreamException(this, rc);
}

ZLibDeflator::~ZLibDeflator()
{
    if (IsZLibAvailable(false))
        deflateEnd(&mStream);
}

bool ZLibDeflator::Deflate(const void *data, uint32_t length, int flush, std::any &context)
{
    // The length test matters: zlib's crc32 returns its start value 0 for a null pointer, so
    // Finish would otherwise wipe the sum.
    if (mCalcCRC && length != 0)
        mCRC = CRC32(mCRC, data, length);
    mStream.next_in = static_cast<Bytef *>(const_cast<void *>(data));
    mStream.avail_in = length;
    int rc;
    // A full buffer may mean more output is waiting, so the loop goes on until a call leaves room.
    do {
        mStream.next_out = mBuffer.data();
        mStream.avail_out = static_cast<uInt>(mBuffer.size());
        rc = deflate(&mStream, flush);
        if (rc == Z_STREAM_ERROR)
            throw ZLibStreamException(this, Z_STREAM_ERROR);
        uint32_t produced = static_cast<uint32_t>(mBuffer.size() - mStream.avail_out);
        if (produced != 0 && mWriter && !mWriter(mBuffer.data(), produced, context))
            return false;
    } while (mStream.avail_out == 0);
    if (mStream.avail_in != 0)
        throw ZLibStreamException(this, 101);
    if (flush == ZLibStream::Finish && rc != Z_STREAM_END)
        throw ZLibStreamException(this, 102);
    return true;
}

void ZLibDeflator::Write(const MemoryBlock &block)
{
    if (block.Size() == 0)
        Write(std::string_view());
    else
        Write(std::string_view(reinterpret_cast<const char *>(block.Data()), block.Size()));
}

void ZLibDeflator::Write(std::string_view data)
{
    std::any context;
    const char *p = data.data();
    size_t size = data.size();
    // Pieces below 4 GiB, as zlib counts in 32 bits.
    do {
        uint32_t n = static_cast<uint32_t>(std::min<size_t>(size, 1u << 30));
        Deflate(p, n, NoFlush, context);
        p += n;
        size -= n;
    } while (size > 0);
}

void ZLibDeflator::Finish()
{
    std::any context;
    Deflate(nullptr, 0, ZLibStream::Finish, context);
}

// Level and window bits stay as constructed; CRC keeping goes off and must be enabled anew.
void ZLibDeflator::Reset()
{
    deflateReset(&mStream);
    ZLibStream::Reset();
    mCRC = 0;
    mCalcCRC = false;
}

} // namespace zip
