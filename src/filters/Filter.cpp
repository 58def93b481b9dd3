/*
 * Lets the user define a filter or a pivot on one table of the statement database, and runs it.
 * Event_Open loads the definition from the shared CAMTMT940 variables into the controls; choosing
 * a table refills the field lists from the database and clears the filter rows. PBuitvoeren_Action
 * writes the controls back, runs the query under a status window and closes unless the definition
 * was refused. Each first close saves the table and rows again, so they return at the next
 * opening. Operators and operations are shown translated but kept by their stored word.
 */
#include "filters/Filter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include <algorithm>

#include "analysis/ADFtextInputWindow.h"
#include "analysis/WindowSTATUSgeneral.h"
#include "filters/FilterQueryTask.h"
#include "filters/WindowFilterSelWaarde.h"
#include "platform/db.h"
#include "platform/text.h"
#include "platform_ui/ui.h"
#include "shared/DECLenFUNCT.h"
#include "shared/LayoutText.h"
#include "statements/CAMTMT940.h"

namespace {

// Kept outside the window because the window deletes itself on closing, and the answer is still
// wanted after that.
bool gLastRunPublished = false;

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

QPushButton *button(QWidget *parent, const char *name, const QRect &r, const char *text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(r);
    // No button answers Return or Escape.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QComboBox *popup(QWidget *parent, const char *name, const QRect &r)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setGeometry(r);
    return c;
}

// ">>" and "<<": the selected rows, in order, to the end of the target.
void moveSelected(QListWidget *source, QListWidget *target)
{
    // Copied from top to bottom first, so the rows keep their order in the target.
    for (int i = 0; i < source->count(); ++i)
        if (source->item(i)->isSelected())
            target->addItem(source->item(i)->text());
    // Removed from the bottom up, so the rows still to be visited keep their index. takeItem hands
    // over ownership, hence the delete.
    for (int i = source->count() - 1; i >= 0; --i)
        if (source->item(i)->isSelected())
            delete source->takeItem(i);
}

void moveAll(QListWidget *source, QListWidget *target)
{
    for (int i = 0; i < source->count(); ++i)
        target->addItem(source->item(i)->text());
    source->clear();
}

// The text as shown, so a translated word for an operator or operation; empty without a choice.
// Use storedWord for what goes into the definition.
std::string text(const QComboBox *c)
{
    return c->currentText().toStdString();
}

// The operators and the pivot's operations are stored by their Dutch word,
// which the query reads; they are shown in the interface language.
struct Worded
{
    const char *stored;
    // The number of the layout text; the stored word is its fallback.
    int64_t number;
};
constexpr Worded kOperators[] = {{"gelijk aan", 81},  {"ongelijk aan", 82}, {"groter dan", 83},
                                 {"kleiner dan", 84}, {"bevat", 85},        {"bevat niet", 86}};
// The order matters beyond the screen: the definition keeps the chosen position of an operation,
// so moving an entry changes what a kept position selects.
constexpr Worded kOperations[] = {
    {"Som", 87}, {"Aantal", 88}, {"Gemiddeld", 89}, {"Laagste", 90}, {"Hoogste", 91}};

// The word as shown; a word of no list (an older definition's) as it stands.
QString shownWord(const std::string &stored)
{
    // Compared without regard to case, so "Bevat" also finds the text of number 85.
    for (const Worded &w : kOperators)
        if (platform::EqualsCI(stored, w.stored))
            return qs(LayoutText::Or(w.number, w.stored));
    for (const Worded &w : kOperations)
        if (platform::EqualsCI(stored, w.stored))
            return qs(LayoutText::Or(w.number, w.stored));
    return qs(stored);
}

// The stored word of a choice or of a filter row's operator.
std::string storedWord(const QComboBox *c)
{
    // Items filled from the word lists carry their stored word as data. Field names carry none,
    // and without a choice there is none either; then the shown text counts.
    const QVariant v = c->currentData();
    return v.isValid() ? v.toString().toStdString() : text(c);
}
std::string storedOperator(const QTreeWidgetItem *row)
{
    // Column 1 shows the translated word and keeps the stored one beside it as user data.
    const QVariant v = row->data(1, Qt::UserRole);
    return v.isValid() ? v.toString().toStdString() : row->text(1).toStdString();
}
// Sets the shown and the stored word together; setting only the text would leave the query with
// the old operator.
void setOperator(QTreeWidgetItem *row, const std::string &stored)
{
    row->setText(1, shownWord(stored));
    row->setData(1, Qt::UserRole, qs(stored));
}

// A stored position the pop-up lacks leaves it without a choice.
void choose(QComboBox *c, int64_t position)
{
    // With five items, positions 0 to 4 are chosen and 5 or -1 gives no choice.
    c->setCurrentIndex(position >= 0 && position < c->count() ? int(position) : -1);
}

} // namespace

