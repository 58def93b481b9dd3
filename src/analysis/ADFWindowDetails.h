#pragma once
// The result window: one Dataset as a list, loaded in blocks of 30000 rows
// as the user scrolls (a table that reads its rows when shown, LazyDataset,
// holds none and is listed whole), with a counter, an optional explanatory
// text, a close button and a save button. Callers hand it over through the
// shared module (Dshare, sInstruct "1", sWindowName, bMainFilterApplies,
// optionally sExtraInfo), create a new window and show it modally; result
// windows nest.
#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/ResultCommands.h"
#include "shared/Dataset.h"

class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;
class ResultListModel;
class ResultWindowFrame;
class LazyDataset;
class WindowSTATUSgeneral;

class ADFWindowDetails : public QDialog
{
    Q_OBJECT
  public:
    // Runs the opening step, which takes the hand-over values.
    explicit ADFWindowDetails(QWidget *parent = nullptr);
    ~ADFWindowDetails() override;

    DatasetRef DataSetAdd;
    int64_t iRowClick = 0;
    int64_t iColClick = 0;
    std::vector<int64_t> iHead;
    int64_t iRowBasicADD = 30000;
    int64_t iLastdata = 0;
    int64_t iRowShowCount = 0;
    int64_t iLastScrollpos = 0;

    // Controls.
    QTableView *LBdetails() const { return list_; }
    QPushButton *PBok() const;
    QPushButton *PBopslaanODS() const;
    QWidget *RoundRectangleShow() const;
    QLabel *LBshowed() const;
    QLabel *LBnrShows() const;
    QWidget *RoundRecEXTRA() const;
    QLabel *LBextra() const;

    // Handlers.
    void LBdetails_ConstructContextualMenu(QMenu *menu);
    void LBdetails_ContextualMenuAction(const QString &itemText);
    void LBdetails_DoubleClick(int row, int column);
    void LBdetails_CellClick(int row, int column);
    void PBok_Action();
    void PBopslaanODS_Action();
    void Event_Open();
    void Event_Resized();
    void Event_Close();

    void Showdata();
    void addrows(int64_t n);
    void showTotalRow();
    void sumCols();
    void SearchINdataSet(const std::string &term);
    void QuickFilterdataSet(const std::string &value, int64_t column);
    // A transaction list shows its first rows while the others are read:
    // waits for them and lists them all (each command does so first). The
    // wait runs under the status window, shown after showAfterMs as
    // runShowingWork does; false after its Cancel, the list as it was.
    bool ListAllRows(int showAfterMs = -1);
    // A click on a column heading: the rows sorted on that column, ascending,
    // and on a second click descending; rows of equal cells keep the order
    // they were shown in (a stable sort). The heading shows the sort. A
    // transaction list shows the first screen of the sort while the rest is
    // read under the status window; its Cancel leaves the list as it was.
    void SortOnColumn(int column);
    // The column sorted on (-1 none) and whether descending.
    int SortColumn() const { return sortColumn_; }
    bool SortDescending() const { return sortDescending_; }

    // The list's column widths as set up, such as "250,90,100".
    const std::string &ColumnWidths() const { return widths_; }
    // The display text of a loaded cell and a column heading (from 0).
    QString CellText(int64_t row, int64_t column) const;
    QString Heading(int64_t column) const;
    // The list's top visible row.
    int64_t ScrollPosition() const;
    // How long a resize must rest before the size is stored (tests shorten it).
    static void SetResizeSettleMs(int ms);

  protected:
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

  private:
    void scrolled();
    // A transaction list whose rows are still being read, or nullptr.
    LazyDataset *following() const;
    // Rows of the data set known so far.
    int64_t knownRows() const;
    // The rows read since the last tick join the list.
    void followRows();
    // Waits for f's order under the status window, as ListAllRows does.
    bool waitForOrder(LazyDataset &f, int showAfterMs);

    // What a Cancel of a sort puts back.
    struct ShownList
    {
        DatasetRef rows;
        int64_t loaded = 0, lastScrollpos = 0;
        int sortColumn = -1;
        bool sortDescending = false;
        int top = 0, left = 0, currentRow = -1, currentColumn = -1;
        bool selected = false;
    };
    // A sort of a transaction list: its first screen first (see SortOnColumn).
    void sortAhead(const std::shared_ptr<LazyDataset> &list, int column, bool descending);
    // The sort whose first screen is read becomes the list.
    void showPendingSort();
    ShownList shownList() const;
    void restore(const ShownList &shown);

    void copyAllRows();
    void copyRow();
    void copyCell();
    using Work = std::function<void(WindowSTATUSgeneral &)>;
    // Runs work on the general status window's worker, which shows with its
    // Cancel once the work has taken showAfterMs (below 0: 0.3 s); false
    // after Cancel. A database failure is said and answers false too.
    bool runShowingWork(const Work &work, int showAfterMs = -1);
    void derive(const std::function<DatasetRef(const ResultCommands::Progress &)> &make,
                const std::string &name);
    void failed(const std::string &message);
    void showSortIndicator();

    QTableView *list_ = nullptr;
    ResultListModel *model_ = nullptr;
    std::unique_ptr<ResultWindowFrame> frame_;
    std::string widths_;
    QTimer *follow_ = nullptr;
    int sortColumn_ = -1;
    bool sortDescending_ = false;
    // A sort whose first screen is not shown yet.
    struct PendingSort
    {
        std::shared_ptr<LazyDataset> rows;
        int column = -1;
        bool descending = false;
    } pendingSort_;
    // The main filter made the rows shown (the hand-off's bMainFilterApplies).
    bool mainFilterApplies_ = true;
};
