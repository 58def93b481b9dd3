#pragma once
// One bounded piece of a byte stream, framed by an optional prefix and suffix,
// served as a single sequential source. The body is read from the stream's
// current position; the reader never moves, owns or closes the stream.
#include "zip/BinaryStream.h"
#include "zip/IStreamReader.h"

namespace zip {

class ZipBinaryStreamReader : public IStreamReader
{
  public:
    ZipBinaryStreamReader(BinaryStream &stream, int64_t length, std::string prefix = {},
                          std::string suffix = {});

    std::string Read(int64_t count) override;
    int64_t Remaining() const { return leftToRead; }
    bool Eof() const { return leftToRead == 0; }
    bool EndOfFile() const { return false; }
    bool ReadError() const { return false; }
    // 0 none; -39 asked for bytes when none were left; -1 the stream failed.
    int64_t LastError() const { return errCode; }
    int64_t ErrorValue() const { return errCode; }

  private:
    std::string fetch(uint32_t count);

    int64_t errCode = 0;
    int64_t leftToRead;
    uint32_t prefixLen;
    std::string prefixStr;
    int64_t streamLen;
    uint32_t suffixLen;
    std::string suffixStr;
    BinaryStream &theStream;
};

} // namespace zip
