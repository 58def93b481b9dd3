/*
 * Shows the saved copies in a list and turns the buttons into calls on SwapStore, whose status
 * decides which message appears. The constructor builds the widgets and runs the open event at
 * once, which sets the texts and fills the list. The code in the list's first column is the key
 * that choosing and deleting work with. Putting a copy in place goes through a runner shared by
 * the whole program when one is set. Of the results of a choice, only success closes the window.
 */
#include "extras/SWAPwindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>

#include "extras/SwapStore.h"
#include "platform_ui/ui.h"
#include "shared/DECLenFUNCT.h"
#include "shared/LayoutText.h"
#include "shared/SettingsStore.h"
#include "statements/CAMTMT940.h"

namespace {
QString qText(int number, const char *layoutText)
{
    return QString::fromStdString(LayoutText::Or(number, layoutText));
}

QPushButton *button(QWidget *parent, const char *name, const char *caption, const QRect &geometry)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    // QDialog makes its push buttons auto-default, so without these two lines Enter in the name
    // field could press one of them.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// One runner for the whole program, made on first use and empty until SetWorkRunner fills it.
// PBchooseSWAP_Action tests for that before calling it.
SWAPwindow::WorkRunner &workRunner()
{
    static SWAPwindow::WorkRunner runner;
    return runner;
}

// Fetched again for each action rather than held by the window. Callers take null to mean that the
// settings cannot be reached.
platform::Database *settings()
{
    return SettingsStore::Connection(DECLenFUNCT::DBfolderALG.Path(), DECLenFUNCT::sALGkey);
}

void tell(const std::string &text)
{
    platform::dialogs().Message(platform::MessageKind::Warning, "", text);
}

// The detail, such as an error text or a code, follows after one space; an empty detail adds
// nothing.
void tell(int number, const char *dutch, const std::string &detail = {})
{
    tell(LayoutText::Or(number, dutch) + (detail.empty() ? "" : " " + detail));
}

// An item can stay current after its selection is cleared, so both are checked. An empty result
// means nothing is chosen, and the callers then do nothing.
std::string selectedCode(QTreeWidget *list)
{
    QTreeWidgetItem *item = list->currentItem();
    if (!item || !item->isSelected())
        return {};
    return item->text(0).toStdString();
}
} // namespace

void SWAPwindow::SetWorkRunner(WorkRunner runner)
{
    workRunner() = std::move(runner);
}

SWAPwindow::SWAPwindow() : OpenOnce(nullptr)
{
    // With this attribute accept() and reject() also lead to deletion, so the window has to be
    // created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("SWAPwindow");
    setWindowTitle("SWAP database");
    setModal(true);
    setFixedSize(686, 542);

    lbSwapFiles_ = new QTreeWidget(this);
    lbSwapFiles_->setObjectName("LBswapFiles");
    lbSwapFiles_->setGeometry(29, 30, 630, 305);
    lbSwapFiles_->setRootIsDecorated(false);
    lbSwapFiles_->setSelectionMode(QAbstractItemView::SingleSelection);
    lbSwapFiles_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbSwapFiles_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pbAdd_ = button(this, "PBaddSWAP", "Toevoegen", QRect(198, 365, 116, 32));
    pbChoose_ = button(this, "PBchooseSWAP", "Kiezen", QRect(24, 365, 116, 32));
    pbDelete_ = button(this, "PBdeleteSWAP", "Verwijderen", QRect(383, 365, 116, 32));
    lbNaam_ = new QLabel("Naam huidig bankbestand:", this);
    lbNaam_->setObjectName("LBnaam");
    lbNaam_->setGeometry(37, 425, 264, 20);
    tfNaam_ = new QLineEdit(this);
    tfNaam_->setObjectName("TFnaam");
    tfNaam_->setGeometry(313, 423, 346, 22);
    pbAnnuleren_ = button(this, "PBannuleren", "Annuleren", QRect(544, 365, 116, 32));

    connect(pbAdd_, &QPushButton::clicked, this, [this] { PBaddSWAP_Action(); });
    connect(pbChoose_, &QPushButton::clicked, this, [this] { PBchooseSWAP_Action(); });
    connect(pbDelete_, &QPushButton::clicked, this, [this] { PBdeleteSWAP_Action(); });
    connect(pbAnnuleren_, &QPushButton::clicked, this, [this] { PBannuleren_Action(); });
    // Ready as it is made: its open event runs now, not at the first show.
    OpenNow();
}

