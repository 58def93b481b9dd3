/*
 * Holds what the deflater and inflater share and puts a cached availability test in front of zlib.
 * The constructors run that test before the derived class initialises its stream, so a missing
 * library surfaces as an exception there. The self test drives both derived classes through one
 * context string, and the exception class joins a stream's last zlib text and a code into one
 * message.
 */
#include "zip/ZLibStream.h"

#include "zip/SystemLog.h"
#include "zip/ZLibDeflator.h"
#include "zip/ZLibInflator.h"

#include <cstring>
#include <mutex>

namespace zip {

namespace {
// zlib is linked into the program; the test only asks whether it answers.
std::mutex gLibMutex;
// Tells "tested and missing" from "not tested yet", so a negative answer is kept as well and
// logged a single time.
bool gLibChecked = false;
bool gLibAvailable = false;
bool gSimulateMissing = false;
} // namespace

// The mutex is held while logging, so a log sink must not call back into this test.
bool ZLibStream::IsZLibAvailable(bool raiseIfMissing)
{
    bool available;
    {
        std::lock_guard<std::mutex> lock(gLibMutex);
        if (!gLibAvailable && !gLibChecked) {
            gLibChecked = true;
            gLibAvailable = !gSimulateMissing && zlibVersion() != nullptr;
            if (!gLibAvailable)
                SystemLog::Write("ZLibStream fatal error: zlib library is missing at libz.so.1");
        }
        available = gLibAvailable;
    }
    if (!available && raiseIfMissing)
        throw ZLibStreamException(nullptr, -1);
    return available;
}

void ZLibStream::SimulateMissingLibraryForTest(bool missing)
{
    std::lock_guard<std::mutex> lock(gLibMutex);
    gSimulateMissing = missing;
    gLibChecked = false;
    gLibAvailable = false;
}

std::string ZLibStream::Version()
{
    if (!IsZLibAvailable(false))
        return {};
    return zlibVersion();
}

// With null data zlib returns its start value 0 and ignores previous, so callers continuing a sum
// must not pass null.
uint32_t ZLibStream::CRC32(uint32_t previous, const void *data, uint32_t length)
{
    IsZLibAvailable(true);
    return static_cast<uint32_t>(
        crc32(previous, static_cast<const Bytef *>(data), static_cast<uInt>(length)));
}

// Works in steps of at most 1 GiB, as zlib's length is 32 bits wide; empty bytes give previous
// back unchanged.
uint32_t ZLibStream::CRC32(uint32_t previous, std::string_view bytes)
{
    IsZLibAvailable(true);
    uLong crc = previous;
    const char *p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        uInt n = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef *>(p), n);
        p += n;
        left -= n;
    }
    return static_cast<uint32_t>(crc);
}

uint32_t ZLibStream::CRC32(const MemoryBlock &block)
{
    uint32_t crc = CRC32(0, nullptr, 0);
    if (block.Size() == 0)
        return crc;
    return CRC32(crc, std::string_view(reinterpret_cast<const char *>(block.Data()), block.Size()));
}

ZLibStream::ZLibStream()
{
    IsZLibAvailable(true);
    mBuffer.resize(kBufferSize);
}

ZLibStream::ZLibStream(WriteProc sink) : mWriter(std::move(sink))
{
    IsZLibAvailable(true);
    mBuffer.resize(kBufferSize);
}

std::string ZLibStream::Message() const
{
    return mStream.msg ? std::string(mStream.msg) : std::string();
}

// Clears only the counters and the input pointer; the derived class resets the codec's own state
// by calling deflateReset or inflateReset first.
void ZLibStream::Reset()
{
    mStream.avail_in = 0;
    mStream.avail_out = 0;
    mStream.total_in = 0;
    mStream.total_out = 0;
    mStream.next_in = nullptr;
}

// An empty context starts a new text; one holding anything but a std::string makes any_cast throw.
bool ZLibStream::_SelfTestWriter(const uint8_t *data, uint32_t count, std::any &context)
{
    std::string text;
    if (context.has_value())
        text = std::any_cast<std::string>(context);
    text.append(reinterpret_cast<const char *>(data), count);
    context = text;
    return true;
}

std::vector<std::string> ZLibStream::_SelfTest()
{
    std::vector<std::string> shown;
    if (!IsZLibAvailable(false))
        return shown;
    SystemLog::Write("ZLib version: " + Version());
    ZLibDeflator deflater(&ZLibStream::_SelfTestWriter, 9);
    ZLibInflator inflater(&ZLibStream::_SelfTestWriter);
    std::any context = std::string();
    if (!deflater.Deflate("abcd", 4, NoFlush, context))
        shown.push_back("Deflate 1 failed");
    if (!deflater.Deflate("ef", 2, Finish, context))
        shown.push_back("Deflate 2 failed");
    std::string compressed = std::any_cast<std::string>(context);
    context = std::string();
    uint32_t consumed = 0;
    bool finished = false;
    // Five bytes are the 2-byte header and 24 bits of deflate data: 3 bits of block header and 8
    // per letter, so a and b fit (19 bits) and c (27 bits) does not.
    uint32_t first = static_cast<uint32_t>(std::min<size_t>(5, compressed.size()));
    if (!inflater.Inflate(compressed.data(), first, consumed, finished, context) || finished)
        shown.push_back("Inflate 1 failed");
    if (std::any_cast<std::string>(context) != "ab")
        shown.push_back("Inflate 1 - wrong data");
    if (!inflater.Inflate(compressed.data() + first,
                          static_cast<uint32_t>(compressed.size() - first), consumed, finished,
                          context) ||
        !finished)
        shown.push_back("Inflate 2 failed");
    if (std::any_cast<std::string>(context) != "abcdef")
        shown.push_back("Inflate 2 - wrong data");
    for (const auto &s : shown)
        SystemLog::Write(s);
    return shown;
}

// The pointer is kept without ownership; the text is copied now and stays valid once the stream is
// gone.
ZLibStreamException::ZLibStreamException(const ZLibStream *stream, int64_t code)
    : platform::RuntimeException(buildMessage(stream, code)), mErrorCode(code), mStream(stream)
{}

// Code 101 without a zlib text gives "Code 101"; a null stream with -1 gives "zlib missing, Code
// -1".
std::string ZLibStreamException::buildMessage(const ZLibStream *stream, int64_t code)
{
    std::string msg;
    if (stream) {
        msg = stream->Message();
    } else {
        msg = "zlib missing";
        SystemLog::Write("ZLibStreamException: zlib missing");
    }
    if (code != 0) {
        if (!msg.empty())
            msg += ", ";
        msg += "Code " + std::to_string(code);
    }
    return msg;
}

} // namespace zip
