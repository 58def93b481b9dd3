/*
 * Works on dates and amounts as text and keeps no state between calls. sConvDatumMT940 has a byte
 * route for ASCII input and a character route for the rest; both must give the same result, so a
 * change to one belongs in the other too. IsMT940Amount is the strict test of a whole text, while
 * sConvAmntMT940 converts the number the text starts with and ignores what follows it.
 */
#include "readers/MT940Conversions.h"

#include "platform/text.h"
#include "readers/ReaderFrame.h"
#include "readers/ValueForms.h"

using namespace platform;

namespace MT940Conversions {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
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
    // Reached when the carry runs off the front: "999" has become "000" by now and gets its
    // leading 1.
    digits.insert(digits.begin(), '1');
}

std::string fourDigitYear(double value)
{
    return Format(value, "0000");
}

} // namespace

std::string sConvDatumMT940(std::string_view date, std::string_view reference)
{
    // ASCII, the usual case, by bytes; the same as the character forms.
    const bool asciiDate = IsAscii(date);
    // "240131" gives "2024-01-31" by overwriting the letters of the pattern; neither the reference
    // nor whether the bytes are digits is looked at.
    if (asciiDate && date.size() == 6) {
        std::string out = "20yy-mm-dd";
        date.copy(&out[2], 2, 0);
        date.copy(&out[5], 2, 2);
        date.copy(&out[8], 2, 4);
        return out;
    }
    if (!asciiDate && Len(date) == 6)
        return "20" + Mid(date, 1, 2) + "-" + Mid(date, 3, 2) + "-" + Mid(date, 5, 2);
    if (asciiDate && IsAscii(reference)) {
        const std::string_view month = date.substr(0, 2);
        const std::string_view day = date.size() <= 2 ? date : date.substr(date.size() - 2);
        // substr throws when its start lies past the end, so a short reference gives an empty
        // month and the year is not moved.
        const std::string_view referenceMonth =
            reference.size() > 5 ? reference.substr(5, 2) : std::string_view();
        std::string out(reference.substr(0, 4));
        // Reference 2024-01-02 with date 1231 gives 2023-12-31; reference 2023-12-29 with date
        // 0102 gives 2024-01-02.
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

bool IsMT940Amount(std::string_view number)
{
    if (number.empty() || !isDigit(number[0]))
        return false;
    char mark = ',';
    bool marked = false;
    for (const char c : number)
        if (c == ',' || c == '.') {
            // A second mark of either kind refuses the text, so "1.234,50" is no amount.
            if (marked)
                return false;
            marked = true;
            mark = c;
        }
    return readers::IsDecimalText(number, mark);
}

std::string sConvAmntMT940(std::string_view amount)
{
    // The leading number is read as digits, so that no binary rounding
    // touches an amount; the first comma counts as the decimal point.
    const size_t comma = amount.find(',');
    size_t i = 0;
    while (i < amount.size() && (amount[i] == ' ' || amount[i] == '\t'))
        ++i;
    if (i < amount.size() && (amount[i] == '+' || amount[i] == '-'))
        ++i;
    const size_t intFrom = i;
    while (i < amount.size() && isDigit(amount[i]))
        ++i;
    std::string cents(amount.substr(intFrom, i - intFrom));
    std::string_view frac;
    // A mark counts only with a digit after it: "12," stops here and becomes "12.00".
    if (i + 1 < amount.size() && (amount[i] == '.' || i == comma) && isDigit(amount[i + 1])) {
        const size_t fracFrom = ++i;
        while (i < amount.size() && isDigit(amount[i]))
            ++i;
        frac = amount.substr(fracFrom, i - fracFrom);
    }
    cents += frac.size() > 0 ? frac[0] : '0';
    cents += frac.size() > 1 ? frac[1] : '0';
    // The third decimal alone decides: "0,995" is 099 cents, goes up to 100 and ends as "1.00".
    if (frac.size() > 2 && frac[2] >= '5')
        increment(cents);
    const size_t nonZero = cents.find_first_not_of('0');
    const std::string_view digits =
        nonZero == std::string::npos ? std::string_view() : std::string_view(cents).substr(nonZero);
    std::string out;
    out.reserve(digits.size() + 3);
    // Three digits are the least that leave one before the point: "0,05" is cut to "5", padded to
    // "005" and gives "0.05"; a text without digits gives "0.00".
    if (digits.size() < 3)
        out.append(3 - digits.size(), '0');
    out.append(digits);
    out.insert(out.size() - 2, 1, '.');
    return out;
}

} // namespace MT940Conversions
