/*
 * Drives the calendar window through its own paint, mouse and key entry points and checks the
 * month grid, picking, cancelling, and the month and year lists. The date travels through the
 * static DatePickerModule::DPdate: a test sets it, opens the window, acts, and reads it back. The
 * second half checks ScalePicture against means worked out from hand-chosen source pixels, and
 * needs no window.
 */
#include "filters/WindowDatepick.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPainter>

#include "filters/GuiFixture.h"
#include "filters/ScalePicture.h"

namespace {

using namespace filtertest;

class WindowDatepickTest : public GuiTest
{
  protected:
    WindowDatepick *open(std::optional<platform::Date> date)
    {
        // Assigned before Instance(), so the date is in place however early the window reads it; a
        // pick comes back through the same variable.
        DatePickerModule::DPdate = date;
        WindowDatepick *w = WindowDatepick::Instance();
        w->show();
        return w;
    }
    void close(WindowDatepick *w)
    {
        // A pick or Escape has closed the window by now, so IsOpen() is asked before w is touched.
        if (WindowDatepick::IsOpen())
            w->close();
        QApplication::processEvents();
    }
};

TEST_F(WindowDatepickTest, TheGridStartsOnMondayAndKnowsLeapYears)
{
    struct Case
    {
        int year;
        // startDay counts from Monday as 0, so it is also the number of blank cells before day 1:
        // a Thursday gives 3.
        int64_t startDay, days;
    };
    // 1 February: 2000 a Tuesday, 2023 a Wednesday, 2024 a Thursday, 2100 a Monday.
    const Case cases[] = {{2000, 1, 29}, {2023, 2, 28}, {2024, 3, 29}, {2100, 0, 28}};
    for (const Case &c : cases) {
        WindowDatepick *w = open(platform::Date(c.year, 2, 20));
        QImage canvas(258, 142, QImage::Format_ARGB32);
        QPainter g(&canvas);
        w->CanvasDate_Paint(g);
        g.end();
        EXPECT_EQ(w->iStartDay, c.startDay) << c.year;
        EXPECT_EQ(w->iDagenMaand, c.days) << c.year;
        // Opened on the 20th, the window still keeps the first of the month in CURdate, the day
        // the grid is laid out from.
        EXPECT_EQ(w->CURdate, platform::Date(c.year, 2, 1));
        close(w);
    }
    // A month starting on a Sunday puts day 1 in the last column.
    WindowDatepick *w = open(platform::Date(2024, 9, 3));
    EXPECT_EQ(w->iStartDay, 6);
    EXPECT_EQ(w->CellWidth(), 35);
    close(w);
}

TEST_F(WindowDatepickTest, AReleaseOnADayPicksItAndElsewhereNothing)
{
    struct Case
    {
        int x, y;
        int picked; // 0: nothing, the window stays
    };
    // February 2023 starts on a Wednesday (two empty cells).
    const Case cases[] = {
        {55, 50, 7},   // the "07": column 2, row 2
        {5, 70, 12},   // the margin: column 0, so column 7 of the row above
        {100, 5, 0},   // the heads' line
        {20, 30, 0},   // a blank cell before day 1
        {200, 150, 0}, // below the last row
        {230, 90, 26}, // Sunday the 26th, last row
    };
    // The expected day is 7 * (row - 1) + column - iStartDay: column 2 of row 2 gives 7 + 2 - 2 =
    // 7, and column 0 of row 3 gives 14 + 0 - 2 = 12.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        WindowDatepick *w = open(platform::Date(2023, 2, 14));
        ASSERT_EQ(w->iStartDay, 2);
        EXPECT_TRUE(w->CanvasDate_MouseDown(c.x, c.y));
        w->CanvasDate_MouseUp(c.x, c.y);
        if (c.picked) {
            EXPECT_FALSE(WindowDatepick::IsOpen());
            // An empty optional must stop the test here, because the next line dereferences it.
            ASSERT_TRUE(DatePickerModule::DPdate);
            EXPECT_EQ(*DatePickerModule::DPdate, platform::Date(2023, 2, c.picked));
        } else {
            EXPECT_TRUE(WindowDatepick::IsOpen());
            EXPECT_EQ(*DatePickerModule::DPdate, platform::Date(2023, 2, 14));
        }
        close(w);
    }
}

TEST_F(WindowDatepickTest, EscapeAfterBrowsingLeavesTheDate)
{
    WindowDatepick *w = open(platform::Date(2022, 6, 15));
    EXPECT_EQ(w->PMmaand()->currentIndex(), 5);
    EXPECT_EQ(w->PMjaar()->currentText(), "2022");
    // 1980 to 2100 with both ends counted: 2100 - 1980 + 1 = 121.
    EXPECT_EQ(w->PMjaar()->count(), 121);
    // Browsing to January 1980 moves only the lists; DPdate must still hold 15 June 2022 after
    // Escape.
    w->PMmaand()->setCurrentIndex(0);
    w->PMjaar()->setCurrentIndex(0);
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(w, &a);
    EXPECT_TRUE(WindowDatepick::IsOpen());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    QApplication::sendEvent(w, &esc);
    EXPECT_FALSE(WindowDatepick::IsOpen());
    EXPECT_EQ(*DatePickerModule::DPdate, platform::Date(2022, 6, 15));
    QApplication::processEvents();
}

