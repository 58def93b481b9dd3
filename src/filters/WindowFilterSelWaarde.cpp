/*
 * Lets the user collect field values for the smart filter by moving them between two lists.
 * Event_Open() loads the left list from the statement database, using the table and field
 * currently chosen in the Filter window. Each list is a view on its own ValueListModel, and the
 * two move buttons share moveSelected() with the models swapped. Nothing reaches the Filter window
 * until PBok_Action() writes its sFilter. That window may be absent, so each use checks
 * Filter::Existing() first.
 */
#include "filters/WindowFilterSelWaarde.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "filters/Filter.h"
#include "filters/FilterQuery.h"
#include "filters/ValueListModel.h"
#include "platform_ui/ui.h"
#include "shared/LayoutText.h"
#include "statements/CAMTMT940.h"

namespace {

QTableView *valueList(QWidget *parent, const char *name, const QRect &r, ValueListModel *model)
{
    auto *v = new QTableView(parent);
    v->setObjectName(name);
    v->setGeometry(r);
    v->setModel(model);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setShowGrid(false);
    v->setWordWrap(false);
    v->verticalHeader()->hide();
    // Fixed row heights keep 30000 rows cheap to lay out.
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One height for all rows, taken from the font with 4 pixels to spare, so no row has to be
    // measured.
    v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 4);
    v->horizontalHeader()->setStretchLastSection(true);
    v->horizontalHeader()->setSectionsClickable(false);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return v;
}

// Moves the selected rows of source, in order, to the end of target: both
// lists are rebuilt once.
void moveSelected(QTableView *sourceView, ValueListModel *source, ValueListModel *target)
{
    const std::vector<std::string> &from = source->Values();
    // One mark per row, because selection ranges need not come in row order. Walking the marks
    // afterwards keeps the list's order.
    std::vector<char> selected(from.size(), 0);
    bool any = false;
    for (const QItemSelectionRange &range : sourceView->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            if (r >= 0 && size_t(r) < from.size()) {
                selected[size_t(r)] = 1;
                any = true;
            }
    // With nothing selected neither model is reset, so both views keep their scroll position.
    if (!any)
        return;
    std::vector<std::string> kept;
    std::vector<std::string> moved = target->Values();
    // From a, b, c, d with b and d selected, kept becomes a, c while b, d are added after what
    // target already held.
    for (size_t i = 0; i < from.size(); ++i)
        (selected[i] ? moved : kept).push_back(from[i]);
    // The reset clears the selection and replaces the vector that from refers to, so both must be
    // finished with by now.
    source->SetValues(std::move(kept));
    target->SetValues(std::move(moved));
}

} // namespace

// Opened over the Filter window when there is one, otherwise over the main window.
WindowFilterSelWaarde::WindowFilterSelWaarde()
    : platform::OpenOnce<QDialog>(Filter::Existing() ? static_cast<QWidget *>(Filter::Existing())
                                                     : platform::MainWindow())
{
    setObjectName("WindowFilterSelWaarde");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle("Untitled");
    setFixedSize(550, 548);
    setModal(true);

    // The models belong to the window and must exist before valueList() attaches them to their
    // views.
    uniek_ = new ValueListModel(this);
    chosen_ = new ValueListModel(this);
    lbWaarden_ = new QLabel("Waarden", this);
    lbWaarden_->setObjectName("LBwaarden");
    lbWaarden_->setGeometry(20, 34, 100, 20);
    lbUniek_ = valueList(this, "LBuniekwaarde", QRect(20, 56, 190, 365), uniek_);
    lbFil_ = new QLabel("Filter", this);
    lbFil_->setObjectName("LBfil");
    lbFil_->setGeometry(333, 34, 100, 20);
    lbFilter_ = valueList(this, "LBfilter", QRect(333, 56, 197, 365), chosen_);
    auto button = [this](const char *name, const QRect &r, const char *text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setGeometry(r);
        // Together with keyPressEvent() this keeps Return from pressing a button.
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };
    pbOk_ = button("PBok", QRect(70, 463, 140, 42), "OK");
    pbAnnuleren_ = button("PBannuleren", QRect(315, 463, 140, 42), "Annuleren");
    // The arrows follow the layout: >> carries values from the left list to the filter list on the
    // right, << carries them back.
    pbRemoveField_ = button("PBremoveField", QRect(231, 66, 80, 22), ">>");
    pbAddField_ = button("PBaddField", QRect(231, 111, 80, 22), "<<");
    // Tab order: the lists, OK, cancel, then the moves.
    setTabOrder(lbUniek_, lbFilter_);
    setTabOrder(lbFilter_, pbOk_);
    setTabOrder(pbOk_, pbAnnuleren_);
    setTabOrder(pbAnnuleren_, pbRemoveField_);
    setTabOrder(pbRemoveField_, pbAddField_);
    connect(pbOk_, &QPushButton::clicked, this, [this] { PBok_Action(); });
    connect(pbAnnuleren_, &QPushButton::clicked, this, [this] { PBannuleren_Action(); });
    connect(pbRemoveField_, &QPushButton::clicked, this, [this] { PBremoveField_Action(); });
    connect(pbAddField_, &QPushButton::clicked, this, [this] { PBaddField_Action(); });
    OpenNow();
}

