// The main window's buttons and menu commands (the database file commands are
// in DatabaseTransferCommands.cpp, the summary in DataSetSummary.cpp).
#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <functional>

#include "analysis/Fendrix.h"
#include "analysis/FendrixShow.h"
#include "analysis/WindowSTATUSgeneral.h"
#include "bankjob/BankDialogs.h"
#include "extras/SWAPwindow.h"
#include "extras/info.h"
#include "filters/Filter.h"
#include "filters/WindowFilter.h"
#include "platform_ui/ui.h"
#include "reports/BANKWindowGraphic.h"
#include "shared/DECLenFUNCT.h"
#include "shell/Hoofdscherm.h"
#include "statements/CAMTMT940.h"
#include "statements/DatabaseTransfer.h"

namespace {

void chooseBankDialect(Hoofdscherm *w, int n)
{
    w->MICAMT053B01()->setChecked(n == 1);
    w->MICAMT053B02()->setChecked(n == 2);
    w->MICAMT053B03()->setChecked(n == 3);
    DECLenFUNCT::iBankSELECTED.store(n);
    DECLenFUNCT::SetALGEMEEN("CAMT053EXPORT", std::to_string(n));
}

// An analysis menu command: its result in a new result window under UI text
// number, or the database's message when the query failed.
void showAnalysis(const std::function<DatasetRef(std::string *)> &analysis, int64_t textNumber)
{
    DECLenFUNCT::Dshare = std::make_shared<Dataset>();
    Fendrix::ShowAnalysis(analysis, DECLenFUNCT::Tekst(textNumber));
}

// A report chart in a new chart window, shown modally.
void showChart(QWidget *owner, const char *mode, int64_t textNumber)
{
    DECLenFUNCT::sInstruct = mode;
    DECLenFUNCT::sWindowName = DECLenFUNCT::Tekst(textNumber);
    BANKWindowGraphic window(owner);
    window.exec();
}

} // namespace

void Hoofdscherm::PBopen_Action(QPushButton *)
{
    const std::string loaded = Fendrix::DataSetStamp();
    DECLenFUNCT::OpenBank();
    Fendrix::PrepareTransactionList(loaded);
    // Also after a cancelled dialog: the account choices are reset to all selected.
    updateFileOpen();
}

void Hoofdscherm::PBexport_Action(QPushButton *)
{
    // The list's index, made after an import, is the one write beside the
    // commands: none of them meets its lock. A cancelled wait does nothing.
    if (!Fendrix::AwaitPreparedList())
        return;
    const std::pair<const char *, QRadioButton *> formats[] = {{"95", RBexportExcel()},
                                                               {"96", RBexportHTML()},
                                                               {"10", RBexportCAMT()},
                                                               {"20", RBexportMT940()},
                                                               {"11", RBexportOFX()}};
    for (const auto &[code, button] : formats)
        if (button && button->isChecked()) {
            DECLenFUNCT::SaveBank(code);
            return;
        }
}

void Hoofdscherm::PBdeleteDB_Action(QPushButton *)
{
    if (!Fendrix::AwaitPreparedList())
        return;
    platform::FolderItem data = CAMTMT940::StatementDatabaseFile();
    if (!data.Exists())
        return;
    if (!platform::dialogs().Question("", "Weet u zeker dat u de database wilt verwijderen ?", "OK",
                                      "Annuleren"))
        return;
    // Its journal and WAL go too: left behind, they would be applied to the next file.
    if (!DatabaseTransfer::Remove(data.Path()))
        platform::dialogs().Message(platform::MessageKind::Warning, "",
                                    "De database kon niet worden verwijderd.");
    updateFileOpen();
}

void Hoofdscherm::PBswap_Action(QPushButton *)
{
    if (!Fendrix::AwaitPreparedList())
        return;
    // Putting a copy in place shows the status window, with Cancel.
    SWAPwindow::SetWorkRunner([](const SWAPwindow::Work &work) {
        bool cancelled = false;
        WindowSTATUSgeneral::Run(
            3,
            [&](WindowSTATUSgeneral &w) {
                w.BeginCount(1);
                work([&w](int64_t step, int64_t steps) {
                    w.iUITVtotaal.store(steps, std::memory_order_relaxed);
                    w.iUITVcount.store(step - 1, std::memory_order_release);
                    return w.StopRequested();
                });
                cancelled = w.StopRequested();
                w.Finish();
            },
            0);
        return !cancelled;
    });
    SWAPwindow::Instance()->exec();
    updateFileOpen();
}

void Hoofdscherm::BevelBfilter_Action(QToolButton *)
{
    WindowFilter::Instance()->exec();
}

// NOLINTBEGIN(bugprone-reserved-identifier)
bool Hoofdscherm::_MIinfoshow_Action()
{
    info *about = info::Instance();
    about->show();
    about->raise();
    about->activateWindow();
    return true;
}
bool Hoofdscherm::_MItoonTransactiesDetails_Action()
{
    showAnalysis([](std::string *e) { return Fendrix::TransactionList({}, e, true); }, 52);
    return true;
}
bool Hoofdscherm::_MItransPerPartyIBAN_Action()
{
    showAnalysis([](std::string *e) { return Fendrix::DSanalyse(2, {}, e); }, 53);
    return true;
}
bool Hoofdscherm::_MIsaldoRek_Action()
{
    showAnalysis([](std::string *e) { return Fendrix::DSSaldoOverzicht(e); }, 54);
    return true;
}
bool Hoofdscherm::_MIinfoBANKfile_Action()
{
    Fendrix::ShowInfo();
    return true;
}
bool Hoofdscherm::_MIdayofweek_Action()
{
    showAnalysis([](std::string *e) { return Fendrix::DSdayoftheweek(e); }, 56);
    return true;
}
bool Hoofdscherm::_MIGrapverloop_Action()
{
    showChart(this, "1", 58);
    return true;
}
bool Hoofdscherm::_MIbenfordLaw_Action()
{
    showAnalysis([](std::string *e) { return Fendrix::DSbenfordLaw(false, false, e); }, 55);
    return true;
}
bool Hoofdscherm::_MIsmartfilter_Action()
{
    DECLenFUNCT::Dshare = std::make_shared<Dataset>();
    Filter::Instance()->exec();
    // Every run that succeeded shows its result, also one of one cell or no rows.
    if (Filter::LastRunPublished())
        Fendrix::OpenResult(DECLenFUNCT::Dshare, DECLenFUNCT::sWindowName, false);
    return true;
}
bool Hoofdscherm::_MIdoubleUseIBAN_Action()
{
    showAnalysis([](std::string *e) { return Fendrix::DSanalyse(4, {}, e); }, 57);
    return true;
}
bool Hoofdscherm::_MIGrapBijAf_Action()
{
    showChart(this, "3", 59);
    return true;
}
bool Hoofdscherm::_MICAMT053B01_Action()
{
    chooseBankDialect(this, 1);
    return true;
}
bool Hoofdscherm::_MICAMT053B02_Action()
{
    chooseBankDialect(this, 2);
    return true;
}
bool Hoofdscherm::_MICAMT053B03_Action()
{
    chooseBankDialect(this, 3);
    return true;
}
// NOLINTEND(bugprone-reserved-identifier)
