#pragma once
// Text helpers of the MT940 reader. The view forms give exactly what the
// platform's character functions give, but skip their copies and scans where
// the bytes involved are ASCII, which is nearly always.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"

// Removes the first occurrence of what, found regardless of letter case.
inline std::string MT940RemoveFirst(const std::string &text, const std::string &what)
{
    int64_t at = what.empty() ? 0 : platform::InStr(text, what);
    if (at == 0)
        return text;
    return platform::Left(text, at - 1) + platform::Mid(text, at + platform::Len(what));
}

inline bool MT940IsAsciiPrefix(std::string_view s, size_t bytes)
{
    if (s.size() < bytes)
        return false;
    for (size_t i = 0; i < bytes; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    return true;
}

inline char MT940AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

// platform::StartsWithCI for an ASCII prefix. ASCII characters that differ
// decide at once; a character beyond ASCII before that needs the full form.
inline bool MT940StartsWithCI(std::string_view s, std::string_view prefix)
{
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (i == s.size() || static_cast<unsigned char>(s[i]) >= 0x80)
            return platform::StartsWithCI(s, prefix);
        if (MT940AsciiLower(s[i]) != MT940AsciiLower(prefix[i]))
            return false;
    }
    return true;
}

// platform::EqualsCI for a non-empty ASCII key. A character takes one to four
// bytes, so a text of fewer bytes than the key, or of more than four times as
// many, cannot be equal to it; nor can one that starts with another ASCII
// letter. An ASCII text is compared by bytes.
inline bool MT940EqualsCI(std::string_view s, std::string_view key)
{
    if (s.size() < key.size() || s.size() > 4 * key.size())
        return false;
    if (static_cast<unsigned char>(s[0]) < 0x80 && MT940AsciiLower(s[0]) != MT940AsciiLower(key[0]))
        return false;
    if (!MT940IsAsciiPrefix(s, s.size()))
        return platform::EqualsCI(s, key);
    if (s.size() != key.size())
        return false;
    for (size_t i = 1; i < s.size(); ++i)
        if (MT940AsciiLower(s[i]) != MT940AsciiLower(key[i]))
            return false;
    return true;
}

// platform::Mid(s, start) as a view; spare holds the text when it has to be
// copied after all.
inline std::string_view MT940MidView(std::string_view s, int64_t start, std::string &spare)
{
    if (start < 1)
        start = 1;
    const size_t skip = size_t(start - 1);
    if (MT940IsAsciiPrefix(s, skip))
        return s.substr(skip);
    if (s.size() <= skip && MT940IsAsciiPrefix(s, s.size()))
        return {};
    spare = platform::Mid(s, start);
    return spare;
}

// platform::Trim as a view: blanks and tabs only.
inline std::string_view MT940TrimView(std::string_view s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t'))
        --b;
    return s.substr(a, b - a);
}
