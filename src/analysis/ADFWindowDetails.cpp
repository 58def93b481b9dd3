#include "analysis/ADFWindowDetails.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <chrono>
#include <cmath>

#include "analysis/ADFtextInputWindow.h"
#include "analysis/AnalysisMessages.h"
#include "analysis/FendrixShow.h"
#include "analysis/ResultCommands.h"
#include "analysis/ResultListModel.h"
#include "analysis/ResultWindowFrame.h"
#include "analysis/StoredWindowSize.h"
#include "analysis/WindowSTATUSgeneral.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "platform_ui/RectangleControl.h"
#include "platform_ui/ui.h"
#include "shared/DECLenFUNCT.h"
#include "shared/LazyDataset.h"

namespace {

// A block is appended once the top row has moved this far past the last load.
constexpr int64_t kLoadDistance = 20000;
// Rows of a list's order waited for between two looks at Cancel.
constexpr int64_t kOrderStep = 65536;
// The fewest rows of a sort's first screen.
constexpr int64_t kFirstScreenRows = 40;

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

// How long the status window lets its work run before it shows (a test may set it).
int statusShowAfterMs()
{
    const int set = WindowSTATUSgeneral::ShowAfterMs(-1);
    WindowSTATUSgeneral::ShowAfterMs(set);
    return set >= 0 ? set : Fendrix::kShowWorkAfterMs;
}

int64_t msSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 t)
        .count();
}

} // namespace

void ADFWindowDetails::SetResizeSettleMs(int ms)
{
    StoredWindowSize::SetSettleMs(ms);
}

ADFWindowDetails::ADFWindowDetails(QWidget *parent) : QDialog(parent)
{
    setObjectName("ADFWindowDetails");
    model_ = new ResultListModel(this);
    list_ = new QTableView(this);
    list_->setObjectName("LBdetails");
    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setWordWrap(false);
    list_->setShowGrid(false);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 6);
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    list_->horizontalHeader()->setHighlightSections(false);
    list_->horizontalHeader()->setSectionsClickable(true);
    list_->horizontalHeader()->setSortIndicatorShown(true);
    list_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    list_->horizontalHeader()->hide();
    connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { SortOnColumn(section); });
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QTableView::pressed, this,
            [this](const QModelIndex &i) { LBdetails_CellClick(i.row(), i.column()); });
    connect(list_, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { LBdetails_DoubleClick(i.row(), i.column()); });
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex i = list_->indexAt(at);
        if (i.isValid())
            LBdetails_CellClick(i.row(), i.column());
        QMenu menu(this);
        LBdetails_ConstructContextualMenu(&menu);
        if (QAction *chosen = menu.exec(list_->viewport()->mapToGlobal(at)))
            LBdetails_ContextualMenuAction(chosen->text());
    });
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrolled(); });
    // Rows that could not be read show empty: the user is told why.
    connect(model_, &ResultListModel::RowsUnreadable, this, [this](const QString &message) {
        platform::dialogs().Message(platform::MessageKind::Warning, windowTitle().toStdString(),
                                    std::string(AnalysisMessages::kRowsUnreadable) +
                                        message.toStdString());
    });
    follow_ = new QTimer(this);
    follow_->setInterval(30);
    connect(follow_, &QTimer::timeout, this, [this] { followRows(); });

    // Made after the list, so the tab order runs from the list to the buttons.
    frame_ = std::make_unique<ResultWindowFrame>(*this, "PBopslaanODS", "Opslaan als Excel");
    frame_->SetContent(list_, 225);
    connect(frame_->ok, &QPushButton::clicked, this, [this] { PBok_Action(); });
    connect(frame_->save, &QPushButton::clicked, this, [this] { PBopslaanODS_Action(); });
    frame_->extra->setTextInteractionFlags(Qt::TextSelectableByMouse);

    Event_Open();
    frame_->size->Opened = true;
}

ADFWindowDetails::~ADFWindowDetails() = default;

