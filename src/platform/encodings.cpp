/*
 * Converts byte texts between UTF-8, Windows-1252 and Latin-1, and tests which form a text is in.
 * Conversions to UTF-8 turn each byte into a code point and append it through AppendUTF8; the way
 * back decodes with DecodeUTF8At and searches the same table in reverse. Text of unknown encoding
 * goes through IsValidUTF8 first, and its answer picks the conversion. The functions share
 * constant data alone, so calls need no order.
 */
#include "platform/encodings.h"

#include <cstring>

namespace platform {

// The lead byte's high bits tell the length and each further byte carries six bits. 0x20AC takes
// the third branch: 0xE2, 0x82, 0xAC.
void AppendUTF8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

namespace {
constexpr uint64_t kHighBits = 0x8080808080808080ull;
} // namespace

// ORs all bytes together and tests the top bits once at the end, so there is no early exit. An
// empty text counts as ASCII.
bool IsAscii(std::string_view s)
{
    size_t i = 0;
    uint64_t any = 0;
    for (uint64_t w; i + 8 <= s.size(); i += 8) {
        std::memcpy(&w, s.data() + i, 8);
        any |= w;
    }
    // The last zero to seven bytes land in the low byte of the word, whose top bit kHighBits also
    // covers.
    for (; i < s.size(); ++i)
        any |= static_cast<unsigned char>(s[i]);
    return (any & kHighBits) == 0;
}

bool IsValidUTF8(std::string_view s)
{
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            // Statements are mostly ASCII: skip it eight bytes at a time.
            uint64_t w;
            while (i + 8 <= n && (std::memcpy(&w, s.data() + i, 8), (w & kHighBits) == 0))
                i += 8;
            continue;
        }
        int extra;
        uint32_t cp;
        // Lead bytes 0xC0 and 0xC1 could only encode values below 0x80 in two bytes, so the range
        // starts at 0xC2.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra and must lie inside the text; a sequence
        // cut off at the end is invalid.
        if (i + size_t(extra) >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Rejects overlong forms, surrogates and values past 0x10FFFF: 0xE0 0x80 0x80 decodes to
        // 0, below 0x800, and 0xED 0xA0 0x80 to the surrogate 0xD800.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}

namespace {
// From 0xA0 on the code page is Latin-1: only 0x80 to 0x9F need a table.
constexpr std::array<uint16_t, 128> windows1252High()
{
    constexpr uint16_t low[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::array<uint16_t, 128> table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = i < 32 ? low[i] : uint16_t(0x80 + i);
    return table;
}
} // namespace

const std::array<uint16_t, 128> kWindows1252High = windows1252High();

std::string Windows1252ToUTF8(std::string_view s)
{
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out.push_back(ch);
        else
            AppendUTF8(out, kWindows1252High[c - 0x80]);
    }
    return out;
}

std::string Latin1ToUTF8(std::string_view s)
{
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    for (char ch : s)
        AppendUTF8(out, static_cast<unsigned char>(ch));
    return out;
}

// DecodeUTF8At moves i, so the loop has no step of its own. A stray byte 0xE9 decodes as itself
// and is written back unchanged.
std::string UTF8ToWindows1252(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        uint32_t cp = DecodeUTF8At(s, i);
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out.push_back(char(cp));
            continue;
        }
        char mapped = '?';
        // Of 0x80 to 0x9F only the defined bytes, not the C1 controls they stand in for.
        for (int k = 0; k < 32; ++k)
            if (kWindows1252High[k] == cp && cp != uint32_t(0x80 + k)) {
                mapped = char(0x80 + k);
                break;
            }
        out.push_back(mapped);
    }
    return out;
}

// The choice is made for the whole text: one invalid sequence makes every byte read as
// Windows-1252.
std::string DecodeUTF8OrWindows1252(std::string_view s)
{
    if (IsValidUTF8(s))
        return std::string(s);
    return Windows1252ToUTF8(s);
}

} // namespace platform