void SWAPwindow::Event_Open()
{
    platform::CentreOnMainWindow(this);
    // Centring on a small main window, or one near the screen's edge, can give negative
    // coordinates; raising them to 0 keeps the title bar within reach.
    move(std::max(0, x()), std::max(0, y()));

    lbSwapFiles_->setColumnCount(4);
    lbSwapFiles_->setHeaderLabels(
        {"ID", "IBAN", qText(153, "Laatste datum"), qText(154, "Datum opgeslagen")});
    lbSwapFiles_->setHeaderHidden(false);
    // Shares of the list's width of 630, cut to whole pixels: 63, 283, 157 and 126. Their sum is
    // 629, so the columns fit without the horizontal scroll bar, which is switched off.
    const double widths[] = {0.10, 0.45, 0.25, 0.20};
    for (int i = 0; i < 4; ++i)
        lbSwapFiles_->setColumnWidth(i, int(630 * widths[i]));
    lbSwapFiles_->header()->setSectionResizeMode(QHeaderView::Fixed);

    setWindowTitle(qText(102, "SWAP database"));
    pbAdd_->setText(qText(205, "Toevoegen"));
    pbAnnuleren_->setText(qText(207, "Annuleren"));
    pbChoose_->setText(qText(204, "Kiezen"));
    pbDelete_->setText(qText(206, "Verwijderen"));
    lbNaam_->setText(qText(177, "Naam huidig bankbestand:"));

    UpdateLBswapFiles();
    // The list is already filled here, and a failure to read the account leaves the window usable
    // with the name field as it was. The notice shown when there is no data file does not end up
    // as a copy's name, because Save stops with NoDatabase while that file is missing.
    try {
        if (CAMTMT940::StatementDatabaseFile().Exists())
            tfNaam_->setText(QString::fromStdString(CAMTMT940::sGetBANKalgemeen("IBAN")));
        else
            tfNaam_->setText(qText(282, "geen auditfile geopend"));
    } catch (...) {
    }
}

void SWAPwindow::UpdateLBswapFiles()
{
    // Clearing destroys the items and with them the selection. Without settings List returns no
    // rows, and the list stays empty. Column 0 has to remain the code, since selectedCode reads it
    // from there.
    lbSwapFiles_->clear();
    for (const SwapStore::Row &row : SwapStore::List(settings())) {
        auto *item = new QTreeWidgetItem(lbSwapFiles_);
        item->setText(0, QString::fromStdString(row.Code));
        item->setText(1, QString::fromStdString(row.IBAN));
        item->setText(2, QString::fromStdString(row.LastDT));
        item->setText(3, QString::fromStdString(row.Datum));
    }
}