QPushButton *ADFWindowDetails::PBok() const
{
    return frame_->ok;
}
QPushButton *ADFWindowDetails::PBopslaanODS() const
{
    return frame_->save;
}
QWidget *ADFWindowDetails::RoundRectangleShow() const
{
    return frame_->showRect;
}
QLabel *ADFWindowDetails::LBshowed() const
{
    return frame_->showed;
}
QLabel *ADFWindowDetails::LBnrShows() const
{
    return frame_->nrShows;
}
QWidget *ADFWindowDetails::RoundRecEXTRA() const
{
    return frame_->extraRect;
}
QLabel *ADFWindowDetails::LBextra() const
{
    return frame_->extra;
}

void ADFWindowDetails::Event_Open()
{
    frame_->Open(170);

    if (DECLenFUNCT::sInstruct != "1" && DECLenFUNCT::sInstruct != "2") {
        frame_->save->setEnabled(false); // nothing to save
        return;
    }
    const std::string &name = DECLenFUNCT::sWindowName;
    mainFilterApplies_ = DECLenFUNCT::bMainFilterApplies;
    DECLenFUNCT::bMainFilterApplies = true;
    setWindowTitle(qs(ResultWindowFrame::Title("Details - ", name, mainFilterApplies_)));
    DataSetAdd = DECLenFUNCT::Dshare;
    frame_->save->setEnabled(DataSetAdd != nullptr);
    Showdata();
}

void ADFWindowDetails::Showdata()
{
    if (!DataSetAdd)
        return;
    model_->SetDataset(DataSetAdd);
    list_->horizontalHeader()->show();
    iHead.clear();
    widths_.clear();
    for (int64_t c = 1; c <= DataSetAdd->colcount; ++c) {
        const int64_t type = DataSetAdd->GetType(c);
        iHead.push_back(type);
        const int width = ResultCommands::ColumnWidth(type);
        list_->setColumnWidth(int(c - 1), width);
        widths_ += (widths_.empty() ? "" : ",") + std::to_string(width);
    }
    // A table that reads its rows when shown holds none: the list takes them
    // all, and scrolling reads the cells of the rows it comes to. One whose
    // rows are not counted yet shows its first screen, the others as read.
    if (LazyDataset *f = following()) {
        f->Reach(LazyDataset::kBlockRows);
        // A short list is read by now: it opens counted.
        if (f->OrderRead())
            f->Complete();
    }
    addrows(DataSetAdd->Lazy() ? knownRows() : iRowBasicADD);
    if (following())
        follow_->start();
    iLastScrollpos = ScrollPosition();
}

LazyDataset *ADFWindowDetails::following() const
{
    LazyDataset *lazy = LazyDataset::Of(DataSetAdd.get());
    return lazy && lazy->Following() ? lazy : nullptr;
}

int64_t ADFWindowDetails::knownRows() const
{
    if (!DataSetAdd)
        return 0;
    if (const LazyDataset *lazy = LazyDataset::Of(DataSetAdd.get()))
        return lazy->KnownRows();
    return DataSetAdd->rowcount;
}

void ADFWindowDetails::followRows()
{
    // A sort whose first screen has come is shown while its order is read.
    if (pendingSort_.rows && pendingSort_.rows->FirstRead())
        showPendingSort();
    LazyDataset *f = following();
    if (f && f->OrderRead())
        f->Complete();
    addrows(knownRows());
    if (!following() && !pendingSort_.rows)
        follow_->stop();
}

bool ADFWindowDetails::waitForOrder(LazyDataset &f, int showAfterMs)
{
    if (f.OrderRead())
        return true;
    return runShowingWork(
        [&f](WindowSTATUSgeneral &w) {
            w.BeginCount(WindowSTATUSgeneral::kUnknownTotal);
            const auto stop = [&w] { return w.StopRequested(); };
            while (!f.OrderRead() && !w.StopRequested()) {
                f.Reach(f.Reached() + kOrderStep, stop);
                w.iUITVcount.store(f.Reached(), std::memory_order_release);
            }
        },
        showAfterMs);
}

bool ADFWindowDetails::ListAllRows(int showAfterMs)
{
    LazyDataset *f = following();
    if (!f)
        return true;
    if (!waitForOrder(*f, showAfterMs))
        return false;
    f->Complete();
    follow_->stop();
    addrows(knownRows());
    return true;
}

