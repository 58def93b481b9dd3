/*
 * Turns dates into text and text into dates for the chart. Writing tries the named formats first;
 * failing those, it splits the format into tokens, merges them from the right and passes each to
 * an ordered chain of rules whose first match wins. Reading asks the locale's parser before
 * falling back to the SQL layout. The name lists used for writing come from the caller and are
 * indexed from 1, which is how the function that cuts them out of a locale's long dates fills
 * them.
 */
#include "chart/ChartDateText.h"

#include "platform/ChartValue.h"
#include "platform/text.h"

using platform::Date;

namespace {

// Replaces the first occurrence of from (letter case ignored, or exact).
std::string replaceFirst(const std::string &s, std::string_view from, std::string_view to,
                         bool loose)
{
    int64_t pos = loose ? platform::InStr(1, s, from) : platform::InStrCS(1, s, from);
    if (pos == 0)
        return s;
    return platform::Left(s, pos - 1) + std::string(to) +
           platform::Mid(s, pos + platform::Len(from));
}

bool containsLoose(const std::string &s, std::string_view part)
{
    return platform::InStr(1, s, part) > 0;
}

bool containsExact(const std::string &s, std::string_view part)
{
    return s.find(part) != std::string::npos;
}

std::string two(int64_t v)
{
    return platform::Format(double(v), "00");
}

// An index outside the list gives empty text, so name lists not yet filled leave gaps instead of
// failing.
std::string nameAt(const std::vector<std::string> &names, int64_t i)
{
    return i >= 0 && i < int64_t(names.size()) ? names[size_t(i)] : std::string();
}

// The order of the tests matters: longer patterns come before the shorter ones they contain, or
// "dddd" would be taken as "d". For 5 March 2024 with English names, "d" gives 05, "n" 3, "M" Mar
// and "Y" 2024.
std::string rewrite(const std::string &t, const Date &d, bool yearFlag,
                    const std::vector<std::string> &days, const std::vector<std::string> &months)
{
    using platform::IntText;
    const std::string year = IntText(d.Year());
    const std::string dayName = nameAt(days, d.DayOfWeek());
    const std::string monthName = nameAt(months, d.Month());
    // A leading backslash wins over the rules below: "\d" comes out as the letter d.
    if (platform::StartsWith(t, "\\"))
        return t.substr(1);
    if (containsLoose(t, "dddd"))
        return replaceFirst(t, "dddd", dayName, true);
    if (containsExact(t, "l"))
        return replaceFirst(t, "l", dayName, false);
    if (containsLoose(t, "ddd"))
        return replaceFirst(t, "ddd", platform::Left(dayName, 3), true);
    if (containsLoose(t, "d"))
        return replaceFirst(t, "d", two(d.Day()), true);
    if (containsLoose(t, "j"))
        return replaceFirst(t, "j", IntText(d.Day()), true);
    if (containsLoose(t, "mmmm"))
        return replaceFirst(t, "mmmm", monthName, true);
    if (containsLoose(t, "mm"))
        return replaceFirst(t, "mm", two(d.Month()), true);
    if (containsExact(t, "m"))
        return replaceFirst(t, "m", two(d.Month()), true);
    if (containsExact(t, "n"))
        return replaceFirst(t, "n", IntText(d.Month()), false);
    // With Sunday as day 1, Sunday gives 0, Monday 1 and Saturday 6.
    if (containsExact(t, "N"))
        return replaceFirst(t, "N", IntText((d.DayOfWeek() + 7 - 1) % 7), false);
    if (containsExact(t, "M"))
        return replaceFirst(t, "M", platform::Left(monthName, 3), false);
    if (containsExact(t, "F"))
        return replaceFirst(t, "F", monthName, false);
    if (containsExact(t, "w"))
        return replaceFirst(t, "w", IntText(d.DayOfWeek()), false);
    if (containsLoose(t, "W"))
        return replaceFirst(t, "W", IntText(d.WeekOfYear()), false);
    if (containsLoose(t, "z"))
        return replaceFirst(t, "z", IntText(d.DayOfYear()), true);
    if (containsLoose(t, "t")) {
        // Day 0 of the next month is the last day of this one.
        Date last = d;
        // Day 1 comes first because the present day may not exist in the next month. For February
        // 2024 the steps are 1 February, 1 March, then day 0 of March, which is 29 February.
        last.SetDay(1);
        last.SetMonth(last.Month() + 1);
        last.SetDay(last.Day() - 1);
        return replaceFirst(t, "t", IntText(last.Day()), true);
    }
    // The "?" marks a year that can be left out: without yearFlag the whole token vanishes; with
    // it the mark is replaced along with the letters, "?yy" giving 24 for 2024.
    if (containsLoose(t, "?y")) {
        if (!yearFlag)
            return {};
        if (containsLoose(t, "yyyy"))
            return replaceFirst(t, "?yyyy", year, true);
        if (containsLoose(t, "?yy"))
            return replaceFirst(t, "?yy", platform::Mid(year, 3), true);
        if (containsExact(t, "?Y"))
            return replaceFirst(t, "?Y", year, false);
        if (containsExact(t, "?y"))
            return replaceFirst(t, "?y", year, false);
        return t;
    }
    if (containsLoose(t, "yyyy"))
        return replaceFirst(t, "yyyy", year, true);
    if (containsLoose(t, "yy"))
        return replaceFirst(t, "yy", platform::Mid(year, 3), true);
    if (containsExact(t, "Y"))
        return replaceFirst(t, "Y", year, false);
    if (containsExact(t, "y"))
        return replaceFirst(t, "y", year, false);
    return t;
}

// The characters of a text, one code point each.
std::vector<std::string> characters(const std::string &s)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        size_t n = 1;
        auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0xF0)
            n = 4;
        else if (c >= 0xE0)
            n = 3;
        else if (c >= 0xC0)
            n = 2;
        // A UTF-8 sequence cut off by the end of the text is shortened to the bytes left, so the
        // index never runs past the end.
        n = std::min(n, s.size() - i);
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