void SWAPwindow::PBaddSWAP_Action()
{
    platform::Database *db = settings();
    if (!db) {
        tell(161, "De instellingen zijn niet bereikbaar; er is geen kopie opgeslagen.");
        return;
    }
    // Both dates go into one text with a slash between them, which Save stores as LastDT, the
    // list's third column.
    std::string period =
        CAMTMT940::sGetBANKalgemeen("StartDate") + "/" + CAMTMT940::sGetBANKalgemeen("EndDate");
    // The name comes from the editable field, so the user can change it before saving. It serves
    // twice: its first usable characters form the code, and the full text is stored in the IBAN
    // column.
    SwapStore::SaveResult r = SwapStore::Save(
        db, CAMTMT940::StatementDatabaseFile().Path(), DECLenFUNCT::fSWAPfolder.Path(),
        tfNaam_->text().toStdString(), period, SwapStore::Today());
    switch (r.status) {
    case SwapStore::SaveResult::Saved:
        UpdateLBswapFiles();
        break;
    case SwapStore::SaveResult::NoDatabase:
        tell(162, "Er is geen bankbestand geopend; er is geen kopie opgeslagen.");
        break;
    case SwapStore::SaveResult::NoSettings:
        tell(161, "De instellingen zijn niet bereikbaar; er is geen kopie opgeslagen.");
        break;
    case SwapStore::SaveResult::CopyFailed:
        tell(163, "De kopie kon niet worden opgeslagen:", r.error);
        break;
    case SwapStore::SaveResult::UnsafeCode:
        tell(163, "De kopie kon niet worden opgeslagen:", r.code);
        break;
    }
}

void SWAPwindow::PBchooseSWAP_Action()
{
    platform::Database *db = settings();
    std::string code = selectedCode(lbSwapFiles_);
    if (!db || code.empty())
        return;
    // A large copy takes seconds to check and take in: the work runs under
    // the status window from its start, and Cancel leaves the loaded set.
    const SwapStore::Replace replace = [](const std::filesystem::path &copy,
                                          const std::filesystem::path &dataFile) {
        // Not run at all (cancelled at once) is cancelled; what ran says itself.
        DatabaseTransfer::Result result;
        result.status = DatabaseTransfer::Result::Cancelled;
        // The work writes its outcome into the local result by reference, so a runner must not
        // return while the work is still running. The inner function turns the transfer's single
        // step number into the step and total that the status window expects, and passes its stop
        // answer back.
        const Work work = [&](const Progress &progress) {
            result = DatabaseTransfer::ReplaceWith(copy, dataFile, [&progress](int step) {
                return progress(step, DatabaseTransfer::kSteps);
            });
        };
        // The runner's own answer is not used: result already tells a cancelled run from a
        // finished one, even if Cancel came too late to stop the work.
        if (workRunner())
            workRunner()(work);
        else
            work([](int64_t, int64_t) { return false; });
        return result;
    };
    SwapStore::ChooseResult r =
        SwapStore::Choose(db, DECLenFUNCT::fSWAPfolder.Path(), code,
                          CAMTMT940::StatementDatabaseFile().Path(), replace);
    switch (r.status) {
    case SwapStore::ChooseResult::Chosen:
        accept();
        break;
    // Choose has already deleted the row of the vanished file, so the list is read again to drop
    // it.
    case SwapStore::ChooseResult::Missing:
        tell(160, "Bestand is niet meer aanwezig!");
        UpdateLBswapFiles();
        break;
    case SwapStore::ChooseResult::Failed:
        tell(164, "Deze kopie is geen bruikbare database. De geladen gegevens blijven behouden.");
        break;
    case SwapStore::ChooseResult::UnsafeCode:
        tell(166, "De code van deze kopie kan geen bestandsnaam zijn; de kopie is niet gebruikt.");
        break;
    case SwapStore::ChooseResult::NoSettings:
    case SwapStore::ChooseResult::Cancelled: // the loaded data set stays; the window too
        break;
    }
}

void SWAPwindow::PBdeleteSWAP_Action()
{
    platform::Database *db = settings();
    std::string code = selectedCode(lbSwapFiles_);
    if (!db || code.empty())
        return;
    // Delete can remove the row even when the file stays behind, so the list is refilled after a
    // failure as well.
    if (!SwapStore::Delete(db, DECLenFUNCT::fSWAPfolder.Path(), code))
        tell(165, "De kopie kon niet worden verwijderd.");
    UpdateLBswapFiles();
    // With neither a selection nor a current item, a second click on the delete button does
    // nothing until the user picks another copy.
    lbSwapFiles_->clearSelection();
    lbSwapFiles_->setCurrentItem(nullptr);
}

void SWAPwindow::PBannuleren_Action()
{
    reject();
}
