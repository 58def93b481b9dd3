#pragma once
// The general status window: runs one long task on its worker thread (task 1
// the smart-filter query, task 2 the export of a result, task 3 the reading
// of a report chart's data or an analysis, task 4 the wait for the
// transaction list's index) and shows a counter,
// a progress bar and a cancel button. The worker writes the progress fields;
// the 500 ms timer shows them and closes the window once the task is done.
// Cancel asks the worker to stop and waits for it; nothing is ever killed.
#include <QDialog>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/files.h"
#include "platform/jobs.h"
#include "shared/Dataset.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class ODSwrite;

class WindowSTATUSgeneral : public QDialog
{
    Q_OBJECT
  public:
    // A task body, run on the worker: it follows the task protocol below.
    using Task = std::function<void(WindowSTATUSgeneral &)>;

    // The open window, or a new one (whose opening step starts the task).
    static WindowSTATUSgeneral *Instance();
    static WindowSTATUSgeneral *Existing();
    // Sets the body of a task code (the smart filter registers task 1; tests
    // script one); an empty task restores the built-in one.
    static void SetTask(int64_t code, Task task);
    // The timer period (tests shorten it, never the logic it drives).
    static void SetTickMs(int ms);
    // Runs task under code (such as 3, reading a chart's data) and returns
    // when it has ended or the user cancelled it; the window shows only when
    // the task has not ended within showAfterMs, so a short one never flashes
    // and its window never makes its controls; the task's end wakes the wait.
    static void Run(int64_t code, Task task, int showAfterMs);
    // How long Run waits before it shows the window (tests set 0 to see it).
    static int ShowAfterMs(int ms);

    ~WindowSTATUSgeneral() override;

    // Controls.
    QLabel *LBstatus() const { return lbStatus_; }
    QProgressBar *ProgressBaruitv() const { return bar_; }
    QPushButton *PushButton1() const { return cancel_; }
    platform::WorkerThread *THREADuitvoer() { return &thread_; }
    QTimer *TimerUitvoer() const { return timer_; }
    QLabel *LBtaskDESC() const { return lbTask_; }

    void PushButton1_Action();
    void THREADuitvoer_Run();
    void TimerUitvoer_Action();
    void Event_Open();

    // Progress fields: written by the worker, read by the timer.
    std::atomic<int64_t> iUITVfase{0};
    std::atomic<int64_t> iUITVcount{0};
    std::atomic<int64_t> iUITVtotaal{0};
    // The writer of task 2; made before the worker starts, kept until the window goes.
    std::unique_ptr<ODSwrite> ods;

    // --- Task protocol (worker side) ---
    // Phase 2 with this total and a count of 0, seen by the timer as one step;
    // kUnknownTotal (any total below 0): not known before the count ends.
    static constexpr int64_t kUnknownTotal = -1;
    // The task code of the wait for the transaction list's index.
    static constexpr int64_t kListIndexTask = 4;
    void BeginCount(int64_t total);
    void CountOne() { iUITVcount.fetch_add(1, std::memory_order_release); }
    bool StopRequested() const { return thread_.StopRequested(); }
    // The result to become DECLenFUNCT::Dshare when the task ends (not after Cancel).
    void Publish(DatasetRef result);
    // Phase 3: the task is done; its result is complete.
    void Finish() { iUITVfase.store(3, std::memory_order_release); }

    // The task code and inputs, taken from the shared module when the window opens.
    int64_t TaskCode() const { return task_; }
    DatasetRef ExportData() const { return exportData_; }

  protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

  private:
    explicit WindowSTATUSgeneral(bool controls = true);
    // The controls of a window that shows; Run makes them only then.
    void makeControls();
    void showTexts();
    void finishWindow(bool publish);

    static QPointer<WindowSTATUSgeneral> instance_;
    static int tickMs_;
    static int showAfterMs_;

    QLabel *lbStatus_ = nullptr;
    QProgressBar *bar_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QTimer *timer_ = nullptr;
    QLabel *lbTask_ = nullptr;
    platform::WorkerThread thread_;

    int64_t task_ = 0;
    DatasetRef exportData_;
    platform::FolderItem exportFile_;
    bool exportODS_ = false;
    Task body_;
    std::mutex resultMutex_;
    DatasetRef result_;
    bool hasResult_ = false;
    bool closing_ = false;
    std::mutex endMutex_;
    std::condition_variable endCv_;
    bool bodyEnded_ = false;
};