void ADFWindowDetails::addrows(int64_t n)
{
    // A table without a cell (one that reads its rows: without a row) shows none.
    if (!DataSetAdd || (DataSetAdd->Lazy() ? knownRows() == 0 : DataSetAdd->sData.empty()))
        return;
    model_->AddRows(n);
    iRowShowCount = model_->LoadedRows();
    iLastdata = iRowShowCount * DataSetAdd->colcount;
    if (!DataSetAdd->Lazy())
        iLastdata = std::min<int64_t>(iLastdata, int64_t(DataSetAdd->sData.size()));
    showTotalRow();
}

void ADFWindowDetails::showTotalRow()
{
    frame_->nrShows->setText(
        qs(platform::IntText(iRowShowCount) + " / " + platform::IntText(knownRows())));
}

int64_t ADFWindowDetails::ScrollPosition() const
{
    const int row = list_->rowAt(0);
    return row < 0 ? 0 : row;
}

void ADFWindowDetails::scrolled()
{
    const int64_t top = ScrollPosition();
    if (top - iLastScrollpos > kLoadDistance) {
        iLastScrollpos = top;
        addrows(iRowBasicADD);
    }
}

QString ADFWindowDetails::CellText(int64_t row, int64_t column) const
{
    return model_->DisplayText(row, column);
}

QString ADFWindowDetails::Heading(int64_t column) const
{
    return model_->Heading(column);
}

void ADFWindowDetails::LBdetails_CellClick(int row, int column)
{
    iRowClick = row;
    iColClick = column;
}

void ADFWindowDetails::PBok_Action()
{
    close();
}

void ADFWindowDetails::PBopslaanODS_Action()
{
    if (!DataSetAdd)
        return;
    const std::vector<platform::FileType> types = {{"XLSX/Excel", {"xlsx"}}};
    const auto target =
        ResultWindowFrame::AskSaveTarget("Opslaan als XLSX/Excel", "ExportDetails.xlsx", types);
    if (!target)
        return;
    // A list still reading its order is waited for under the status window,
    // shown at once with its Cancel, which leaves no file.
    if (!ListAllRows(0))
        return;
    DECLenFUNCT::Dshare = DataSetAdd;
    DECLenFUNCT::Fshare = platform::FolderItem(*target);
    DECLenFUNCT::iTaskprogressBar = 2;
    WindowSTATUSgeneral::Instance()->exec();
}

void ADFWindowDetails::Event_Resized()
{
    if (frame_)
        frame_->Resized();
}

void ADFWindowDetails::Event_Close()
{
    // The hand-over keeps the table: it leaves with its rows counted. A
    // close is not cancelled, so this wait has no window.
    if (LazyDataset *f = following()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        f->Complete();
        QApplication::restoreOverrideCursor();
        follow_->stop();
    }
    frame_->Closed();
    DataSetAdd = nullptr;
}

void ADFWindowDetails::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    Event_Resized();
}

void ADFWindowDetails::closeEvent(QCloseEvent *e)
{
    Event_Close();
    QDialog::closeEvent(e);
}

void ADFWindowDetails::keyPressEvent(QKeyEvent *e)
{
    if (!ResultWindowFrame::TakeDocumentKey(e))
        QDialog::keyPressEvent(e);
}

// --- Context menu, copies, derived data sets and drill-down ---

void ADFWindowDetails::LBdetails_ConstructContextualMenu(QMenu *menu)
{
    menu->addAction("Alle regels naar klembord");
    menu->addAction("Regel naar klembord");
    menu->addAction("Cel naar klembord");
    menu->addSeparator();
    menu->addAction("QuickFilter");
    menu->addAction("Zoek");
    menu->addAction("Som kolommen");
}