// True only after a run whose data reached DECLenFUNCT::Dshare; each opening of the window sets it
// back to false.
bool Filter::LastRunPublished()
{
    return gLastRunPublished;
}

// Makes the controls with Dutch captions and connects them. OpenNow comes last, because Event_Open
// uses nearly all of them.
Filter::Filter() : platform::OpenOnce<QDialog>(platform::MainWindow())
{
    setObjectName("Filter");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle("Saldivo Analyser - Filter");
    setFixedSize(920, 602);
    setModal(true);
    QFont bold = font();
    bold.setBold(true);

    popTabel_ = popup(this, "POPMtabel", QRect(215, 20, 161, 22));
    lbTabel_ = label(this, "LBtabel", QRect(33, 21, 162, 20), "Selecteer tabel");
    lbFilter_ = new QTreeWidget(this);
    lbFilter_->setObjectName("LBfilter");
    lbFilter_->setGeometry(33, 136, 687, 195);
    lbFilter_->setRootIsDecorated(false);
    lbFilter_->setSelectionMode(QAbstractItemView::SingleSelection);
    lbFilter_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    popVeld_ = popup(this, "POPMveld", QRect(33, 86, 170, 22));
    lbVeld_ = label(this, "LBveld", QRect(33, 60, 100, 20), "Veld:");
    popBewerking_ = popup(this, "POPMbewerking", QRect(253, 86, 170, 22));
    // The stored word goes in twice, as text and as data. Event_Open later translates the text
    // only, so the data still says what to store.
    for (const Worded &op : kOperators)
        popBewerking_->addItem(op.stored, QString(op.stored));
    popBewerking_->setCurrentIndex(0);
    tfWaarde_ = new QLineEdit(this);
    tfWaarde_->setObjectName("TFfilterwaarde");
    tfWaarde_->setGeometry(457, 86, 239, 22);
    lbSoort_ = label(this, "LBsoort", QRect(253, 60, 100, 20), "Operator:");
    lbFilters_ = label(this, "LBfilters", QRect(457, 60, 100, 20), "Filter:");
    pbToevoegen_ = button(this, "PBtoevoegen", QRect(749, 136, 139, 33), "Toevoegen");
    pbRemove_ = button(this, "PBremove", QRect(749, 188, 139, 33), "Verwijderen");
    pbUitvoeren_ = button(this, "PBuitvoeren", QRect(682, 480, 158, 37), "Uitvoeren");
    pbAnnuleren_ = button(this, "PBannuleren", QRect(682, 529, 158, 34), "Annuleren");
    pbSelWaarde_ = button(this, "PBselWaarde", QRect(708, 86, 180, 22), "Selecteer waarden");
    cbAmt2saldo_ = new QCheckBox("amnt naar Saldo", this);
    cbAmt2saldo_->setObjectName("CBamt2saldo");
    cbAmt2saldo_->setGeometry(658, 352, 200, 20);
    cbAmt2saldo_->setChecked(true);
    // Out of sight but checked: PBuitvoeren_Action still reads it, so as long as it stays checked
    // the presence of the field amnt decides.
    cbAmt2saldo_->setVisible(false);

    // The pages hold their controls in the panel's coordinates.
    const QPoint panel(20, 343);
    // Turns window coordinates into page coordinates: the list at (40, 384) lands at (40 - 20, 384
    // - 343) = (20, 41) on its page.
    auto at = [panel](int x, int y, int w, int h) {
        return QRect(QPoint(x, y) - panel, QSize(w, h));
    };
    pages_ = new QStackedWidget(this);
    pages_->setObjectName("PPFilterDraai");
    pages_->setGeometry(QRect(panel, QSize(626, 252)));
    auto *page1 = new QWidget(pages_);
    auto *page2 = new QWidget(pages_);
    pages_->addWidget(page1);
    pages_->addWidget(page2);

    listAan_ = new QListWidget(page1);
    listAan_->setObjectName("ListBveldenAAN");
    listAan_->setGeometry(at(40, 384, 225, 190));
    listAan_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows can be dragged within the list. Their order is the order in which the fields enter
    // filterveldenAAN.
    listAan_->setDragDropMode(QAbstractItemView::InternalMove);
    listAan_->setDefaultDropAction(Qt::MoveAction);
    lbVeldaan_ = label(page1, "LBveldaan", at(40, 352, 225, 20), "Geselecteerde velden:");
    pbRemoveField_ = button(page1, "PBremoveField", at(283, 398, 80, 22), ">>");
    pbAddField_ = button(page1, "PBaddField", at(283, 435, 80, 22), "<<");
    pbRemoveAll_ = button(page1, "PBremoveall", at(283, 471, 80, 22), ">>>>");
    pbAddAll_ = button(page1, "PBaddAll", at(284, 508, 80, 22), "<<<<");
    lbVelduit_ = label(page1, "LBvelduit", at(375, 352, 243, 20), "Niet geselecteerde velden:");
    listUit_ = new QListWidget(page1);
    listUit_->setObjectName("ListBveldenUIT");
    listUit_->setGeometry(at(379, 384, 226, 191));
    listUit_->setSelectionMode(QAbstractItemView::ExtendedSelection);

    lbKolom_ = label(page2, "LBkolom", at(40, 378, 222, 20), "Selecteer kolomveld");
    lbRij_ = label(page2, "LBrij", at(40, 422, 222, 20), "Selecteer rijveld");
    lbWaarde_ = label(page2, "LBwaarde", at(40, 474, 222, 20), "Selecteer waarde");
    lbBewerking_ = label(page2, "LBberwerking", at(40, 517, 222, 20), "Selecteer bewerking");
    pmCol_ = popup(page2, "PMdraaiCOL", at(274, 377, 200, 20));
    pmRow_ = popup(page2, "PMdraaiROW", at(274, 424, 200, 20));
    pmValue_ = popup(page2, "PMdraaiVALUE", at(274, 473, 200, 20));
    pmBewerking_ = popup(page2, "PMdraaiBEWERKING", at(274, 519, 200, 20));
    for (const Worded &op : kOperations)
        pmBewerking_->addItem(op.stored, QString(op.stored));
    pmBewerking_->setCurrentIndex(0);

    rbFilter_ = new QRadioButton("Filtermodus", this);
    rbFilter_->setObjectName("RBfilter");
    rbFilter_->setGeometry(471, 21, 199, 20);
    rbFilter_->setFont(bold);
    // Checked before its signal is connected, so no action runs; the first page is therefore set
    // by hand below.
    rbFilter_->setChecked(true);
    rbDraai_ = new QRadioButton("Draaitabelmodus", this);
    rbDraai_->setObjectName("RBdraaitabel");
    // Wide enough for the German and French captions.
    rbDraai_->setGeometry(689, 21, 215, 20);
    rbDraai_->setFont(bold);
    pages_->setCurrentIndex(0);

    connect(lbFilter_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item, int) {
        LBfilter_DoubleClick(item ? lbFilter_->indexOfTopLevelItem(item) : -1);
    });
    connect(pbToevoegen_, &QPushButton::clicked, this, [this] { PBtoevoegen_Action(); });
    connect(pbRemove_, &QPushButton::clicked, this, [this] { PBremove_Action(); });
    connect(pbUitvoeren_, &QPushButton::clicked, this, [this] { PBuitvoeren_Action(); });
    connect(pbAnnuleren_, &QPushButton::clicked, this, [this] { PBannuleren_Action(); });
    connect(pbSelWaarde_, &QPushButton::clicked, this, [this] { PBselWaarde_Action(); });
    connect(pbRemoveField_, &QPushButton::clicked, this, [this] { PBremoveField_Action(); });
    connect(pbAddField_, &QPushButton::clicked, this, [this] { PBaddField_Action(); });
    connect(pbRemoveAll_, &QPushButton::clicked, this, [this] { PBremoveall_Action(); });
    connect(pbAddAll_, &QPushButton::clicked, this, [this] { PBaddAll_Action(); });
    // Switching modes toggles both radio buttons; only the one that goes on changes the page.
    connect(rbFilter_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBfilter_Action();
    });
    connect(rbDraai_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBdraaitabel_Action();
    });
    OpenNow();
}

