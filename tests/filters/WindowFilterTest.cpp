/*
 * Runs the filter window against the static strings of DECLenFUNCT, which hold the account flags,
 * the date option and the resulting filter. A test fills them, opens the window, clicks, and
 * compares the strings and the main window's label afterwards. OK writes the filter and the label,
 * while a click on an account's box writes its flag at once, so Cancel does not undo it. The last
 * tests cover the date field, which opens the calendar as a modal window and takes over the picked
 * date.
 */
#include "filters/WindowFilter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

#include "analysis/ModalDriver.h"
#include "filters/DatepickField.h"
#include "filters/GuiFixture.h"
#include "filters/WindowDatepick.h"
#include "platform/date.h"

namespace {

using namespace filtertest;

class WindowFilterTest : public GuiTest
{
  protected:
    WindowFilter *open()
    {
        WindowFilter *w = WindowFilter::Instance();
        w->show();
        return w;
    }
    static Qt::CheckState box(WindowFilter *w, int row)
    {
        return w->LBiban()->item(row, 0)->checkState();
    }
};

TEST_F(WindowFilterTest, OkWritesTheStoredFilterTheDateOptionAndTheLabel)
{
    struct Case
    {
        const char *name;
        // An entry is a flag, 1 for ticked or 0 for not, then a bar and the account. Blanks around
        // the account stay in the list but are trimmed in the filter and the label.
        std::vector<std::string> entries;
        // Each click flips the flag: in the quote case row 0 goes from 0 to 1 and joins NL02,
        // which was ticked already.
        std::vector<int> clicks; // rows clicked in column 0
        bool dates;
        std::string start, end;
        // filter is the account condition, a bar, then the date condition. The bar stays when
        // either part is empty, so no filter at all is "|". Ticking no account gives the same
        // empty part as ticking all of them.
        std::string filter, option, label;
    };
    const Case cases[] = {
        {"all ticked, no dates", {"1| A", "1| B"}, {}, false, "", "", "|", "false||", ""},
        {"only B",
         {"1|A", "1| B "},
         {0},
         false,
         "",
         "",
         "StmtIBAN IN ('B')|",
         "false||",
         "Filter: alle datums \u00b7 1 van 2 rekeningen (B)"},
        {"none ticked, dates",
         {"1|A", "1|B"},
         {0, 1},
         true,
         "2024-01-02",
         "2024-03-04",
         "|(BookgDt BETWEEN '2024-01-02' AND '2024-03-04')",
         "true|2024-01-02|2024-03-04",
         "Filter: 2024-01-02 t/m 2024-03-04 \u00b7 alle rekeningen"},
        {"start after end",
         {},
         {},
         true,
         "2024-05-01",
         "2024-02-01",
         "|(BookgDt BETWEEN '2024-02-01' AND '2024-05-01')",
         "true|2024-02-01|2024-05-01",
         "Filter: 2024-02-01 t/m 2024-05-01 \u00b7 alle rekeningen"},
        {"a quote doubled, both parts",
         {"0|IE29'X ", "1| NL02 ", "0|NL03"},
         {0},
         true,
         "2024-01-01",
         "2024-01-31",
         "StmtIBAN IN ('IE29''X','NL02')|(BookgDt BETWEEN '2024-01-01' AND '2024-01-31')",
         "true|2024-01-01|2024-01-31",
         "Filter: 2024-01-01 t/m 2024-01-31 \u00b7 2 van 3 rekeningen (IE29'X, NL02)"},
        {"no accounts at all", {}, {}, false, "", "", "|", "false||", ""},
    };
    // As wide as the main window's filter line.
    label_->resize(612, 20);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DECLenFUNCT::sFILTERoptionsIBAN = c.entries;
        DECLenFUNCT::sFilteroptionDATE = "false||";
        // Dates that occur in no case, so the check after OK can tell that an unticked date box
        // leaves them alone.
        DECLenFUNCT::sStartDATE = "2020-01-01";
        DECLenFUNCT::sEndDATE = "2020-12-31";
        // A leftover text shows that OK also empties the label when nothing is filtered.
        label_->setText("old");
        WindowFilter *w = open();
        for (int row : c.clicks)
            w->LBiban_CellClick(row, 0);
        if (c.dates) {
            w->CBdatum()->setChecked(true);
            // The dates go straight into the fields, so no modal calendar opens to hold up the
            // loop.
            w->DatepickFieldStart()->sDatum = c.start;
            w->DatepickFieldEind()->sDatum = c.end;
        }
        w->PBok()->click();
        EXPECT_FALSE(WindowFilter::IsOpen());
        EXPECT_EQ(DECLenFUNCT::sMainFilter, c.filter);
        EXPECT_EQ(DECLenFUNCT::sFilteroptionDATE, c.option);
        EXPECT_EQ(label_->text().toStdString(), c.label);
        if (c.dates) {
            // substr(5) cuts "true|" off, leaving "start|end". In the case with start after end
            // this also proves that the swapped dates are the ones stored.
            EXPECT_EQ(DECLenFUNCT::sStartDATE + "|" + DECLenFUNCT::sEndDATE, c.option.substr(5));
        } else {
            EXPECT_EQ(DECLenFUNCT::sStartDATE, "2020-01-01");
        }
        QApplication::processEvents();
    }
}