void ADFWindowDetails::LBdetails_ContextualMenuAction(const QString &itemText)
{
    // Only what takes every row waits for them; a filter or search waits in derive.
    if (itemText == "Alle regels naar klembord") {
        if (ListAllRows())
            copyAllRows();
    } else if (itemText == "Regel naar klembord") {
        copyRow();
    } else if (itemText == "Cel naar klembord") {
        copyCell();
    } else if (itemText == "QuickFilter") {
        if (!DataSetAdd)
            return;
        DECLenFUNCT::sSHARE = "Geef filter voor veld " + Heading(iColClick).toStdString() + ":";
        DECLenFUNCT::sVALUE.clear();
        ADFtextInputWindow::Instance()->exec();
        if (!DECLenFUNCT::sSHARE.empty())
            QuickFilterdataSet(DECLenFUNCT::sSHARE, iColClick);
    } else if (itemText == "Zoek") {
        if (!DataSetAdd)
            return;
        DECLenFUNCT::sSHARE = "Geef zoekterm op :";
        DECLenFUNCT::sVALUE.clear();
        ADFtextInputWindow::Instance()->exec();
        if (!DECLenFUNCT::sSHARE.empty())
            SearchINdataSet(DECLenFUNCT::sSHARE);
    } else if (itemText == "Som kolommen") {
        if (ListAllRows())
            sumCols();
    }
}

void ADFWindowDetails::copyAllRows()
{
    if (iRowShowCount == 0 || !DataSetAdd)
        return;
    const DatasetRef ds = DataSetAdd;
    const int64_t cols = ds->colcount, rows = iRowShowCount;
    const std::string point = model_->DecimalPoint(), group = model_->GroupSeparator();
    // The text is made once, as the UTF-8 bytes the clipboard keeps: the
    // rows stream from the data set, never all of them as display texts.
    QByteArray text;
    const bool made = runShowingWork([&](WindowSTATUSgeneral &w) {
        w.BeginCount(rows);
        for (int64_t c = 0; c < cols; ++c) {
            if (c)
                text += '\t';
            text += ResultCommands::ClipboardField(ds->sHead[size_t(c)]);
        }
        text += "\r\n";
        ds->VisitRows(0, rows, [&](int64_t row, const std::string *cells) {
            // Room for all of it once the first rows tell its size, so that
            // growing never holds the text twice.
            if (row == 255)
                text.reserve(qsizetype(double(text.size()) / 256 * double(rows) * 1.1));
            if ((row & 255) == 255) {
                w.iUITVcount.store(row + 1, std::memory_order_release);
                if (w.StopRequested())
                    return false;
            }
            for (int64_t c = 0; c < cols; ++c) {
                if (c)
                    text += '\t';
                text += ResultCommands::ClipboardField(DECLenFUNCT::NonASCIIReplace(
                    ResultCommands::DisplayText(cells[c], ds->stype[size_t(c)], point, group)));
            }
            text += "\r\n";
            return true;
        });
    });
    if (!made)
        return;
    auto *mime = new QMimeData;
    mime->setData("text/plain;charset=utf-8", text);
    mime->setData("text/plain", text); // the same bytes, shared
    QGuiApplication::clipboard()->setMimeData(mime);
}

bool ADFWindowDetails::runShowingWork(const Work &work, int showAfterMs)
{
    bool ended = false;
    std::string failure;
    WindowSTATUSgeneral::Run(
        3,
        [&](WindowSTATUSgeneral &w) {
            try {
                work(w);
                ended = !w.StopRequested();
            } catch (const ResultCommands::Stopped &) {
            } catch (const platform::DatabaseException &e) {
                // An interrupted statement after Cancel is no failure.
                if (!w.StopRequested())
                    failure = e.what();
            }
            w.Finish();
        },
        showAfterMs < 0 ? Fendrix::kShowWorkAfterMs : showAfterMs);
    if (!failure.empty()) {
        failed(failure);
        return false;
    }
    return ended;
}

void ADFWindowDetails::failed(const std::string &message)
{
    platform::dialogs().Message(platform::MessageKind::Warning, windowTitle().toStdString(),
                                std::string(AnalysisMessages::kQueryFailed) + message);
}

void ADFWindowDetails::copyRow()
{
    if (iRowClick < 0 || iRowClick >= iRowShowCount)
        return;
    std::string text;
    for (int64_t c = 0; c < model_->columnCount(); ++c)
        text += ResultCommands::ClipboardField(
                    DECLenFUNCT::NonASCIIReplace(CellText(iRowClick, c).toStdString())) +
                "\t";
    platform::SetClipboardText(text);
}

void ADFWindowDetails::copyCell()
{
    if (iRowClick < 0 || iRowClick >= iRowShowCount)
        return;
    platform::SetClipboardText(CellText(iRowClick, iColClick).toStdString());
}

