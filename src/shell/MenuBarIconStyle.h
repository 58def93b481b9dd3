#pragma once
// The application's own style, unchanged but for the menu bar's extension
// icons: the style itself reads them with every image plugin asked whether it
// reads PNG, which loads all of them, and their libraries, before the first
// window is shown. These icons are read from the same pictures with Qt's own
// PNG reader only, and only when first painted.
#include <QProxyStyle>

class MenuBarIconStyle : public QProxyStyle
{
    Q_OBJECT
  public:
    // Over a new instance of the style the application uses now (its default,
    // or the one asked for with -style or QT_STYLE_OVERRIDE).
    MenuBarIconStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

    // Sets it as the application's style.
    static void Install();
};
