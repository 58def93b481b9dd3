#include "bankjob/StatusBANK.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "bankjob/BankJob.h"
#include "bankjob/JobMessages.h"
#include "bankjob/WindowError.h"
#include "platform/db.h"
#include "platform/text.h"
#include "platform_ui/ui.h"
#include "statements/CAMTMT940.h"

int StatusBANK::tickMs_ = 1500;
int StatusBANK::endWaitMs_ = 1000;
int StatusBANK::notRecognisedWaitMs_ = 2000;
int StatusBANK::stillWaitingMs_ = 3000;

namespace {

bool isImportType(const std::string &t)
{
    using namespace CAMTMT940;
    return t == kTypeCAMT || t == kTypeOFX || t == kTypeMT940 || t == kTypeCODA;
}

bool isExportCode(const std::string &t)
{
    using namespace CAMTMT940;
    return t == kTypeCAMT || t == kTypeOFX || t == kTypeMT940 || t == kExportXLSX ||
           t == kExportHTML;
}

QLabel *makeLabel(QWidget *parent, const char *text, int x, int y, int w, int h, bool bold,
                  Qt::Alignment align)
{
    auto *l = new QLabel(QString::fromUtf8(text), parent);
    l->setGeometry(x, y, w, h);
    QFont f = l->font();
    f.setBold(bold);
    l->setFont(f);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

} // namespace

void StatusBANK::SetTimings(int tickMs, int endWaitMs, int notRecognisedWaitMs, int stillWaitingMs)
{
    tickMs_ = tickMs;
    endWaitMs_ = endWaitMs;
    notRecognisedWaitMs_ = notRecognisedWaitMs;
    stillWaitingMs_ = stillWaitingMs;
}

StatusBANK::StatusBANK() : OpenOnce(platform::MainWindow())
{
    Layout();
    CreateControls();
}

StatusBANK::~StatusBANK()
{
    thread_.RequestStop();
    thread_.Join();
}

int StatusBANK::ShowModal()
{
    int r = exec();
    Forget(this);
    deleteLater();
    return r;
}

void StatusBANK::Layout()
{
    setWindowTitle(QString::fromStdString(JobMessages::Text(JobMessages::kStatusTitle)));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(472, 220);
    setModal(true);
}

void StatusBANK::CreateControls()
{
    CreateControls0();
}

void StatusBANK::CreateControls0()
{
    pbAnnuleren_ = new QPushButton(QStringLiteral("Annuleren"), this);
    pbAnnuleren_->setGeometry(381, 179, 80, 22);
    pbAnnuleren_->setDefault(true); // Return cancels as well
    pb_ = new QProgressBar(this);
    pb_->setGeometry(20, 131, 432, 29);
    pb_->setRange(0, 100);
    pb_->setValue(0);
    pb_->setTextVisible(false);
    lbStatus_ = makeLabel(this, "Huidige proces", 20, 8, 100, 20, true, Qt::AlignLeft);
    lbStatinfo_ = makeLabel(this, " ", 20, 40, 432, 20, false, Qt::AlignLeft);
    lbVantot_ = makeLabel(this, "0 / 0", 140, 99, 193, 20, true, Qt::AlignHCenter);
    timer_.setInterval(tickMs_);
    timer_.setSingleShot(false);
    lbBestand_ = makeLabel(this, "Bestand", 28, 180, 100, 20, true, Qt::AlignLeft);
    lbFileStatus_ = makeLabel(this, "0 / 0", 186, 180, 100, 20, true, Qt::AlignHCenter);

    connect(pbAnnuleren_, &QPushButton::clicked, this, &StatusBANK::PBannuleren_Action);
    connect(&timer_, &QTimer::timeout, this, &StatusBANK::ADFtimer_Action);
}

void StatusBANK::Event_Open()
{
    using namespace CAMTMT940;
    const int64_t x = iBANKSCRxtop, y = iBANKSCRytop, w = iBANKSCRwidth, h = iBANKSCRheight;
    if (x > 0 && y > 0 && w > 0 && h > 0)
        move(platform::CentredCoordinate(int(x), int(w), width()),
             platform::CentredCoordinate(int(y), int(h), height()));
    targetExisted_ = !fBankFiles.empty() && fBankFiles[0].Exists();
    if (platform::EqualsCI(sBANKactie.Get(), "READ")) {
        // From the first picture on, the counter says how much there is to read.
        importBytes_ = 0;
        for (const platform::FolderItem &f : fBankFiles)
            importBytes_ += std::max<int64_t>(0, f.Length());
        lbStatinfo_->setText(QStringLiteral("Start inlezen bankbestand"));
        lbVantot_->setText(QString::fromStdString(importCounter(0, 0, 0)));
        lbFileStatus_->setText(QString::fromStdString(
            CounterText(fBankFiles.empty() ? 0 : 1, int64_t(fBankFiles.size()))));
    }
    thread_.Start([this] { ThreadADF_Run(); });
}

void StatusBANK::ThreadADF_Run()
{
    CAMTMT940::SetStopFlag(&thread_.StopFlag());
    BankJob job([this] { switchTimerOn(); });
    job.Run();
    report_ = job.Report();
    exportWarning_ = job.ExportWarning();
    CAMTMT940::SetStopFlag(nullptr);
    // Even a job that called no reader or writer gets its end seen.
    switchTimerOn();
}

void StatusBANK::switchTimerOn()
{
    // From the worker: the timer belongs to the main thread.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The first tick of the phase at once, not a period later.
            if (!ending_ && !timer_.isActive())
                timer_.start(0);
        },
        Qt::QueuedConnection);
}

