#pragma once
// A sequential source of bytes (member data to be stored). Read or Skip on a
// source that is not open raises a bare platform::RuntimeException. A failure
// latches until ClearError or an Open that starts the source anew.
#include <cstdint>
#include <string>

namespace zip {

class SeqDataInputStream
{
  public:
    virtual ~SeqDataInputStream() = default;
    virtual void ClearError() = 0;
    virtual void Close() = 0;
    // True when no byte remains, and when the source is not open (the end
    // test; EOF itself is a C macro).
    virtual bool Eof() = 0;
    // Code 0 and empty text while nothing is latched.
    virtual void GetErrorDescription(int64_t &code, std::string &text) = 0;
    virtual bool HadError() = 0;
    virtual bool Open() = 0;
    // At most count bytes; fewer only where the data ends.
    virtual std::string Read(int64_t count) = 0;
    // False when fewer than count bytes remain.
    virtual bool Skip(uint64_t count) = 0;
};

} // namespace zip