Filter::~Filter()
{
    // closeEvent does this as well; here it covers a window that is destroyed without having been
    // closed.
    Forget(this);
}

void Filter::Event_Open()
{
    // Set back at once, so leaving without a run does not report the result of an earlier one.
    gLastRunPublished = false;
    using namespace CAMTMT940;
    if (QWidget *main = platform::MainWindow()) {
        int left = platform::CentredCoordinate(main->x(), main->width(), width());
        int top = platform::CentredCoordinate(main->y(), main->height(), height());
        // A negative coordinate is replaced by 50, each direction on its own.
        move(left < 0 ? 50 : left, top < 0 ? 50 : top);
    }

    lbFilter_->setColumnCount(4);
    lbFilter_->setHeaderHidden(false);
    lbFilter_->setHeaderLabels({qs(LayoutText::Or(212, "Veld")),
                                qs(LayoutText::Or(215, "Operator")),
                                qs(LayoutText::Or(214, "Waarde")), QString()});
    // The value column takes the rest; the fourth column is never filled.
    const int w = 687 - 2 * lbFilter_->frameWidth();
    lbFilter_->header()->setStretchLastSection(false);
    lbFilter_->setColumnWidth(0, w * 20 / 100);
    lbFilter_->setColumnWidth(1, w * 20 / 100);
    lbFilter_->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    lbFilter_->hideColumn(3);

    // Position 0 is the empty row and means no table. The positions are kept in
    // filterTABLElistindex, so the order must stay.
    popTabel_->addItems({QString(), "Transactions", "Balansen"});
    for (QComboBox *words : {popBewerking_, pmBewerking_})
        for (int i = 0; i < words->count(); ++i)
            words->setItemText(i, shownWord(words->itemData(i).toString().toStdString()));
    cbAmt2saldo_->setText(qs(LayoutText::Or(92, "amnt naar Saldo")));

    lbTabel_->setText(qs(LayoutText::Or(178, "Selecteer tabel")));
    pbAnnuleren_->setText(qs(LayoutText::Or(207, "Annuleren")));
    pbRemove_->setText(qs(LayoutText::Or(206, "Verwijderen")));
    pbToevoegen_->setText(qs(LayoutText::Or(205, "Toevoegen")));
    pbUitvoeren_->setText(qs(LayoutText::Or(209, "Uitvoeren")));
    rbFilter_->setText(qs(LayoutText::Or(151, "Filtermodus")));
    rbDraai_->setText(qs(LayoutText::Or(152, "Draaitabelmodus")));
    lbVeld_->setText(qs(LayoutText::Or(212, "Veld") + ":"));
    lbSoort_->setText(qs(LayoutText::Or(215, "Operator") + ":"));
    setWindowTitle(qs("Saldivo Analyser - " + LayoutText::Or(155, "Filter")));
    lbFilters_->setText(qs(LayoutText::Or(155, "Filter") + ":"));
    pbSelWaarde_->setText(qs(LayoutText::Or(211, "Selecteer waarden")));
    lbKolom_->setText(qs(LayoutText::Or(180, "Selecteer kolomveld")));
    lbRij_->setText(qs(LayoutText::Or(181, "Selecteer rijveld")));
    lbWaarde_->setText(qs(LayoutText::Or(182, "Selecteer waarde")));
    lbBewerking_->setText(qs(LayoutText::Or(183, "Selecteer bewerking")));
    lbVeldaan_->setText(qs(LayoutText::Or(184, "Geselecteerde velden:")));
    lbVelduit_->setText(qs(LayoutText::Or(185, "Niet geselecteerde velden:")));

    // Choosing the stored table is the table change, also for position 0.
    {
        const QSignalBlocker block(popTabel_);
        choose(popTabel_, filterTABLElistindex);
    }
    // Must come before the rows and pivot fields are restored: it clears the filter rows and fills
    // the pop-ups in which choose looks up the positions. The change signal is connected only
    // after it.
    POPMtabel_Change();
    connect(popTabel_, &QComboBox::currentIndexChanged, this, [this] { POPMtabel_Change(); });

    // The three lists belong together by index and filterVELD sets the count; a shorter list gives
    // empty cells.
    for (size_t i = 0; i < filterVELD.size(); ++i) {
        auto *row = new QTreeWidgetItem(lbFilter_);
        row->setText(0, qs(filterVELD[i]));
        setOperator(row, i < filterOPERATOR.size() ? filterOPERATOR[i] : std::string());
        row->setText(2, qs(i < filterWAARDE.size() ? filterWAARDE[i] : std::string()));
    }
    // Fewer than two entries count as no stored pivot, and the pop-ups keep the state they have.
    if (filterDRAAIproperties.size() > 1) {
        // The same order as in PBuitvoeren_Action, where the positions are stored: column, row,
        // value, operation.
        QComboBox *pops[] = {pmCol_, pmRow_, pmValue_, pmBewerking_};
        for (size_t i = 0; i < 4 && i < filterDRAAIproperties.size(); ++i)
            choose(pops[i], filterDRAAIproperties[i]);
    }
    // The toggled signal is already connected, so this also turns to the pivot page.
    if (filterDRAAIaan)
        rbDraai_->setChecked(true);
}

