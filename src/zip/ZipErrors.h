#pragma once
// Error kinds of the zip code that the platform layer does not name itself.
// They derive from the common base, so archive operations catch them there.
#include <string>

#include "platform/errors.h"

namespace zip {

class KeyNotFoundException : public platform::RuntimeException
{
  public:
    explicit KeyNotFoundException(const std::string &message = std::string())
        : platform::RuntimeException(message)
    {}
};

class OutOfMemoryException : public platform::RuntimeException
{
  public:
    explicit OutOfMemoryException(const std::string &message = std::string())
        : platform::RuntimeException(message)
    {}
};

} // namespace zip
