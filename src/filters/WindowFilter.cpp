/*
 * Lets the user edit the main filter kept in DECLenFUNCT's shared variables. FilterUpdate() fills
 * the table and the date fields from them, and a click on a tick box writes its flag straight back
 * into the entry. The dates stay in their fields until PBok_Action() gathers flags and dates into
 * a MainFilter, stores its text and refreshes the main window's filter line. Table row i stands
 * for entry i of sFILTERoptionsIBAN throughout, so the rows must never change order. Closing works
 * only through finish(), which sets the flag that closeEvent() checks.
 */
#include "filters/WindowFilter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "analysis/MainFilterText.h"
#include "filters/DatepickField.h"
#include "platform/text.h"
#include "platform_ui/ui.h"
#include "shared/DECLenFUNCT.h"
#include "shared/LayoutText.h"
#include "statements/MainFilter.h"

namespace {

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

QLabel *label(QWidget *parent, const char *name, const QRect &r, const char *text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(r);
    return l;
}

} // namespace

WindowFilter::WindowFilter() : platform::OpenOnce<QDialog>(platform::MainWindow())
{
    setObjectName("WindowFilter");
    // The window deletes itself after closing, so its pointer is dead from then on.
    setAttribute(Qt::WA_DeleteOnClose);
    // No close box: the window is left through its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle("Filter");
    setFixedSize(626, 328);
    setModal(true);

    lbFilterIBAN_ =
        label(this, "LBfilterIBAN", QRect(29, 19, 176, 20), "Geselecteerde rekeningen:");
    lbIban_ = new QTableWidget(this);
    lbIban_->setObjectName("LBiban");
    lbIban_->setGeometry(29, 51, 267, 215);
    lbIban_->setSelectionMode(QAbstractItemView::SingleSelection);
    lbIban_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lbIban_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sorting would break the match between row numbers and the entries that LBiban_CellClick()
    // writes to.
    lbIban_->setSortingEnabled(false);
    lbIban_->setDragEnabled(false);
    lbIban_->setShowGrid(false);
    lbIban_->verticalHeader()->hide();
    lbIban_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lbIban_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cbDatum_ = new QCheckBox("datumfilter", this);
    cbDatum_->setObjectName("CBdatum");
    cbDatum_->setGeometry(325, 19, 257, 20);
    lbStart_ = label(this, "LBstartdd", QRect(332, 70, 100, 20), "Startdatum");
    start_ = new DatepickField(this);
    start_->setObjectName("DatepickFieldStart");
    start_->setGeometry(444, 70, 160, 27);
    // The date widgets start disabled to match the unticked box; CBdatum_Action() switches them
    // from then on.
    lbStart_->setEnabled(false);
    start_->setEnabled(false);
    lbEind_ = label(this, "LBeinddd", QRect(332, 124, 100, 20), "Einddatum");
    eind_ = new DatepickField(this);
    eind_->setObjectName("DatepickFieldEind");
    eind_->setGeometry(444, 124, 160, 27);
    lbEind_->setEnabled(false);
    eind_->setEnabled(false);
    auto button = [this](const char *name, const QRect &r, const char *text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setGeometry(r);
        // QDialog makes push buttons auto-default, which would let Return press one of them.
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };
    pbAnnuleren_ = button("PBannuleren", QRect(325, 278, 121, 30), "Annuleren");
    pbOk_ = button("PBok", QRect(485, 278, 121, 30), "OK");

    connect(pbOk_, &QPushButton::clicked, this, [this] { PBok_Action(); });
    connect(pbAnnuleren_, &QPushButton::clicked, this, [this] { PBannuleren_Action(); });
    // The toggled signal also fires when FilterUpdate() ticks the box in code, which is what
    // enables the date fields for a stored range; clicked would not.
    connect(cbDatum_, &QCheckBox::toggled, this, [this] { CBdatum_Action(); });
    connect(lbIban_, &QTableWidget::cellClicked, this,
            [this](int row, int column) { LBiban_CellClick(row, column); });
    connect(lbIban_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { LBiban_SortColumn(column); });
    OpenNow();
}