void ADFWindowDetails::QuickFilterdataSet(const std::string &value, int64_t column)
{
    if (!DataSetAdd)
        return;
    const std::string point = model_->DecimalPoint(), group = model_->GroupSeparator();
    derive(
        [&](const ResultCommands::Progress &progress) {
            return ResultCommands::QuickFilter(*DataSetAdd, value, column, point, group, progress);
        },
        "Quickfilter op kolom " + Heading(column).toStdString() + " met waarde " + value);
}

void ADFWindowDetails::SearchINdataSet(const std::string &term)
{
    if (!DataSetAdd)
        return;
    derive(
        [&](const ResultCommands::Progress &progress) {
            return ResultCommands::Search(*DataSetAdd, term, progress);
        },
        "Zoek op " + term);
}

void ADFWindowDetails::sumCols()
{
    if (!DataSetAdd)
        return;
    derive(
        [&](const ResultCommands::Progress &progress) {
            return ResultCommands::SumColumns(*DataSetAdd, iHead, progress);
        },
        "Som velden");
}

// A data set that reads its rows from the statement database can fail to
// read them; that is said instead of showing a result that lacks rows.
void ADFWindowDetails::derive(
    const std::function<DatasetRef(const ResultCommands::Progress &)> &make,
    const std::string &name)
{
    if (!ListAllRows())
        return;
    DatasetRef ds;
    const int64_t rows = DataSetAdd->rowcount;
    if (!runShowingWork([&](WindowSTATUSgeneral &w) {
            w.BeginCount(rows);
            ds = make([&w](int64_t passed) {
                w.iUITVcount.store(passed, std::memory_order_release);
                return w.StopRequested();
            });
        }))
        return;
    // Made from these rows: the main filter made it where it made them.
    Fendrix::OpenResult(ds, name, mainFilterApplies_);
}

void ADFWindowDetails::SortOnColumn(int column)
{
    if (!DataSetAdd || column < 0 || column >= DataSetAdd->colcount) {
        showSortIndicator();
        return;
    }
    const bool descending = column == sortColumn_ && !sortDescending_;
    if (auto lazy = std::dynamic_pointer_cast<LazyDataset>(DataSetAdd)) {
        sortAhead(lazy, column, descending);
        return;
    }
    // Ties keep the order on screen, so a sort on a second column keeps the
    // first within each of its values.
    const DatasetRef shownRows = DataSetAdd;
    DatasetRef sorted;
    const bool ended = runShowingWork([&](WindowSTATUSgeneral &w) {
        w.BeginCount(WindowSTATUSgeneral::kUnknownTotal);
        sorted = ResultCommands::Sorted(*shownRows, column, descending,
                                        [&w](int64_t) { return w.StopRequested(); });
    });
    // Cancelled, failed or a column without an order: the list stays as it was.
    if (!ended || !sorted) {
        showSortIndicator();
        return;
    }
    sortColumn_ = column;
    sortDescending_ = descending;
    // As many rows stay loaded, and the list starts at its top again.
    const int64_t shown = iRowShowCount;
    DataSetAdd = sorted;
    model_->SetDataset(DataSetAdd);
    addrows(DataSetAdd->Lazy() ? DataSetAdd->rowcount : std::max<int64_t>(shown, iRowBasicADD));
    list_->scrollToTop();
    iLastScrollpos = ScrollPosition();
    showSortIndicator();
}

