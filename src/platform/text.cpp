#include "platform/text.h"

#include <QChar>

#include <charconv>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// Decodes one code point at i (advancing i). Invalid bytes decode as themselves
// (as Latin-1) so no input is ever lost or read past its end.
uint32_t decodeAt(std::string_view s, size_t &i)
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
    i += extra + 1;
    return cp;
}

bool isAscii(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

uint32_t fold(uint32_t cp)
{
    if (cp < 0x80)
        return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    return QChar::toCaseFolded(char32_t(cp));
}

std::vector<uint32_t> foldedPoints(std::string_view s)
{
    std::vector<uint32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size())
        out.push_back(fold(decodeAt(s, i)));
    return out;
}

// Byte offset of the 1-based character position pos (clamped to the end).
size_t byteOffsetOfChar(std::string_view s, int64_t pos)
{
    size_t i = 0;
    int64_t n = 1;
    while (i < s.size() && n < pos) {
        decodeAt(s, i);
        ++n;
    }
    return i;
}

} // namespace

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

int64_t Len(std::string_view s)
{
    int64_t n = 0;
    size_t i = 0;
    while (i < s.size()) {
        decodeAt(s, i);
        ++n;
    }
    return n;
}

bool EqualsCI(std::string_view a, std::string_view b)
{
    if (isAscii(a) && isAscii(b)) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (asciiLower(a[i]) != asciiLower(b[i]))
                return false;
        return true;
    }
    return foldedPoints(a) == foldedPoints(b);
}

int CompareCI(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        uint32_t ca = fold(decodeAt(a, i));
        uint32_t cb = fold(decodeAt(b, j));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

std::string FoldCase(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size())
        AppendUTF8(out, fold(decodeAt(s, i)));
    return out;
}

std::string Lowercase(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size())
        AppendUTF8(out, QChar::toLower(char32_t(decodeAt(s, i))));
    return out;
}

std::string Uppercase(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size())
        AppendUTF8(out, QChar::toUpper(char32_t(decodeAt(s, i))));
    return out;
}

std::string_view MidView(std::string_view s, int64_t start, int64_t length)
{
    if (start < 1)
        start = 1;
    size_t from = byteOffsetOfChar(s, start);
    if (from >= s.size() || length == 0)
        return {};
    if (length < 0)
        return s.substr(from);
    std::string_view rest = s.substr(from);
    size_t to = byteOffsetOfChar(rest, length + 1);
    return rest.substr(0, to);
}

std::string Mid(std::string_view s, int64_t start, int64_t length)
{
    return std::string(MidView(s, start, length));
}

std::string Left(std::string_view s, int64_t count)
{
    if (count <= 0)
        return {};
    return std::string(s.substr(0, byteOffsetOfChar(s, count + 1)));
}

std::string Right(std::string_view s, int64_t count)
{
    if (count <= 0)
        return {};
    int64_t n = Len(s);
    if (count >= n)
        return std::string(s);
    return Mid(s, n - count + 1);
}

int64_t InStrCS(int64_t start, std::string_view haystack, std::string_view needle)
{
    if (needle.empty())
        return 0;
    if (start < 1)
        start = 1;
    size_t from = byteOffsetOfChar(haystack, start);
    size_t pos = haystack.find(needle, from);
    if (pos == std::string_view::npos)
        return 0;
    return Len(haystack.substr(0, pos)) + 1;
}

int64_t InStr(int64_t start, std::string_view haystack, std::string_view needle)
{
    if (needle.empty())
        return 0;
    if (start < 1)
        start = 1;
    if (isAscii(haystack) && isAscii(needle)) {
        const size_t n = needle.size();
        for (size_t p = size_t(start - 1); p + n <= haystack.size(); ++p) {
            size_t k = 0;
            while (k < n && asciiLower(haystack[p + k]) == asciiLower(needle[k]))
                ++k;
            if (k == n)
                return int64_t(p) + 1;
        }
        return 0;
    }
    auto h = foldedPoints(haystack);
    auto nd = foldedPoints(needle);
    for (size_t p = size_t(start - 1); p + nd.size() <= h.size(); ++p) {
        if (std::equal(nd.begin(), nd.end(), h.begin() + long(p)))
            return int64_t(p) + 1;
    }
    return 0;
}

