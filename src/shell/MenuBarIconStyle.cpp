#include "shell/MenuBarIconStyle.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace {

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

} // namespace

MenuBarIconStyle::MenuBarIconStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{}

QIcon MenuBarIconStyle::standardIcon(StandardPixmap icon, const QStyleOption *option,
                                     const QWidget *widget) const
{
    static const char *const horizontal[] = {"h-8", "h-16", "h-32", nullptr};
    static const char *const horizontalRtl[] = {"h-rtl-8", "h-rtl-16", "h-rtl-32", nullptr};
    static const char *const vertical[] = {"v-5", "v-10", "v-20", nullptr};
    const bool rtl = option ? option->direction == Qt::RightToLeft
                            : QGuiApplication::layoutDirection() == Qt::RightToLeft;
    QIcon made;
    if (icon == SP_ToolBarHorizontalExtensionButton)
        made = pictures(rtl ? horizontalRtl : horizontal);
    else if (icon == SP_ToolBarVerticalExtensionButton)
        made = pictures(vertical);
    return made.isNull() ? QProxyStyle::standardIcon(icon, option, widget) : made;
}

void MenuBarIconStyle::Install()
{
    QApplication::setStyle(new MenuBarIconStyle);
}
