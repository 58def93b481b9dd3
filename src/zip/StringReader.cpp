/*
 * Moves the given string into an in-memory stream for reading.
 */
#include "zip/StringReader.h"

namespace zip {

StringReader::StringReader(std::string data)
{
    bs = std::make_unique<MemoryBinaryStream>(std::move(data));
}

} // namespace zip
