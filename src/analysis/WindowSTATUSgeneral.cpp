#include "analysis/WindowSTATUSgeneral.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <map>
#include <thread>

#include "analysis/AnalysisMessages.h"
#include "platform/text.h"
#include "platform_ui/ui.h"
#include "shared/DECLenFUNCT.h"
#include "shared/LayoutText.h"
#include "writers/ODSwrite.h"

QPointer<WindowSTATUSgeneral> WindowSTATUSgeneral::instance_;
int WindowSTATUSgeneral::tickMs_ = 500;
int WindowSTATUSgeneral::showAfterMs_ = -1;

namespace {

std::map<int64_t, WindowSTATUSgeneral::Task> &tasks()
{
    static std::map<int64_t, WindowSTATUSgeneral::Task> t;
    return t;
}

// Task 2: the result table to a spreadsheet file.
void exportTask(WindowSTATUSgeneral &w, const platform::FolderItem &file, bool ods)
{
    w.BeginCount(w.ExportData() ? w.ExportData()->rowcount : 0);
    // A list that reads its rows when shown is written as its query gives
    // them, on this thread's own connection, never read whole first.
    w.ods->datasetIN = w.ExportData();
    w.ods->fODSfileOUT = file;
    if (ods)
        w.ods->maakODSbestand();
    else
        w.ods->XLSXcreate();
    w.Finish();
}

} // namespace

WindowSTATUSgeneral *WindowSTATUSgeneral::Instance()
{
    // A window that has closed ends with the event loop's next turn; the
    // next request, which may come before, gets a fresh one.
    if (!instance_ || instance_->closing_)
        instance_ = new WindowSTATUSgeneral();
    return instance_;
}

WindowSTATUSgeneral *WindowSTATUSgeneral::Existing()
{
    return instance_;
}

void WindowSTATUSgeneral::SetTask(int64_t code, Task task)
{
    if (task)
        tasks()[code] = std::move(task);
    else
        tasks().erase(code);
}

void WindowSTATUSgeneral::SetTickMs(int ms)
{
    tickMs_ = ms;
}

int WindowSTATUSgeneral::ShowAfterMs(int ms)
{
    const int was = showAfterMs_;
    showAfterMs_ = ms;
    return was;
}

void WindowSTATUSgeneral::Run(int64_t code, Task task, int showAfterMs)
{
    if (showAfterMs_ >= 0)
        showAfterMs = showAfterMs_;
    SetTask(code, std::move(task));
    DECLenFUNCT::iTaskprogressBar = code;
    // The window's controls are made only when it is shown: a short task
    // pays for its worker alone.
    WindowSTATUSgeneral *w = instance_ && !instance_->closing_
                                 ? instance_.data()
                                 : (instance_ = new WindowSTATUSgeneral(false)).data();
    // The window is not on screen yet: waiting here for a short task costs
    // the user less than a window that comes and goes. The worker's end
    // wakes the wait, which never waits out a period.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(showAfterMs);
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(w->endMutex_);
        ended = w->endCv_.wait_until(lock, until, [w] { return w->bodyEnded_; });
    }
    if (ended || w->thread_.Finished()) {
        w->finishWindow(true);
    } else {
        w->makeControls();
        w->showTexts();
        w->timer_->start();
        // The caller waits for the result: it comes as the task ends, not at
        // the next tick of the window's timer.
        QTimer end;
        QObject::connect(&end, &QTimer::timeout, w, [w] {
            if (w->thread_.Finished())
                w->finishWindow(true);
        });
        end.start(10);
        w->exec();
    }
    SetTask(code, {});
}

WindowSTATUSgeneral::WindowSTATUSgeneral(bool controls) : QDialog(platform::MainWindow())
{
    setObjectName("WindowSTATUSgeneral");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle("Status");
    setFixedSize(600, 252);
    setModal(true);
    if (controls)
        makeControls();
    Event_Open();
}

