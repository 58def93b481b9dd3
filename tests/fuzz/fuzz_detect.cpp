// Type detection of a statement file from its first bytes.
#include "statements/CAMTMT940.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view head(reinterpret_cast<const char *>(data), size);
    std::string code = CAMTMT940::TypeOfHead(head);
    if (code != "00" && code != "10" && code != "11" && code != "20" && code != "30")
        std::abort();
    return 0;
}
