#pragma once
// The date texts of a locale and its parser of dates written the way the
// locale writes them. The locale and the day that counts as "today" can be
// set, so code that depends on them can be tested on any machine.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/date.h"

namespace platform {

class Locale
{
  public:
    // A locale by name ("nl_NL", "en_US"); the empty name is the user's locale.
    explicit Locale(const std::string &name = {});
    ~Locale();
    Locale(const Locale &) = delete;
    Locale &operator=(const Locale &) = delete;

    // The user's locale, shared.
    static std::shared_ptr<Locale> System();

    // The name the locale answers to, such as "nl_NL".
    std::string Name() const;

    // The current date and time, or the fixed one set here.
    Date Today() const;
    void SetToday(std::optional<Date> today) { today_ = today; }

    // Long ("Monday, March 1, 2021"), short ("3/1/21") and abbreviated
    // ("Mon, Mar 1, 2021") date texts, in the locale's own words.
    std::string LongDate(const Date &d) const;
    std::string ShortDate(const Date &d) const;
    std::string AbbreviatedDate(const Date &d) const;

    // A date written in one of the locale's date forms, or nothing.
    std::optional<Date> ParseDate(std::string_view text) const;

    // Each word with a capital first letter and the rest in lower case.
    std::string TitleCase(std::string_view text) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::optional<Date> today_;
};

} // namespace platform