TEST_F(WindowFilterTest, FlagsChangeOnTheBoxClickAndSurviveCancel)
{
    DECLenFUNCT::sFILTERoptionsIBAN = {"1| NL01 ", "0|NL02"};
    DECLenFUNCT::sMainFilter = "StmtIBAN IN ('NL01')|";
    label_->setText("Filter op : IBAN(s): StmtIBAN IN ('NL01')|");
    WindowFilter *w = open();
    // The items below are dereferenced without a null check, so a wrong row count has to end the
    // test here.
    ASSERT_EQ(w->LBiban()->rowCount(), 2);
    EXPECT_EQ(w->LBiban()->item(0, 1)->text(), " NL01 ");
    EXPECT_EQ(box(w, 0), Qt::Checked);
    EXPECT_EQ(box(w, 1), Qt::Unchecked);
    EXPECT_EQ(w->LBiban()->horizontalHeaderItem(0)->text(), "C");
    EXPECT_EQ(w->LBiban()->horizontalHeaderItem(1)->text(), "BankAccount");

    // A click on the account's text changes no flag; one on the box does, at once.
    w->LBiban_CellClick(0, 1);
    EXPECT_EQ(DECLenFUNCT::sFILTERoptionsIBAN[0], "1| NL01 ");
    w->LBiban_CellClick(0, 0);
    w->LBiban_CellClick(1, 0);
    // Only the flag character is replaced; the blanks around NL01 survive in the entry.
    EXPECT_EQ(DECLenFUNCT::sFILTERoptionsIBAN, (std::vector<std::string>{"0| NL01 ", "1|NL02"}));
    EXPECT_EQ(box(w, 0), Qt::Unchecked);
    // A heading click sorts nothing.
    EXPECT_TRUE(w->LBiban_SortColumn(1));
    w->LBiban()->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(w->LBiban()->item(0, 1)->text(), " NL01 ");

    w->PBannuleren()->click();
    EXPECT_FALSE(WindowFilter::IsOpen());
    // The filter still names NL01 although its flag is now 0: after Cancel the flags and the
    // applied filter may differ until OK is pressed.
    EXPECT_EQ(DECLenFUNCT::sMainFilter, "StmtIBAN IN ('NL01')|");
    EXPECT_EQ(label_->text(), "Filter op : IBAN(s): StmtIBAN IN ('NL01')|");
    QApplication::processEvents();
    // A newly opened window takes its ticks from the flags, not from the filter still in force.
    w = open();
    EXPECT_EQ(box(w, 0), Qt::Unchecked);
    EXPECT_EQ(box(w, 1), Qt::Checked);
    w->PBannuleren()->click();
}

TEST_F(WindowFilterTest, TheDateOptionDecidesTheBoxAndTheFields)
{
    DECLenFUNCT::sStartDATE = "2024-01-01";
    DECLenFUNCT::sEndDATE = "2024-12-31";
    // The option's dates differ from sStartDATE and sEndDATE, which shows where the fields get
    // theirs: from the option when it starts with "true", otherwise from the two variables.
    DECLenFUNCT::sFilteroptionDATE = "true|2024-03-01|2024-04-30";
    WindowFilter *w = open();
    EXPECT_TRUE(w->CBdatum()->isChecked());
    EXPECT_TRUE(w->DatepickFieldStart()->isEnabled());
    EXPECT_TRUE(w->DatepickFieldEind()->isEnabled());
    EXPECT_EQ(w->DatepickFieldStart()->sDatum, "2024-03-01");
    EXPECT_EQ(w->DatepickFieldEind()->sDatum, "2024-04-30");
    w->CBdatum()->setChecked(false);
    EXPECT_FALSE(w->DatepickFieldStart()->isEnabled());
    w->PBannuleren()->click();
    QApplication::processEvents();

    DECLenFUNCT::sFilteroptionDATE = "false||";
    w = open();
    EXPECT_FALSE(w->CBdatum()->isChecked());
    EXPECT_FALSE(w->DatepickFieldStart()->isEnabled());
    EXPECT_EQ(w->DatepickFieldStart()->sDatum, "2024-01-01");
    EXPECT_EQ(w->DatepickFieldEind()->sDatum, "2024-12-31");
    w->PBannuleren()->click();
}