// The first screen of the sort comes from a query that stops at it and is
// shown at once; the whole order follows under the status window, whose
// Cancel puts back the list as it was before the click. The list's own
// order is not waited for: the sort reads the rows itself.
void ADFWindowDetails::sortAhead(const std::shared_ptr<LazyDataset> &list, int column,
                                 bool descending)
{
    const auto clicked = std::chrono::steady_clock::now();
    const int rowHeight = std::max(1, list_->verticalHeader()->defaultSectionSize());
    const int64_t screen =
        std::max<int64_t>(kFirstScreenRows, list_->viewport()->height() / rowHeight + 2);
    std::shared_ptr<LazyDataset> sorted =
        LazyDataset::SortedAhead(list, column, descending, screen);
    if (!sorted) {
        showSortIndicator();
        return;
    }
    const ShownList before = shownList();
    pendingSort_ = {sorted, column, descending};
    // Waited for here while the status window would not show yet; after
    // that the list's timer shows it as soon as it is read.
    const int showAfter = statusShowAfterMs();
    sorted->ReachFirst([&] { return msSince(clicked) >= showAfter; });
    if (sorted->FirstRead())
        showPendingSort();
    else
        follow_->start();
    const bool read =
        waitForOrder(*sorted, int(std::max<int64_t>(0, showAfter - msSince(clicked))));
    const std::string failure = read ? sorted->OrderFailure() : std::string();
    if (!read || !failure.empty()) {
        pendingSort_ = {};
        restore(before);
        if (!failure.empty())
            failed(failure);
        return;
    }
    showPendingSort();
    ListAllRows(0);
}

void ADFWindowDetails::showPendingSort()
{
    if (!pendingSort_.rows)
        return;
    sortColumn_ = pendingSort_.column;
    sortDescending_ = pendingSort_.descending;
    DataSetAdd = std::move(pendingSort_.rows);
    pendingSort_ = {};
    model_->SetDataset(DataSetAdd);
    addrows(knownRows());
    if (following())
        follow_->start();
    list_->scrollToTop();
    iLastScrollpos = ScrollPosition();
    showSortIndicator();
    // Painted now: the wait for the whole order may keep the event loop a while.
    list_->viewport()->repaint();
}

ADFWindowDetails::ShownList ADFWindowDetails::shownList() const
{
    const QModelIndex current = list_->currentIndex();
    return {DataSetAdd,
            iRowShowCount,
            iLastScrollpos,
            sortColumn_,
            sortDescending_,
            list_->verticalScrollBar()->value(),
            list_->horizontalScrollBar()->value(),
            current.row(),
            current.column(),
            list_->selectionModel() && list_->selectionModel()->isRowSelected(current.row(), {})};
}

void ADFWindowDetails::restore(const ShownList &shown)
{
    sortColumn_ = shown.sortColumn;
    sortDescending_ = shown.sortDescending;
    showSortIndicator();
    if (DataSetAdd == shown.rows)
        return;
    DataSetAdd = shown.rows;
    model_->SetDataset(DataSetAdd);
    addrows(shown.loaded);
    if (following())
        follow_->start();
    else
        follow_->stop();
    // Laid out now, so that the scroll bars take their old positions.
    list_->doItemsLayout();
    if (shown.currentRow >= 0) {
        const QModelIndex current = model_->index(shown.currentRow, shown.currentColumn);
        list_->selectionModel()->setCurrentIndex(
            current, shown.selected ? QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows
                                    : QItemSelectionModel::NoUpdate);
    }
    list_->verticalScrollBar()->setValue(shown.top);
    list_->horizontalScrollBar()->setValue(shown.left);
    iLastScrollpos = shown.lastScrollpos;
}

void ADFWindowDetails::showSortIndicator()
{
    list_->horizontalHeader()->setSortIndicator(sortColumn_, sortDescending_ ? Qt::DescendingOrder
                                                                             : Qt::AscendingOrder);
}

void ADFWindowDetails::LBdetails_DoubleClick(int row, int column)
{
    if (!DataSetAdd || row < 0 || row >= iRowShowCount || column < 0)
        return;
    const std::string h = Heading(column).toStdString();
    const std::string v = CellText(row, column).toStdString();
    if (platform::EqualsCI(h, "PartyIBAN")) {
        if (!v.empty())
            Fendrix::ShowIBAN(v);
    } else if (platform::EqualsCI(h, "BookgDt") || platform::EqualsCI(h, "ValDt")) {
        if (platform::EqualsCI(Heading(0).toStdString(), "Weekdag"))
            Fendrix::Showweekdaytransactions(platform::Left(CellText(row, 0).toStdString(), 1), h);
    } else if (platform::EqualsCI(h, "Getal")) {
        if (!v.empty())
            Fendrix::ShowGetalfreqentie(int64_t(std::trunc(platform::Val(v))), false);
    } else if (platform::EqualsCI(h, "amnt")) {
        if (!v.empty())
            Fendrix::ShowAMNT(v);
    }
}
