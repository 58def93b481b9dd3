#include "extras/info.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>

#include "extras/LogoPlacement.h"
#include "extras/WebAddresses.h"
#include "platform_ui/ui.h"
#include "shared/DECLenFUNCT.h"
#include "support/UrlRecorder.h"
#include "support/Wait.h"

namespace {

using testsupport::UrlRecorder;

// Gives a test known texts, version "1.3" and a main window of fixed size. The about window takes
// its position from that main window, so the expected coordinates in the tests depend on the
// geometry set here.
class InfoWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        DECLenFUNCT::ResetToInitialValues();
        DECLenFUNCT::sProgvers = "1.3";
        main.setGeometry(100, 120, 740, 516);
        previous = platform::MainWindow();
        platform::SetMainWindow(&main);
    }
    void TearDown() override
    {
        // A test may already have closed the window, so it is looked up again here instead of
        // being kept in a pointer.
        if (info *w = info::Existing())
            w->close();
        // Closing does not have to destroy the window at once. Waiting here keeps a dying window
        // from being handed to the next test, and lets it go while the main window still exists.
        testsupport::WaitUntil([] { return info::Existing() == nullptr; }, 10000);
        platform::SetMainWindow(previous);
    }
    QWidget main;
    QWidget *previous = nullptr;
};

} // namespace

// Scaling uses the smaller of the two side ratios and stops at 1, and the free space is halved and
// cut to whole pixels. For 600 x 300 in 289 x 297 the ratios are 0.48 and 0.99, so the width
// becomes 289 and the height 300 * 289 / 600 = 144.5; y is (297 - 144.5) / 2 = 76.25, cut to 76.
// Width and height keep their fractions.
TEST(LogoPlacement, CentresAndOnlyEverShrinks)
{
    struct Case
    {
        int pw, ph, cw, ch;
        int x, y;
        double w, h;
        bool scaled;
    };
    const Case cases[] = {
        {98, 79, 98, 79, 0, 0, 98, 79, false},          // exactly the canvas
        {50, 50, 98, 79, 24, 14, 50, 50, false},        // 14.5 truncated
        {600, 300, 289, 297, 0, 76, 289, 144.5, true},  // scale 289/600
        {400, 100, 289, 297, 0, 112, 289, 72.25, true}, // one side too large is enough
        {100, 400, 289, 297, 107, 0, 74.25, 297, true},
        {0, 10, 98, 79, 0, 0, 0, 0, false}, // no picture, nothing drawn
    };
    for (const Case &c : cases) {
        LogoPlacement::Placement p = LogoPlacement::Place(c.pw, c.ph, c.cw, c.ch);
        EXPECT_EQ(p.x, c.x) << c.pw << "x" << c.ph;
        EXPECT_EQ(p.y, c.y) << c.pw << "x" << c.ph;
        EXPECT_DOUBLE_EQ(p.width, c.w) << c.pw << "x" << c.ph;
        EXPECT_DOUBLE_EQ(p.height, c.h) << c.pw << "x" << c.ph;
        EXPECT_EQ(p.scaled, c.scaled) << c.pw << "x" << c.ph;
    }
}

TEST_F(InfoWindow, OpensCentredWithVersionAndTexts)
{
    // The texts go in before Instance builds the window: entry 171 becomes the link label and
    // entry 208 the button.
    DECLenFUNCT::sTeksten[171] = "More about the maker on its site";
    DECLenFUNCT::sTeksten[208] = "Fine";
    info *w = info::Instance();
    w->show();
    EXPECT_EQ(info::Instance(), w) << "one about window at a time";
    EXPECT_EQ(w->LBhead()->text().toStdString(), "Saldivo Analyser 1.3");
    EXPECT_EQ(w->windowTitle().toStdString(), "Saldivo Analyser 1.3");
    EXPECT_EQ(w->Label2()->text().toStdString(), "More about the maker on its site");
    EXPECT_EQ(w->OKknop()->text().toStdString(), "Fine");
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->size(), QSize(576, 350));
    // Centring gives (740 - 576) / 2 = 82 across and (516 - 350) / 2 = 83 down, added to the main
    // window's corner.
    EXPECT_EQ(w->pos(), QPoint(100 + 82, 120 + 83));
    EXPECT_FALSE(w->OKknop()->autoDefault() || w->OKknop()->isDefault());

    // After OK the next request builds a fresh window at the main window's new place.
    w->OKknop()->click();
    ASSERT_TRUE(testsupport::WaitUntil([] { return info::Existing() == nullptr; }, 10000));
    main.move(0, 10);
    info *fresh = info::Instance();
    EXPECT_EQ(fresh->pos(), QPoint(82, 10 + 83));
}

