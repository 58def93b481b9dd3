#pragma once
// The main window: the summary box of the loaded data set, the import and
// export buttons, the export format group, the database buttons, the language
// and filter buttons and the footer. It carries the one menu bar and handles
// every menu command, and owns the timer and thread of the version check.
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AfterFirstPaint;
class QAction;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;
class RectangleControl;

namespace platform {
class WorkerThread;
}

class Hoofdscherm : public QMainWindow
{
    Q_OBJECT
  public:
    // The one main window; the first call builds it and runs its open event.
    static Hoofdscherm *Instance();
    // The main window when one exists, without creating it.
    static Hoofdscherm *Existing();
    ~Hoofdscherm() override;

    // Controls, found by name among the window's controls (nullptr when absent).
    RectangleControl *RectangleBodem() const;
    QLabel *LBbodem() const;
    RectangleControl *RRecHuidigeADF() const;
    QLabel *LBcurrentFile() const;
    QLabel *LBfilteractief() const;
    QPushButton *PBopen() const;
    QPushButton *PBexport() const;
    QRadioButton *RBexportExcel() const;
    QLabel *LBexportopties() const;
    QRadioButton *RBexportCAMT() const;
    QToolButton *BBtaal() const;
    QTimer *TimerUpdate() const;
    platform::WorkerThread *ThreadUpdate() const;
    QPushButton *PBdeleteDB() const;
    QPushButton *PBswap() const;
    QRadioButton *RBexportHTML() const;
    QToolButton *BevelBfilter() const;
    QRadioButton *RBexportOFX() const;
    QRadioButton *RBexportMT940() const;

    // Control event handlers.
    void PBopen_Action(QPushButton *button);
    void PBexport_Action(QPushButton *button);
    void BBtaal_Action(QToolButton *button);
    void TimerUpdate_Action(QTimer *timer);
    void ThreadUpdate_Run(platform::WorkerThread *thread);
    // Asks the version check to stop and waits at most waitMs for it; false
    // when it is still busy (a name lookup or a connect is not cut short).
    bool StopUpdateCheck(int waitMs);
    void PBdeleteDB_Action(QPushButton *button);
    void PBswap_Action(QPushButton *button);
    void BevelBfilter_Action(QToolButton *button);

    // Menu items, found by name anywhere in the window's menu bar.
    QAction *MIinfo() const;
    QAction *MIinfoshow() const;
    QAction *MIinstellingen() const;
    QAction *MIsoortCAMT() const;
    QAction *MICAMT053B03() const;
    QAction *MICAMT053B02() const;
    QAction *MICAMT053B01() const;
    QAction *MIanalyse() const;
    QAction *MIGrapBijAf() const;
    QAction *MIGrapverloop() const;
    QAction *MIstreep2() const;
    QAction *MIdoubleUseIBAN() const;
    QAction *MIdayofweek() const;
    QAction *MIbenfordLaw() const;
    QAction *MIstreep3() const;
    QAction *MIsaldoRek() const;
    QAction *MItransPerPartyIBAN() const;
    QAction *MItoonTransactiesDetails() const;
    QAction *MIstreep1() const;
    QAction *MIsmartfilter() const;
    QAction *MIinfoBANKfile() const;
    QAction *FileMenu() const;
    QAction *FileQuit() const;
    QAction *UntitledSeparator() const;
    QAction *MimportDatabase() const;
    QAction *MexportDatabase() const;

    // Start-up work of the program; runs once, before the window is first shown.
    // What the first picture does not need (the start's records in the
    // settings, the version check) waits for the window's first paint.
    void Event_Open();
    // Runs now the start-up work that waits for the first paint, when it has
    // not run yet.
    void FinishStartUp();
    // True while start-up work waits for the first paint.
    bool StartUpPending() const;

    // NOLINTBEGIN(bugprone-reserved-identifier): menu handlers are named after their item.
    bool _MIinfoshow_Action();
    bool _MItoonTransactiesDetails_Action();
    bool _MItransPerPartyIBAN_Action();
    bool _MimportDatabase_Action();
    bool _MexportDatabase_Action();
    bool _MIsaldoRek_Action();
    bool _MIinfoBANKfile_Action();
    bool _MIdayofweek_Action();
    bool _MIGrapverloop_Action();
    bool _MIbenfordLaw_Action();
    bool _FileQuit_Action();
    bool _MIsmartfilter_Action();
    bool _MIdoubleUseIBAN_Action();
    bool _MICAMT053B01_Action();
    bool _MICAMT053B02_Action();
    bool _MICAMT053B03_Action();
    bool _MIGrapBijAf_Action();
    // NOLINTEND(bugprone-reserved-identifier)

    // True for the framework events this class handles itself.
    bool IsEventImplemented(const std::string &name) const;
    // Brings the summary line and the filter choices in line with data.sqlite,
    // and words the filter line anew while a main filter is in force.
    void updateFileOpen();

    // Names of the menu items with a registered handler, in registration order.
    std::vector<std::string> MenuHandlerNames() const;

  protected:
    void showEvent(QShowEvent *e) override;

  private:
    Hoofdscherm();
    void Layout();
    void CreateControls();
    void _CreateControls0(); // NOLINT(bugprone-reserved-identifier)
    void AddMenuHandlers();
    void registerMenuHandler(const char *itemName, bool (Hoofdscherm::*handler)());
    void showStartUpMessage(const std::string &text);
    // True when it made the account entries anew from the data set.
    bool refreshSummary();
    // Sets the summary line held back for fitting, if any.
    void fitSummary();

    // What the open event read for the records of the start.
    struct StartRecord
    {
        std::string lastLog;       // the stored last start, empty when none
        std::string stamp;         // this start
        std::string storedVersion; // the stored program version
    };
    void afterTheFirstPaint();
    void recordStart(const StartRecord &record);
    void startUpdateCheck();

    std::optional<StartRecord> pendingRecord_;
    // The summary line read by the open event, fitted to its label when the
    // window is first shown (or its start-up is finished), not before.
    struct Summary
    {
        std::string lead, accounts, count;
    };
    std::optional<Summary> unfittedSummary_;
    bool fitLater_ = false;
    AfterFirstPaint *afterFirstPaint_ = nullptr;

    std::unique_ptr<platform::WorkerThread> threadUpdate_;
    std::vector<std::string> menuHandlerNames_;
    std::vector<QMetaObject::Connection> menuConnections_;
};
