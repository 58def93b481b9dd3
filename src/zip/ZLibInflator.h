#pragma once
// Decompresses zlib data. Push mode hands output to a sink as it is produced;
// pull mode reads compressed input from a source and fills the caller's
// memory, keeping the CRC-32 of what it delivered on request. With
// kRawWindowBits it reads raw deflate data (a zip member), whose end zlib then
// reports at the end of the last block; with the default 15 it needs zlib's
// header and sees the end only after the Adler-32 trailer.
#include "zip/IStreamReader.h"
#include "zip/ZLibStream.h"

namespace zip {

class ZLibInflator : public ZLibStream, public IStreamReader
{
  public:
    // Push mode.
    explicit ZLibInflator(WriteProc sink, int windowBits = kZlibWindowBits);
    // Pull mode over a source the inflater does not own; it must outlive it.
    explicit ZLibInflator(IStreamReader *source, int windowBits = kZlibWindowBits);
    ~ZLibInflator() override;

    // Push mode: true when the call went well; finished when the stream ended.
    bool Inflate(const void *data, uint32_t length, uint32_t &consumed, bool &finished,
                 std::any &context);
    // Pull mode: up to count decompressed bytes.
    std::string Read(int64_t count) override;
    // Pull mode into memory; readAhead 0 means 4096 compressed bytes per fetch.
    uint32_t Read(uint8_t *destination, uint32_t size, uint32_t readAhead);

    void Reset() override;
    int64_t LastError() const { return mDataError ? -1 : 0; }
    uint32_t TotalIn() const { return z_total_in(); }
    bool IsFinished() const { return mFinished; }
    bool HadDataError() const { return mDataError; }
    void EnableCRCCalculation() { mCalcCRC = true; }
    int64_t CRC() const { return mCRC; }

  private:
    void init(int windowBits);

    IStreamReader *mReader = nullptr;
    std::string mInput; // compressed bytes last fetched in pull mode
    bool mFinished = false;
    bool mCalcCRC = false;
    uint32_t mCRC = 0;
    bool mDataError = false;
};

} // namespace zip
