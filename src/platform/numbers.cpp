/*
 * Turns text into numbers and numbers into text with std::from_chars and std::to_chars, which pay
 * no heed to the C locale. Val first scans by hand how far a number reaches and then converts just
 * that piece. Format reads its mask, rounds the absolute value to the decimals found there, and
 * builds the integer part, the fraction and the sign as separate strings. No state is kept between
 * calls.
 */
#include "platform/numbers.h"

#include <charconv>
#include <cmath>

#include "platform/text.h"

namespace platform {

double Val(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    if (i + 1 < s.size() && s[i] == '&') {
        int base = 0;
        char k = AsciiLower(s[i + 1]);
        if (k == 'h')
            base = 16;
        else if (k == 'o')
            base = 8;
        else if (k == 'b')
            base = 2;
        // "&hFF" gives 255. A prefix without digits, or a value beyond 64 bits, gives 0. An "&"
        // before another letter falls through to the decimal scan, which finds no digit.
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
    // Digits on either side of the point count, so "5." and ".5" are numbers while "-" and "." are
    // not.
    if (digits == 0)
        return 0.0;
    // The exponent is taken only if a digit follows: "2e3" is 2000, but "2e+" stays 2.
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
    // from_chars accepts a leading minus but no plus.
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
    // minFrac is the place of the last "0", so with "0.#0" both decimals stay, while "0.0#" may
    // lose the second.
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
    // Room for the 309 integer digits of the largest double, the point and 90 decimals.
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
    // Padding comes before grouping so that added zeros are grouped too: 7 with "0,000" becomes
    // "0007", then "0,007".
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
    // Judged on the rounded digits: -0.004 with "-0.00" gives "0.00".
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
    // The mask "#" leaves no digit for zero, so one is added here.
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

} // namespace platform