// Refills everything that depends on the table. Without a database file or connection only
// sSelVelden is emptied; the lists, the filter rows and sTabel stay as they were.
void Filter::POPMtabel_Change()
{
    sSelVelden.clear();
    platform::FolderItem file = CAMTMT940::StatementDatabaseFile();
    if (!file.Exists())
        return;
    platform::Database db(file.Path());
    if (!db.Connect())
        return;
    const std::string chosen = text(popTabel_);
    // Only the two known table names get through; any other text, such as the empty row, means no
    // table and leaves the lists empty.
    sTabel = chosen == "Transactions" || chosen == "Balansen" ? chosen : std::string();
    listAan_->clear();
    listUit_->clear();
    lbFilter_->clear();
    for (QComboBox *c : {popVeld_, pmCol_, pmRow_, pmValue_})
        c->clear();
    if (!sTabel.empty())
        for (const std::string &name : db.ColumnNames(sTabel)) {
            // All columns start out selected, in the order of the table; the pop-ups below get the
            // same names sorted.
            listAan_->addItem(qs(name));
            sSelVelden.push_back(name);
        }
    // Sorted without regard to case.
    std::stable_sort(sSelVelden.begin(), sSelVelden.end(),
                     [](const auto &a, const auto &b) { return platform::CompareCI(a, b) < 0; });
    for (QComboBox *c : {popVeld_, pmCol_, pmRow_, pmValue_}) {
        for (const std::string &name : sSelVelden)
            c->addItem(qs(name));
        // Adding to an empty pop-up selects its first item; this takes that choice away again.
        c->setCurrentIndex(-1);
    }
}

