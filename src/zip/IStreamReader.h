#pragma once
#include <cstdint>
#include <string>

namespace zip {

// A byte source: at most count further bytes, empty when nothing is left.
class IStreamReader
{
  public:
    virtual ~IStreamReader() = default;
    virtual std::string Read(int64_t count) = 0;
};

} // namespace zip
