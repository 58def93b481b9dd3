#include "statements/Money.h"

#include <charconv>
#include <cmath>

namespace Money {

bool ParseCents(std::string_view s, int64_t &cents)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    size_t begin = i;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.' || s[i] == ','))
        ++i;
    std::string_view num = s.substr(begin, i - begin);
    // With both marks the last one is the decimal separator; a mark that
    // occurs once is the decimal separator; a repeated one groups digits.
    size_t sep = num.find_last_of(".,");
    if (sep != std::string_view::npos) {
        bool both = num.find(num[sep] == '.' ? ',' : '.') != std::string_view::npos;
        bool once = num.find(num[sep]) == sep;
        if (!both && !once)
            sep = std::string_view::npos;
    }
    std::string whole, frac;
    for (size_t k = 0; k < num.size(); ++k) {
        char c = num[k];
        if (c < '0' || c > '9')
            continue;
        (sep != std::string_view::npos && k > sep ? frac : whole) += c;
    }
    if (whole.empty() && frac.empty())
        return false;
    size_t lead = whole.find_first_not_of('0');
    whole = lead == std::string::npos ? "" : whole.substr(lead);
    if (whole.size() > 15)
        return false;
    int64_t c = (whole.empty() ? 0 : std::stoll(whole)) * 100;
    std::string f = frac + "000";
    c += (f[0] - '0') * 10 + (f[1] - '0') + (f[2] >= '5' ? 1 : 0);
    cents = negative ? -c : c;
    return true;
}

std::string AbsoluteText(int64_t cents)
{
    // The magnitude of INT64_MIN does not fit an int64_t.
    const uint64_t a = cents < 0 ? uint64_t(0) - uint64_t(cents) : uint64_t(cents);
    std::string frac = std::to_string(a % 100);
    if (frac.size() < 2)
        frac.insert(0, "0");
    return std::to_string(a / 100) + "." + frac;
}

std::string SignedText(int64_t cents)
{
    return cents < 0 ? "-" + AbsoluteText(cents) : AbsoluteText(cents);
}

std::string WideSignedText(__int128 cents)
{
    const bool negative = cents < 0;
    unsigned __int128 magnitude =
        negative ? (unsigned __int128)0 - (unsigned __int128)cents : (unsigned __int128)cents;
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude > 0);
    if (digits.size() < 3)
        digits.insert(0, 3 - digits.size(), '0');
    digits.insert(digits.size() - 2, ".");
    return (negative ? "-" : "") + digits;
}

std::string AbsoluteAmountText(double value)
{
    double a = std::fabs(value);
    if (!std::isfinite(a))
        return "0.00";
    // Six decimals decide the rounding, so 1.005 (stored as 1.00499...)
    // still rounds as the 1.005 it was written as.
    int64_t cents = 0;
    // to_chars, not printf: the program runs under the user's locale, whose
    // decimal mark may be a comma.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::fixed, 6);
    *r.ptr = '\0';
    if (a >= 1e15 || r.ec != std::errc() || !ParseCents(buf, cents))
        cents = int64_t(std::llround(a * 100));
    return AbsoluteText(cents);
}

int64_t SignedCents(const AmountColumns &row)
{
    int64_t cents = 0;
    if (!ParseCents(IsDetail(row.Details) ? row.AmtDtlsAmt : row.Amt, cents))
        return 0;
    const int64_t magnitude = cents < 0 ? -cents : cents;
    return IsCredit(row.CdtDbtInd) ? magnitude : -magnitude;
}

int64_t Cents(double amount)
{
    return std::isfinite(amount) ? int64_t(std::llround(amount * 100.0)) : 0;
}

} // namespace Money