TEST_F(InfoWindow, EveryLabelShowsItsWholeText)
{
    // The longest texts of the four languages are at most this long.
    DECLenFUNCT::sTeksten[171] =
        "Mehr \u00fcber Mervalo und unsere anderen Programme finden Sie auf "
        "unserer Website: www.mervalo.nl";
    info *w = info::Instance();
    w->show();
    EXPECT_EQ(w->Label3()->text().toStdString(), "\u00a9 Mervalo, alle rechten voorbehouden");
    for (QLabel *label : {w->LBhead(), w->Label2(), w->Label3()}) {
        const int flags = label->wordWrap() ? Qt::TextWordWrap : 0;
        // The label's own width and a height of 10000 let the text wrap as it does on screen
        // without being cut off, so the result is the room it really needs.
        QRect need = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 10000), flags,
                                                       label->text());
        EXPECT_LE(need.width(), label->width()) << label->objectName().toStdString();
        EXPECT_LE(need.height(), label->height()) << label->objectName().toStdString();
        EXPECT_TRUE(w->rect().contains(label->geometry())) << label->objectName().toStdString();
    }
}

TEST_F(InfoWindow, DrawsTheMakerLogoScaledIntoItsCanvas)
{
    info *w = info::Instance();
    w->show();
    QImage shot = w->Canvas2()->grab().toImage();
    // At one image pixel per canvas unit the coordinates below can be used as they are. The logo's
    // scale is the smaller of 98/120 and 79/96, so pixel (20, 40) shows about (24, 49) of the
    // picture.
    ASSERT_EQ(shot.size(), QSize(98, 79));
    // The left leg of the red M, where the 120 x 96 logo lands at scale 98/120.
    QColor leg = shot.pixelColor(20, 40);
    EXPECT_GT(leg.red(), 150) << leg.name().toStdString();
    EXPECT_LT(leg.green(), 100) << leg.name().toStdString();
    QImage product = w->Canvas1()->grab().toImage();
    EXPECT_NE(product.pixelColor(144, 148), QColor(Qt::white)) << "the product logo is drawn";
}

TEST_F(InfoWindow, LinkLabelColoursAndOpensTheMakerPage)
{
    UrlRecorder rec;
    // Opening an http address now calls the recorder's slot, so no browser starts and the address
    // can be checked.
    QDesktopServices::setUrlHandler("http", &rec, "open");
    setenv(WebAddresses::kMakerPageURLEnv, "http://127.0.0.1/", 1);
    info *w = info::Instance();
    w->show();
    QLabel *link = w->Label2();
    // sendEvent delivers the event before it returns, so the colour can be read on the next line
    // without running the event loop.
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), link->mapToGlobal(QPointF(10, 10)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(link, &move);
    QColor pale = link->palette().color(QPalette::WindowText);
    // Hovering keeps the text red but lowers its opacity to 91 of 255.
    EXPECT_EQ(pale, QColor(255, 0, 0, 91));

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), link->mapToGlobal(QPointF(10, 10)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(link, &press);
    ASSERT_EQ(rec.opened.size(), 1u);
    EXPECT_EQ(rec.opened[0].toString().toStdString(), "http://127.0.0.1/");
    EXPECT_TRUE(w->isVisible()) << "the window stays open";
    EXPECT_EQ(link->palette().color(QPalette::WindowText), pale) << "and keeps its colour";

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::black));
    QDesktopServices::unsetUrlHandler("http");
    setenv(WebAddresses::kMakerPageURLEnv, "http://127.0.0.1:9/", 1);
}

TEST_F(InfoWindow, DoesNotBlockAndOutlivesTheMainWindow)
{
    // The program quits when its last window closes: run the real event loop
    // and see that closing the main window first does not end it.
    main.show();
    info *w = info::Instance();
    w->show();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    bool runningAfterMainClosed = false;
    bool fellBack = false;
    // A zero timer fires once exec is running, so the main window closes inside the live loop,
    // where Qt's rule about the last closed window applies.
    QTimer::singleShot(0, [&] { main.close(); });
    QTimer::singleShot(100, [&] {
        runningAfterMainClosed = info::Existing() && info::Existing()->isVisible();
        info::Existing()->OKknop()->click();
    });
    QTimer::singleShot(5000, [&] {
        fellBack = true;
        QApplication::exit(1);
    });
    QApplication::exec();
    EXPECT_TRUE(runningAfterMainClosed) << "the about window keeps the program running";
    EXPECT_FALSE(fellBack) << "closing the about window last ends the program";
    // The loop may have ended before the window object was destroyed, so events are processed
    // further until Existing returns null.
    testsupport::WaitUntil([] { return info::Existing() == nullptr; }, 10000);
    EXPECT_EQ(info::Existing(), nullptr) << "OK closes and destroys it";
}
