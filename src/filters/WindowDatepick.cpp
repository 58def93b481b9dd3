/*
 * Shows a month as a grid of days and turns a click on it into a date. The two pop-ups hold the
 * chosen month and year; changing either only schedules a repaint, and the repaint derives
 * CURdate, iStartDay and iDagenMaand from them before drawing. A mouse release reads those same
 * fields to work back from a point to a day, so painting and hit-testing must keep the same cell
 * geometry. The result leaves through DatePickerModule::DPdate, which is written before the window
 * closes.
 */
#include "filters/WindowDatepick.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "filters/DatePickerModule.h"
#include "platform/text.h"
#include "platform_ui/ui.h"
#include "shared/DECLenFUNCT.h"
#include "shared/LayoutText.h"

namespace {

const char *const kDutch[12] = {"Januari",   "Februari", "Maart",    "April",
                                "Mei",       "Juni",     "Juli",     "Augustus",
                                "September", "Oktober",  "November", "December"};
const char *const kEnglish[12] = {"January",   "February", "March",    "April",
                                  "May",       "June",     "July",     "August",
                                  "September", "October",  "November", "December"};
const char *const kGerman[12] = {"Januar",    "Februar", "März",     "April",
                                 "Mai",       "Juni",    "Juli",     "August",
                                 "September", "Oktober", "November", "Dezember"};
const char *const kFrench[12] = {"Janvier",   "Février", "Mars",     "Avril",
                                 "Mai",       "Juin",    "Juillet",  "Août",
                                 "Septembre", "Octobre", "Novembre", "Décembre"};
// Monday comes first, the order that iStartDay counts in.
const char *const kHeads[7] = {"Ma", "Di", "Wo", "Do", "Vr", "Za", "Zo"};

// A language other than EN, DE or FR, an empty one included, gets the Dutch names.
const char *const *monthNames(const std::string &language)
{
    if (language == "EN")
        return kEnglish;
    if (language == "DE")
        return kGerman;
    if (language == "FR")
        return kFrench;
    return kDutch;
}

constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2100;

QComboBox *popup(QWidget *parent, const char *name, const QRect &r)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setGeometry(r);
    QFont f = c->font();
    f.setBold(true);
    c->setFont(f);
    // Without focus the pop-ups take no key presses, so these reach the window's keyPressEvent().
    c->setFocusPolicy(Qt::NoFocus);
    return c;
}

} // namespace

DatepickCanvas::DatepickCanvas(WindowDatepick *owner) : QWidget(owner), owner_(owner)
{
    setObjectName("CanvasDate");
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void DatepickCanvas::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    owner_->CanvasDate_Paint(g);
}

void DatepickCanvas::mousePressEvent(QMouseEvent *e)
{
    if (owner_->CanvasDate_MouseDown(int(e->position().x()), int(e->position().y())))
        e->accept();
}

void DatepickCanvas::mouseReleaseEvent(QMouseEvent *e)
{
    owner_->CanvasDate_MouseUp(int(e->position().x()), int(e->position().y()));
}

// The parent is the modal dialog in front, if there is one, so the calendar stacks above the
// window it was opened from.
WindowDatepick::WindowDatepick()
    : platform::OpenOnce<QDialog>(QApplication::activeModalWidget()
                                      ? QApplication::activeModalWidget()
                                      : platform::MainWindow())
{
    setObjectName("WindowDatepick");
    // Closing also deletes the window, so no pointer to it or to its widgets may be kept past
    // close().
    setAttribute(Qt::WA_DeleteOnClose);
    // A drop-down: no title bar and no buttons of its own.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle("Untitled");
    setFixedSize(298, 206);
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    pmMaand_ = popup(this, "PMmaand", QRect(20, 16, 118, 24));
    for (const char *m : kDutch)
        pmMaand_->addItem(QString::fromUtf8(m));
    canvas_ = new DatepickCanvas(this);
    canvas_->setGeometry(20, 52, 258, 142);
    pmJaar_ = popup(this, "PMjaar", QRect(160, 16, 118, 24));
    // Connected only once canvas_ exists, because both handlers call its update().
    connect(pmMaand_, &QComboBox::currentIndexChanged, this, [this] { PMmaand_Change(); });
    connect(pmJaar_, &QComboBox::currentIndexChanged, this, [this] { PMjaar_Change(); });
    OpenNow();
}

WindowDatepick::~WindowDatepick()
{
    Forget(this);
}