TEST_F(WindowDatepickTest, MonthNamesFollowTheLanguageAndAnyDateHasAYear)
{
    // The language changes only while no calendar is open, so what is checked is the names a newly
    // opened window shows.
    DECLenFUNCT::sTaal = "DE";
    WindowDatepick *w = open(platform::Date(2024, 3, 1));
    EXPECT_EQ(w->PMmaand()->itemText(2), QString::fromUtf8("März"));
    EXPECT_EQ(w->PMmaand()->itemText(11), "Dezember");
    EXPECT_EQ(w->PMmaand()->currentText(), QString::fromUtf8("März"));
    close(w);
    DECLenFUNCT::sTaal = "NL";
    // No date handed in opens on today; a year outside 1980-2100 widens the list.
    w = open(std::nullopt);
    EXPECT_EQ(w->PMjaar()->currentText().toLongLong(), platform::Date::Now().Year());
    EXPECT_EQ(w->PMmaand()->itemText(0), "Januari");
    close(w);
    w = open(platform::Date(1975, 5, 5));
    EXPECT_EQ(w->PMjaar()->currentText(), "1975");
    EXPECT_EQ(w->PMjaar()->itemText(0), "1975");
    EXPECT_EQ(w->PMjaar()->itemText(w->PMjaar()->count() - 1), "2100");
    EXPECT_EQ(w->iStartDay, 3); // 1 May 1975 was a Thursday
    close(w);
}

// --- ScalePicture ---

uint32_t pixelAt(int64_t x, int64_t y)
{
    // Each channel changes at its own rate along x and y, so a sample taken one pixel off shows up
    // in the mean.
    return 0xFF000000u | (uint32_t(x * 3 % 256) << 16) | (uint32_t(y * 5 % 256) << 8) |
           uint32_t((x * 7 + y * 11) % 256);
}

// Takes exactly four positions, since the sums are divided by 4; a pixel sampled twice has to be
// listed twice. The division drops the fraction and the result is opaque.
uint32_t mean(const platform::Picture &p, std::initializer_list<std::pair<int, int>> at)
{
    uint32_t r = 0, g = 0, b = 0;
    for (auto [x, y] : at) {
        const uint32_t px = p.Pixel(x, y);
        r += (px >> 16) & 0xFF;
        g += (px >> 8) & 0xFF;
        b += px & 0xFF;
    }
    return 0xFF000000u | ((r / 4) << 16) | ((g / 4) << 8) | (b / 4);
}

TEST(ScalePictureTest, SamplesFourSourcePixelsByTheScale)
{
    platform::Picture source(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            source.SetPixel(x, y, pixelAt(x, y));
    auto quarter = DECLenFUNCT::ScalePicture(&source, 16, 16);
    ASSERT_TRUE(quarter);
    EXPECT_EQ(quarter->Width(), 16);
    EXPECT_EQ(quarter->Pixel(0, 0), mean(source, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    // Column 15 reads 59 and 61. The same step back at column 0 would give -1 and 1, and as -1
    // lies outside the source, 0 and 1 are expected there.
    EXPECT_EQ(quarter->Pixel(15, 15), mean(source, {{59, 59}, {61, 59}, {59, 61}, {61, 61}}));

    auto half = DECLenFUNCT::ScalePicture(&source, 32, 32);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->Pixel(5, 7), mean(source, {{10, 14}, {11, 14}, {10, 15}, {11, 15}}));

    // An enlargement: offset 0.45, spacing 0.5; u(9) = 9 * 0.2 - 0.45 = 1.35.
    platform::Picture small(2, 2);
    small.SetPixel(0, 0, 0xFF102030);
    small.SetPixel(1, 0, 0xFF405060);
    small.SetPixel(0, 1, 0xFF708090);
    small.SetPixel(1, 1, 0x00A0B0C0);
    auto big = DECLenFUNCT::ScalePicture(&small, 10, 10);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->Pixel(0, 0), 0xFF102030u);
    EXPECT_EQ(big->Pixel(9, 9), 0xFFA0B0C0u) << "opaque, whatever the source's alpha";
    // Column 5 samples 5 * 0.2 - 0.45 = 0.55 and 1.05, so columns 0 and 1; row 0 samples -0.45 and
    // 0.05, so row 0 twice.
    EXPECT_EQ(big->Pixel(5, 0), mean(small, {{0, 0}, {1, 0}, {0, 0}, {1, 0}}));

    // Twenty times and more reads the edge pixel past the source.
    platform::Picture dot(1, 1);
    dot.SetPixel(0, 0, 0xFF336699);
    auto wide = DECLenFUNCT::ScalePicture(&dot, 40, 40);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->Pixel(39, 39), 0xFF336699u);

    EXPECT_FALSE(DECLenFUNCT::ScalePicture(nullptr, 10, 10));
    EXPECT_FALSE(DECLenFUNCT::ScalePicture(&source, 0, 10));
}

} // namespace
