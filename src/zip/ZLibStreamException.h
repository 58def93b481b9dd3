#pragma once
#include "platform/errors.h"

#include <cstdint>

namespace zip {

class ZLibStream;

// The one failure the zlib wrapper raises: zlib missing (code -1), a zlib
// error code, or the deflater's own codes 101 (input left) and 102 (finish
// did not reach the end of the stream).
class ZLibStreamException : public platform::RuntimeException
{
  public:
    ZLibStreamException(const ZLibStream *stream, int64_t code);
    int64_t ErrorCode() const { return mErrorCode; }
    const ZLibStream *Stream() const { return mStream; }

  private:
    static std::string buildMessage(const ZLibStream *stream, int64_t code);
    int64_t mErrorCode;
    const ZLibStream *mStream;
};

} // namespace zip