WindowFilterSelWaarde::~WindowFilterSelWaarde()
{
    Forget(this);
}

void WindowFilterSelWaarde::Event_Open()
{
    Filter *owner = Filter::Existing();
    if (owner) {
        int left = platform::CentredCoordinate(owner->x(), owner->width(), width());
        int top = platform::CentredCoordinate(owner->y(), owner->height(), height());
        // Keeps the corner on screen when centring gives a negative coordinate.
        move(left < 0 ? 0 : left, top < 0 ? 0 : top);
    }
    // Named after the button that opens it.
    setWindowTitle(QString::fromStdString(LayoutText::Or(211, "Selecteer waarden")));
    const QString field = QString::fromStdString(LayoutText::Or(212, "Veld"));
    uniek_->SetHeading(field);
    chosen_->SetHeading(field);
    pbAnnuleren_->setText(QString::fromStdString(LayoutText::Or(207, "Annuleren")));
    pbOk_->setText(QString::fromStdString(LayoutText::Or(208, "OK")));
    lbWaarden_->setText(QString::fromStdString(LayoutText::Or(213, "Waarden")));
    lbFil_->setText(QString::fromStdString(LayoutText::Or(155, "Filter")));
    // Without a Filter window, a table name or a chosen field there is nothing to query, and the
    // left list stays empty.
    if (owner && !owner->sTabel.empty() && !owner->POPMveld()->currentText().isEmpty())
        uniek_->SetValues(FilterQuery::DistinctValues(
            CAMTMT940::StatementDatabaseFile().Path(), owner->sTabel,
            owner->POPMveld()->currentText().toStdString(), kMaxValues));
}

void WindowFilterSelWaarde::PBok_Action()
{
    if (Filter *owner = Filter::Existing()) {
        const std::vector<std::string> &chosen = chosen_->Values();
        // The separator goes before every value but the first: with sFilter empty beforehand, A
        // and B give "A|B".
        for (size_t i = 0; i < chosen.size(); ++i)
            owner->sFilter += (i ? "|" : "") + chosen[i];
        // Still empty means nothing was collected, so a value merely selected in the left list is
        // taken instead. This lets the user pick a single value without moving it.
        if (owner->sFilter.empty()) {
            // The selected value nearest the bottom.
            int last = -1;
            // Ranges come in no fixed order, so the largest bottom row wins: rows 2 to 4 and row 7
            // give 7. With no selection last stays -1 and sFilter stays empty.
            for (const QItemSelectionRange &range : lbUniek_->selectionModel()->selection())
                last = std::max(last, range.bottom());
            if (last >= 0 && size_t(last) < uniek_->Values().size())
                owner->sFilter = uniek_->Values()[size_t(last)];
        }
    }
    close();
}

// Leaves sFilter as it was; the collected values go with the window.
void WindowFilterSelWaarde::PBannuleren_Action()
{
    close();
}

void WindowFilterSelWaarde::PBremoveField_Action()
{
    moveSelected(lbUniek_, uniek_, chosen_);
}

// Values moved back land at the end of the left list, not at their former place.
void WindowFilterSelWaarde::PBaddField_Action()
{
    moveSelected(lbFilter_, chosen_, uniek_);
}

void WindowFilterSelWaarde::keyPressEvent(QKeyEvent *e)
{
    // Stops QDialog from rejecting on Escape or looking for a default button on Return.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The title bar's close box arrives here too and acts like Cancel, as only PBok_Action() writes
// sFilter.
void WindowFilterSelWaarde::closeEvent(QCloseEvent *e)
{
    // The next Instance() makes a fresh window, also before this one is deleted.
    Forget(this);
    QDialog::closeEvent(e);
}
