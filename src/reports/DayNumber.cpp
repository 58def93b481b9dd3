/*
 * Converts between calendar dates and consecutive day numbers in integer arithmetic. Parse checks
 * the shape and ranges of a text before it hands the parts to FromCivil, and Text reverses that
 * conversion. Both directions count years from March, so a leap day is the last day of its year,
 * and group years in eras of 400 with 146097 days each.
 */
#include "reports/DayNumber.h"

#include "platform/date.h"

namespace DayNumber {

namespace {

int digit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

// The number of n digits at text[at], or -1.
int64_t number(std::string_view text, size_t at, size_t n)
{
    int64_t v = 0;
    for (size_t i = at; i < at + n; ++i) {
        const int d = digit(text[i]);
        if (d < 0)
            return -1;
        v = v * 10 + d;
    }
    return v;
}

bool leap(int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1 to 12 because it indexes the table; Parse tests the month first and relies on || to
// stop there.
int64_t daysIn(int64_t y, int64_t m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

} // namespace

// The era-based conversion: exact for every proleptic Gregorian date.
int64_t FromCivil(int64_t y, int64_t m, int64_t d)
{
    // 1970-01-01 counts as a day of year 1969: era 4, yoe 369, doy 306, doe 135080, and 4 * 146097
    // + 135080 - 719468 gives 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::optional<int64_t> Parse(std::string_view text)
{
    if (text.size() == 19) {
        if (!platform::Date::FromSQLDateTime(text))
            return std::nullopt;
        text = text.substr(0, 10);
    }
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    // A character that is no digit makes its part -1, which the range tests below reject.
    const int64_t y = number(text, 0, 4), m = number(text, 5, 2), d = number(text, 8, 2);
    if (y < 0 || m < 1 || m > 12 || d < 1 || d > daysIn(y, m))
        return std::nullopt;
    return FromCivil(y, m, d);
}

std::string Text(int64_t z)
{
    z += 719468;
    // The subtraction makes the division round down for negative z, so doe stays within 0 to
    // 146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2);
    std::string s(10, '-');
    const int64_t parts[3][2] = {{y, 4}, {m, 2}, {d, 2}};
    // The dashes are already in s; at takes the values 0, 5 and 8 and so steps over them.
    size_t at = 0;
    for (const auto &[v, n] : parts) {
        int64_t rest = v;
        for (int64_t i = n - 1; i >= 0; --i) {
            s[at + size_t(i)] = char('0' + rest % 10);
            rest /= 10;
        }
        at += size_t(n) + 1;
    }
    return s;
}

} // namespace DayNumber