TEST_F(WindowFilterTest, ReturnAndEscapePressNothingAndTheWindowStaysOnScreen)
{
    DECLenFUNCT::sFILTERoptionsIBAN = {"1|A", "0|B"};
    // The main window lies up and left of the screen, so a position derived from it would be
    // negative; the filter window is expected at 0, 0 instead.
    main_->setGeometry(-400, -300, 500, 300);
    WindowFilter *w = open();
    EXPECT_EQ(w->pos(), QPoint(0, 0));
    EXPECT_EQ(w->windowTitle(), "Filter");
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
    QApplication::processEvents();
    EXPECT_TRUE(WindowFilter::IsOpen());
    EXPECT_EQ(DECLenFUNCT::sMainFilter, "");
    w->close();
    EXPECT_TRUE(WindowFilter::IsOpen()) << "only its buttons close it";
    // The window refused close(), so without this click it would still be open when the next test
    // asks for Instance().
    w->PBannuleren()->click();
}

// --- The date field ---

TEST_F(WindowFilterTest, TheCalendarOpensOnePixelBelowTheField)
{
    QWidget holder;
    holder.setGeometry(300, 200, 626, 328);
    // holder is the parent and deletes the field, so there is no delete here.
    auto *field = new DatepickField(&holder);
    field->setGeometry(444, 70, 160, 27);
    field->sDatum = "2024-02-14";
    holder.show();
    QPoint at;
    int64_t x = 0, y = 0;
    // Set up before the mouse release, because Event_MouseUp returns only once the calendar is
    // closed. The callback records the position while the calendar is open, then ends it with
    // Escape.
    analysistest::WhenModal<WindowDatepick>([&](WindowDatepick *picker) {
        x = DatePickerModule::DPiXtop;
        y = DatePickerModule::DPiYtop;
        at = picker->pos();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(picker, &esc);
    });
    field->Event_MouseUp(150, 5);
    // 300 + 444 = 744 across; down, 200 + 70 + 27 for the field's lower edge, plus 1, is 298.
    EXPECT_EQ(x, 744);
    EXPECT_EQ(y, 298);
    EXPECT_EQ(at, QPoint(744, 298));
    EXPECT_EQ(field->sDatum, "2024-02-14");

    // A pick becomes the field's date.
    analysistest::WhenModal<WindowDatepick>(
        [&](WindowDatepick *picker) { picker->CanvasDate_MouseUp(55, 50); });
    // A release at the left end opens the calendar just as the earlier one over the icon did. The
    // picked day is 7 + 2 - 3 = 6, with three blank cells before day 1.
    field->Event_MouseUp(5, 5);
    // February 2024 starts on a Thursday: column 2 of row 2 is Tuesday the 6th.
    EXPECT_EQ(field->sDatum, "2024-02-06");
}

TEST_F(WindowFilterTest, TheFieldPaintsItsFrameIconAndDate)
{
    // The icon is fitted into the field with two pixels free on the right, above and below: 133 +
    // 25 = 158 of 160, and 2 + 23 = 25 of 27.
    EXPECT_EQ(DatepickField::IconRect(160, 27, 32, 32), QRect(133, 2, 25, 23));
    ASSERT_FALSE(DatepickField::Icon().isNull()) << "the picture date1 is built as a resource";
    DatepickField field;
    field.resize(160, 27);
    QImage image(160, 27, QImage::Format_ARGB32);
    // Red is neither the frame's black nor the background's white, so a checked pixel the field
    // failed to paint is noticed.
    image.fill(Qt::red);
    field.render(&image);
    EXPECT_EQ(field.sDatum, platform::Date::Now().SQLDate());
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(159, 26), qRgb(0, 0, 0));
    // Columns 132 and 158 are the ones just left and right of the icon, so neither may be touched
    // by it.
    EXPECT_EQ(image.pixel(132, 13), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(158, 13), qRgb(255, 255, 255));
    // The icon covers (133, 2) to (157, 24): none of it is white everywhere.
    int coloured = 0, textDark = 0;
    for (int y = 2; y < 25; ++y)
        for (int x = 133; x < 158; ++x)
            coloured += image.pixel(x, y) != qRgb(255, 255, 255);
    // Counts dark pixels instead of comparing exact ones, as the shape of the text depends on the
    // font. The strip from 2 to 14 must stay white, which pins the text's left margin.
    for (int y = 5; y < 20; ++y)
        for (int x = 16; x < 100; ++x)
            textDark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(coloured, 100);
    EXPECT_GT(textDark, 20) << "the date is drawn from x = 16";
    for (int y = 5; y < 20; ++y)
        for (int x = 2; x < 15; ++x)
            ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

} // namespace
