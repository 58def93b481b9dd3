#pragma once
// Text encodings by table for member names: UTF-8, DOS Latin US (CP437),
// Windows Latin 1 (Windows-1252) and Mac Roman, by their base codes.
#include <cstdint>
#include <string>
#include <string_view>

namespace zip::TextEncodings {

enum Encoding : uint32_t {
    kMacRoman = 0x0000,
    kDOSLatinUS = 0x0400,
    kWindowsLatin1 = 0x0500,
    kUTF8 = 0x08000100,
};

// Whether the code names one of the encodings above.
bool IsKnown(uint32_t encoding);
// Bytes in the encoding to UTF-8. Invalid UTF-8 input of kUTF8 is read as
// CP437, the zip format's fallback for names without the UTF-8 flag.
std::string ToUTF8(std::string_view bytes, uint32_t encoding);
// UTF-8 text to bytes of the encoding; characters it lacks become '?'.
std::string FromUTF8(std::string_view text, uint32_t encoding);
// True when every character of the UTF-8 text exists in the encoding.
bool CanEncode(std::string_view text, uint32_t encoding);

} // namespace zip::TextEncodings
