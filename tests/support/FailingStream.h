#pragma once
// A byte stream whose reads fail, to drive a reader's error path.
#include <cstdint>
#include <string>

#include "platform/errors.h"
#include "zip/BinaryStream.h"

namespace testsupport {

class FailingStream : public zip::MemoryBinaryStream
{
  public:
    using zip::MemoryBinaryStream::MemoryBinaryStream;
    std::string Read(int64_t) override { throw platform::IOException("disk gone"); }
};

} // namespace testsupport
