#pragma once
// A sequential source over the bytes of a string; it serves its string once.
#include "zip/FileReader.h"

namespace zip {

class StringReader : public FileReader
{
  public:
    explicit StringReader(std::string data);
};

} // namespace zip
