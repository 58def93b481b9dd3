#pragma once
// The database swap window: saves the loaded statement database as a named
// copy, puts a saved copy in its place, or deletes one. Modal; one instance
// at a time; closing it destroys it.
#include <QDialog>

#include <cstdint>
#include <functional>

#include "platform_ui/OpenOnce.h"
#include "platform_ui/SingleWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class SWAPwindow : public platform::OpenOnce<QDialog>, public platform::SingleWindow<SWAPwindow>
{
    Q_OBJECT

  public:
    QTreeWidget *LBswapFiles() const { return lbSwapFiles_; }
    QPushButton *PBaddSWAP() const { return pbAdd_; }
    QPushButton *PBchooseSWAP() const { return pbChoose_; }
    QPushButton *PBdeleteSWAP() const { return pbDelete_; }
    QLabel *LBnaam() const { return lbNaam_; }
    QLineEdit *TFnaam() const { return tfNaam_; }
    QPushButton *PBannuleren() const { return pbAnnuleren_; }

    void PBaddSWAP_Action();
    void PBchooseSWAP_Action();
    void PBdeleteSWAP_Action();
    void PBannuleren_Action();
    // Refills the list from table Swap.
    void UpdateLBswapFiles();

    // Long work of the window (putting a chosen copy in place). It tells
    // progress the step it is at of the steps there are, now and then, and
    // stops when progress answers true.
    using Progress = std::function<bool(int64_t step, int64_t steps)>;
    using Work = std::function<void(const Progress &progress)>;
    // Runs work under a status window with Cancel, shown from its start;
    // false when the user cancelled. The program sets the general status
    // window; without one the work runs here and cannot be cancelled.
    using WorkRunner = std::function<bool(const Work &work)>;
    static void SetWorkRunner(WorkRunner runner);

  private:
    friend class platform::SingleWindow<SWAPwindow>;
    SWAPwindow();
    void Event_Open() override;
    QTreeWidget *lbSwapFiles_;
    QPushButton *pbAdd_;
    QPushButton *pbChoose_;
    QPushButton *pbDelete_;
    QLabel *lbNaam_;
    QLineEdit *tfNaam_;
    QPushButton *pbAnnuleren_;
};