// Edits the value of a filter row in the text input window. A row of -1 or an empty value does
// nothing.
void Filter::LBfilter_DoubleClick(int row)
{
    QTreeWidgetItem *item = row >= 0 ? lbFilter_->topLevelItem(row) : nullptr;
    if (!item || item->text(2).isEmpty())
        return;
    // sSHARE carries the prompt in and the new text out, and sVALUE the current value. An empty
    // sSHARE on return leaves the row as it was, so a value cannot be emptied this way.
    DECLenFUNCT::sSHARE = LayoutText::Or(93, "Pas filter waarde aan");
    DECLenFUNCT::sVALUE = item->text(2).toStdString();
    ADFtextInputWindow::Instance()->exec();
    if (!DECLenFUNCT::sSHARE.empty())
        item->setText(2, qs(DECLenFUNCT::sSHARE));
}

void Filter::PBtoevoegen_Action()
{
    auto *row = new QTreeWidgetItem(lbFilter_);
    row->setText(0, popVeld_->currentText());
    // The operator goes in by its stored word, so the row means the same in every interface
    // language.
    setOperator(row, storedWord(popBewerking_));
    row->setText(2, tfWaarde_->text());
}

void Filter::PBremove_Action()
{
    // After a removal the next row moves up to index i, so i steps back to visit it as well.
    for (int i = 0; i < lbFilter_->topLevelItemCount(); ++i)
        if (lbFilter_->topLevelItem(i)->isSelected())
            delete lbFilter_->takeTopLevelItem(i--);
}

