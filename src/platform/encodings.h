#pragma once
// Byte texts and their encodings: UTF-8 checks and code points, Windows-1252
// and Latin-1. Statements are nearly always ASCII, so the checks skip ASCII
// eight bytes at a time.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// True when no byte is beyond ASCII.
bool IsAscii(std::string_view s);
bool IsValidUTF8(std::string_view s);

// Decodes one code point at byte i and moves i past it. Bytes that are not
// valid UTF-8 decode as themselves (as Latin-1), one at a time, so no input
// is ever lost or read past its end.
inline uint32_t DecodeUTF8At(std::string_view s, size_t &i)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    uint32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++i;
        return b0;
    }
    if (i + size_t(extra) >= s.size()) {
        ++i;
        return b0;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return b0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += size_t(extra) + 1;
    return cp;
}
// Appends the UTF-8 form of a code point.
void AppendUTF8(std::string &out, uint32_t cp);

// Code points of the Windows-1252 bytes 0x80 to 0xFF. The five bytes the code
// page leaves undefined keep their C1 value, as browsers read them, so every
// byte survives a round trip.
extern const std::array<uint16_t, 128> kWindows1252High;

std::string Windows1252ToUTF8(std::string_view s);
std::string Latin1ToUTF8(std::string_view s);
// UTF-8 to Windows-1252; characters it lacks (C1 controls too) become '?'.
std::string UTF8ToWindows1252(std::string_view s);
// Decodes a byte text: UTF-8 when valid, else Windows-1252.
std::string DecodeUTF8OrWindows1252(std::string_view s);

} // namespace platform
