#pragma once
// Compresses bytes given in pieces and hands the output to a sink as it is
// produced, keeping the CRC-32 of the input on request. windowBits 15 makes
// zlib's own stream (header 0x78 0x9C at level -1, Adler-32 trailer);
// kRawWindowBits makes the same deflate data without header or trailer, as a
// zip member holds it.
#include "zip/IStreamWriter.h"
#include "zip/ZLibStream.h"

namespace zip {

class ZLibDeflator : public ZLibStream, public IStreamWriter
{
  public:
    ZLibDeflator(WriteProc sink, int level, int windowBits = kZlibWindowBits);
    ~ZLibDeflator() override;

    // Compresses length bytes with the flush mode; true when the sink took
    // every piece; raises ZLibStreamException on zlib errors (101: input left,
    // 102: Finish did not end the stream).
    bool Deflate(const void *data, uint32_t length, int flush, std::any &context);
    void Write(const MemoryBlock &block);
    void Write(std::string_view data) override;
    // Ends the stream, handing the rest of the output to the sink.
    void Finish();
    void Reset() override;
    int64_t LastError() const { return 0; }
    int64_t CRC() const { return mCRC; }
    void EnableCRCCalculation() { mCalcCRC = true; }

  private:
    bool mCalcCRC = false;
    uint32_t mCRC = 0;
};

} // namespace zip
