// The main window's command buttons show their state: the gradient at rest and
// under the mouse, the flat fill while pressed, the wider blue frame with the
// focus, and their caption.
#include "shell/CommandButton.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QImage picture(CommandButton &b)
{
    return b.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Within a step of rounding of the expected colour.
::testing::AssertionResult near(QRgb got, QRgb want)
{
    const int d = std::max({std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                            std::abs(qBlue(got) - qBlue(want))});
    if (d <= 6)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << QColor(got).name().toStdString() << " for " << QColor(want).name().toStdString();
}

} // namespace

TEST(CommandButton, PaintsEachStateInItsColours)
{
    struct Case
    {
        const char *state;
        QRgb top, bottom, frame;
        int frameWidth;
    };
    const Case cases[] = {
        {"rest", 0xffffff, 0xd6e2ef, 0x6d7f93, 1},
        {"hover", 0xf4f9ff, 0xc6d8ec, 0x6d7f93, 1},
        {"pressed", 0xb5cbe3, 0xb5cbe3, 0x6d7f93, 1},
        {"focus", 0xffffff, 0xd6e2ef, 0x3a78c2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        QWidget window;
        CommandButton button(QString(), &window);
        button.setGeometry(0, 0, 378, 49);
        window.resize(400, 60);
        const std::string state = c.state;
        if (state == "hover")
            button.setAttribute(Qt::WA_UnderMouse);
        if (state == "pressed")
            button.setDown(true);
        if (state == "focus") {
            window.show();
            QApplication::setActiveWindow(&window);
            button.setFocus();
            ASSERT_TRUE(button.hasFocus());
        }
        const QImage img = picture(button);
        const int x = img.width() / 2;
        // Inside the frame, just below the top and just above the bottom.
        EXPECT_TRUE(near(img.pixel(x, c.frameWidth + 1), c.top));
        EXPECT_TRUE(near(img.pixel(x, img.height() - c.frameWidth - 2), c.bottom));
        for (int y = 0; y < c.frameWidth; ++y) {
            EXPECT_TRUE(near(img.pixel(x, y), c.frame)) << "row " << y;
            EXPECT_TRUE(near(img.pixel(x, img.height() - 1 - y), c.frame)) << "row " << y;
        }
        // The rounded corner leaves the window's own background.
        EXPECT_FALSE(near(img.pixel(0, 0), c.frame));
    }
}

TEST(CommandButton, DrawsItsCaptionCentred)
{
    CommandButton empty(QString(), nullptr), captioned(QStringLiteral("Exporteren"), nullptr);
    for (CommandButton *b : {&empty, &captioned})
        b->resize(378, 49);
    const QImage blank = picture(empty), text = picture(captioned);
    int left = text.width(), right = -1;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x)
            if (text.pixel(x, y) != blank.pixel(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, left) << "no caption painted";
    EXPECT_NEAR((left + right) / 2.0, text.width() / 2.0, 4);
}