WindowFilter::~WindowFilter()
{
    Forget(this);
}

void WindowFilter::Event_Open()
{
    if (QWidget *main = platform::MainWindow()) {
        const int left = platform::CentredCoordinate(main->x(), main->width(), width());
        const int top = platform::CentredCoordinate(main->y(), main->height(), height());
        // A dialog larger than the main window, or a main window partly off screen, can give a
        // negative corner, which is pulled back to 0.
        move(left < 0 ? 0 : left, top < 0 ? 0 : top);
    }
    lbFilterIBAN_->setText(qs(LayoutText::Or(156, "Geselecteerde rekeningen") + ":"));
    lbStart_->setText(qs(LayoutText::Or(158, "Startdatum")));
    lbEind_->setText(qs(LayoutText::Or(159, "Einddatum")));
    pbAnnuleren_->setText(qs(LayoutText::Or(207, "Annuleren")));
    pbOk_->setText(qs(LayoutText::Or(208, "OK")));
    cbDatum_->setText(qs(LayoutText::Or(157, "datumfilter")));
    setWindowTitle(qs(LayoutText::Or(155, "Filter")));
    start_->sTaal = DECLenFUNCT::sTaal;
    eind_->sTaal = DECLenFUNCT::sTaal;
    FilterUpdate();
}

