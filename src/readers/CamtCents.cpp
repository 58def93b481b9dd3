#include "readers/CamtCents.h"

#include "statements/Money.h"

namespace readers {

int64_t CamtCentsPlain(std::string_view amount)
{
    int64_t cents = 0;
    return Money::ParseCents(amount, cents) && cents > 0 ? cents : 0;
}

int64_t CamtCents(std::string_view amount)
{
    // Digits, then a point and digits; the third decimal rounds the cents.
    const size_t n = amount.size();
    size_t i = 0;
    while (i < n && amount[i] == '0')
        ++i;
    const size_t wholeFrom = i;
    int64_t whole = 0;
    for (; i < n && amount[i] >= '0' && amount[i] <= '9'; ++i)
        whole = whole * 10 + (amount[i] - '0');
    const size_t wholeDigits = i - wholeFrom;
    int fraction[3] = {0, 0, 0};
    size_t fractionDigits = 0;
    if (i < n && amount[i] == '.')
        for (++i; i < n && amount[i] >= '0' && amount[i] <= '9'; ++i, ++fractionDigits)
            if (fractionDigits < 3)
                fraction[fractionDigits] = amount[i] - '0';
    // No digit at all, another character, or more digits than a sum holds:
    // the general reading decides.
    if (i != n || wholeDigits > 15 || (wholeFrom == 0 && wholeDigits == 0 && fractionDigits == 0))
        return CamtCentsPlain(amount);
    return whole * 100 + fraction[0] * 10 + fraction[1] + (fraction[2] >= 5 ? 1 : 0);
}

} // namespace readers
