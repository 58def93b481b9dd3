/*
 * Answers requests for the two tool bar extension icons with an icon engine that at first holds
 * only a list of picture names and a fallback, and passes other icons to the base style. The
 * engine reads its pictures the first time Qt paints, measures or tests the icon, then serves
 * later calls from what it kept. When the pictures do not read, it takes the base style's icon
 * instead.
 */
#include "shell/MenuBarIconStyle.h"

#include <QApplication>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <functional>

namespace {

// Takes a list of names ended by nullptr; "h-8" reads toolbar-ext-h-8.png. One unreadable picture
// gives a null icon rather than one lacking a size, so the caller can test for failure with
// isNull.
QIcon pictures(const char *const *names)
{
    QIcon icon;
    for (; *names; ++names) {
        QImageReader reader(
            QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-%1.png")
                .arg(QLatin1StringView(*names)),
            "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (image.isNull())
            return {};
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// The menu bar makes its extension button, and asks for its icon, when it is
// made; the button is seldom shown, so the pictures are read when it first is.
class LaterPictures : public QIconEngine
{
  public:
    // Only the pointer to the names is kept, so the array must outlive the engine and its clones;
    // the static arrays in standardIcon do.
    LaterPictures(const char *const *names, std::function<QIcon()> fallback)
        : names_(names), fallback_(std::move(fallback))
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    // Testing for null counts as a use and reads the pictures, for only then is it known whether
    // there are any.
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("MenuBarIconStyle"); }
    // The copy takes along what was read so far; a clone made before the first read does its own.
    QIconEngine *clone() const override { return new LaterPictures(*this); }

  private:
    const QIcon &icon()
    {
        if (!read_) {
            // Set before the attempt, so a failure is not tried again, even when the fallback
            // gives a null icon too.
            read_ = true;
            icon_ = pictures(names_);
            if (icon_.isNull())
                icon_ = fallback_();
        }
        return icon_;
    }

    const char *const *names_;
    std::function<QIcon()> fallback_;
    bool read_ = false;
    QIcon icon_;
};

} // namespace

// A proxy style owns its base, so it gets an instance of its own, made by name, and not the one
// the application holds.
MenuBarIconStyle::MenuBarIconStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{}

QIcon MenuBarIconStyle::standardIcon(StandardPixmap icon, const QStyleOption *option,
                                     const QWidget *widget) const
{
    static const char *const horizontal[] = {"h-8", "h-16", "h-32", nullptr};
    static const char *const horizontalRtl[] = {"h-rtl-8", "h-rtl-16", "h-rtl-32", nullptr};
    static const char *const vertical[] = {"v-5", "v-10", "v-20", nullptr};
    // Without an option the application's own direction decides. It only changes the horizontal
    // pictures; the vertical ones serve both directions.
    const bool rtl = option ? option->direction == Qt::RightToLeft
                            : QGuiApplication::layoutDirection() == Qt::RightToLeft;
    const char *const *names = nullptr;
    if (icon == SP_ToolBarHorizontalExtensionButton)
        names = rtl ? horizontalRtl : horizontal;
    else if (icon == SP_ToolBarVerticalExtensionButton)
        names = vertical;
    if (!names)
        return QProxyStyle::standardIcon(icon, option, widget);
    // The style's own icon should the pictures not read; the option and the
    // widget are not kept, their direction is.
    const Qt::LayoutDirection direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
    // The icon can outlive the style, and the fallback runs late. The guarded pointer turns null
    // when the base is deleted, and the fallback then gives an empty icon.
    QPointer<QStyle> base = baseStyle();
    return QIcon(new LaterPictures(names, [base, icon, direction] {
        if (!base)
            return QIcon();
        QStyleOption own;
        own.direction = direction;
        return base->standardIcon(icon, &own);
    }));
}

void MenuBarIconStyle::Install()
{
    QApplication::setStyle(new MenuBarIconStyle);
}