void WindowFilter::FilterUpdate()
{
    // Filling writes no flag: only a click does.
    const QSignalBlocker block(lbIban_);
    // clear() removes the headings along with the items, so they are set again below.
    lbIban_->clear();
    lbIban_->setColumnCount(2);
    lbIban_->horizontalHeader()->show();
    lbIban_->setHorizontalHeaderLabels({"C", "BankAccount"});
    // A viewport not yet laid out can be too narrow to divide, so 250 stands in; the columns then
    // become 25 and 225 wide.
    const int w = lbIban_->viewport()->width() > 50 ? lbIban_->viewport()->width() : 250;
    lbIban_->setColumnWidth(0, w * 10 / 100);
    lbIban_->setColumnWidth(1, w * 90 / 100);
    const auto &entries = DECLenFUNCT::sFILTERoptionsIBAN;
    lbIban_->setRowCount(int(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        auto *box = new QTableWidgetItem();
        // The list's click toggles the box (LBiban_CellClick), not Qt's own.
        box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // An entry reads flag|account, with fields counted from 1; "1" means ticked.
        box->setCheckState(platform::NthField(entries[i], "|", 1) == "1" ? Qt::Checked
                                                                         : Qt::Unchecked);
        lbIban_->setItem(int(i), 0, box);
        auto *account = new QTableWidgetItem(qs(platform::NthField(entries[i], "|", 2)));
        account->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        lbIban_->setItem(int(i), 1, account);
    }
    // The option has the form that PBok_Action() writes: true|start|end, or false|| when no range
    // applies.
    const std::string option = DECLenFUNCT::sFilteroptionDATE;
    if (platform::NthField(option, "|", 1) == "true") {
        cbDatum_->setChecked(true);
        start_->sDatum = platform::NthField(option, "|", 2);
        eind_->sDatum = platform::NthField(option, "|", 3);
    } else {
        // With the date filter off the fields still show the last stored range, ready for when the
        // box is ticked.
        start_->sDatum = DECLenFUNCT::sStartDATE;
        eind_->sDatum = DECLenFUNCT::sEndDATE;
    }
}

bool WindowFilter::LBiban_CellClick(int row, int column)
{
    auto &entries = DECLenFUNCT::sFILTERoptionsIBAN;
    // Only the tick column toggles. The bounds check covers a list of entries that has become
    // shorter than the table.
    if (column != 0 || row < 0 || size_t(row) >= entries.size())
        return false;
    QTableWidgetItem *box = lbIban_->item(row, 0);
    const bool wasTicked = box && box->checkState() == Qt::Checked;
    std::string &entry = entries[size_t(row)];
    // Overwrites the first character in place, turning "0|account" into "1|account". This relies
    // on the flag being exactly one character.
    if (!entry.empty())
        entry[0] = wasTicked ? '0' : '1';
    if (box) {
        const QSignalBlocker block(lbIban_);
        box->setCheckState(wasTicked ? Qt::Unchecked : Qt::Checked);
    }
    return false;
}

bool WindowFilter::LBiban_SortColumn(int)
{
    return true;
}

void WindowFilter::CBdatum_Action()
{
    const bool on = cbDatum_->isChecked();
    // The casts give the braced list a single element type, which the loop needs.
    for (QWidget *w : {static_cast<QWidget *>(lbStart_), static_cast<QWidget *>(start_),
                       static_cast<QWidget *>(lbEind_), static_cast<QWidget *>(eind_)})
        w->setEnabled(on);
}

void WindowFilter::PBok_Action()
{
    MainFilter f;
    const auto &entries = DECLenFUNCT::sFILTERoptionsIBAN;
    // Reads the flags from the entries, which the clicks keep up to date, and not from the table's
    // boxes.
    for (const std::string &entry : entries)
        if (platform::NthField(entry, "|", 1) == "1")
            f.accounts.push_back(platform::Trim(platform::NthField(entry, "|", 2)));
    // Every account ticked is no restriction, as is none.
    if (f.accounts.size() == size_t(lbIban_->rowCount()))
        f.accounts.clear();
    if (cbDatum_->isChecked()) {
        std::string startDate = start_->sDatum, endDate = eind_->sDatum;
        // Puts a reversed range in order. The comparison is between texts, so it follows the
        // calendar only for dates written year first with fixed widths.
        if (platform::CompareCI(startDate, endDate) > 0)
            std::swap(startDate, endDate);
        DECLenFUNCT::sFilteroptionDATE = "true|" + startDate + "|" + endDate;
        f.hasDates = true;
        f.startDate = startDate;
        f.endDate = endDate;
        // Stored apart from the option as well, so the range survives a later OK with the date
        // filter off.
        DECLenFUNCT::sStartDATE = startDate;
        DECLenFUNCT::sEndDATE = endDate;
    } else {
        // Keeps the two separators, so the text has three fields in either case.
        DECLenFUNCT::sFilteroptionDATE = "false||";
    }
    DECLenFUNCT::sMainFilter = f.ToText();
    // Comes after the shared variables are written, since the line describes the filter in force.
    ShowFilterLine();
    finish();
}

// The label is looked up by its object name, so renaming it in the main window would silently stop
// the updates. Without a main window or that label nothing happens.
void WindowFilter::ShowFilterLine()
{
    QWidget *main = platform::MainWindow();
    auto *line = main ? main->findChild<QLabel *>("LBfilteractief") : nullptr;
    if (!line)
        return;
    // Measured in the label's own font; the callback below tells Describe() whether a candidate
    // text fits the label's inner width.
    const QFontMetrics metrics(line->font());
    const int width = line->contentsRect().width();
    // Keeps characters such as < in the text from being taken for markup.
    line->setTextFormat(Qt::PlainText);
    line->setText(
        qs(MainFilterText::Describe(MainFilterText::State::Current(), [&](const std::string &text) {
            return metrics.horizontalAdvance(qs(text)) <= width;
        })));
}

void WindowFilter::PBannuleren_Action()
{
    finish();
}

void WindowFilter::finish()
{
    // Must be set before close(), or closeEvent() refuses the request.
    closing_ = true;
    close();
}

void WindowFilter::keyPressEvent(QKeyEvent *e)
{
    // Swallowed here because QDialog would reject on Escape and look for a default button on
    // Return.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void WindowFilter::closeEvent(QCloseEvent *e)
{
    // Refuses a close that comes from elsewhere, such as a window manager's shortcut.
    if (!closing_) {
        e->ignore();
        return;
    }
    // Done here as well as in the destructor, because Qt deletes a closed window only later, from
    // the event loop.
    Forget(this);
    QDialog::closeEvent(e);
}
