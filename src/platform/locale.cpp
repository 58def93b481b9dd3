#include "platform/locale.h"

#include <QDate>
#include <QLocale>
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
    impl_->locale = name.empty() ? QLocale::system() : QLocale(QString::fromStdString(name));
}

Locale::~Locale() = default;

std::shared_ptr<Locale> Locale::System()
{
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
    f.replace(QLatin1String("dddd"), QLatin1String("ddd"));
    f.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
    return utf8(impl_->locale.toString(toQDate(d), f));
}

std::optional<Date> Locale::ParseDate(std::string_view text) const
{
    const QString t = QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QLocale &l = impl_->locale;
    QString shortFormat = l.dateFormat(QLocale::ShortFormat);
    QString fourDigitYear = shortFormat;
    if (!fourDigitYear.contains(QLatin1String("yyyy")))
        fourDigitYear.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    const QString formats[] = {fourDigitYear, shortFormat, l.dateFormat(QLocale::LongFormat)};
    for (const QString &f : formats) {
        QDate d = l.toDate(t, f);
        if (d.isValid())
            return Date(d.year(), d.month(), d.day());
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
            start = c.isSpace();
        }
    }
    return utf8(out);
}

} // namespace platform
