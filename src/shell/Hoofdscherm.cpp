/*
 * Builds the main window and runs the program's start from its constructor. The layout, the
 * controls and the menu connections are made first, and then Event_Open puts the stored language,
 * export choice and bank dialect on them. Two things are left for later: the summary is fitted to
 * its label at the show event, and the start is recorded and the version check begun after the
 * first paint. The control accessors search by object name, so the names given while building tie
 * both halves together.
 */
#include "shell/Hoofdscherm.h"

#include "platform/clock.h"
#include "platform/db.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/jobs.h"
#include "platform/text.h"
#include "platform_ui/RectangleControl.h"
#include "platform_ui/ui.h"
#include "shared/DECLenFUNCT.h"
#include "shared/LanguageTexts.h"
#include "shared/SettingsStore.h"
#include "shared/Version.h"
#include "shell/AfterFirstPaint.h"
#include "shell/App.h"
#include "shell/CommandButton.h"
#include "shell/MainMenuBar.h"
#include "shell/Pictures.h"
#include "shell/StartUpReadAhead.h"
#include "shell/Taalkeuze.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <thread>

namespace {

// A QPointer turns null when the window is deleted: Existing then returns nullptr, and Instance
// builds a new window.
QPointer<Hoofdscherm> gInstance;

const char *const kFooterText = "Saldivo Analyser \u00a9 2019-2026 Mervalo";

// A window that is not painted by then (hidden, minimised) records its start
// and begins the version check anyway.
constexpr int kAfterFirstPaintFallbackMs = 2000;

QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

QFont systemFont(bool bold = false)
{
    QFont f = QApplication::font();
    f.setBold(bold);
    return f;
}

// Two points below the application font but at least 7: 13 gives 11, and 8 gives 7. A font sized
// in pixels reports -1 points and so ends at 7 too.
QFont smallSystemFont()
{
    QFont f = QApplication::font();
    f.setPointSizeF(std::max(7.0, f.pointSizeF() - 2));
    return f;
}

// windowRect is in the coordinates of window, and mapFrom turns it into those of parent. So parent
// must be window itself or lie inside it, and must have its geometry already. With RectangleBodem
// at y 488, a label at y 492 lands at 4 inside it.
QLabel *makeLabel(QWidget *parent, QWidget *window, const char *name, QRect windowRect,
                  const QString &text, const QFont &font, Qt::Alignment align)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(QRect(parent->mapFrom(window, windowRect.topLeft()), windowRect.size()));
    label->setFont(font);
    label->setAlignment(align | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setWordWrap(false);
    return label;
}

// Unlike makeLabel's rectangle, rect is used as it stands, in the parent's own coordinates.
QPushButton *makePushButton(QWidget *parent, const char *name, QRect rect, const char *caption,
                            bool command = false)
{
    QPushButton *button =
        command ? new CommandButton(caption, parent) : new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(rect);
    button->setFont(systemFont());
    // No default or cancel button: Return and Escape press nothing.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QRadioButton *makeRadio(QWidget *parent, QButtonGroup *group, const char *name, QRect rect,
                        const char *caption, bool checked)
{
    auto *radio = new QRadioButton(caption, parent);
    radio->setObjectName(name);
    radio->setGeometry(rect);
    radio->setFont(systemFont());
    radio->setChecked(checked);
    group->addButton(radio);
    return radio;
}

QToolButton *makeIconButton(QWidget *parent, const char *name, QRect rect, const QPixmap &icon,
                            bool opaque)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    // The picture first, the other properties after it.
    button->setIcon(QIcon(icon));
    button->setGeometry(rect);
    // Without a picture the icon area is the button less 12 pixels each way, 58 x 38 for a button
    // of 70 x 50. The size is set here once; a flag put in later with setIcon is drawn within it.
    button->setIconSize(icon.isNull() ? QSize(rect.width() - 12, rect.height() - 12) : icon.size());
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setCheckable(false);
    button->setAutoFillBackground(opaque);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

Hoofdscherm *Hoofdscherm::Instance()
{
    // The result of new is not used: the constructor puts the window into gInstance itself, before
    // the open event calls Instance again. Assigning it only here would make that inner call build
    // a second window.
    if (!gInstance)
        new Hoofdscherm();
    return gInstance;
}

Hoofdscherm *Hoofdscherm::Existing()
{
    return gInstance;
}

Hoofdscherm::Hoofdscherm()
{
    // Known to the accessor from here on: the open event reaches the window through it.
    gInstance = this;
    // Closing only hides the window, so gInstance stays valid until the object is deleted.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The order is needed: CreateControls fills the central widget that Layout makes, and
    // Event_Open uses the controls and, through menuBar(), the menu items.
    Layout();
    CreateControls();
    AddMenuHandlers();
    platform::SetMainWindow(this);
    Event_Open();
}

Hoofdscherm::~Hoofdscherm()
{
    // A window closed before its first paint still records its start; the
    // version check has no one left to tell.
    if (pendingRecord_) {
        StartRecord record = std::move(*pendingRecord_);
        pendingRecord_.reset();
        recordStart(record);
    }
    // Cleared only while it still points here, so another window registered since then stays in
    // place.
    if (platform::MainWindow() == this)
        platform::SetMainWindow(nullptr);
    if (QTimer *timer = TimerUpdate())
        timer->stop();
    // Waits for the version check to end; it touches no window.
    threadUpdate_.reset();
}

void Hoofdscherm::Layout()
{
    // menuBar() on a window without a bar creates a plain empty one, which the menu item accessors
    // reject with an exception; so the shared bar is set before anything asks for it.
    setMenuBar(MainMenuBar::Instance());
    setObjectName("Hoofdscherm");
    setWindowTitle("Saldivo Analyser");
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    auto *content = new QWidget(this);
    content->setObjectName("content");
    // The content keeps its 740 x 516; the menu bar sits above it on this platform.
    content->setFixedSize(740, 516);
    setCentralWidget(content);
    // Ties the window to its size hint: content and menu bar decide the size and the user cannot
    // change it. The flags above offer no maximise button, to match.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void Hoofdscherm::CreateControls()
{
    _CreateControls0();
}

void Hoofdscherm::_CreateControls0() // NOLINT(bugprone-reserved-identifier)
{
    // The object names given below are what the accessors search for, so a control renamed here
    // needs its accessor changed as well.
    QWidget *w = centralWidget();

    auto *bodem = new RectangleControl(w);
    bodem->setObjectName("RectangleBodem");
    bodem->setGeometry(0, 488, 740, 28);
    bodem->FillColor = QColor(0xBB, 0xBB, 0xBB);

    makeLabel(bodem, w, "LBbodem", QRect(0, 492, 740, 20), kFooterText, smallSystemFont(),
              Qt::AlignHCenter);

    auto *box = new RectangleControl(w);
    box->setObjectName("RRecHuidigeADF");
    box->setGeometry(20, 20, 636, 66);
    box->FillColor = QColor(0xB1, 0xFB, 0xF8);
    box->CornerWidth = 16;
    box->CornerHeight = 16;

    // Two lines of the summary fit above the filter line, with room between
    // them; a longer account list is cut there (updateFileOpen).
    QLabel *current = makeLabel(box, w, "LBcurrentFile", QRect(33, 22, 612, 36),
                                "geen bankbestand geopend", systemFont(true), Qt::AlignHCenter);
    current->setWordWrap(true);
    QFont italic = smallSystemFont();
    italic.setItalic(true);
    // In the box's own coordinates the summary takes y 2 to 38 and this line starts at 42.
    makeLabel(box, w, "LBfilteractief", QRect(33, 62, 612, 20), QString(), italic,
              Qt::AlignHCenter);

    QPushButton *open = makePushButton(w, "PBopen", QRect(23, 108, 378, 49), "Open", true);
    connect(open, &QPushButton::clicked, this, [this, open] { PBopen_Action(open); });

    QPushButton *exp = makePushButton(w, "PBexport", QRect(23, 169, 377, 49), "Exporteren", true);
    connect(exp, &QPushButton::clicked, this, [this, exp] { PBexport_Action(exp); });

    // All five export formats share this exclusive group, so checking one clears the others
    // wherever they are made below.
    auto *exportGroup = new QButtonGroup(this);
    exportGroup->setObjectName("exportGroup");
    exportGroup->setExclusive(true);
    makeRadio(w, exportGroup, "RBexportExcel", QRect(439, 141, 175, 20), "Excel", true);

    QLabel *heading = makeLabel(w, w, "LBexportopties", QRect(439, 109, 100, 20),
                                "Export opties:", systemFont(true), Qt::AlignLeft);
    heading->setAutoFillBackground(true);

    makeRadio(w, exportGroup, "RBexportCAMT", QRect(439, 198, 175, 20), "CAMT053", false);

    QToolButton *taal =
        makeIconButton(w, "BBtaal", QRect(650, 419, 70, 50), Pictures::Netherlands_flat(), true);
    connect(taal, &QToolButton::clicked, this, [this, taal] { BBtaal_Action(taal); });

    // Only set up here: startUpdateCheck starts it, and it then fires every second until it is
    // stopped.
    auto *timer = new QTimer(this);
    timer->setObjectName("TimerUpdate");
    timer->setInterval(1000);
    timer->setSingleShot(false);
    connect(timer, &QTimer::timeout, this, [this, timer] { TimerUpdate_Action(timer); });

    // The worker does not run yet either, but it exists from here on, so a stop request that comes
    // before the check finds an object to ask.
    threadUpdate_ = std::make_unique<platform::WorkerThread>();

    QPushButton *del =
        makePushButton(w, "PBdeleteDB", QRect(23, 238, 184, 49), "Verwijder database");
    connect(del, &QPushButton::clicked, this, [this, del] { PBdeleteDB_Action(del); });

    QPushButton *swap = makePushButton(w, "PBswap", QRect(212, 238, 188, 49), "Verwissel database");
    connect(swap, &QPushButton::clicked, this, [this, swap] { PBswap_Action(swap); });

    makeRadio(w, exportGroup, "RBexportHTML", QRect(439, 169, 175, 20), "HTML view", false);

    QToolButton *filter =
        makeIconButton(w, "BevelBfilter", QRect(668, 24, 57, 56), Pictures::FilterIcon(), false);
    connect(filter, &QToolButton::clicked, this, [this, filter] { BevelBfilter_Action(filter); });

    makeRadio(w, exportGroup, "RBexportOFX", QRect(439, 259, 224, 20),
              "Open Financial Exchange (OFX)", false);
    makeRadio(w, exportGroup, "RBexportMT940", QRect(439, 227, 175, 20), "MT940", false);

    // The accessors search by name, so this must come after the last control is made. Eleven
    // controls give ten pairs, each linking one control to the next, from PBopen to RBexportMT940.
    QWidget *order[] = {PBopen(),       PBexport(),    RBexportExcel(), RBexportCAMT(),
                        BBtaal(),       PBdeleteDB(),  PBswap(),        RBexportHTML(),
                        BevelBfilter(), RBexportOFX(), RBexportMT940()};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

// Ties a menu item to a method given as a pointer to member. The window is the connection's
// context, so Qt ends the connection when the window goes, even if the item lives on. The
// handler's bool result is dropped.
void Hoofdscherm::registerMenuHandler(const char *itemName, bool (Hoofdscherm::*handler)())
{
    menuHandlerNames_.emplace_back(itemName);
    QAction *item = MainMenuBar::Instance()->Find(itemName);
    // A missing item stops the building of the window with an exception, instead of leaving a menu
    // entry that does nothing.
    if (!item)
        throw platform::NilObjectException(std::string("no menu item ") + itemName);
    menuConnections_.push_back(
        connect(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); }));
}

void Hoofdscherm::AddMenuHandlers()
{
    // Each name is looked up at once, so the menu bar must hold all of these items before the
    // window is built.
    registerMenuHandler("MIinfoshow", &Hoofdscherm::_MIinfoshow_Action);
    registerMenuHandler("MItoonTransactiesDetails", &Hoofdscherm::_MItoonTransactiesDetails_Action);
    registerMenuHandler("MItransPerPartyIBAN", &Hoofdscherm::_MItransPerPartyIBAN_Action);
    registerMenuHandler("MimportDatabase", &Hoofdscherm::_MimportDatabase_Action);
    registerMenuHandler("MexportDatabase", &Hoofdscherm::_MexportDatabase_Action);
    registerMenuHandler("MIsaldoRek", &Hoofdscherm::_MIsaldoRek_Action);
    registerMenuHandler("MIinfoBANKfile", &Hoofdscherm::_MIinfoBANKfile_Action);
    registerMenuHandler("MIdayofweek", &Hoofdscherm::_MIdayofweek_Action);
    registerMenuHandler("MIGrapverloop", &Hoofdscherm::_MIGrapverloop_Action);
    registerMenuHandler("MIbenfordLaw", &Hoofdscherm::_MIbenfordLaw_Action);
    registerMenuHandler("FileQuit", &Hoofdscherm::_FileQuit_Action);
    registerMenuHandler("MIsmartfilter", &Hoofdscherm::_MIsmartfilter_Action);
    registerMenuHandler("MIdoubleUseIBAN", &Hoofdscherm::_MIdoubleUseIBAN_Action);
    registerMenuHandler("MICAMT053B01", &Hoofdscherm::_MICAMT053B01_Action);
    registerMenuHandler("MICAMT053B02", &Hoofdscherm::_MICAMT053B02_Action);
    registerMenuHandler("MICAMT053B03", &Hoofdscherm::_MICAMT053B03_Action);
    registerMenuHandler("MIGrapBijAf", &Hoofdscherm::_MIGrapBijAf_Action);
}

std::vector<std::string> Hoofdscherm::MenuHandlerNames() const
{
    return menuHandlerNames_;
}

void Hoofdscherm::showStartUpMessage(const std::string &text)
{
    platform::dialogs().Message(platform::MessageKind::Warning, "", text);
}

void Hoofdscherm::Event_Open()
{
    using namespace DECLenFUNCT;
    App::SetAutoQuit(true);
    sProgvers = Version::kProgram;
    // Set before the settings are read, as both that read and recordStart open the database with
    // this key.
    sALGkey = SettingsStore::Key();

    // This is the folder that DataFolderGuard::DataFolder names, so a lock claimed on that path
    // covers the files opened here. The two must change together.
    platform::FolderItem dataFolder =
        platform::SpecialFolder::ApplicationData().Child("Saldivo Analyser");
    if (!dataFolder.Exists())
        dataFolder.CreateFolder();
    fappDATA = dataFolder;
    DBfolderALG = fappDATA.Child("main.sqlite");
    // The parent of main.sqlite, so the data folder itself.
    fSWAPfolder = DBfolderALG.Parent();

    // A settings file that does not open under the key is moved aside and made
    // anew, so its loss is told once instead of every write being dropped.
    std::optional<StartUpReadAhead::Read> ahead =
        StartUpReadAhead::Take(DBfolderALG.Path(), sALGkey);
    // Either way the result is a StartSettings, so the steps below do not depend on where it was
    // read. Only the settings are moved out of ahead; its texts are still needed for Taalkeuze.
    const StartSettings read =
        ahead ? std::move(ahead->settings) : ReadStartSettings(DBfolderALG.Path(), sALGkey);
    const SettingsStore::OpenResult &prepared = read.prepared;
    // Without a settings database the start ends here. No summary is read and no AfterFirstPaint
    // is made, so neither the start's record nor the version check follows.
    if (prepared.status == SettingsStore::OpenResult::CreateFailed) {
        platform::dialogs().Message(platform::MessageKind::Critical, "",
                                    "Fout met aanmaken database. Fout : " + prepared.error);
        return;
    }

    // When the settings could not be read, the choices made by CreateControls stand and no start
    // is recorded, yet the summary and the version check still follow.
    if (read.connected) {
        if (read.taal)
            sTaal = *read.taal;
        // The stamp is taken now although it is written only after the first paint, so it tells
        // when the window was opened and not when it was drawn.
        pendingRecord_ = StartRecord{read.lastLog, platform::LocalTimeStamp(), read.storedVersion};

        // With no language read, sTaal keeps the value it had; NL is filled in only if it is empty
        // after that.
        if (sTaal.empty())
            sTaal = "NL";
        Taalkeuze(ahead ? &ahead->texts : nullptr);
        // A code without a flag leaves the picture the button was made with.
        QPixmap flag = Pictures::FlagOf(sTaal);
        if (!flag.isNull())
            BBtaal()->setIcon(QIcon(flag));

        // Pairs each stored export code with its button: 20 checks MT940, and the group clears the
        // one checked before. A code that is not listed leaves Excel checked.
        const std::pair<const char *, QRadioButton *> exportButtons[] = {{"10", RBexportCAMT()},
                                                                         {"11", RBexportOFX()},
                                                                         {"20", RBexportMT940()},
                                                                         {"95", RBexportExcel()},
                                                                         {"96", RBexportHTML()}};
        for (const auto &[code, button] : exportButtons)
            if (read.lastExport == code)
                button->setChecked(true);

        const std::string &bank = read.camtExport;
        // 2 and 3 are taken as they are; anything else, an empty value included, becomes 1. The
        // number and the three menu ticks are set from the same value, so they agree.
        int64_t dialect = bank == "2" ? 2 : bank == "3" ? 3 : 1;
        iBankSELECTED.store(dialect);
        MICAMT053B01()->setChecked(dialect == 1);
        MICAMT053B02()->setChecked(dialect == 2);
        MICAMT053B03()->setChecked(dialect == 3);
    }

    // Makes refreshSummary keep the summary in unfittedSummary_ instead of measuring it.
    // fitSummary, called at the show or by FinishStartUp, clears the flag, and from then on
    // updates are fitted at once.
    fitLater_ = true;
    updateFileOpen();
    Instance()->setWindowTitle(q("Saldivo Analyser " + sProgvers));
    afterFirstPaint_ = new AfterFirstPaint(
        this, [this] { afterTheFirstPaint(); }, kAfterFirstPaintFallbackMs);

    // Told last, when the language, the summary and the work for after the first paint are all in
    // place.
    if (prepared.status == SettingsStore::OpenResult::MovedAside)
        showStartUpMessage(SettingsStore::MovedAsideMessage(prepared));
}

void Hoofdscherm::showEvent(QShowEvent *e)
{
    // Done before the base class handles the show, so the label has its text by then. At later
    // shows no unfitted summary is waiting, and the call returns at once.
    fitSummary();
    QMainWindow::showEvent(e);
}

// Brings forward what waits for the show and the first paint. A second call finds the work already
// taken out and does nothing more; after an open event that ended early there is no work to run.
void Hoofdscherm::FinishStartUp()
{
    fitSummary();
    if (afterFirstPaint_)
        afterFirstPaint_->RunNow();
}

bool Hoofdscherm::StartUpPending() const
{
    // False as soon as the work begins, since RunNow takes it out before calling it, and also when
    // the open event ended early.
    return afterFirstPaint_ && afterFirstPaint_->Pending();
}

void Hoofdscherm::afterTheFirstPaint()
{
    // In the open event's order: the start's records, then the version check.
    if (pendingRecord_) {
        // Emptied before it is written, so the destructor does not record the same start again.
        StartRecord record = std::move(*pendingRecord_);
        pendingRecord_.reset();
        recordStart(record);
    }
    startUpdateCheck();
}

// When the connection cannot be opened, Lastlog is skipped but the version is still compared and
// stored through SetALGEMEEN.
void Hoofdscherm::recordStart(const StartRecord &record)
{
    using namespace DECLenFUNCT;
    // The open event's own statement on its connection, not the store's write.
    if (platform::Database *db = SettingsStore::Connection(DBfolderALG.Path(), sALGkey)) {
        // An empty lastLog means a new row. Otherwise the stamps are compared as text and only a
        // later one is written, so a clock set back does not lower the stored value.
        if (record.lastLog.empty())
            db->Execute("INSERT INTO Algemeen (Tag,Info) VALUES ('Lastlog', ?)", {record.stamp});
        else if (record.stamp > record.lastLog)
            db->Execute("UPDATE Algemeen SET Info = ? WHERE Tag = 'Lastlog'", {record.stamp});
    }
    // Written only when the version differs, letter case aside, so another start of the same
    // version costs no write here.
    if (!platform::EqualsCI(record.storedVersion, sProgvers))
        SetALGEMEEN("Progversion", sProgvers);
}

void Hoofdscherm::startUpdateCheck()
{
    using namespace DECLenFUNCT;
    // Cleared before the worker starts, so that a value set while it runs is not overwritten by
    // this reset.
    bUpdate.store(false);
    bUpdateklaar.store(false);
    // The worker uses the window and a plain pointer to itself. Both stay valid during the run,
    // because the destructor resets threadUpdate_, and so waits for the end, before the window is
    // gone.
    platform::WorkerThread *thread = threadUpdate_.get();
    thread->Start([this, thread] { ThreadUpdate_Run(thread); });
    TimerUpdate()->start();
}

// --- control accessors -------------------------------------------------------

RectangleControl *Hoofdscherm::RectangleBodem() const
{
    // findChild searches the whole tree below the window, so a label inside a rectangle is found
    // like a direct child of the content. It gives nullptr when no child has both the name and the
    // type. The other control accessors work the same way.
    return findChild<RectangleControl *>("RectangleBodem");
}
QLabel *Hoofdscherm::LBbodem() const
{
    return findChild<QLabel *>("LBbodem");
}
RectangleControl *Hoofdscherm::RRecHuidigeADF() const
{
    return findChild<RectangleControl *>("RRecHuidigeADF");
}
QLabel *Hoofdscherm::LBcurrentFile() const
{
    return findChild<QLabel *>("LBcurrentFile");
}
QLabel *Hoofdscherm::LBfilteractief() const
{
    return findChild<QLabel *>("LBfilteractief");
}
QPushButton *Hoofdscherm::PBopen() const
{
    return findChild<QPushButton *>("PBopen");
}
QPushButton *Hoofdscherm::PBexport() const
{
    return findChild<QPushButton *>("PBexport");
}
QRadioButton *Hoofdscherm::RBexportExcel() const
{
    return findChild<QRadioButton *>("RBexportExcel");
}
QLabel *Hoofdscherm::LBexportopties() const
{
    return findChild<QLabel *>("LBexportopties");
}
QRadioButton *Hoofdscherm::RBexportCAMT() const
{
    return findChild<QRadioButton *>("RBexportCAMT");
}
QToolButton *Hoofdscherm::BBtaal() const
{
    return findChild<QToolButton *>("BBtaal");
}
QTimer *Hoofdscherm::TimerUpdate() const
{
    return findChild<QTimer *>("TimerUpdate");
}
platform::WorkerThread *Hoofdscherm::ThreadUpdate() const
{
    // Comes from the member and not from a child search; the window keeps ownership.
    return threadUpdate_.get();
}
QPushButton *Hoofdscherm::PBdeleteDB() const
{
    return findChild<QPushButton *>("PBdeleteDB");
}
QPushButton *Hoofdscherm::PBswap() const
{
    return findChild<QPushButton *>("PBswap");
}
QRadioButton *Hoofdscherm::RBexportHTML() const
{
    return findChild<QRadioButton *>("RBexportHTML");
}
QToolButton *Hoofdscherm::BevelBfilter() const
{
    return findChild<QToolButton *>("BevelBfilter");
}
QRadioButton *Hoofdscherm::RBexportOFX() const
{
    return findChild<QRadioButton *>("RBexportOFX");
}
QRadioButton *Hoofdscherm::RBexportMT940() const
{
    return findChild<QRadioButton *>("RBexportMT940");
}

// --- menu item accessors -----------------------------------------------------

#define SALDIVO_MENU_ITEM(name)                                                                    \
    QAction *Hoofdscherm::name() const                                                             \
    {                                                                                              \
        auto *bar = qobject_cast<MainMenuBar *>(menuBar());                                        \
        if (!bar)                                                                                  \
            throw platform::NilObjectException("the window has no menu bar");                      \
        return bar->Find(#name);                                                                   \
    }
// Each use defines an accessor and passes its own name as text to Find, so FileQuit() returns
// Find("FileQuit") and the argument must be the item's name. A window whose bar is not a
// MainMenuBar makes the accessor throw.
SALDIVO_MENU_ITEM(MIinfo)
SALDIVO_MENU_ITEM(MIinfoshow)
SALDIVO_MENU_ITEM(MIinstellingen)
SALDIVO_MENU_ITEM(MIsoortCAMT)
SALDIVO_MENU_ITEM(MICAMT053B03)
SALDIVO_MENU_ITEM(MICAMT053B02)
SALDIVO_MENU_ITEM(MICAMT053B01)
SALDIVO_MENU_ITEM(MIanalyse)
SALDIVO_MENU_ITEM(MIGrapBijAf)
SALDIVO_MENU_ITEM(MIGrapverloop)
SALDIVO_MENU_ITEM(MIstreep2)
SALDIVO_MENU_ITEM(MIdoubleUseIBAN)
SALDIVO_MENU_ITEM(MIdayofweek)
SALDIVO_MENU_ITEM(MIbenfordLaw)
SALDIVO_MENU_ITEM(MIstreep3)
SALDIVO_MENU_ITEM(MIsaldoRek)
SALDIVO_MENU_ITEM(MItransPerPartyIBAN)
SALDIVO_MENU_ITEM(MItoonTransactiesDetails)
SALDIVO_MENU_ITEM(MIstreep1)
SALDIVO_MENU_ITEM(MIsmartfilter)
SALDIVO_MENU_ITEM(MIinfoBANKfile)
SALDIVO_MENU_ITEM(FileMenu)
SALDIVO_MENU_ITEM(FileQuit)
SALDIVO_MENU_ITEM(UntitledSeparator)
SALDIVO_MENU_ITEM(MimportDatabase)
SALDIVO_MENU_ITEM(MexportDatabase)
#undef SALDIVO_MENU_ITEM

// --- handlers ----------------------------------------------------------------

void Hoofdscherm::BBtaal_Action(QToolButton *button)
{
    using namespace DECLenFUNCT;
    // With no next code the flag and the language stay as they are, but the steps below still run.
    std::string next = LanguageTexts::NextCode(sTaal);
    if (!next.empty()) {
        button->setIcon(QIcon(Pictures::FlagOf(next)));
        sTaal = next;
    }
    SetALGEMEEN("Taal", sTaal);
    Taalkeuze();
    // Last, because the summary and the filter line are worded from the texts of the language just
    // chosen.
    updateFileOpen();
}

// ThreadUpdate_Run and TimerUpdate_Action: extras/HoofdschermUpdate.cpp.

bool Hoofdscherm::IsEventImplemented(const std::string &name) const
{
    return platform::EqualsCI(name, "Open");
}

bool Hoofdscherm::StopUpdateCheck(int waitMs)
{
    platform::WorkerThread *thread = threadUpdate_.get();
    // No worker, or one that is not running, counts as stopped.
    if (!thread || !thread->Running())
        return true;
    thread->RequestStop();
    // The steady clock keeps the deadline free of changes to the system time. The loop looks every
    // 5 ms and blocks the calling thread; with waitMs 0 it is skipped, so the call only asks for
    // the stop and reports the state.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (thread->Running() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Asked anew after the loop, so a worker that ended during the last sleep still counts as
    // stopped.
    return !thread->Running();
}

bool Hoofdscherm::_FileQuit_Action() // NOLINT(bugprone-reserved-identifier)
{
    // A version check still under way ends at its next look at the stop flag.
    if (threadUpdate_)
        threadUpdate_->RequestStop();
    QApplication::closeAllWindows();
    // Called whether or not all windows agreed to close, so quitting does not depend on the last
    // window closing.
    QApplication::exit(0);
    return true;
}

// The other commands: MainWindowCommands.cpp, DataSetSummary.cpp and
// DatabaseTransferCommands.cpp.
