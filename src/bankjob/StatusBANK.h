#pragma once
// The job window: runs one import or export on its worker thread and shows
// its progress from a repeating timer. It closes only when the worker has
// finished (or on Cancel), then shows the collected errors.
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>
#include <string>
#include <vector>

#include "bankjob/ImportReport.h"
#include "platform/files.h"
#include "platform/jobs.h"
#include "platform_ui/OpenOnce.h"
#include "platform_ui/SingleWindow.h"

class QLabel;
class QProgressBar;
class QPushButton;

// Instance() is the one job window, created when none is open.
class StatusBANK : public platform::OpenOnce<QDialog>, public platform::SingleWindow<StatusBANK>
{
    Q_OBJECT
  public:
    // Shows the window modally; the instance ends when it closes.
    int ShowModal();

    // Tests shorten the timer period and the waits; the logic stays the same.
    // stillWaitingMs: how long a cancel waits for the worker before the
    // window says it is still waiting.
    static void SetTimings(int tickMs, int endWaitMs, int notRecognisedWaitMs,
                           int stillWaitingMs = 3000);
    static void ResetTimings() { SetTimings(1500, 1000, 2000); }

    // Progress in per cent for the bar, kept within 0..100.
    static double ProgressPercent(int64_t current, int64_t total);
    static std::string CounterText(int64_t a, int64_t b);
    // The counter over an import's bar, which follows the bytes of all its
    // files: the part of total that percent stands for, of total, in one
    // unit (bytes, kB or MB by the size of total), such as "153 / 498 MB".
    static std::string ByteCounterText(double percent, int64_t total);
    // The message for files[index] not being recognised, in the interface
    // language: it names that file and the files after it, which were not
    // read, and says whether the loaded data set was replaced.
    static std::string NotRecognisedText(const std::vector<platform::FolderItem> &files,
                                         size_t index, bool replaced);

    QPushButton *PBannuleren() const { return pbAnnuleren_; }
    QProgressBar *PB() const { return pb_; }
    QLabel *LBstatus() const { return lbStatus_; }
    QLabel *LBstatinfo() const { return lbStatinfo_; }
    QLabel *LBvantot() const { return lbVantot_; }
    platform::WorkerThread &ThreadADF() { return thread_; }
    QTimer &ADFtimer() { return timer_; }
    QLabel *LBbestand() const { return lbBestand_; }
    QLabel *LBfileStatus() const { return lbFileStatus_; }

    void PBannuleren_Action();
    void ThreadADF_Run();
    void ADFtimer_Action();
    void Event_Open() override;

    void reject() override; // Escape does not close the job window

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    friend class platform::SingleWindow<StatusBANK>;
    StatusBANK();
    ~StatusBANK() override;
    void Layout();
    void CreateControls();
    void CreateControls0();

    void switchTimerOn();
    // BankJob::ImportPercent, never below what the bar showed before.
    double importProgress();
    // The counter for the bar's percent: the bytes it stands for when the
    // import knows the bytes of its files, else (or with a percent below 0,
    // a bar that does not follow them) the reader's count.
    std::string importCounter(double percent, int64_t current, int64_t total) const;
    void doneDisplay();
    void endSequence();
    void notRecognisedSequence();
    // Closes the window after waitMs, then shows what the job left to say:
    // the errors with the import's summary after them, or the summary alone.
    void closeAfter(int waitMs, bool notRecognised);
    void closeByProgram();
    // Polls the worker's finished flag from the event loop after a cancel,
    // then undoes the import or export.
    void waitForStop();
    void cancelled();

    static int tickMs_;
    static int endWaitMs_;
    static int notRecognisedWaitMs_;
    static int stillWaitingMs_;

    QPushButton *pbAnnuleren_ = nullptr;
    QProgressBar *pb_ = nullptr;
    QLabel *lbStatus_ = nullptr;
    QLabel *lbStatinfo_ = nullptr;
    QLabel *lbVantot_ = nullptr;
    QLabel *lbBestand_ = nullptr;
    QLabel *lbFileStatus_ = nullptr;
    QTimer timer_;
    platform::WorkerThread thread_;
    ImportReport report_;       // written by the worker before it finishes
    std::string exportWarning_; // the same

    double importShown_ = 0;
    int64_t importBytes_ = 0; // of all files, as the window opened
    bool ending_ = false;
    bool closingByProgram_ = false;
    bool targetExisted_ = false;
    QElapsedTimer stopRequested_;
};