void Filter::PBselWaarde_Action()
{
    if (popVeld_->currentText().isEmpty())
        return;
    // Emptied first, so an earlier choice is not mistaken for a new one. If it is still empty
    // afterwards, the typed value stays.
    sFilter.clear();
    WindowFilterSelWaarde::Instance()->exec();
    if (!sFilter.empty())
        tfWaarde_->setText(qs(sFilter));
}

// Writes the controls into the shared definition, runs the query from it and reports how it ended.
// The lists are emptied first, since a refused run leaves the window open and this method can run
// again.
void Filter::PBuitvoeren_Action()
{
    using namespace CAMTMT940;
    filterveldenAAN.clear();
    filterVELD.clear();
    filterOPERATOR.clear();
    filterWAARDE.clear();
    filterDRAAIproperties.clear();
    bool amnt = false;
    for (int i = 0; i < listAan_->count(); ++i) {
        filterveldenAAN.push_back(listAan_->item(i)->text().toStdString());
        // Noted in any spelling of upper and lower case; the amnt option below only holds when the
        // field is selected.
        amnt = amnt || platform::EqualsCI(filterveldenAAN.back(), "amnt");
    }
    for (int i = 0; i < lbFilter_->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = lbFilter_->topLevelItem(i);
        filterVELD.push_back(row->text(0).toStdString());
        filterOPERATOR.push_back(storedOperator(row));
        filterWAARDE.push_back(row->text(2).toStdString());
    }
    filterBamt2saldo = cbAmt2saldo_->isChecked() && amnt;
    filterDRAAIcolField = text(pmCol_);
    filterDRAAIrowField = text(pmRow_);
    filterDRAAIvalueField = text(pmValue_);
    filterDRAAIbewerkingField = storedWord(pmBewerking_);
    // Positions for restoring the pop-ups at the next opening; the texts above serve the query. An
    // empty choice is stored as -1.
    for (QComboBox *c : {pmCol_, pmRow_, pmValue_, pmBewerking_})
        filterDRAAIproperties.push_back(c->currentIndex());
    filterDRAAIaan = !rbFilter_->isChecked();

    // The definition has to be complete here, as the query input is made from it. The task is
    // registered before the status window runs, and its outcome is read only after exec returns.
    const auto outcome = FilterQueryTask::Register(FilterQueryInput::FromDefinition(sTabel));
    DECLenFUNCT::iTaskprogressBar = 1;
    WindowSTATUSgeneral::Instance()->exec();
    // Compares the pointers, not the contents: the run counts only when the shared data set is the
    // very one this run made.
    gLastRunPublished = outcome->status == FilterQueryResult::Status::Done && outcome->data &&
                        DECLenFUNCT::Dshare == outcome->data;
    // Reads gLastRunPublished, so it must come after the assignment above.
    showOutcome(*outcome);
    // A hint on the definition keeps the window open with all that was entered.
    if (outcome->status == FilterQueryResult::Status::Refused)
        return;

    if (!filterDRAAIaan) {
        // Builds the title for the result, with operators as shown. In Dutch a row amnt, "groter
        // dan", 100 adds "[amnt|groter dan|{100}] ". A failed or cancelled run also gets this far
        // and closes the window.
        std::string title = LayoutText::Or(96, "Filter op tabel") + ": " + text(popTabel_) + " ";
        for (size_t i = 0; i < filterVELD.size(); ++i)
            title += "[" + filterVELD[i] + "|" + shownWord(filterOPERATOR[i]).toStdString() + "|{" +
                     filterWAARDE[i] + "}] ";
        DECLenFUNCT::sWindowName = title;
    } else {
        DECLenFUNCT::sWindowName = LayoutText::Or(97, "Draaitabel op tabel") + ": " +
                                   text(popTabel_) + "|" + text(pmCol_) + "|" + text(pmRow_) + "|" +
                                   text(pmValue_) + "|" + text(pmBewerking_);
    }
    close();
}