void WindowSTATUSgeneral::makeControls()
{
    if (timer_)
        return;
    lbStatus_ = new QLabel(" /", this);
    lbStatus_->setObjectName("LBstatus");
    lbStatus_->setGeometry(178, 50, 241, 20);
    lbStatus_->setAlignment(Qt::AlignCenter);
    bar_ = new QProgressBar(this);
    bar_->setObjectName("ProgressBaruitv");
    bar_->setGeometry(20, 106, 560, 40);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    cancel_ = new QPushButton("Annuleren", this);
    cancel_->setObjectName("PushButton1");
    cancel_->setGeometry(444, 193, 113, 20);
    cancel_->setAutoDefault(false);
    cancel_->setDefault(false);
    connect(cancel_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    timer_ = new QTimer(this);
    timer_->setObjectName("TimerUitvoer");
    timer_->setInterval(tickMs_);
    connect(timer_, &QTimer::timeout, this, [this] { TimerUitvoer_Action(); });
    lbTask_ = new QLabel(this);
    lbTask_->setObjectName("LBtaskDESC");
    lbTask_->setGeometry(20, 10, 515, 20);
    lbTask_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

WindowSTATUSgeneral::~WindowSTATUSgeneral()
{
    thread_.RequestStop();
    thread_.Join();
}

void WindowSTATUSgeneral::showTexts()
{
    cancel_->setText(QString::fromStdString(DECLenFUNCT::Tekst(207)));
    setWindowTitle(QString::fromStdString(DECLenFUNCT::Tekst(30)));
    if (task_ == 1 || task_ == 3)
        lbTask_->setText(
            QString::fromStdString(LayoutText::Or(94, "Bezig met ophalen data uit database")));
    else if (task_ == 2)
        lbTask_->setText(
            QString::fromStdString(LayoutText::Or(95, "Bezig met exporteren naar ODS/Excel")));
    else if (task_ == kListIndexTask)
        lbTask_->setText(QString::fromUtf8(AnalysisMessages::kPreparingList.data(),
                                           int(AnalysisMessages::kPreparingList.size())));
}

void WindowSTATUSgeneral::Event_Open()
{
    task_ = DECLenFUNCT::iTaskprogressBar;
    if (timer_)
        showTexts();
    iUITVfase.store(1, std::memory_order_release);

    // The hand-over values are read here, on the main thread, so the worker
    // never reads the shared module.
    auto registered = tasks().find(task_);
    if (registered != tasks().end()) {
        body_ = registered->second;
    } else if (task_ == 2) {
        exportData_ = DECLenFUNCT::Dshare;
        exportFile_ = DECLenFUNCT::Fshare;
        exportODS_ = DECLenFUNCT::bODS;
        body_ = [file = exportFile_, odsKind = exportODS_](WindowSTATUSgeneral &w) {
            exportTask(w, file, odsKind);
        };
    }
    ods = std::make_unique<ODSwrite>();
    ods->SetStopFlag(&thread_.StopFlag());
    if (timer_)
        timer_->start();
    thread_.Start([this] { THREADuitvoer_Run(); });
}

void WindowSTATUSgeneral::THREADuitvoer_Run()
{
    // Run's wait wakes when the body ends, also by an exception.
    struct Ended
    {
        WindowSTATUSgeneral &w;
        ~Ended()
        {
            {
                std::lock_guard<std::mutex> g(w.endMutex_);
                w.bodyEnded_ = true;
            }
            w.endCv_.notify_all();
        }
    } ended{*this};
    if (body_)
        body_(*this);
}

void WindowSTATUSgeneral::BeginCount(int64_t total)
{
    iUITVcount.store(0, std::memory_order_relaxed);
    iUITVtotaal.store(total, std::memory_order_relaxed);
    iUITVfase.store(2, std::memory_order_release);
}

void WindowSTATUSgeneral::Publish(DatasetRef result)
{
    std::lock_guard<std::mutex> g(resultMutex_);
    result_ = std::move(result);
    hasResult_ = true;
}

void WindowSTATUSgeneral::TimerUitvoer_Action()
{
    const int64_t phase = iUITVfase.load(std::memory_order_acquire);
    if (phase == 3 || thread_.Finished()) {
        finishWindow(true);
        return;
    }
    if (phase != 2)
        return;
    const int64_t total = iUITVtotaal.load(std::memory_order_relaxed);
    const int64_t done = task_ == 2 && ods ? ods->iRowCount.load(std::memory_order_acquire)
                                           : iUITVcount.load(std::memory_order_acquire);
    if (total < 0) {
        // A count whose total comes only at its end: the count, and a busy bar.
        lbStatus_->setText(QString::fromStdString(platform::IntText(done)));
        bar_->setRange(0, 0);
        return;
    }
    bar_->setRange(0, 100);
    lbStatus_->setText(
        QString::fromStdString(platform::IntText(done) + " / " + platform::IntText(total)));
    bar_->setValue(total > 0 ? int(double(done) / double(total) * 100) : 0);
}

void WindowSTATUSgeneral::PushButton1_Action()
{
    if (timer_)
        timer_->stop();
    thread_.RequestStop();
    finishWindow(false);
}

// Ends the window: waits for the worker, hands over the result of a task
// that ran to its end, shows a failure of the worker, and closes.
void WindowSTATUSgeneral::finishWindow(bool publish)
{
    if (closing_)
        return;
    closing_ = true;
    if (timer_)
        timer_->stop();
    thread_.Join();
    const std::string failure = thread_.FailureText();
    {
        std::lock_guard<std::mutex> g(resultMutex_);
        if (publish && failure.empty() && hasResult_)
            DECLenFUNCT::Dshare = result_;
    }
    close();
    if (publish && !failure.empty())
        platform::dialogs().Message(platform::MessageKind::Warning, "", failure);
}

void WindowSTATUSgeneral::keyPressEvent(QKeyEvent *e)
{
    // Return and Escape press no button here.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void WindowSTATUSgeneral::closeEvent(QCloseEvent *e)
{
    // The window has no close box: it closes when its task ends or by Cancel.
    if (!closing_) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
