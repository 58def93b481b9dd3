#pragma once
// A sequential sink of bytes (an extracted member). Write or Skip on a sink
// that is not open raises a bare platform::RuntimeException.
#include <cstdint>
#include <string>
#include <string_view>

namespace zip {

class SeqDataOutputStream
{
  public:
    virtual ~SeqDataOutputStream() = default;
    virtual void ClearError() = 0;
    // True when everything reached the sink and nothing is latched.
    virtual bool Close() = 0;
    virtual bool Flush() = 0;
    virtual void GetErrorDescription(int64_t &code, std::string &text) = 0;
    virtual bool Open() = 0;
    // Moves the write position on, making the output longer by count.
    virtual bool Skip(uint64_t count) = 0;
    virtual bool Write(std::string_view data) = 0;
    // Announces the final size; a hint that never shrinks what is there.
    virtual void PreAllocate(uint64_t size) = 0;
};

} // namespace zip
