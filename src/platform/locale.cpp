/*
 * Writes and reads dates and recases text by the rules of one QLocale held in Impl. Writing uses
 * the locale's own long and short patterns; ParseDate loosens the same patterns into a list and
 * takes the first that fits. Today comes from today_ when that is set, and ParseDate relies on it
 * to place two-digit years.
 */
#include "platform/locale.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QString>

namespace platform {

struct Locale::Impl
{
    QLocale locale;
};

namespace {

QDate toQDate(const Date &d)
{
    return QDate(int(d.Year()), int(d.Month()), int(d.Day()));
}

std::string utf8(const QString &s)
{
    return s.toStdString();
}

} // namespace

Locale::Locale(const std::string &name) : impl_(std::make_unique<Impl>())
{
    // A name Qt does not know gives its C locale.
    impl_->locale = name.empty() ? QLocale::system() : QLocale(QString::fromStdString(name));
}

Locale::~Locale() = default;

std::shared_ptr<Locale> Locale::System()
{
    // Built once, on the first call; callers share this one object.
    static std::shared_ptr<Locale> system = std::make_shared<Locale>();
    return system;
}

std::string Locale::Name() const
{
    return utf8(impl_->locale.name());
}

Date Locale::Today() const
{
    return today_ ? *today_ : Date::Now();
}

std::string Locale::LongDate(const Date &d) const
{
    return utf8(impl_->locale.toString(toQDate(d), QLocale::LongFormat));
}

std::string Locale::ShortDate(const Date &d) const
{
    return utf8(impl_->locale.toString(toQDate(d), QLocale::ShortFormat));
}

std::string Locale::AbbreviatedDate(const Date &d) const
{
    // The long form with the day and month names shortened.
    QString f = impl_->locale.dateFormat(QLocale::LongFormat);
    // For example, "dddd, d MMMM yyyy" becomes "ddd, d MMM yyyy".
    f.replace(QLatin1String("dddd"), QLatin1String("ddd"));
    f.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
    return utf8(impl_->locale.toString(toQDate(d), f));
}

namespace {

// A format that also takes days and months without their leading zero.
QString withoutZeros(QString f)
{
    // The lookarounds match only a pair standing alone: dd.MM.yyyy becomes d.M.yyyy, while dddd
    // and MMMM stay whole.
    static const QRegularExpression day(QStringLiteral("(?<!d)dd(?!d)"));
    static const QRegularExpression month(QStringLiteral("(?<!M)MM(?!M)"));
    f.replace(day, QStringLiteral("d"));
    f.replace(month, QStringLiteral("M"));
    return f;
}

// A format without its day name ("dddd, " or "ddd "), as dates are often written.
QString withoutDayName(QString f)
{
    static const QRegularExpression name(QStringLiteral("d{3,4}[,.]?\\s*"));
    // Trimming removes the space left over when the day name stood last.
    return f.remove(name).trimmed();
}

} // namespace

std::optional<Date> Locale::ParseDate(std::string_view text) const
{
    const QString t = QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QLocale &l = impl_->locale;
    const QString shortFormat = withoutZeros(l.dateFormat(QLocale::ShortFormat));
    // The short form with a four-digit and with a two-digit year.
    QString fourDigitYear = shortFormat, twoDigitYear = shortFormat;
    // Without this test yy would also match inside yyyy, and the replacement would make eight
    // letters of it.
    if (shortFormat.contains(QLatin1String("yyyy")))
        twoDigitYear.replace(QLatin1String("yyyy"), QLatin1String("yy"));
    else
        fourDigitYear.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    const QString longFormat = l.dateFormat(QLocale::LongFormat);
    const QString formats[] = {fourDigitYear, twoDigitYear, longFormat, withoutDayName(longFormat),
                               withoutZeros(withoutDayName(longFormat))};
    for (const QString &f : formats) {
        QDate d = l.toDate(t, f);
        if (!d.isValid())
            continue;
        int year = d.year();
        if (!f.contains(QLatin1String("yyyy"))) {
            // A two-digit year is the one nearest today, not one of the 1900s.
            const int64_t now = Today().Year();
            // Only the last two digits of the parsed year count, put into today's century. With
            // today in 2024, 74 stays 2074, but 75 gives 2075, over 50 years ahead, and becomes
            // 1975. In 2060, 05 gives 2005 and becomes 2105. The result lies between 49 years back
            // and 50 ahead.
            year = int(now - now % 100) + year % 100;
            if (year > now + 50)
                year -= 100;
            else if (year <= now - 50)
                year += 100;
        }
        return Date(year, d.month(), d.day());
    }
    return std::nullopt;
}

std::string Locale::TitleCase(std::string_view text) const
{
    QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    QString out;
    out.reserve(s.size());
    bool start = true;
    for (QChar c : s) {
        if (c.isLetter()) {
            out += start ? impl_->locale.toUpper(QString(c)) : impl_->locale.toLower(QString(c));
            start = false;
        } else {
            out += c;
            // Only white space begins a new word, so "new-york" becomes "New-york" and "(abc"
            // keeps its small a.
            start = c.isSpace();
        }
    }
    return utf8(out);
}

} // namespace platform
