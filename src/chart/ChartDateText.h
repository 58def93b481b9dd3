#pragma once
// Dates as text for the chart: writing a date by a format of letter tokens
// or a named format, recognising a date in a text, and the day and month
// names of a locale. ChartCore's mParseDate, mTestDate and SetupLocaleInfo
// hand their work to these.
#include <optional>
#include <string>
#include <vector>

#include "platform/date.h"
#include "platform/locale.h"

class ChartDateText
{
  public:
    // Named formats ("Long Date" … "SQLDateTime", "SQLDate") are replaced by
    // the date's text and end the work; otherwise every run of one letter is
    // a token, "\" and "?" glue to the token after them, and each token is
    // rewritten by the first rule that fits (its first occurrence only).
    static std::string Write(const std::optional<platform::Date> &date, const std::string &format,
                             const std::string &fallbackFormat, bool yearFlag,
                             const std::vector<std::string> &dayNames,
                             const std::vector<std::string> &monthNames,
                             const platform::Locale &locale);
    // A date the locale's parser accepts, or a 10- or 19-character SQL text;
    // a time of day alone is none.
    static std::optional<platform::Date> TestDate(const std::string &text,
                                                  const platform::Locale &locale);
    // Day names (1 = Sunday) as the locale writes them, month names
    // (1 = January) in title case, cut from the long date texts around today.
    static void LocaleNames(const platform::Locale &locale, std::vector<std::string> &dayNames,
                            std::vector<std::string> &monthNames);
};
