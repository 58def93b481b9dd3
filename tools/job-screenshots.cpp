// Takes pictures of what an import says at its end, in each interface
// language: the error window after a cut file among three (its error, then
// which files were stored and which not), the message box of an import
// that brought a statement a second time, the warning of a camt.053 export
// of that data set, whose doubled statement does not add up, and the box of
// a file that is no statement file, the export's save dialog, and the
// refusal of an OFX export whose account is longer than OFX holds. Each
// import is started from the main window's Open button, the export from its
// Export button, against a fresh home.
//
// Usage: saldivo-job-screenshots <output folder>
#include "ScreenshotRun.h"
#include "bankjob/WindowError.h"
#include "platform_ui/ui.h"
#include "shell/Hoofdscherm.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Qt's dialogs, but the open dialog answers with the files of the picture.
class ChosenFiles : public platform::Dialogs
{
  public:
    explicit ChosenFiles(std::unique_ptr<platform::Dialogs> qt) : qt_(std::move(qt)) {}
    std::deque<std::vector<fs::path>> answers;
    std::optional<fs::path> saveAs; // the export's target, where set

    void Message(platform::MessageKind kind, const std::string &title,
                 const std::string &text) override
    {
        qt_->Message(kind, title, text);
    }
    bool Question(const std::string &title, const std::string &text, const std::string &ok,
                  const std::string &cancel) override
    {
        return qt_->Question(title, text, ok, cancel);
    }
    std::vector<fs::path> OpenFiles(const std::string &, const fs::path &,
                                    const std::vector<platform::FileType> &, bool) override
    {
        if (answers.empty())
            return {};
        std::vector<fs::path> files = answers.front();
        answers.pop_front();
        return files;
    }
    std::optional<fs::path> SaveFile(const std::string &title, const fs::path &folder,
                                     const std::string &name,
                                     const std::vector<platform::FileType> &types) override
    {
        if (saveAs)
            return saveAs;
        return qt_->SaveFile(title, folder, name, types);
    }

  private:
    std::unique_ptr<platform::Dialogs> qt_;
};

const char *const kCamt =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt>\n"
    "<GrpHdr><MsgId>JAN</MsgId></GrpHdr><Stmt><Id>2024-01</Id><ElctrncSeqNb>1</ElctrncSeqNb>\n"
    "<Acct><Id><IBAN>NL91ABNA0417164300</IBAN></Id><Ccy>EUR</Ccy></Acct>\n"
    "<Ntry><Amt Ccy=\"EUR\">1150.00</Amt><CdtDbtInd>DBIT</CdtDbtInd>\n"
    "<BookgDt><Dt>2024-01-02</Dt></BookgDt></Ntry>\n"
    "<Ntry><Amt Ccy=\"EUR\">2450.75</Amt><CdtDbtInd>CRDT</CdtDbtInd>\n"
    "<BookgDt><Dt>2024-01-25</Dt></BookgDt></Ntry>\n"
    "</Stmt></BkToCstmrStmt></Document>\n";

const char *const kMt940 = ":20:940S240301\n:25:NL20INGB0001234567\n:28C:3\n"
                           ":60F:C240229EUR12800,00\n:61:240301C84,35NTRFNONREF\n"
                           ":86:Albert Heijn\n:62F:C240301EUR12884,35\n";

fs::path write(const fs::path &folder, const std::string &name, const std::string &bytes)
{
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return folder / name;
}

} // namespace

int main(int argc, char **argv)
{
    screenshots::ScreenshotRun run("saldivo-job-screenshots");
    if (const int rc = run.Start(argc, argv))
        return rc;
    auto chosen = std::make_unique<ChosenFiles>(platform::SetDialogs(nullptr));
    ChosenFiles *files = chosen.get();
    platform::SetDialogs(std::move(chosen));

    const fs::path in = fs::path(QDir::homePath().toStdString()) / "afschriften";
    const std::string camt = kCamt;
    const std::vector<fs::path> cut = {
        write(in, "januari.xml", camt),
        write(in, "februari.xml", camt.substr(0, camt.find("<Ntry>") + 30)),
        write(in, "maart.sta", kMt940),
    };
    const std::vector<fs::path> twice = {write(in, "maart.sta", kMt940),
                                         write(in, "maart-kopie.sta", kMt940)};
    // An account of 29 characters, which OFX's ACCTID (22) cannot hold.
    std::string longAccount = kMt940;
    longAccount.replace(longAccount.find("NL20INGB0001234567"), 18, "NL20INGB0001234567LANGEREKEN");
    const std::vector<fs::path> tooLong = {write(in, "lang.sta", longAccount)};
    const std::vector<fs::path> notRecognised = {write(in, "maart.sta", kMt940),
                                                 write(in, "notities.txt", "boodschappen\n"),
                                                 write(in, "zomer.sta", kMt940)};

    bool ok = true;
    run.ForEachLanguage([&](const QString &code) {
        // The window or box the import ends with is taken and closed.
        QString name;
        QTimer grab;
        grab.setInterval(100);
        QObject::connect(&grab, &QTimer::timeout, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (auto *e = qobject_cast<WindowError *>(w)) {
                grab.stop();
                ok = screenshots::Save(e, run.File(name, code)) && ok;
                e->PBok()->click();
                grab.start();
            } else if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
                grab.stop();
                ok = screenshots::Save(dialog, run.File("export-save-dialog", code)) && ok;
                dialog->reject();
                grab.start();
            } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
                grab.stop();
                ok = screenshots::Save(box, run.File(name, code)) && ok;
                box->accept();
                grab.start();
            }
        });
        grab.start();
        name = "job-error";
        files->answers.push_back(cut);
        run.Main()->PBopen()->click();
        name = "job-summary";
        files->answers.push_back(twice);
        run.Main()->PBopen()->click();
        name = "export-warning";
        files->saveAs = in / "maart-export.xml";
        run.Main()->RBexportCAMT()->setChecked(true);
        run.Main()->PBexport()->click();
        files->saveAs.reset();
        // The save dialog itself, cancelled.
        run.Main()->RBexportOFX()->setChecked(true);
        run.Main()->PBexport()->click();
        name = "job-summary-long-account";
        files->answers.push_back(tooLong);
        run.Main()->PBopen()->click();
        name = "export-refused";
        files->saveAs = in / "lang.ofx";
        run.Main()->PBexport()->click();
        files->saveAs.reset();
        name = "job-not-recognised";
        files->answers.push_back(notRecognised);
        run.Main()->PBopen()->click();
        grab.stop();
    });
    return ok ? 0 : 1;
}