double StatusBANK::ProgressPercent(int64_t current, int64_t total)
{
    if (total <= 0)
        return 0.0;
    double p = double(current) / double(total) * 100.0;
    return std::clamp(p, 0.0, 100.0);
}

std::string StatusBANK::NotRecognisedText(const std::vector<platform::FolderItem> &files,
                                          size_t index, bool replaced)
{
    using JobMessages::Text;
    std::string text = Text(JobMessages::kNotRecognised);
    const std::string dataSet =
        "\n\n" + Text(replaced ? JobMessages::kReplaced : JobMessages::kUnchanged);
    if (index >= files.size())
        return text + dataSet;
    text += "\n\n" + platform::ShownText(files[index].Name(), 120);
    const size_t after = files.size() - index - 1;
    if (after == 0)
        return text + dataSet;
    text +=
        "\n\n" + Text(after == 1 ? JobMessages::kThisFileNotRead : JobMessages::kTheseFilesNotRead);
    // A long selection is named in part; the message box must fit the screen.
    const size_t named = after > 12 ? 10 : after;
    for (size_t k = index + 1; k <= index + named; ++k)
        text += "\n" + platform::ShownText(files[k].Name(), 120);
    if (named < after)
        text += "\n" + JobMessages::WithNumber(JobMessages::kAndMoreFiles, int64_t(after - named));
    return text + dataSet;
}

std::string StatusBANK::CounterText(int64_t a, int64_t b)
{
    return platform::IntText(a) + " / " + platform::IntText(b);
}

std::string StatusBANK::ByteCounterText(double percent, int64_t total)
{
    total = std::max<int64_t>(total, 0);
    const int64_t unit = total >= 10'000'000 ? 1'000'000 : total >= 10'000 ? 1000 : 1;
    const char *name = unit == 1'000'000 ? " MB" : unit == 1000 ? " kB" : " B";
    const double part = std::clamp(percent, 0.0, 100.0) / 100.0 * double(total);
    // Whole units, the part rounded down: the counter never runs ahead of the bar.
    const int64_t whole = (total + unit / 2) / unit;
    return CounterText(std::min(int64_t(part) / unit, whole), whole) + name;
}

