#pragma once
// The common base of the deflater and the inflater: zlib's stream record, the
// 64 KiB output buffer and the sink that receives produced bytes, plus the
// process-wide zlib availability test, CRC-32 and version.
#include "zip/MemoryBlock.h"
#include "zip/ZLibStreamException.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <zlib.h>

namespace zip {

class ZLibStream
{
  public:
    // Receives produced bytes; false stops the current operation. The context
    // is the caller's, passed through unchanged.
    using WriteProc = std::function<bool(const uint8_t *data, uint32_t count, std::any &context)>;

    // zlib's flush modes, passed to zlib unchanged.
    enum FlushCode : int {
        NoFlush = Z_NO_FLUSH,
        SyncFlush = Z_SYNC_FLUSH,
        FullFlush = Z_FULL_FLUSH,
        Finish = Z_FINISH,
    };

    // Window bits of zlib's own stream format (2-byte header, Adler-32 trailer)
    // and of raw deflate data as zip members hold it.
    static constexpr int kZlibWindowBits = 15;
    static constexpr int kRawWindowBits = -15;
    static constexpr size_t kBufferSize = 65536;

    virtual ~ZLibStream() = default;
    ZLibStream(const ZLibStream &) = delete;
    ZLibStream &operator=(const ZLibStream &) = delete;

    static bool IsZLibAvailable(bool raiseIfMissing);
    static std::string Version();
    static uint32_t CRC32(uint32_t previous, const void *data, uint32_t length);
    static uint32_t CRC32(const MemoryBlock &block);
    // CRC-32 continued over bytes of any length.
    static uint32_t CRC32(uint32_t previous, std::string_view bytes);

    // zlib's last error text for this stream; empty when none.
    virtual std::string Message() const;
    virtual void Reset();

    uint32_t z_avail_in() const { return mStream.avail_in; }
    uint32_t z_avail_out() const { return mStream.avail_out; }
    uint32_t z_total_in() const { return static_cast<uint32_t>(mStream.total_in); }
    uint32_t z_total_out() const { return static_cast<uint32_t>(mStream.total_out); }

    // Developer's check of deflater and inflater together; returns the texts it
    // would show (empty when all checks pass) and logs them.
    static std::vector<std::string> _SelfTest(); // NOLINT(bugprone-reserved-identifier)
    // NOLINTNEXTLINE(bugprone-reserved-identifier)
    static bool _SelfTestWriter(const uint8_t *data, uint32_t count, std::any &context);

    // For tests: pretend zlib is missing (or present again) and run the
    // availability test anew.
    static void SimulateMissingLibraryForTest(bool missing);

  protected:
    ZLibStream();
    explicit ZLibStream(WriteProc sink);

    z_stream mStream{};
    std::vector<uint8_t> mBuffer;
    WriteProc mWriter;
};

} // namespace zip
