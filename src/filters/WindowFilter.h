#pragma once
// The main-filter window: the accounts to keep (ticked in a list) and an
// optional booking-date range. OK writes DECLenFUNCT::sMainFilter, the date
// option, the range and the main window's filter line; Cancel writes none of
// them. Left only through its two buttons; Return and Escape press neither.
#include <QDialog>

#include "platform_ui/OpenOnce.h"
#include "platform_ui/SingleWindow.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class DatepickField;

class WindowFilter : public platform::OpenOnce<QDialog>, public platform::SingleWindow<WindowFilter>
{
    Q_OBJECT
    friend class platform::SingleWindow<WindowFilter>;

  public:
    ~WindowFilter() override;

    QLabel *LBfilterIBAN() const { return lbFilterIBAN_; }
    QTableWidget *LBiban() const { return lbIban_; }
    QCheckBox *CBdatum() const { return cbDatum_; }
    QLabel *LBstartdd() const { return lbStart_; }
    DatepickField *DatepickFieldStart() const { return start_; }
    QLabel *LBeinddd() const { return lbEind_; }
    DatepickField *DatepickFieldEind() const { return eind_; }
    QPushButton *PBannuleren() const { return pbAnnuleren_; }
    QPushButton *PBok() const { return pbOk_; }

    void PBok_Action();
    void PBannuleren_Action();
    // A click on a cell (row and column from 0); false lets the list go on.
    bool LBiban_CellClick(int row, int column);
    // A click on a heading: true, so the rows are never re-sorted.
    bool LBiban_SortColumn(int column);
    void CBdatum_Action();
    void FilterUpdate();
    // The main window's filter line: the filter in force as a person reads
    // it, with as many accounts named as the line's width holds; empty while
    // the filter restricts nothing.
    static void ShowFilterLine();

  protected:
    void Event_Open() override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

  private:
    WindowFilter();
    void finish();

    QLabel *lbFilterIBAN_ = nullptr;
    QTableWidget *lbIban_ = nullptr;
    QCheckBox *cbDatum_ = nullptr;
    QLabel *lbStart_ = nullptr;
    DatepickField *start_ = nullptr;
    QLabel *lbEind_ = nullptr;
    DatepickField *eind_ = nullptr;
    QPushButton *pbAnnuleren_ = nullptr;
    QPushButton *pbOk_ = nullptr;
    bool closing_ = false;
};
