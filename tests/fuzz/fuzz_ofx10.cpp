// The OFX10 reader through the import's code path, on arbitrary input.
#include "support/ReaderHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::RunReader(fuzz::Reader::OFX10, data, size);
    return 0;
}
