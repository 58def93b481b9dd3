/*
 * Walks UTF-8 text with DecodeUTF8At, which moves the offset past the character it reads. Cuts and
 * searches translate between character positions and byte offsets through byteOffsetOfChar and
 * Len. Functions that ignore case compare folded code points one by one, while splitting,
 * replacing and the case-sensitive search work on raw bytes, which is enough because in
 * well-formed UTF-8 one character's bytes never match in the middle of another.
 */
#include "platform/text.h"

#include <QChar>

#include <algorithm>

namespace platform {

namespace {

// One code point folds to exactly one, so "ß" does not equal "ss", and positions in folded text
// match those in the original.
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
        out.push_back(fold(DecodeUTF8At(s, i)));
    return out;
}

// Byte offset of the 1-based character position pos (clamped to the end).
size_t byteOffsetOfChar(std::string_view s, int64_t pos)
{
    if (pos <= 1)
        return 0;
    // ASCII bytes are characters of their own.
    const size_t ascii = std::min(s.size(), size_t(pos - 1));
    // Leading ASCII is skipped bytewise and only the rest is decoded. For position 3 in "aéb" the
    // first loop stops at byte 1 with n = 2; decoding "é" gives n = 3 and byte 3, where "b"
    // starts.
    size_t i = 0;
    while (i < ascii && static_cast<unsigned char>(s[i]) < 0x80)
        ++i;
    int64_t n = int64_t(i) + 1;
    while (i < s.size() && n < pos) {
        DecodeUTF8At(s, i);
        ++n;
    }
    return i;
}

} // namespace

int64_t Len(std::string_view s)
{
    int64_t n = 0;
    size_t i = 0;
    while (i < s.size()) {
        DecodeUTF8At(s, i);
        ++n;
    }
    return n;
}

namespace detail {

// Each text has its own offset because equal characters can differ in byte length: the Kelvin sign
// takes three bytes and folds to "k". Both have to end together.
bool EqualsFolded(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (fold(DecodeUTF8At(a, i)) != fold(DecodeUTF8At(b, j)))
            return false;
    return i == a.size() && j == b.size();
}

// Success means the prefix ran out first, so an empty prefix matches any text.
bool StartsWithFolded(std::string_view s, std::string_view prefix)
{
    size_t i = 0, j = 0;
    while (j < prefix.size()) {
        if (i == s.size() || fold(DecodeUTF8At(s, i)) != fold(DecodeUTF8At(prefix, j)))
            return false;
    }
    return true;
}

} // namespace detail

// The order is that of folded code points, not of a language's alphabet: "Z" sorts before "é".
// When one text begins with the other, the shorter comes first.
int CompareCI(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        uint32_t ca = fold(DecodeUTF8At(a, i));
        uint32_t cb = fold(DecodeUTF8At(b, j));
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
        AppendUTF8(out, fold(DecodeUTF8At(s, i)));
    return out;
}

std::string Lowercase(std::string_view s)
{
    std::string out;
    // A first guess, not a bound: U+023A takes two bytes and its lower case U+2C65 three, so the
    // string may still grow.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size())
        AppendUTF8(out, QChar::toLower(char32_t(DecodeUTF8At(s, i))));
    return out;
}

// Maps one code point to one, so "ß" has no two-letter upper case here and stays as it is.
std::string Uppercase(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size())
        AppendUTF8(out, QChar::toUpper(char32_t(DecodeUTF8At(s, i))));
    return out;
}

// The result points into s and is valid only as long as the bytes of s are.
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
    // Counted from the start of the cut, length + 1 is the position just behind the last wanted
    // character. For "héllo", 2, 3 the rest is "éllo", position 4 is byte 4, and "éll" remains.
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

std::string ShownText(std::string_view s, int64_t maxChars)
{
    // A text has no more characters than bytes, so a short one passes without being counted.
    if (int64_t(s.size()) <= maxChars)
        return std::string(s);
    std::string cut = Left(s, maxChars);
    // Many bytes need not mean many characters: 200 times "é" is 400 bytes, yet Left keeps it
    // whole at a limit of 300, and no ellipsis is added.
    if (cut.size() == s.size())
        return cut;
    return cut + "\u2026";
}

std::string Right(std::string_view s, int64_t count)
{
    if (count <= 0)
        return {};
    int64_t n = Len(s);
    if (count >= n)
        return std::string(s);
    // The last two of "abcde" start at 5 - 2 + 1 = 4.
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
    // The hit is a byte offset; counting the characters before it gives the position. In "aéb" the
    // "b" is at byte 3, behind two characters, so the answer is 3.
    return Len(haystack.substr(0, pos)) + 1;
}

int64_t InStr(int64_t start, std::string_view haystack, std::string_view needle)
{
    if (needle.empty())
        return 0;
    if (start < 1)
        start = 1;
    // With ASCII on both sides a byte index is a character index, which saves building the two
    // vectors of code points.
    if (IsAscii(haystack) && IsAscii(needle)) {
        const size_t n = needle.size();
        for (size_t p = size_t(start - 1); p + n <= haystack.size(); ++p) {
            size_t k = 0;
            while (k < n && AsciiLower(haystack[p + k]) == AsciiLower(needle[k]))
                ++k;
            if (k == n)
                return int64_t(p) + 1;
        }
        return 0;
    }
    auto h = foldedPoints(haystack);
    auto nd = foldedPoints(needle);
    // Adding the needle's length on the left avoids an unsigned subtraction that would wrap when
    // the needle is longer than the haystack. A start past the end simply skips the loop.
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

// Gives as many pieces as CountFields reports: "a,,b," has four, the second and the last empty. An
// empty separator leaves the text as one piece.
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

// Skips n - 1 separators and takes what lies before the next one or the end. An empty field and a
// missing one both give "", so CountFields is needed to tell them apart.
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

// Undoes Split when given the same separator.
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

std::string Trim(std::string_view s)
{
    return std::string(TrimView(s));
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to)
{
    // An empty text is found at every offset and would never move pos forward.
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
        // The search goes on behind the hit in the source, so inserted text is not searched again:
        // "a" to "aa" turns "aba" into "aabaa".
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
    // The size test has to come first: otherwise the subtraction would wrap and substr would
    // throw.
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

} // namespace platform
