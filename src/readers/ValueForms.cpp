#include "readers/ValueForms.h"

#include "platform/text.h"
#include "readers/ReaderMessages.h"

namespace readers {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

ValueError bad(const char *what, std::string_view value, const char *verdict, int64_t line,
               std::string_view context)
{
    std::string text = std::string(what) + " \"" + platform::ShownText(TrimWhiteSpace(value), 60) +
                       "\" " + ReaderMessages::kOnLine + " " + std::to_string(line) + " " + verdict;
    if (!context.empty())
        text += " (" + platform::ShownText(context, 200) + ")";
    return ValueError(text + ".");
}

} // namespace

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

bool IsDateText(std::string_view s)
{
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
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

ValueError BadAmount(std::string_view value, int64_t line, std::string_view context)
{
    return bad(ReaderMessages::kAmount, value, ReaderMessages::kAmountUnreadable, line, context);
}

ValueError BadDate(std::string_view value, int64_t line, std::string_view context)
{
    return bad(ReaderMessages::kDate, value, ReaderMessages::kDateUnknown, line, context);
}

std::string_view TrimWhiteSpace(std::string_view text)
{
    const size_t from = text.find_first_not_of(" \t\r\n");
    if (from == std::string_view::npos)
        return {};
    return text.substr(from, text.find_last_not_of(" \t\r\n") - from + 1);
}

std::string CheckedAmount(std::string_view text, int64_t line, std::string_view context)
{
    const std::string_view trimmed = TrimWhiteSpace(text);
    if (!IsDecimalText(trimmed))
        throw BadAmount(text, line, context);
    return std::string(trimmed);
}

const std::string &CheckedDate(const std::string &date, std::string_view asWritten, int64_t line,
                               std::string_view context)
{
    if (!IsDateText(date))
        throw BadDate(asWritten, line, context);
    return date;
}

} // namespace readers