int64_t InStr(std::string_view haystack, std::string_view needle)
{
    return InStr(1, haystack, needle);
}

std::vector<std::string> Split(std::string_view s, std::string_view sep)
{
    std::vector<std::string> out;
    if (sep.empty()) {
        out.emplace_back(s);
        return out;
    }
    size_t from = 0;
    while (true) {
        size_t pos = s.find(sep, from);
        if (pos == std::string_view::npos) {
            out.emplace_back(s.substr(from));
            break;
        }
        out.emplace_back(s.substr(from, pos - from));
        from = pos + sep.size();
    }
    return out;
}

int64_t CountFields(std::string_view s, std::string_view sep)
{
    if (sep.empty())
        return 1;
    int64_t n = 1;
    size_t from = 0;
    while ((from = s.find(sep, from)) != std::string_view::npos) {
        ++n;
        from += sep.size();
    }
    return n;
}

std::string NthField(std::string_view s, std::string_view sep, int64_t n)
{
    if (n < 1)
        return {};
    if (sep.empty())
        return n == 1 ? std::string(s) : std::string();
    size_t from = 0;
    for (int64_t k = 1; k < n; ++k) {
        size_t pos = s.find(sep, from);
        if (pos == std::string_view::npos)
            return {};
        from = pos + sep.size();
    }
    size_t end = s.find(sep, from);
    return std::string(
        s.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
}

std::string Join(const std::vector<std::string> &parts, std::string_view sep)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out.append(sep);
        out.append(parts[i]);
    }
    return out;
}

namespace {
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}
} // namespace

std::string LTrim(std::string_view s)
{
    size_t a = 0;
    while (a < s.size() && isBlank(s[a]))
        ++a;
    return std::string(s.substr(a));
}

std::string RTrim(std::string_view s)
{
    size_t b = s.size();
    while (b > 0 && isBlank(s[b - 1]))
        --b;
    return std::string(s.substr(0, b));
}

