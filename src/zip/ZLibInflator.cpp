/*
 * Decompresses with zlib's inflate in two ways that share one stream record. Inflate takes the
 * caller's bytes and gives output to the sink through mBuffer; Read fetches compressed bytes from
 * the reader into mInput and lets zlib write straight into the caller's memory. Of the two, only
 * Read updates the finished, data error and CRC members; Inflate reports through its arguments and
 * result.
 */
#include "zip/ZLibInflator.h"

namespace zip {

ZLibInflator::ZLibInflator(WriteProc sink, int windowBits) : ZLibStream(std::move(sink))
{
    init(windowBits);
}

ZLibInflator::ZLibInflator(IStreamReader *source, int windowBits) : ZLibStream(WriteProc())
{
    init(windowBits);
    mReader = source;
    // Pull mode writes to the caller's memory, so the 64 KiB buffer is given back.
    mBuffer.clear();
    mBuffer.shrink_to_fit();
}

void ZLibInflator::init(int windowBits)
{
    int rc = inflateInit2(&mStream, windowBits);
    if (rc != Z_OK)
        throw ZLibStreamException(this, rc);
}

ZLibInflator::~ZLibInflator()
{
    if (IsZLibAvailable(false))
        inflateEnd(&mStream);
}

bool ZLibInflator::Inflate(const void *data, uint32_t length, uint32_t &consumed, bool &finished,
                           std::any &context)
{
    if (length == 0) {
        consumed = 0;
        finished = false;
        return true;
    }
    if (mBuffer.empty())
        mBuffer.resize(kBufferSize); // a pull-mode object used for pushing
    mStream.next_in = static_cast<Bytef *>(const_cast<void *>(data));
    mStream.avail_in = length;
    int rc;
    do {
        mStream.next_out = mBuffer.data();
        mStream.avail_out = static_cast<uInt>(mBuffer.size());
        rc = inflate(&mStream, Z_NO_FLUSH);
        if (rc == Z_STREAM_ERROR)
            throw ZLibStreamException(this, Z_STREAM_ERROR);
        uint32_t produced = static_cast<uint32_t>(mBuffer.size() - mStream.avail_out);
        if (produced != 0 && mWriter && !mWriter(mBuffer.data(), produced, context)) {
            consumed = length - mStream.avail_in;
            finished = false;
            return false;
        }
    } while (mStream.avail_out == 0 && rc == Z_OK);
    // Bytes behind the stream's end stay with the caller: 100 given with the end at 90 yields
    // consumed 90 and finished true.
    consumed = length - mStream.avail_in;
    finished = rc == Z_STREAM_END;
    return finished || rc == Z_OK;
}

uint32_t ZLibInflator::Read(uint8_t *destination, uint32_t size, uint32_t readAhead)
{
    if (readAhead == 0)
        readAhead = 4096;
    uint32_t start = z_total_out();
    int rc = Z_OK;
    if (size != 0) {
        mStream.next_out = destination;
        mStream.avail_out = size;
        do {
            if (mStream.avail_in == 0 && !mFinished) {
                // mInput is a member because zlib keeps pointing into it between calls when the
                // destination fills first.
                mInput = mReader ? mReader->Read(readAhead) : std::string();
                mStream.next_in = reinterpret_cast<Bytef *>(mInput.data());
                mStream.avail_in = static_cast<uInt>(mInput.size());
            }
            rc = inflate(&mStream, Z_SYNC_FLUSH);
            if (rc == Z_STREAM_ERROR)
                throw ZLibStreamException(this, Z_STREAM_ERROR);
        } while (mStream.avail_out != 0 && rc == Z_OK);
    }
    if (rc == Z_STREAM_END)
        mFinished = true;
    // Output made before the damage still counts as delivered; mFinished stops further fetching.
    if (rc == Z_DATA_ERROR) {
        mFinished = true;
        mDataError = true;
    }
    // Unsigned subtraction stays right when the 32-bit total wraps: from 4294967290 to 4 is 10
    // bytes.
    uint32_t delivered = z_total_out() - start;
    if (mCalcCRC && delivered != 0)
        mCRC = CRC32(mCRC, destination, delivered);
    return delivered;
}

std::string ZLibInflator::Read(int64_t count)
{
    if (count <= 0)
        return {};
    uint32_t n = static_cast<uint32_t>(std::min<int64_t>(count, UINT32_MAX));
    std::string out(n, '\0');
    uint32_t got = Read(reinterpret_cast<uint8_t *>(out.data()), n, 0);
    out.resize(got);
    return out;
}

void ZLibInflator::Reset()
{
    inflateReset(&mStream);
    // Drops unread input too, so the next Read fetches from wherever the reader stands.
    ZLibStream::Reset();
    mFinished = false;
    mDataError = false;
    mCalcCRC = false;
    mCRC = 0;
}

} // namespace zip
