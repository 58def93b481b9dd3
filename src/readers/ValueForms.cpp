/*
 * Checks the text forms of amounts, rates, dates, currencies and credit marks, and turns a refused
 * value into a ValueError that tells its line and, when given, its context. The functions that
 * return bool only judge a text; the Checked functions run such tests and throw what the Bad
 * functions build. An amount passes two stages, first its decimal form and then its size and digit
 * count, because the second stage relies on the first. Amounts stay text throughout, so no binary
 * rounding can change them, and no state is kept between calls.
 */
#include "readers/ValueForms.h"

#include "platform/text.h"
#include "readers/ReaderMessages.h"

namespace readers {

namespace {

// Compares ranges instead of calling std::isdigit, which depends on the locale and is undefined
// for negative char values such as UTF-8 bytes above 127.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Builds the error and returns it; throwing is left to the caller. With trim off, the value goes
// into the message with its outer white space.
ValueError bad(const char *what, std::string_view value, std::string_view verdict, int64_t line,
               std::string_view context, bool trim = true)
{
    std::string text =
        std::string(what) + " \"" + platform::ShownText(trim ? TrimWhiteSpace(value) : value, 60) +
        "\" " + ReaderMessages::kOnLine + " " + std::to_string(line) + " " + std::string(verdict);
    if (!context.empty())
        text += " (" + platform::ShownText(context, 200) + ")";
    return ValueError(text + ".");
}

ValueError tooLarge(std::string_view value, int64_t line, std::string_view context)
{
    return bad(ReaderMessages::kAmount, value,
               std::string(ReaderMessages::kAmountTooLarge) + " " + std::string(kLargestAmount) +
                   ")",
               line, context);
}

// Digits with at most one mark, at least one digit; the digits before the
// mark without their leading zeros and those after it go to whole and fraction.
bool splitDecimal(std::string_view s, char mark, std::string_view &whole,
                  std::string_view &fraction)
{
    // Without a mark, at is npos and whole takes the entire text. A second mark ends up in
    // fraction, where the digit test refuses it.
    const size_t at = s.find(mark);
    whole = s.substr(0, at);
    fraction = at == std::string_view::npos ? std::string_view() : s.substr(at + 1);
    if (whole.empty() && fraction.empty())
        return false;
    for (std::string_view part : {whole, fraction})
        for (char c : part)
            if (!isDigit(c))
                return false;
    // "007.50" leaves "7" and "50", while "0.5" leaves an empty whole, so the length of whole
    // tells its magnitude.
    while (!whole.empty() && whole.front() == '0')
        whole.remove_prefix(1);
    return true;
}

} // namespace

// Compares as text, digit by digit. A text that is not a plain decimal with this mark, a signed
// one included, gives false, so false alone does not mean the value is valid.
bool ExceedsLargestAmount(std::string_view decimal, char mark)
{
    std::string_view whole, fraction;
    if (!splitDecimal(decimal, mark, whole, fraction))
        return false;
    const std::string_view largest = kLargestAmount;
    const std::string_view largestWhole = largest.substr(0, largest.find('.'));
    // With the leading zeros gone, the longer whole part is the larger number; at equal length,
    // character order is numeric order.
    if (whole.size() != largestWhole.size())
        return whole.size() > largestWhole.size();
    if (whole != largestWhole)
        return whole > largestWhole;
    // Past .99 only with a non-zero digit after the cents.
    const std::string_view largestFraction = largest.substr(largest.find('.') + 1);
    // The fraction may be shorter than the limit's: "9" is compared with the first digit only,
    // matches, and is then found not to exceed.
    const std::string_view cents = fraction.substr(0, largestFraction.size());
    if (cents != largestFraction.substr(0, cents.size()))
        return cents > largestFraction;
    return fraction.size() > cents.size() &&
           fraction.substr(cents.size()).find_first_not_of('0') != std::string_view::npos;
}

// Accepts up to 15 whole digits, leading zeros not counted, and up to 10 fraction digits, trailing
// zeros counted. "5.", ".5" and "000" pass; a lone mark, an empty text and a sign do not.
bool IsDecimalText(std::string_view s, char mark)
{
    size_t i = 0;
    while (i < s.size() && s[i] == '0')
        ++i;
    const bool leadingZeros = i > 0;
    const size_t wholeFrom = i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    const size_t whole = i - wholeFrom;
    size_t fraction = 0;
    if (i < s.size() && s[i] == mark) {
        const size_t from = ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        fraction = i - from;
    }
    return i == s.size() && (leadingZeros || whole > 0 || fraction > 0) && whole <= 15 &&
           fraction <= 10;
}

// Expects a text that IsDecimalText accepts with "." as its mark; characters are counted here
// without being checked. Zeros at the outer ends do not count: "0012.50" has three digits, 12 and
// 5.
bool FitsAmountColumn(std::string_view decimal)
{
    const size_t mark = decimal.find('.');
    std::string_view whole = decimal.substr(0, mark);
    std::string_view fraction =
        mark == std::string_view::npos ? std::string_view() : decimal.substr(mark + 1);
    while (!whole.empty() && whole.front() == '0')
        whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    if (!whole.empty())
        return whole.size() + fraction.size() <= 15;
    // Below 1, the zeros after the mark set the magnitude: 0.00012 has three and fits, 0.00001 has
    // four and does not.
    const size_t zeros = fraction.find_first_not_of('0');
    if (zeros == std::string_view::npos)
        return true; // zero
    // 0.0001 is the smallest the column gives back in this form.
    return zeros <= 3 && fraction.size() - zeros <= 15;
}

bool IsDateText(std::string_view s)
{
    // The length is tested first, so the fixed positions read below exist.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return false;
    for (size_t k : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!isDigit(s[k]))
            return false;
    auto num = [&s](size_t at, size_t n) {
        int v = 0;
        for (size_t k = at; k < at + n; ++k)
            v = v * 10 + (s[k] - '0');
        return v;
    };
    const int year = num(0, 4), month = num(5, 2), day = num(8, 2);
    // The month must be known to be 1 to 12 before it indexes kDays.
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

ValueError BadAmount(std::string_view value, int64_t line, std::string_view context)
{
    std::string_view digits = TrimWhiteSpace(value);
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-'))
        digits.remove_prefix(1);
    // The mark the value was written with is not known here, so both are tried. A text holding
    // both, such as "1.234,56", splits under neither and is reported as unreadable.
    if (ExceedsLargestAmount(digits, '.') || ExceedsLargestAmount(digits, ','))
        return tooLarge(value, line, context);
    return bad(ReaderMessages::kAmount, value, ReaderMessages::kAmountUnreadable, line, context);
}

ValueError BadDate(std::string_view value, int64_t line, std::string_view context)
{
    return bad(ReaderMessages::kDate, value, ReaderMessages::kDateUnknown, line, context);
}

ValueError AmountNotExact(std::string_view value, int64_t line, std::string_view context)
{
    std::string_view digits = TrimWhiteSpace(value);
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-'))
        digits.remove_prefix(1);
    if (ExceedsLargestAmount(digits, '.') || ExceedsLargestAmount(digits, ','))
        return tooLarge(value, line, context);
    // A value that does not fit with at most 15 digits that matter is one
    // below 0.0001 (the digits after the last non-zero one do not count).
    size_t significant = 0;
    bool started = false;
    // Counts from the first to the last non-zero digit: "0.000012" gives 2 and "100.50" gives 4.
    // With no non-zero digit, npos + 1 wraps to 0 and the loop sees an empty text.
    for (char c : value.substr(0, value.find_last_of("123456789") + 1))
        if (isDigit(c) && (started || c != '0')) {
            started = true;
            ++significant;
        }
    const bool small = significant <= 15;
    return bad(ReaderMessages::kAmount, value,
               small ? ReaderMessages::kAmountTooSmall : ReaderMessages::kAmountTooLong, line,
               context);
}

ValueError BadCurrency(std::string_view value, int64_t line, std::string_view context)
{
    return bad(ReaderMessages::kCurrency, value, ReaderMessages::kCurrencyUnknown, line, context);
}

ValueError BadMark(std::string_view value, std::string_view allowed, int64_t line,
                   std::string_view context)
{
    return bad(ReaderMessages::kMark, value,
               std::string(ReaderMessages::kMarkUnknown) + " " + std::string(allowed), line,
               context, false);
}

ValueError MissingMark(std::string_view where, int64_t line, std::string_view context)
{
    std::string text = std::string(ReaderMessages::kMark) + " " + ReaderMessages::kMarkMissing +
                       " " + std::string(where) + " " + ReaderMessages::kOnLine + " " +
                       std::to_string(line);
    if (!context.empty())
        text += " (" + platform::ShownText(context, 200) + ")";
    return ValueError(text + ".");
}

// The result is a view into text, so it lives no longer than text does; a text of white space only
// gives an empty view.
std::string_view TrimWhiteSpace(std::string_view text)
{
    const size_t from = text.find_first_not_of(" \t\r\n");
    if (from == std::string_view::npos)
        return {};
    return text.substr(from, text.find_last_not_of(" \t\r\n") - from + 1);
}

std::string CheckedRate(std::string_view text, int64_t line, std::string_view context)
{
    std::string_view trimmed = TrimWhiteSpace(text);
    // xs:decimal allows a "+"; the stored value is the number without it.
    if (trimmed.size() > 1 && trimmed[0] == '+')
        trimmed.remove_prefix(1);
    // A minus sign fails here too, so a negative number is refused.
    if (!IsDecimalText(trimmed))
        throw BadAmount(text, line, context);
    return std::string(trimmed);
}

// The form must be checked first, since the column check counts characters as digits. Errors quote
// text as it was written, not the stored form.
std::string CheckedAmount(std::string_view text, int64_t line, std::string_view context)
{
    std::string amount = CheckedRate(text, line, context);
    CheckFitsAmountColumn(amount, text, line, context);
    return amount;
}

void CheckFitsAmountColumn(std::string_view stored, std::string_view asWritten, int64_t line,
                           std::string_view context)
{
    // Size is tested before digits, so an amount over the limit is reported as too large rather
    // than as inexact.
    if (ExceedsLargestAmount(stored))
        throw tooLarge(asWritten, line, context);
    if (!FitsAmountColumn(stored))
        throw AmountNotExact(asWritten, line, context);
}

std::string CheckedCurrency(std::string_view text, int64_t line, std::string_view context)
{
    const std::string_view trimmed = TrimWhiteSpace(text);
    // These three bytes are the euro sign in UTF-8; the loop below would refuse them as not being
    // letters.
    if (trimmed == "\xE2\x82\xAC")
        return "EUR";
    std::string code(trimmed);
    for (char &c : code) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if (c < 'A' || c > 'Z')
            throw BadCurrency(text, line, context);
    }
    // An empty text is returned as empty, not refused, so the caller has to deal with a currency
    // that is not given. Otherwise only the form is checked: "usd" becomes "USD", and any three
    // letters pass.
    if (!code.empty() && code.size() != 3)
        throw BadCurrency(text, line, context);
    return code;
}

std::string_view CheckedCreditMark(std::string_view text, int64_t line, std::string_view context)
{
    // The comparison is exact, without trimming or change of case, so " CRDT" is refused. The
    // returned view points into text.
    if (text != "CRDT" && text != "DBIT")
        throw BadMark(text, std::string("CRDT ") + ReaderMessages::kOr + " DBIT", line, context);
    return text;
}

// Tests date, while the message quotes asWritten. The same reference comes back, so a temporary
// passed as date must not be used through it after the full expression.
const std::string &CheckedDate(const std::string &date, std::string_view asWritten, int64_t line,
                               std::string_view context)
{
    if (!IsDateText(date))
        throw BadDate(asWritten, line, context);
    return date;
}

} // namespace readers
