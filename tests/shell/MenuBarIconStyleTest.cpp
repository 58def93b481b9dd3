// The program's style changes nothing a user sees: the extension icons it reads
// itself are the style's own, picture for picture, in both directions, and every
// other icon, metric and the palette come from the style it wraps.
#include "shell/MenuBarIconStyle.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QStyleOption>

#include <gtest/gtest.h>

namespace {

// Every size the icon holds, with its picture.
std::vector<std::pair<QSize, QImage>> pictures(const QIcon &icon)
{
    std::vector<std::pair<QSize, QImage>> out;
    for (const QSize &size : icon.availableSizes())
        out.emplace_back(size, icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32));
    return out;
}

} // namespace

TEST(MenuBarIconStyle, ExtensionIconsAreTheStylesOwnAndTheRestPassesThrough)
{
    QStyle *own = QApplication::style();
    MenuBarIconStyle style;
    EXPECT_EQ(style.baseStyle()->name(), own->name());

    struct Case
    {
        QStyle::StandardPixmap icon;
        Qt::LayoutDirection direction;
    };
    for (const Case &c : {Case{QStyle::SP_ToolBarHorizontalExtensionButton, Qt::LeftToRight},
                          Case{QStyle::SP_ToolBarHorizontalExtensionButton, Qt::RightToLeft},
                          Case{QStyle::SP_ToolBarVerticalExtensionButton, Qt::LeftToRight},
                          Case{QStyle::SP_ArrowLeft, Qt::LeftToRight},
                          Case{QStyle::SP_DialogOkButton, Qt::LeftToRight}}) {
        SCOPED_TRACE(int(c.icon) * 10 + int(c.direction));
        QStyleOption option;
        option.direction = c.direction;
        const auto expected = pictures(own->standardIcon(c.icon, &option));
        const auto made = pictures(style.standardIcon(c.icon, &option));
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(made.size(), expected.size());
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i].first, expected[i].first);
            EXPECT_TRUE(made[i].second == expected[i].second) << "size " << i;
        }
    }
    // The horizontal pictures differ by direction, so the direction was followed.
    QStyleOption ltr, rtl;
    ltr.direction = Qt::LeftToRight;
    rtl.direction = Qt::RightToLeft;
    EXPECT_FALSE(
        pictures(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &ltr))[0].second ==
        pictures(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &rtl))[0].second);
    EXPECT_EQ(style.pixelMetric(QStyle::PM_ToolBarExtensionExtent),
              own->pixelMetric(QStyle::PM_ToolBarExtensionExtent));
}

TEST(MenuBarIconStyle, InstalledItKeepsThePalette)
{
    const QPalette before = QApplication::palette();
    const QString name = QApplication::style()->name();
    MenuBarIconStyle::Install();
    EXPECT_TRUE(QApplication::palette() == before);
    EXPECT_EQ(QApplication::style()->metaObject()->className(), std::string("MenuBarIconStyle"));
    EXPECT_EQ(qobject_cast<QProxyStyle *>(QApplication::style())->baseStyle()->name(), name);
    QApplication::setStyle(name); // the other tests' style as it was
}