// A refused or failed run says why; a cancelled one says nothing.
void Filter::showOutcome(const FilterQueryResult &outcome)
{
    using Status = FilterQueryResult::Status;
    if (outcome.status == Status::Refused || outcome.status == Status::Failed)
        platform::dialogs().Message(platform::MessageKind::Warning, "", outcome.message);
    else if (gLastRunPublished && !outcome.notice.empty())
        platform::dialogs().Message(platform::MessageKind::Information, "", outcome.notice);
}

void Filter::PBannuleren_Action()
{
    // An empty data set takes the place of the earlier result, so readers of Dshare find an object
    // and not a null pointer.
    DECLenFUNCT::Dshare = std::make_shared<Dataset>();
    close();
}

void Filter::PBremoveField_Action()
{
    // Away from the selected fields: these columns drop out of filterveldenAAN.
    moveSelected(listAan_, listUit_);
}

void Filter::PBaddField_Action()
{
    moveSelected(listUit_, listAan_);
}

void Filter::PBremoveall_Action()
{
    // The moved fields join the end of the other list, so moving them all back need not restore
    // the table's order.
    moveAll(listAan_, listUit_);
}

void Filter::PBaddAll_Action()
{
    moveAll(listUit_, listAan_);
}

void Filter::RBfilter_Action()
{
    pages_->setCurrentIndex(0);
}

void Filter::RBdraaitabel_Action()
{
    pages_->setCurrentIndex(1);
}

// Saves the table, the filter rows and the selected fields on every way of closing, also after
// Annuleren. The pivot choices and the mode are not saved here; only PBuitvoeren_Action stores
// those.
void Filter::Event_Close()
{
    using namespace CAMTMT940;
    filterTABLElistindex = popTabel_->currentIndex();
    filterVELD.clear();
    filterOPERATOR.clear();
    filterWAARDE.clear();
    filterveldenAAN.clear();
    for (int i = 0; i < lbFilter_->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = lbFilter_->topLevelItem(i);
        filterVELD.push_back(row->text(0).toStdString());
        // The stored word again, not the shown one, so the rows can be reloaded in another
        // language.
        filterOPERATOR.push_back(storedOperator(row));
        filterWAARDE.push_back(row->text(2).toStdString());
    }
    for (int i = 0; i < listAan_->count(); ++i)
        filterveldenAAN.push_back(listAan_->item(i)->text().toStdString());
}

void Filter::keyPressEvent(QKeyEvent *e)
{
    // QDialog would take Escape as a rejection and Return as a press on a default button.
    // Accepting the keys here keeps the window open and stops them from going further.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void Filter::closeEvent(QCloseEvent *e)
{
    // The definition is saved once, even when a second close event arrives.
    if (!closed_) {
        closed_ = true;
        Event_Close();
        // Done now and not left to the destructor, because deletion on close happens only after
        // this event.
        Forget(this);
    }
    QDialog::closeEvent(e);
}