void WindowDatepick::Event_Open()
{
    move(int(DatePickerModule::DPiXtop), int(DatePickerModule::DPiYtop));
    // Drawn without a title bar; the title is what the system lists it by.
    setWindowTitle(QString::fromStdString(LayoutText::Or(285, "Kies een datum")));
    const char *const *names = monthNames(DECLenFUNCT::sTaal);
    // Clearing and refilling already fires currentIndexChanged. That does no harm here, as the
    // handlers merely schedule a repaint and nothing reads the half-filled pop-ups.
    pmMaand_->clear();
    for (int i = 0; i < 12; ++i)
        pmMaand_->addItem(QString::fromUtf8(names[i]));
    // No date handed in opens on today.
    CURdate = DatePickerModule::DPdate ? *DatePickerModule::DPdate : platform::Date::Now();
    // Month and year are both read from CURdate before recompute() sets it to the first of the
    // month.
    pmMaand_->setCurrentIndex(int(CURdate.Month()) - 1);
    // A year outside the usual list widens it, so every date has its entry.
    const int year = int(CURdate.Year());
    const int first = std::min(kFirstYear, year), last = std::max(kLastYear, year);
    pmJaar_->clear();
    for (int y = first; y <= last; ++y)
        pmJaar_->addItem(QString::number(y));
    // The years are consecutive, so the offset is the index: 2024 in a list from 1980 is entry 44,
    // and 1975 starts its own list at entry 0.
    pmJaar_->setCurrentIndex(year - first);
    recompute();
}

void WindowDatepick::PMmaand_Change()
{
    canvas_->update();
}

void WindowDatepick::PMjaar_Change()
{
    canvas_->update();
}

// With the canvas 258 wide this is 245.1 / 7, cut down to 35. Painting and hit-testing both call
// it, so their columns agree.
int WindowDatepick::CellWidth() const
{
    return int(double(canvas_->width()) * 0.95 / 7.0);
}

void WindowDatepick::recompute()
{
    const int64_t year = int64_t(platform::Val(pmJaar_->currentText().toStdString()));
    const int64_t month = pmMaand_->currentIndex() + 1;
    // A pop-up with nothing selected has index -1 and so month 0; the previous month's values then
    // stay in place.
    if (year < 1 || month < 1)
        return;
    CURdate = platform::Date(year, month, 1);
    // With Sunday counted as day 1, a month starting on Monday (2) gets 0 empty cells, and one
    // starting on Sunday gets -1, which becomes 6.
    iStartDay = CURdate.DayOfWeek() - 2;
    if (iStartDay < 0)
        iStartDay = 6;
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        iDagenMaand = 30;
        break;
    case 2:
        // Century years are leap years only when divisible by 400: 2000 has 29 days in February,
        // 2100 has 28.
        iDagenMaand = (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 29 : 28;
        break;
    default:
        iDagenMaand = 31;
        break;
    }
}

void WindowDatepick::CanvasDate_Paint(QPainter &g)
{
    const int c = CellWidth();
    QFont f = canvas_->font();
    f.setBold(true);
    g.setFont(f);
    g.setPen(Qt::black);
    for (int k = 1; k <= 7; ++k)
        g.drawText(QPointF(k * c - 20, 15), QString::fromLatin1(kHeads[k - 1]));
    // A changed month or year takes effect here, before the days are drawn.
    recompute();
    f.setBold(false);
    g.setFont(f);
    int y = 35;
    for (int64_t d = 1; d <= iDagenMaand; ++d) {
        // p is the cell number counted from the first row's Monday, k its column from 1 to 7. With
        // iStartDay 3, day 1 is cell 4 and is drawn at x = 4 * 35 - 20 = 120; day 4 is cell 7 and
        // ends the row. The longest case, 31 days after 6 empty cells, reaches cell 37 in row six,
        // at y = 135 and still inside the canvas height of 142.
        const int64_t p = d + iStartDay;
        const int64_t k = ((p - 1) % 7) + 1;
        g.drawText(QPointF(double(k * c - 20), y), QString("%1").arg(d, 2, 10, QChar('0')));
        if (p % 7 == 0)
            y += 20;
    }
}

bool WindowDatepick::CanvasDate_MouseDown(int, int)
{
    return true;
}

// Reverses the drawing. With cells 35 wide and iStartDay 3, a release at (120, 35) gives k = 140 /
// 35 = 4, r = 1 after truncation and d = 0 + 4 - 3 = 1. Row 1 covers y from 25 to 44, around its
// text baseline at 35. A result outside the month leaves the window open.
void WindowDatepick::CanvasDate_MouseUp(int x, int y)
{
    const int c = CellWidth();
    const int64_t k = int64_t((double(x) + 20.0) / double(c));
    const int64_t r = int64_t((double(y) + 15.0) / 20.0 - 1.0);
    const int64_t d = (r - 1) * 7 + k - iStartDay;
    if (d >= 1 && d <= iDagenMaand) {
        // CURdate stands on day 1 of the painted month, so only the day has to change.
        CURdate.SetDay(d);
        DatePickerModule::DPdate = CURdate;
        close();
    }
}

bool WindowDatepick::Event_KeyDown(const QString &key)
{
    if (key == QString(QChar(27)))
        close();
    return false;
}

void WindowDatepick::keyPressEvent(QKeyEvent *e)
{
    // Escape returns early to leave through close() and closeEvent(); QDialog's own handling would
    // call reject().
    if (e->key() == Qt::Key_Escape) {
        Event_KeyDown(QString(QChar(27)));
        return;
    }
    Event_KeyDown(e->text());
    QDialog::keyPressEvent(e);
}

void WindowDatepick::closeEvent(QCloseEvent *e)
{
    // The next Instance() makes a fresh window, also before this one is deleted.
    Forget(this);
    QDialog::closeEvent(e);
}
