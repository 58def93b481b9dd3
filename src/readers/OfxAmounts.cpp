/*
 * Checks the form of written amounts and turns the plain ones into whole cents using integers
 * alone. The check drops the sign and grouping marks and leaves the verdict on what remains to
 * IsDecimalText. The conversion accepts no grouping and gives nullopt for such text. Neither
 * function calls the other or keeps state.
 */
#include "readers/OfxAmounts.h"

#include <string>

#include "readers/ValueForms.h"

namespace readers {

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

bool IsOfxAmount(std::string_view v)
{
    if (!v.empty() && (v[0] == '-' || v[0] == '+'))
        v.remove_prefix(1);
    const size_t last = v.find_last_of(".,");
    if (last == std::string_view::npos)
        return IsDecimalText(v);
    const char lastMark = v[last];
    const bool both = v.find(lastMark == '.' ? ',' : '.') != std::string_view::npos;
    const bool once = v.find(lastMark) == last;
    // A mark that repeats without the other kind can only be grouping, so 1.234.567 has no decimal
    // part.
    const size_t decimal = both || once ? last : std::string_view::npos;
    const std::string_view whole = v.substr(0, decimal);
    const char groupMark = decimal == last ? (lastMark == '.' ? ',' : '.') : lastMark;
    // The groups of the whole part: the first of one to three digits, every
    // further one of three.
    std::string plain;
    size_t group = 0, groups = 0;
    for (char c : whole) {
        if (isDigit(c)) {
            plain += c;
            ++group;
            continue;
        }
        if (c != groupMark || (groups == 0 ? group < 1 || group > 3 : group != 3))
            return false;
        group = 0;
        ++groups;
    }
    // No mark follows the last group, so the loop never checked it: 1.234.56 is refused here.
    if (groups > 0 && group != 3)
        return false;
    // The decimal mark becomes a point whichever was written: 1.234,50 is tested as 1234.50.
    if (decimal != std::string_view::npos)
        plain.append(1, '.').append(v.substr(decimal + 1));
    return IsDecimalText(plain);
}

std::optional<int64_t> QuickOfxCents(std::string_view v)
{
    size_t i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+'))
        negative = v[i++] == '-';
    // Thirteen digits at most: then the amount is within the largest one
    // and its cents fit the amount column.
    const size_t from = i;
    int64_t cents = 0;
    // A fourteenth digit stays unread and fails the mark test below, so a long number is never cut
    // short.
    for (; i < v.size() && isDigit(v[i]) && i - from < 13; ++i)
        cents = cents * 10 + (v[i] - '0');
    if (i == from)
        return std::nullopt;
    cents *= 100;
    if (i < v.size()) {
        if (v[i] != '.' && v[i] != ',')
            return std::nullopt;
        const std::string_view fraction = v.substr(i + 1);
        if (fraction.empty() || fraction.size() > 2 || !isDigit(fraction[0]) ||
            (fraction.size() == 2 && !isDigit(fraction[1])))
            return std::nullopt;
        // A single decimal counts tens of cents: -12,5 gives 1200 + 50, returned as -1250.
        cents += (fraction[0] - '0') * 10 + (fraction.size() == 2 ? fraction[1] - '0' : 0);
    }
    return negative ? -cents : cents;
}

} // namespace readers
