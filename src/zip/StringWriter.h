#pragma once
// An in-memory sink collecting the written bytes in a growing block.
#include "zip/MemoryBlock.h"
#include "zip/SeqDataOutputStream.h"

namespace zip {

class StringWriter : public SeqDataOutputStream
{
  public:
    // Sizes announced through PreAllocate are taken at once only up to this;
    // beyond it the block grows as bytes arrive (the size may come from an
    // untrusted archive header).
    static constexpr uint64_t kPreAllocateCap = 64ull * 1024 * 1024;

    StringWriter();
    ~StringWriter() override;

    void ClearError() override {}
    bool Close() override;
    bool Flush() override { return true; }
    void GetErrorDescription(int64_t &code, std::string &text) override;
    bool Open() override;
    bool Skip(uint64_t count) override;
    bool Write(std::string_view data) override;
    void PreAllocate(uint64_t size) override;

    // The writer's own block, shared; exact in size after Close.
    MemoryBlock WrittenData() const { return mBuffer; }

  private:
    void allocSpace(uint64_t needed);
    void setCapacity(uint64_t size);

    MemoryBlock mBuffer;
    uint64_t mWritten = 0;
    bool mOpened = false;
};

} // namespace zip
