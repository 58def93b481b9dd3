/*
 * Switches the interface language by filling the shared text table and then setting captions from
 * it. ReadLanguageTexts works on a copy and touches neither the table nor the window; Taalkeuze
 * takes that copy if it still fits, or reads the database itself. Captions follow only when texts
 * were loaded: the menus while the menu bar is hidden, then the window's buttons and labels. Qt's
 * own texts are switched before that, even when Language.db then does not open.
 */
#include "shell/Taalkeuze.h"

#include "platform/files.h"
#include "shared/DECLenFUNCT.h"
#include "shared/LanguageTexts.h"
#include "shell/Hoofdscherm.h"
#include "shell/MainMenuBar.h"
#include "shell/QtTranslations.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace DECLenFUNCT {

namespace {

// Ties a menu or entry, looked up by name, to a number in the text table: {"FileMenu", "FileQuit",
// 12} gives the entry FileQuit in FileMenu text 12.
struct MenuCaption
{
    const char *menu; // top menu
    const char *item; // entry within it; nullptr for the top menu itself
    int text;
};

// In the order they are set.
constexpr MenuCaption kMenuCaptions[] = {
    {"FileMenu", nullptr, 1},
    {"MIinstellingen", nullptr, 2},
    {"MIanalyse", nullptr, 3},
    {"MIinfo", nullptr, 5},
    {"FileMenu", "MexportDatabase", 13},
    {"FileMenu", "MimportDatabase", 14},
    {"FileMenu", "FileQuit", 12},
    {"MIinstellingen", "MIsoortCAMT", 60},
    {"MIanalyse", "MIinfoBANKfile", 50},
    {"MIanalyse", "MIsmartfilter", 51},
    {"MIanalyse", "MItoonTransactiesDetails", 52},
    {"MIanalyse", "MItransPerPartyIBAN", 53},
    {"MIanalyse", "MIsaldoRek", 54},
    {"MIanalyse", "MIbenfordLaw", 55},
    {"MIanalyse", "MIdayofweek", 56},
    {"MIanalyse", "MIdoubleUseIBAN", 57},
    {"MIanalyse", "MIGrapverloop", 58},
    {"MIanalyse", "MIGrapBijAf", 59},
    {"MIinfo", "MIinfoshow", 40},
};

QString text(int n)
{
    return QString::fromStdString(Tekst(n));
}

// A menu or entry that is not found is skipped and the rest still get their captions.
void recaptionMenus()
{
    MainMenuBar *bar = MainMenuBar::Instance();
    for (const MenuCaption &c : kMenuCaptions) {
        QMenu *menu = bar->Menu(c.menu);
        if (!menu)
            continue;
        if (!c.item) {
            menu->setTitle(text(c.text));
        } else if (QAction *item = MainMenuBar::Item(menu, c.item)) {
            item->setText(text(c.text));
        }
    }
}

void recaptionWindow(Hoofdscherm *w)
{
    w->PBopen()->setText(text(200));
    w->PBexport()->setText(text(100));
    w->PBdeleteDB()->setText(text(101));
    w->PBswap()->setText(text(102));
    w->LBexportopties()->setText(text(103));
    w->LBcurrentFile()->setText(text(104));
}

// Shows the menu bar again however the load ends.
class MenuBarHidden
{
  public:
    explicit MenuBarHidden(QWidget *bar) : bar_(bar) { bar_->setVisible(false); }
    ~MenuBarHidden() { bar_->setVisible(true); }
    // Not copyable, since the end of a copy would show the bar too early.
    MenuBarHidden(const MenuBarHidden &) = delete;
    MenuBarHidden &operator=(const MenuBarHidden &) = delete;

  private:
    QWidget *bar_;
};

std::filesystem::path languageDatabase()
{
    return platform::SpecialFolder::Resources().Child("Language.db").Path();
}

} // namespace

// The code and base travel with the result so that Taalkeuze can tell whether it still fits. For
// an unknown code the database is not opened, and both flags stay false.
LanguageTextsRead ReadLanguageTexts(const std::string &code, const std::vector<std::string> &base)
{
    LanguageTextsRead read;
    read.code = code;
    read.base = base;
    if (LanguageTexts::CanonicalCode(code).empty())
        return read;
    LanguageTexts::LanguageDatabase db;
    read.opened = db.Open(languageDatabase());
    if (read.opened) {
        // The language is read over a copy of the base, which itself stays unchanged for the later
        // comparison.
        read.texts = base;
        read.loaded = db.ReadTexts(code, read.texts);
        db.Close();
    }
    return read;
}

void Taalkeuze(const LanguageTextsRead *ahead)
{
    if (LanguageTexts::CanonicalCode(sTaal).empty())
        return;
    QtTranslations::Use(LanguageTexts::CanonicalCode(sTaal));
    // The whole table is compared: had sTeksten changed since the read, taking the copy would undo
    // that change. The code must match exactly too, so "nl" read ahead does not serve "NL".
    const bool readAhead = ahead && ahead->code == sTaal && ahead->base == sTeksten;
    LanguageTexts::LanguageDatabase db;
    // With texts read ahead the database is not opened again; the outcome of the earlier attempt
    // counts.
    if (readAhead ? !ahead->opened : !db.Open(languageDatabase()))
        return;
    Hoofdscherm *window = Hoofdscherm::Instance();
    bool loaded = false;
    {
        // Lives to the end of this block, so the bar is back before the window's own captions are
        // set.
        MenuBarHidden hidden(window->menuBar());
        if (readAhead) {
            loaded = ahead->loaded;
            if (loaded)
                sTeksten = ahead->texts;
        } else {
            loaded = db.ReadTexts(sTaal, sTeksten);
        }
        // A table that lacks the language's column loads nothing and changes no caption.
        if (loaded)
            recaptionMenus();
    }
    if (loaded)
        recaptionWindow(window);
    db.Close();
}

} // namespace DECLenFUNCT
