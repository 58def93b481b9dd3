#include "writers/ODSwrite.h"

#include <string>

#include "platform/errors.h"

// The spreadsheet writers are not here yet: both paths fail before touching
// the target, so an export ends with a clear message and writes nothing.
void ODSwrite::XLSXcreate()
{
    throw platform::RuntimeException(std::string(kNotAvailable));
}

void ODSwrite::maakODSbestand()
{
    throw platform::RuntimeException(std::string(kNotAvailable));
}
