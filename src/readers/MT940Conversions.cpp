#include "readers/MT940Conversions.h"

#include "platform/text.h"
#include "readers/ReaderFrame.h"

using namespace platform;

namespace MT940Conversions {

namespace {

struct DecimalText
{
    bool negative = false;
    std::string intDigits;
    std::string fracDigits;
};

// Reads the leading number as digit strings, so that no binary rounding
// touches an amount.
DecimalText readDecimal(std::string_view s)
{
    DecimalText d;
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        d.negative = s[i] == '-';
        ++i;
    }
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        d.intDigits += s[i++];
    if (i + 1 < s.size() && s[i] == '.' && s[i + 1] >= '0' && s[i + 1] <= '9') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            d.fracDigits += s[i++];
    }
    return d;
}

// Adds one to a string of decimal digits.
void increment(std::string &digits)
{
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

std::string fourDigitYear(double value)
{
    return Format(value, "0000");
}

bool isAscii(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

std::string sConvDatumMT940(std::string_view date, std::string_view reference)
{
    // ASCII, the usual case, by bytes; the same as the character forms.
    const bool asciiDate = isAscii(date);
    if (asciiDate && date.size() == 6) {
        std::string out = "20yy-mm-dd";
        date.copy(&out[2], 2, 0);
        date.copy(&out[5], 2, 2);
        date.copy(&out[8], 2, 4);
        return out;
    }
    if (!asciiDate && Len(date) == 6)
        return "20" + Mid(date, 1, 2) + "-" + Mid(date, 3, 2) + "-" + Mid(date, 5, 2);
    if (asciiDate && isAscii(reference)) {
        const std::string_view month = date.substr(0, 2);
        const std::string_view day = date.size() <= 2 ? date : date.substr(date.size() - 2);
        const std::string_view referenceMonth =
            reference.size() > 5 ? reference.substr(5, 2) : std::string_view();
        std::string out(reference.substr(0, 4));
        if (referenceMonth == "01" && month == "12")
            out = fourDigitYear(readers::NumberValue(out) - 1);
        if (referenceMonth == "12" && month == "01")
            out = fourDigitYear(readers::NumberValue(out) + 1);
        out.append(1, '-').append(month).append(1, '-').append(day);
        return out;
    }
    std::string year = Left(reference, 4);
    const std::string month = Left(date, 2);
    const std::string day = Right(date, 2);
    const std::string referenceMonth = Mid(reference, 6, 2);
    if (referenceMonth == "01" && month == "12")
        year = fourDigitYear(readers::NumberValue(year) - 1);
    if (referenceMonth == "12" && month == "01")
        year = fourDigitYear(readers::NumberValue(year) + 1);
    return year + "-" + month + "-" + day;
}

std::string sConvAmntMT940(std::string_view amount)
{
    std::string text(amount);
    if (size_t comma = text.find(','); comma != std::string::npos)
        text[comma] = '.';
    DecimalText d = readDecimal(text);
    std::string cents = d.intDigits + (d.fracDigits + "00").substr(0, 2);
    if (d.fracDigits.size() > 2 && d.fracDigits[2] >= '5')
        increment(cents);
    size_t nonZero = cents.find_first_not_of('0');
    cents = nonZero == std::string::npos ? std::string() : cents.substr(nonZero);
    while (cents.size() < 3)
        cents.insert(cents.begin(), '0');
    return cents.substr(0, cents.size() - 2) + "." + cents.substr(cents.size() - 2);
}

} // namespace MT940Conversions
