// Dates: the civil date value, the locale's texts and names, the token
// formats of mParseDate and the date test of the loaders.
#include <gtest/gtest.h>

#include "ChartProbe.h"
#include "platform/date.h"
#include "platform/locale.h"

using platform::Date;
using platform::Locale;

namespace {

// Each setter takes a value outside its field's range and carries the surplus into the next larger
// field, so a Date never stays on a day that does not exist. Day 0 of March is the last day of
// February, here the 28th as 2021 is no leap year.
TEST(PlatformDate, FieldsCarryOver)
{
    Date d(2021, 3, 1);
    d.SetDay(0);
    EXPECT_EQ(d.SQLDate(), "2021-02-28");
    d = Date(2021, 12, 15);
    // Month 13 is January of the next year, and the day, 15, is kept because January has it.
    d.SetMonth(13);
    EXPECT_EQ(d.SQLDate(), "2022-01-15");
    d = Date(2024, 1, 31);
    d.SetMonth(2); // 31 February is 2 March in a leap year
    EXPECT_EQ(d.SQLDate(), "2024-03-02");
    d = Date(2021, 1, 1, 23, 59, 59);
    // Second 60 carries through minute, hour and day in one call, from 23:59:59 on 1 January to
    // midnight of 2 January.
    d.SetSecond(60);
    EXPECT_EQ(d.SQLDateTime(), "2021-01-02 00:00:00");
    d = Date(2021, 1, 1);
    // Day 0 would be 31 December 2020, so day -1 is the 30th. The same value then goes on to month
    // 0, which is December of the year before: 2020 becomes 2019.
    d.SetDay(-1);
    EXPECT_EQ(d.SQLDate(), "2020-12-30");
    d.SetMonth(0);
    EXPECT_EQ(d.SQLDate(), "2019-12-30");
}

TEST(PlatformDate, WeekdaysYearDaysAndSeconds)
{
    EXPECT_EQ(Date(2021, 3, 7).DayOfWeek(), 1); // Sunday
    EXPECT_EQ(Date(2021, 3, 6).DayOfWeek(), 7); // Saturday
    EXPECT_EQ(Date(1904, 1, 1).DayOfWeek(), 6); // Friday
    EXPECT_EQ(Date(2024, 12, 31).DayOfYear(), 366);
    EXPECT_EQ(Date(2023, 12, 31).DayOfYear(), 365);
    EXPECT_EQ(Date(2024, 2, 10).DaysInMonth(), 29);
    // 1 January 2021 is a Friday, so ISO week 1 starts on Monday 4 January. 5 March is day 64 of
    // the year, 60 days later, which is 8 full weeks and a part: week 9.
    EXPECT_EQ(Date(2021, 3, 5).WeekOfYear(), 9);
    EXPECT_EQ(Date(2021, 1, 1).WeekOfYear(), 53); // ISO: belongs to 2020's last week
    // A Monday whose week holds Thursday 2 January 2020, so it already counts as week 1 of 2020.
    EXPECT_EQ(Date(2019, 12, 30).WeekOfYear(), 1);
    // Seconds count from midnight of 1 January 1904. One day and one second later is 86400 + 1,
    // and earlier dates are negative, so callers must not take a negative count for an error.
    EXPECT_EQ(Date(1904, 1, 1).TotalSeconds(), 0);
    EXPECT_EQ(Date(1904, 1, 2, 0, 0, 1).TotalSeconds(), 86401);
    EXPECT_LT(Date(1903, 12, 31).TotalSeconds(), 0);
    Date d(2021, 3, 5, 10, 20, 30);
    EXPECT_EQ(Date::FromTotalSeconds(d.TotalSeconds()), d);
}

TEST(PlatformDate, StrictSqlReaders)
{
    struct Case
    {
        const char *text;
        // Every text goes to both readers, as each takes just its own form: a date with a time
        // fails the date reader, and a bare date fails the date-time reader.
        bool dateOk, dateTimeOk;
    } cases[] = {
        {"2021-03-01", true, false},           {"2024-02-29", true, false},
        {"2021-02-29", false, false},          {"2021-3-01", false, false},
        {"2021-13-01", false, false},          {"2021-03-01 10:00:00", false, true},
        {"2021-03-01 24:00:00", false, false}, {"2021-03-01T10:00:00", false, false},
        {"2021-03-01 10:00", false, false},    {"", false, false},
        {"0999-01-01", true, false},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(Date::FromSQLDate(k.text).has_value(), k.dateOk) << k.text;
        EXPECT_EQ(Date::FromSQLDateTime(k.text).has_value(), k.dateTimeOk) << k.text;
    }
    // The arrow reads the optional without a test first. The table above already expects this form
    // to be accepted.
    EXPECT_EQ(Date::FromSQLDateTime("2021-03-01 10:20:30")->Minute(), 20);
    // A year below 1000 must keep its leading zero, or the text written could not be read back by
    // the strict reader.
    EXPECT_EQ(Date::FromSQLDate("0999-01-01")->SQLDate(), "0999-01-01");
}

// Both name lists are indexed from 1, with an empty text at 0, so a DayOfWeek value (1 is Sunday)
// or a month number can be the index as it stands. Dutch and French day names are in lower case
// while the month names are capitalised.
TEST(ChartLocaleNames, SetupLocaleInfoOnAFixedToday)
{
    struct Case
    {
        const char *locale;
        const char *sunday, *friday, *january, *march, *december;
    } cases[] = {
        {"nl_NL", "zondag", "vrijdag", "Januari", "Maart", "December"},
        {"en_US", "Sunday", "Friday", "January", "March", "December"},
        {"de_DE", "Sonntag", "Freitag", "Januar", "März", "Dezember"},
        {"fr_FR", "dimanche", "vendredi", "Janvier", "Mars", "Décembre"},
    };
    for (const Case &k : cases) {
        ChartProbe c;
        auto locale = std::make_shared<Locale>(k.locale);
        // Today is fixed before SetupLocaleInfo runs. Seven days or twelve months counted on from
        // 29 December cross the end of the year.
        locale->SetToday(Date(2021, 12, 29, 15, 0, 0)); // the names wrap into a new year
        c.SetLocale(locale);
        c.SetupLocaleInfo();
        EXPECT_EQ(c.DayNames[0], "") << k.locale;
        EXPECT_EQ(c.DayNames[1], k.sunday) << k.locale;
        EXPECT_EQ(c.DayNames[6], k.friday) << k.locale;
        EXPECT_EQ(c.MonthNames[0], "") << k.locale;
        EXPECT_EQ(c.MonthNames[1], k.january) << k.locale;
        EXPECT_EQ(c.MonthNames[3], k.march) << k.locale;
        EXPECT_EQ(c.MonthNames[12], k.december) << k.locale;
        for (int i = 1; i <= 7; ++i)
            EXPECT_FALSE(c.DayNames[size_t(i)].empty()) << k.locale << i;
        for (int i = 1; i <= 12; ++i) {
            EXPECT_FALSE(c.MonthNames[size_t(i)].empty()) << k.locale << i;
            // A comma would mean that a piece of a long date, as in "Monday, March 1, 2021", was
            // taken along with the name.
            EXPECT_EQ(c.MonthNames[size_t(i)].find(','), std::string::npos);
        }
    }
}

TEST(PlatformLocale, ParsesTheLocalesOwnDateForms)
{
    struct Case
    {
        // The order of day and month follows the locale alone: 13/1/2021 gives nothing in en_US,
        // as 13 is no month and the day-first reading is not tried. The SQL form is refused here
        // too.
        const char *locale, *text, *expected; // SQL date, or null for none
    } cases[] = {
        {"en_US", "3/1/2021", "2021-03-01"},
        {"en_US", "03/01/2021", "2021-03-01"},
        {"en_US", "3/1/21", "2021-03-01"},
        {"en_US", "3/1/99", "1999-03-01"},
        {"en_US", "Monday, March 1, 2021", "2021-03-01"},
        {"en_US", "March 1, 2021", "2021-03-01"},
        {"en_US", "13/1/2021", nullptr},
        {"en_US", "2021-03-01", nullptr},
        {"nl_NL", "5-3-2021", "2021-03-05"},
        {"nl_NL", "05-03-21", "2021-03-05"},
        {"nl_NL", "1 maart 2021", "2021-03-01"},
        {"nl_NL", "maandag 1 maart 2021", "2021-03-01"},
        {"de_DE", "5.3.2021", "2021-03-05"},
        {"de_DE", "1. März 2021", "2021-03-01"},
        {"fr_FR", "05/03/2021", "2021-03-05"},
        {"fr_FR", "1 mars 2021", "2021-03-01"},
        {"fr_FR", "", nullptr},
        {"fr_FR", "mars", nullptr},
    };
    for (const Case &k : cases) {
        Locale l(k.locale);
        // Fixes today so that the results cannot vary with the day of the run. With this today,
        // year 21 is read as 2021 and year 99 as 1999.
        l.SetToday(Date(2026, 12, 26));
        auto d = l.ParseDate(k.text);
        EXPECT_EQ(d.has_value(), k.expected != nullptr) << k.locale << " " << k.text;
        // A wrong presence has been reported by the line above; this guard keeps such a case from
        // reading an empty optional or a null text.
        if (d && k.expected) {
            EXPECT_EQ(d->SQLDate(), k.expected) << k.locale << " " << k.text;
        }
    }
}

class ChartParseDate : public ::testing::Test
{
  protected:
    // Runs before each test of the fixture, so each one starts with a new chart. SetupLocaleInfo
    // comes after SetLocale because it fills the name lists from that locale.
    void SetUp() override
    {
        chart_.SetLocale(std::make_shared<Locale>("en_US"));
        chart_.SetupLocaleInfo();
    }
    // Puts the arguments in a handier order: mParseDate itself takes the fallback before the year
    // flag.
    std::string write(const Date &d, const std::string &format, bool yearFlag = false,
                      const std::string &fallback = {})
    {
        return chart_.mParseDate(d, format, fallback, yearFlag);
    }
    ChartProbe chart_;
};

TEST_F(ChartParseDate, TokenTable)
{
    const Date fri(2021, 3, 5); // a Friday
    struct Case
    {
        // Letters left over after a field's token stay as text: "dd" gives 05 and a literal d,
        // "yyy" gives 21 and a literal y, and a second SQLDate is not replaced. A backslash makes
        // the next letter literal.
        const char *format;
        // The flag matters for year tokens behind a question mark: they are written when it is
        // true and dropped when it is false. Before another token the question mark is plain text,
        // so "?d" gives "?05".
        bool yearFlag;
        const char *expected;
    } cases[] = {
        {"dd", false, "05d"},
        {"mmm", false, "03m"},
        {"yyy", false, "21y"},
        {"MM", false, "03"},
        {"M", false, "Mar"},
        {"mmmm", false, "March"},
        {"MMMM", false, "March"},
        {"D", false, "05"},
        {"L", false, "L"},
        {"f", false, "f"},
        {"\\d", false, "d"},
        {"\\\\d", false, "\\d"},
        {"?yyyy", true, "2021"},
        {"?yyyy", false, ""},
        {"?d", false, "?05"},
        {"?yy", true, "21"},
        {"?Y", true, "2021"},
        {"?y", true, "2021"},
        {"?y", false, ""},
        {"d/m/Y", false, "05/03/2021"},
        {"dddd", false, "Friday"},
        {"ddd", false, "Fri"},
        {"l", false, "Friday"},
        {"j", false, "5"},
        {"n", false, "3"},
        {"F", false, "March"},
        {"N", false, "5"},
        {"w", false, "6"},
        {"z", false, "64"},
        {"t", false, "31"},
        {"W", false, "9"},
        {"yy", false, "21"},
        {"Y", false, "2021"},
        {"y", false, "2021"},
        {"yyyy-mm-d", false, "2021-03-05"},
        {"j F ?yyyy", false, "5 March "},
        {"j F ?yyyy", true, "5 March 2021"},
        {"SQLDateTime", false, "2021-03-05 00:00:00"},
        {"SQLDate SQLDate", false, "2021-03-05 SQLDate"},
        {"sqldate!", false, "2021-03-05!"},
        {"e", false, "e"},
        {"1-2", false, "1-2"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(write(fri, k.format, k.yearFlag), k.expected) << k.format << " " << k.yearFlag;
}

TEST_F(ChartParseDate, LeapYearsWeekdaysAndNamedFormats)
{
    EXPECT_EQ(write(Date(2024, 2, 10), "t"), "29");
    EXPECT_EQ(write(Date(2023, 2, 10), "t"), "28");
    EXPECT_EQ(write(Date(2024, 12, 31), "z"), "366");
    EXPECT_EQ(write(Date(2023, 12, 31), "z"), "365");
    // The day of the year counts from 1, so the last day is 365 or 366.
    EXPECT_EQ(write(Date(2024, 1, 1), "z"), "1");
    // N counts weekdays from 0 for Sunday, while w counts from 1 as DayOfWeek does.
    EXPECT_EQ(write(Date(2021, 3, 7), "N w"), "0 1");
    EXPECT_EQ(write(Date(2021, 3, 6), "N w"), "6 7");

    const Date d(2021, 3, 5);
    const Locale &l = chart_.GetLocale();
    // A named format is matched at the start of the text, with or without its blank and in any of
    // the cases shown here; what follows it is copied.
    EXPECT_EQ(write(d, "Short Date xyz"), l.ShortDate(d) + " xyz");
    EXPECT_EQ(write(d, "ShortDate"), l.ShortDate(d));
    EXPECT_EQ(write(d, "long date"), l.LongDate(d));
    EXPECT_EQ(write(d, "Abbreviated Date"), l.AbbreviatedDate(d));
    // With an empty format the fallback is used as a format itself: digits and dashes come out
    // unchanged, while "SQLDate" is replaced. With both empty the locale's long date is written.
    EXPECT_EQ(write(d, "", false, "2021-03-05"), "2021-03-05");
    EXPECT_EQ(write(d, "", false, "SQLDate"), "2021-03-05");
    EXPECT_EQ(write(d, ""), l.LongDate(d));
    // Called directly, as the helper takes a Date and cannot pass an absent one.
    EXPECT_EQ(chart_.mParseDate(std::nullopt, "d", "", true), "");
    // Without the locale's names the name tokens give empty texts.
    ChartProbe bare;
    EXPECT_EQ(bare.mParseDate(d, "[dddd][M][d]", "", false), "[][][05]");
}

TEST(ChartTestDate, Cases)
{
    ChartProbe c;
    c.SetLocale(std::make_shared<Locale>("en_US"));
    struct Case
    {
        const char *text;
        // The loaders' test takes the two strict SQL forms and the locale's own, after trimming
        // blanks and tabs. A time alone, a number or a month name alone must stay text, or such
        // cells would turn into dates.
        const char *expected; // SQL date-time, or null for none
    } cases[] = {
        {"10:30", nullptr},
        {"10:30:15", nullptr},
        {"2021-03-01 10:00:00", "2021-03-01 10:00:00"},
        {"2021-03-01", "2021-03-01 00:00:00"},
        {"  2021-03-01\t", "2021-03-01 00:00:00"},
        {"3/1/2021", "2021-03-01 00:00:00"},
        {"", nullptr},
        {"2021-13-01", nullptr},
        {"abcd-ef-gh", nullptr},
        {"2021-03-01T10:00:00", nullptr},
        {"2021-03-01 10:00", nullptr},
        {"12345", nullptr},
        {"Jan", nullptr},
    };
    for (const Case &k : cases) {
        auto d = c.mTestDate(k.text);
        if (!k.expected) {
            EXPECT_FALSE(d) << k.text;
            continue;
        }
        ASSERT_TRUE(d) << k.text;
        EXPECT_EQ(d->SQLDateTime(), k.expected) << k.text;
    }
    ChartProbe nl;
    nl.SetLocale(std::make_shared<Locale>("nl_NL"));
    // The month and day would be swapped if the chart's own locale were not used: en_US reads the
    // month first.
    auto d = nl.mTestDate("05-03-2021");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->SQLDate(), "2021-03-05");
    std::vector<uint8_t> block{1, 2};
    // A marker: a call that returns 0 must leave the caller's text as it was.
    std::string text = "kept";
    EXPECT_EQ(c.GetLocaleInfo(1, block, text), 0);
    EXPECT_EQ(text, "kept");
}

} // namespace
