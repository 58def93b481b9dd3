#pragma once
// A byte stream for destinations that cannot seek: it keeps no bytes, hands
// every write at once to its Write handler and counts what the handler took.
// Without a Write handler the bytes go nowhere but are counted.
#include "zip/BinaryStream.h"
#include "zip/MemoryBlock.h"

#include <functional>

namespace zip {

class ZipSeqOutputStream : public MemoryBinaryStream
{
  public:
    // Delivers data (valid only during the call); sets hadError on failure.
    using WriteHandler = std::function<void(const MemoryBlock &data, bool &hadError)>;
    using CloseHandler = std::function<void()>;

    ZipSeqOutputStream();

    void Write(std::string_view data) override;
    // Always little-endian, the zip format's order.
    void WriteUInt16(uint16_t value) override;
    void WriteUInt32(uint32_t value) override;
    void Close() override;

    uint64_t SeqStreamLength() const { return mCurrLength; }
    bool SeqStreamHadError() const { return mError; }

    // Handlers may also come from a subclass overriding OnWrite / OnClose.
    void SetWriteHandler(WriteHandler h) { writeHandler_ = std::move(h); }
    void SetCloseHandler(CloseHandler h) { closeHandler_ = std::move(h); }
    bool IsEventImplemented(const std::string &name) const;

  protected:
    virtual bool HasWriteEvent() const { return static_cast<bool>(writeHandler_); }
    virtual bool HasCloseEvent() const { return static_cast<bool>(closeHandler_); }
    virtual void OnWrite(const MemoryBlock &data, bool &hadError) { writeHandler_(data, hadError); }
    virtual void OnClose() { closeHandler_(); }

  private:
    void myWrite(const MemoryBlock &data);

    uint64_t mCurrLength = 0;
    MemoryBlock mBuffer32;
    bool mError = false;
    MemoryBlock mBuffer16;
    WriteHandler writeHandler_;
    CloseHandler closeHandler_;
};

} // namespace zip
