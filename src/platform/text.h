#pragma once
// UTF-8 text helpers with the system's semantics. Positions are 1-based and
// count characters (code points), not bytes. The ordinary text equality and
// search of the system ignore letter case, accented letters included.
// Nothing here depends on the user's locale.
//
// Statement text is nearly always ASCII, where a character is a byte: the
// comparisons, cuts and trims below take ASCII bytes as they come and hand
// over to the full character forms only at the first byte beyond ASCII.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/encodings.h"
#include "platform/numbers.h"

namespace platform {

// Number of characters (code points) of a UTF-8 text.
int64_t Len(std::string_view s);

// 'A' to 'Z' as 'a' to 'z'; every other byte as it is.
inline char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

namespace detail {
// The character forms of EqualsCI and StartsWithCI.
bool EqualsFolded(std::string_view a, std::string_view b);
bool StartsWithFolded(std::string_view s, std::string_view prefix);
} // namespace detail

// Case-insensitive equality and comparison (Unicode simple case folding).
inline bool EqualsCI(std::string_view a, std::string_view b)
{
    // Up to the first byte beyond ASCII both texts have one character per
    // byte, so an ASCII difference decides at once.
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const char x = a[i], y = b[i];
        if ((x | y) & 0x80)
            return detail::EqualsFolded(a.substr(i), b.substr(i));
        if (x != y && AsciiLower(x) != AsciiLower(y))
            return false;
    }
    // The longer one has a character more.
    return a.size() == b.size();
}
int CompareCI(std::string_view a, std::string_view b);
std::string FoldCase(std::string_view s);
std::string Lowercase(std::string_view s);
std::string Uppercase(std::string_view s);

// Characters from 1-based position start; start < 1 counts as 1; past the end
// gives empty text; a negative length means "to the end".
std::string Mid(std::string_view s, int64_t start, int64_t length = -1);
std::string Left(std::string_view s, int64_t count);
std::string Right(std::string_view s, int64_t count);
// Mid without the copy: a view into s.
std::string_view MidView(std::string_view s, int64_t start, int64_t length = -1);

// 1-based character position of needle at or after start, 0 when absent.
// An empty needle is never found (0). start < 1 counts as 1.
int64_t InStr(int64_t start, std::string_view haystack, std::string_view needle); // ignores case
int64_t InStr(std::string_view haystack, std::string_view needle); // from 1, ignores case
int64_t InStrCS(int64_t start, std::string_view haystack, std::string_view needle); // respects case

// Fields separated by sep; empty and blank pieces are kept. CountFields("", sep)
// is 1 (one empty field), like splitting. NthField is 1-based; out of range gives "".
int64_t CountFields(std::string_view s, std::string_view sep);
std::string NthField(std::string_view s, std::string_view sep, int64_t n);
std::vector<std::string> Split(std::string_view s, std::string_view sep);
std::string Join(const std::vector<std::string> &parts, std::string_view sep);

// Trim blanks and tabs only (not newlines).
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
// Trim without the copy: a view into s.
inline std::string_view TrimView(std::string_view s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t'))
        --b;
    return s.substr(a, b - a);
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);
std::string Replace(std::string_view s, std::string_view from, std::string_view to); // first only
bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(std::string_view s, std::string_view suffix);
inline bool StartsWithCI(std::string_view s, std::string_view prefix)
{
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (i == s.size())
            return false;
        const char x = s[i], y = prefix[i];
        if ((x | y) & 0x80)
            return detail::StartsWithFolded(s.substr(i), prefix.substr(i));
        if (x != y && AsciiLower(x) != AsciiLower(y))
            return false;
    }
    return true;
}

// What a label, title or list shows of one value from outside: at most
// maxChars characters, a longer value cut and ended with "…". Layout of a
// text of megabytes costs gigabytes; the stored value stays whole.
std::string ShownText(std::string_view s, int64_t maxChars = 300);

} // namespace platform
