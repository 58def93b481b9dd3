/*
 * Returns valid text unchanged and otherwise compacts a copy in place, with one offset reading and
 * one writing. Writing never overtakes reading, so the bytes still to be checked are intact.
 */
#include "platform/utf8.h"

#include "platform/text.h"

namespace platform {

std::string RepairUTF8(std::string_view bytes, bool modifiedNul)
{
    if (bytes.empty() || IsValidUTF8(bytes))
        return std::string(bytes);
    std::string out(bytes);
    const size_t n = out.size();
    size_t read = 0, write = 0;
    while (read < n) {
        const auto b = static_cast<unsigned char>(out[read]);
        if (b < 0x80) {
            out[write++] = out[read++];
            continue;
        }
        size_t len = 0;
        if (b >= 0xC0 && b <= 0xDF)
            len = 2;
        else if (b >= 0xE0 && b <= 0xEF)
            len = 3;
        else if (b >= 0xF0 && b <= 0xF7)
            len = 4;
        else if (b >= 0xF8 && b <= 0xFB)
            len = 5;
        else if (b == 0xFC || b == 0xFD)
            len = 6;
        // A stray continuation byte has length 0, and a sequence cut off by the end does not fit;
        // both lose one byte.
        if (len == 0 || read + len > n) {
            ++read;
            continue;
        }
        // Tested before the validity check, which refuses C0 80 as an overlong form.
        if (modifiedNul && len == 2 && b == 0xC0 &&
            static_cast<unsigned char>(out[read + 1]) == 0x80) {
            out[write++] = '\0';
            read += 2;
            continue;
        }
        if (IsValidUTF8(std::string_view(out).substr(read, len))) {
            for (size_t k = 0; k < len; ++k)
                out[write++] = out[read++];
        } else {
            // Only the lead byte goes: in E2 28 62 the "(" and "b" behind it survive.
            ++read;
        }
    }
    out.resize(write);
    return out;
}

} // namespace platform
