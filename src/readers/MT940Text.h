#pragma once
// Text helpers of the MT940 reader.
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
