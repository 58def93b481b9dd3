#pragma once
#include <string_view>

namespace zip {

// A byte sink that takes all bytes; failures are raised, not returned.
class IStreamWriter
{
  public:
    virtual ~IStreamWriter() = default;
    virtual void Write(std::string_view data) = 0;
};

} // namespace zip