bool firstCharLooseEquals(const std::string &token, const std::string &c)
{
    return platform::EqualsCI(platform::Left(token, 1), c);
}

std::string trimWhite(const std::string &s)
{
    size_t a = 0, b = s.size();
    auto white = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (a < b && white(s[a]))
        ++a;
    while (b > a && white(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

} // namespace

std::string ChartDateText::Write(const std::optional<Date> &date, const std::string &formatIn,
                                 const std::string &fallbackFormat, bool yearFlag,
                                 const std::vector<std::string> &dayNames,
                                 const std::vector<std::string> &monthNames,
                                 const platform::Locale &locale)
{
    if (!date)
        return {};
    const Date &d = *date;
    std::string format = formatIn;
    if (format.empty()) {
        if (fallbackFormat.empty())
            return locale.LongDate(d);
        format = fallbackFormat;
    }
    struct Named
    {
        const char *searched;
        const char *replaced;
        int kind; // 0 long, 1 short, 2 abbreviated, 3 SQL date-time, 4 SQL date
    };
    // The search is for a substring, so SQLDateTime must stand before SQLDate, which it contains.
    static const Named kNamed[] = {
        {"Long Date", "Long Date", 0},
        {"longdate", "Longdate", 0},
        {"Short Date", "Short Date", 1},
        {"ShortDate", "Shortdate", 1},
        {"Abbreviated Date", "Abbreviated Date", 2},
        {"AbbreviatedDate", "AbbreviatedDate", 2},
        {"SQLDateTime", "SQLDateTime", 3},
        {"SQLDate", "SQLDate", 4},
    };
    for (const Named &n : kNamed) {
        if (!containsLoose(format, n.searched))
            continue;
        std::string text;
        switch (n.kind) {
        case 0:
            text = locale.LongDate(d);
            break;
        case 1:
            text = locale.ShortDate(d);
            break;
        case 2:
            text = locale.AbbreviatedDate(d);
            break;
        case 3:
            text = d.SQLDateTime();
            break;
        default:
            text = d.SQLDate();
            break;
        }
        std::string result = replaceFirst(format, n.replaced, text, true);
        // Text around the name is kept, as in "on Short Date". If nothing changed, the loop ends
        // and the format is read as tokens.
        if (!platform::EqualsCI(result, format))
            return result;
        break;
    }
    // Tokens: runs of one letter; "\" and "?" glue to what follows them.
    std::vector<std::string> c = characters(format);
    // Going from the right, a run is whole before the "?" or "\" in front takes it: "?", "y", "y"
    // becomes "?", "yy" and then "?yy".
    for (size_t i = c.size(); i-- > 1;) {
        if (firstCharLooseEquals(c[i], c[i - 1]) || c[i - 1] == "\\" || c[i - 1] == "?") {
            c[i - 1] += c[i];
            c.erase(c.begin() + std::ptrdiff_t(i));
        }
    }
    std::string out;
    for (const std::string &t : c)
        out += rewrite(t, d, yearFlag, dayNames, monthNames);
    return out;
}

std::optional<Date> ChartDateText::TestDate(const std::string &text, const platform::Locale &locale)
{
    // A colon in fewer than 12 characters means a time such as "14:30:00", which is turned away
    // before the locale's parser sees it.
    if (text.find(':') != std::string::npos && platform::Len(text) < 12)
        return std::nullopt;
    if (auto d = locale.ParseDate(text))
        return d;
    const std::string t = trimWhite(text);
    // Year, month and day are looked for at fixed places, from characters 1, 6 and 9 as in
    // "2024-03-05", so blanks in front have to be cut first.
    if (!platform::IsNumericText(platform::Mid(t, 1, 4)) ||
        !platform::IsNumericText(platform::Mid(t, 6, 2)) ||
        !platform::IsNumericText(platform::Mid(t, 9, 2)))
        return std::nullopt;
    const int64_t len = platform::Len(t);
    if (len == 10)
        return Date::FromSQLDateTime(t + " 00:00:00");
    if (len == 19)
        return Date::FromSQLDateTime(t);
    return std::nullopt;
}

void ChartDateText::LocaleNames(const platform::Locale &locale, std::vector<std::string> &dayNames,
                                std::vector<std::string> &monthNames)
{
    // Slot 0 stays unused, so weekday and month numbers index the lists directly.
    dayNames.resize(8);
    monthNames.resize(13);
    Date d = locale.Today();
    // Seven days in a row meet each weekday once, whatever today is. Stepping past the end of a
    // month relies on Date carrying over into the next.
    for (int k = 0; k < 7; ++k) {
        std::string name = platform::NthField(locale.LongDate(d), " ", 1);
        dayNames[size_t(d.DayOfWeek())] = platform::Replace(name, ",", "");
        d.SetDay(d.Day() + 1);
    }
    d.SetDay(1);
    d.SetMonth(1);
    // The word order is probed on 1 January: "Monday 1 January 2024" has a number second, so the
    // month is word 3; "Monday, January 1, 2024" has the month as word 2.
    const int64_t piece =
        platform::IsNumericText(platform::NthField(locale.LongDate(d), " ", 2)) ? 3 : 2;
    for (int m = 1; m <= 12; ++m) {
        std::string name = locale.TitleCase(platform::NthField(locale.LongDate(d), " ", piece));
        monthNames[size_t(d.Month())] = platform::Replace(name, ",", "");
        d.SetMonth(d.Month() + 1);
    }
}