std::string StatusBANK::importCounter(double percent, int64_t current, int64_t total) const
{
    const int64_t bytes =
        CAMTMT940::iJOBbytesTotal > 0 ? int64_t(CAMTMT940::iJOBbytesTotal) : importBytes_;
    return bytes > 0 && percent >= 0 ? ByteCounterText(percent, bytes)
                                     : CounterText(current, total);
}

void StatusBANK::ADFtimer_Action()
{
    using namespace CAMTMT940;
    if (timer_.interval() != tickMs_)
        timer_.setInterval(tickMs_);
    if (ending_)
        return;
    // The job has ended only when the worker's run is over; a reader's done
    // flag also reads true between two files and during the summary.
    const bool finished = thread_.Finished();
    const std::string status = sBANKstatus.Get();
    const std::string kind = sBANKactie.Get();
    const std::string type = sBANKtype.Get();
    const bool reading = platform::EqualsCI(kind, "READ");
    const bool writing = platform::EqualsCI(kind, "WRITE");
    // An import counts its files, an export the statements it has written.
    if (reading || writing)
        lbFileStatus_->setText(
            QString::fromStdString(CounterText(iBANKfileCurrent, iBANKfileCount)));
    // An unrecognised file is reported even when the "Klaar" of the file
    // before it has already set "FINISH".
    if (reading && type == kTypeUnknown) {
        if (finished)
            notRecognisedSequence();
        return;
    }
    if (platform::EqualsCI(status, "FINISH") && finished) {
        endSequence();
        return;
    }
    const bool valid = reading ? isImportType(type) : writing && isExportCode(type);
    if ((valid && bBANKklaar) || finished) {
        doneDisplay();
        return;
    }
    if (!valid)
        return;

    auto show = [this](const char *text, const std::string &counter, double progress) {
        lbStatinfo_->setText(QString::fromUtf8(text));
        lbVantot_->setText(QString::fromStdString(counter));
        pb_->setValue(int(progress));
    };
    const int64_t cur = iBANKcurrent, tot = iBANKtotal;
    // An import's bar follows the bytes of all its files; without them, the
    // bytes of the file, or its entries of those it announced.
    const int64_t bytes = iBANKbytesTotal;
    const double job = reading ? importProgress() : -1;
    const double progress = job >= 0                ? job
                            : tot <= 0 && bytes > 0 ? ProgressPercent(iBANKbytesRead, bytes)
                                                    : ProgressPercent(cur, tot);
    if (reading) {
        // The counter says what the bar counts.
        if (platform::EqualsCI(status, "START"))
            show("Start inlezen bankbestand", importCounter(job >= 0 ? job : 0, 0, 0),
                 job >= 0 ? job : 0);
        else if (platform::EqualsCI(status, "TRAN"))
            show(type == kTypeCAMT || type == kTypeOFX ? "Lezen van bankmutaties"
                                                       : "Analyseren en omzetten regels",
                 importCounter(job >= 0 ? progress : -1, cur, tot), progress);
    } else {
        if (platform::EqualsCI(status, "HEAD"))
            show("Header aanmaken", "0 / 0", 0);
        else if (platform::EqualsCI(status, "SQL"))
            show("Gegevens voorbereiden database", "0 / 0", 0);
        else if (platform::EqualsCI(status, "TRAN"))
            show("Transactieregels wegschrijven", CounterText(cur, tot), ProgressPercent(cur, tot));
    }
}

double StatusBANK::importProgress()
{
    // Never back: a tick may read the job state between a file's end and the next.
    const double job = BankJob::ImportPercent();
    if (job < 0)
        return job;
    importShown_ = std::max(importShown_, job);
    return importShown_;
}