std::string_view TrimView(std::string_view s)
{
    size_t a = 0, b = s.size();
    while (a < b && isBlank(s[a]))
        ++a;
    while (b > a && isBlank(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

std::string Trim(std::string_view s)
{
    return std::string(TrimView(s));
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to)
{
    if (from.empty())
        return std::string(s);
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    while (true) {
        size_t hit = s.find(from, pos);
        if (hit == std::string_view::npos) {
            out.append(s.substr(pos));
            break;
        }
        out.append(s.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
    return out;
}

std::string Replace(std::string_view s, std::string_view from, std::string_view to)
{
    if (from.empty())
        return std::string(s);
    size_t hit = s.find(from);
    if (hit == std::string_view::npos)
        return std::string(s);
    std::string out(s.substr(0, hit));
    out.append(to);
    out.append(s.substr(hit + from.size()));
    return out;
}

bool StartsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}
bool EndsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
bool StartsWithCI(std::string_view s, std::string_view prefix)
{
    return EqualsCI(Left(s, Len(prefix)), prefix);
}

double Val(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    if (i + 1 < s.size() && s[i] == '&') {
        int base = 0;
        char k = asciiLower(s[i + 1]);
        if (k == 'h')
            base = 16;
        else if (k == 'o')
            base = 8;
        else if (k == 'b')
            base = 2;
        if (base) {
            uint64_t v = 0;
            auto r = std::from_chars(s.data() + i + 2, s.data() + s.size(), v, base);
            return r.ec == std::errc() ? double(v) : 0.0;
        }
    }
    size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            while (j < s.size() && s[j] >= '0' && s[j] <= '9')
                ++j;
            i = j;
        }
    }
    std::string_view num = s.substr(start, i - start);
    if (!num.empty() && num[0] == '+')
        num.remove_prefix(1);
    double v = 0;
    auto r = std::from_chars(num.data(), num.data() + num.size(), v);
    if (r.ec == std::errc::result_out_of_range)
        return (num[0] == '-') ? -HUGE_VAL : HUGE_VAL;
    return r.ec == std::errc() ? v : 0.0;
}

std::string Format(double value, std::string_view mask)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    bool showMinus = mask.find('-') != std::string_view::npos;
    bool showPlus = mask.find('+') != std::string_view::npos;
    size_t dot = mask.find('.');
    std::string_view intMask = dot == std::string_view::npos ? mask : mask.substr(0, dot);
    std::string_view fracMask =
        dot == std::string_view::npos ? std::string_view() : mask.substr(dot + 1);
    int decimals = 0, minFrac = 0;
    for (char c : fracMask) {
        if (c == '0' || c == '#') {
            ++decimals;
            if (c == '0')
                minFrac = decimals;
        }
    }
    int minInt = 0;
    bool group = false;
    for (char c : intMask) {
        if (c == '0')
            ++minInt;
        else if (c == ',')
            group = true;
    }
    char buf[400];
    auto r =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, decimals);
    std::string digits(buf, r.ptr);
    std::string ip = digits, fp;
    size_t d = digits.find('.');
    if (d != std::string::npos) {
        ip = digits.substr(0, d);
        fp = digits.substr(d + 1);
    }
    // Trim optional fraction digits ("#") that are zero.
    while (int(fp.size()) > minFrac && !fp.empty() && fp.back() == '0')
        fp.pop_back();
    // Integer digits: drop the lone "0" when the mask asks for none.
    if (ip == "0" && minInt == 0)
        ip.clear();
    while (int(ip.size()) < minInt)
        ip.insert(ip.begin(), '0');
    if (group && ip.size() > 3) {
        std::string g;
        int cnt = 0;
        for (size_t k = ip.size(); k-- > 0;) {
            g.insert(g.begin(), ip[k]);
            if (++cnt % 3 == 0 && k > 0)
                g.insert(g.begin(), ',');
        }
        ip = g;
    }
    bool isZero = ip.find_first_not_of("0,") == std::string::npos &&
                  fp.find_first_not_of('0') == std::string::npos;
    std::string out;
    if (value < 0 && !isZero && (showMinus || showPlus))
        out.push_back('-');
    else if (showPlus && !(value < 0 && !isZero))
        out.push_back('+');
    out += ip;
    if (!fp.empty())
        out += "." + fp;
    if (out.empty() || out == "-" || out == "+")
        out += "0";
    return out;
}

std::string NumberText(double value)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string IntText(int64_t value)
{
    return std::to_string(value);
}

namespace {
constexpr uint64_t kHighBits = 0x8080808080808080ull;
} // namespace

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
        if (i + size_t(extra) >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}

namespace {
// Windows-1252 bytes 0x80..0x9F; 0 where the code page leaves a byte undefined.
const uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

namespace {
uint32_t cp1252(unsigned char c)
{
    return c >= 0x80 && c < 0xA0 && kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : c;
}
} // namespace

std::string Windows1252ToUTF8(std::string_view s)
{
    // The exact size first: a text that grows by doubling would, for a long
    // one, hold its old and its new memory at once beside the bytes.
    size_t size = s.size();
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80)
            size += cp1252(c) < 0x800 ? 1 : 2;
    }
    std::string out;
    out.reserve(size);
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out.push_back(ch);
        else
            AppendUTF8(out, cp1252(c));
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

std::string UTF8ToWindows1252(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        uint32_t cp = decodeAt(s, i);
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out.push_back(char(cp));
            continue;
        }
        char mapped = '?';
        for (int k = 0; k < 32; ++k)
            if (kCp1252High[k] == cp && cp != 0) {
                mapped = char(0x80 + k);
                break;
            }
        out.push_back(mapped);
    }
    return out;
}

std::string DecodeUTF8OrWindows1252(std::string_view s)
{
    if (IsValidUTF8(s))
        return std::string(s);
    return Windows1252ToUTF8(s);
}

} // namespace platform