void StatusBANK::doneDisplay()
{
    lbStatinfo_->setText(QStringLiteral("Klaar"));
    // Between two files of an import the bar stays where the import is.
    const bool between = platform::EqualsCI(CAMTMT940::sBANKactie.Get(), "READ") &&
                         !thread_.Finished() && BankJob::ImportPercent() >= 0;
    const double bar = between ? importProgress() : 100;
    pb_->setValue(int(bar));
    pb_->repaint();
    const int64_t tot = CAMTMT940::iBANKtotal;
    const bool importing = platform::EqualsCI(CAMTMT940::sBANKactie.Get(), "READ");
    lbVantot_->setText(
        QString::fromStdString(importing ? importCounter(bar, tot, tot) : CounterText(tot, tot)));
    if (platform::EqualsCI(CAMTMT940::sBANKactie.Get(), "WRITE"))
        lbFileStatus_->setText(QString::fromStdString(
            CounterText(CAMTMT940::iBANKfileCurrent, CAMTMT940::iBANKfileCount)));
    CAMTMT940::sBANKstatus.Set("FINISH");
}

void StatusBANK::endSequence()
{
    closeAfter(endWaitMs_, false);
}

void StatusBANK::notRecognisedSequence()
{
    closeAfter(notRecognisedWaitMs_, true);
}

void StatusBANK::closeAfter(int waitMs, bool notRecognised)
{
    ending_ = true;
    CAMTMT940::sBANKstatus.Clear();
    timer_.stop();
    // The wait runs on the event loop, so the window keeps painting.
    QTimer::singleShot(waitMs, this, [this, notRecognised] {
        closeByProgram();
        if (notRecognised)
            platform::dialogs().Message(
                platform::MessageKind::Warning, JobMessages::Text(JobMessages::kStatusTitle),
                NotRecognisedText(CAMTMT940::fBankFiles, size_t(CAMTMT940::iBANKfileCurrent - 1),
                                  report_.Replaced()));
        // What the import kept goes after its errors, or stands alone.
        const std::string summary = report_.Text();
        // Errors of the files before an unrecognised one are not lost.
        if (!CAMTMT940::sERROR.Empty()) {
            if (!summary.empty())
                CAMTMT940::AddError("\n\n" + std::string(87, '-') + "\n\n" + summary);
            WindowError::Instance()->ShowModal();
            CAMTMT940::sERROR.Clear();
        } else if (!summary.empty()) {
            platform::dialogs().Message(platform::MessageKind::Information,
                                        JobMessages::Text(JobMessages::kStatusTitle), summary);
        } else if (!exportWarning_.empty()) {
            platform::dialogs().Message(platform::MessageKind::Warning,
                                        JobMessages::Text(JobMessages::kStatusTitle),
                                        exportWarning_);
        }
    });
}

void StatusBANK::PBannuleren_Action()
{
    if (ending_)
        return;
    ending_ = true;
    timer_.stop();
    // The worker stops at its next checkpoint and undoes its open work. The
    // window never blocks on it: a worker stuck in a system call would freeze
    // the program.
    thread_.RequestStop();
    stopRequested_.start();
    waitForStop();
}

void StatusBANK::waitForStop()
{
    if (!thread_.Finished()) {
        if (stopRequested_.elapsed() >= stillWaitingMs_)
            lbStatinfo_->setText(QString::fromUtf8(JobMessages::kStillWaiting));
        QTimer::singleShot(20, this, &StatusBANK::waitForStop);
        return;
    }
    thread_.Join();
    cancelled();
}

void StatusBANK::cancelled()
{
    using namespace CAMTMT940;
    // A cancelled import has removed the database it was building; the
    // loaded data set stays.
    if (!platform::EqualsCI(sBANKactie.Get(), "READ") && !targetExisted_ && !fBankFiles.empty() &&
        fBankFiles[0].Exists()) {
        // A target that this export created is partial; an older one stays.
        fBankFiles[0].Delete();
    }
    closeByProgram();
}

void StatusBANK::closeByProgram()
{
    closingByProgram_ = true;
    timer_.stop();
    done(QDialog::Accepted);
}

void StatusBANK::reject() {}

void StatusBANK::closeEvent(QCloseEvent *event)
{
    if (closingByProgram_) {
        QDialog::closeEvent(event);
        return;
    }
    // A close asked for by the user is a cancel; the window closes once the
    // worker has stopped.
    event->ignore();
    PBannuleren_Action();
}
