/*
 * Builds the menu bar with its four top menus in Dutch and finds entries in it again by object
 * name. The constructor fills the menus one after the other, and each builder names every entry as
 * it adds it. Those names are the link to the rest of the program: the lookups compare only them,
 * so the visible text can change freely while a changed name breaks whoever asks for it.
 */
#include "shell/MainMenuBar.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

MainMenuBar *MainMenuBar::Instance()
{
    // QPointer turns null by itself when the bar is deleted along with its owner, so the test
    // below sees that and no stale pointer is returned.
    static QPointer<MainMenuBar> instance;
    if (!instance)
        instance = new MainMenuBar();
    return instance;
}

MainMenuBar::MainMenuBar()
{
    setObjectName("MainMenuBar");
    Constructor();
}

void MainMenuBar::Constructor()
{
    // The call order is the order of the menus from left to right.
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
}

// Sees top menus only: "MIsoortCAMT" sits inside "MIinstellingen" and gives nullptr here.
QMenu *MainMenuBar::Menu(const QString &name) const
{
    for (QAction *a : actions())
        if (a->menu() && a->objectName() == name)
            return a->menu();
    return nullptr;
}

QAction *MainMenuBar::Item(const QMenu *menu, const QString &name)
{
    if (!menu)
        return nullptr;
    for (QAction *a : menu->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// Searches level by level, since submenu entries join the end of the queue. For "MICAMT053B02" the
// four top entries come first, then their items, then the banks. If a name occurred twice, the
// entry nearest the bar would win.
QAction *MainMenuBar::Find(const QString &name) const
{
    QList<QAction *> pending = actions();
    while (!pending.isEmpty()) {
        QAction *a = pending.takeFirst();
        if (a->objectName() == name)
            return a;
        if (a->menu())
            pending += a->menu()->actions();
    }
    return nullptr;
}

QMenu *MainMenuBar::addTopMenu(const QString &name, const QString &text)
{
    auto *menu = new QMenu(text, this);
    menu->setObjectName(name);
    // The lookups walk actions, not menus, so the menu's action needs the name too.
    menu->menuAction()->setObjectName(name);
    addMenu(menu);
    return menu;
}

// The parent must already be a top menu of the bar, as it is used without a null check.
QMenu *MainMenuBar::addSubmenu(const QString &parentName, const QString &name, const QString &text)
{
    QMenu *parent = Menu(parentName);
    auto *menu = new QMenu(text, parent);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    parent->addMenu(menu);
    return menu;
}

QAction *MainMenuBar::addItem(QMenu *menu, const QString &name, const QString &text)
{
    auto *item = new QAction(text, menu);
    item->setObjectName(name);
    menu->addAction(item);
    return item;
}

void MainMenuBar::addSeparator(QMenu *menu, const QString &name)
{
    // A separator without text: some styles draw a separator's text as a
    // section title, which showed a stray "-".
    QAction *separator = menu->addSeparator();
    separator->setObjectName(name);
}

void MainMenuBar::Untitled0()
{
    QMenu *menu = addTopMenu("FileMenu", "Bestand");
    addItem(Menu("FileMenu"), "MexportDatabase", "Export database");
    addItem(Menu("FileMenu"), "MimportDatabase", "Import database");
    addSeparator(Menu("FileMenu"), "UntitledSeparator");
    QAction *quit = addItem(menu, "FileQuit", "Einde");
    // On macOS this role moves the item to the application menu; the Dutch text alone would not be
    // recognised as quit.
    quit->setMenuRole(QAction::QuitRole);
    // Ctrl+Q here, Cmd+Q on a Mac: the platform's quit shortcut, also where the
    // platform theme names none.
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void MainMenuBar::Untitled1()
{
    addTopMenu("MIanalyse", "Analyse");
    QMenu *m = Menu("MIanalyse");
    addItem(m, "MIinfoBANKfile", "Info bankbestand");
    addItem(m, "MIsmartfilter", "Smartfilter");
    addSeparator(m, "MIstreep1");
    addItem(m, "MItoonTransactiesDetails", "Transactiedetails");
    addItem(m, "MItransPerPartyIBAN", "Som per tegenrekening");
    addItem(m, "MIsaldoRek", "Saldo details per afschrift");
    addSeparator(m, "MIstreep3");
    addItem(m, "MIbenfordLaw", "Benford Law");
    addItem(m, "MIdayofweek", "Dag van de week");
    addItem(m, "MIdoubleUseIBAN", "Dubbel gebr. tegenrekening");
    addSeparator(m, "MIstreep2");
    addItem(m, "MIGrapverloop", "Grafisch verloop");
    addItem(m, "MIGrapBijAf", "Grafisch bij / af per maand");
}

void MainMenuBar::Untitled2()
{
    addTopMenu("MIinstellingen", "Instellingen");
    addSubmenu("MIinstellingen", "MIsoortCAMT", "Soort CAMT053 / MT940 export");
    // The bank items are found through their menu and submenu by name.
    for (const auto &[name, text] : {std::pair{"MICAMT053B01", "ING Bank (NL)"},
                                     std::pair{"MICAMT053B02", "ABN AMRO Bank (NL)"},
                                     std::pair{"MICAMT053B03", "Rabobank (NL)"}}) {
        QMenu *banks = Item(Menu("MIinstellingen"), "MIsoortCAMT")->menu();
        QAction *item = addItem(banks, name, text);
        // No action group keeps the banks exclusive; chooseBankDialect in the main window sets all
        // three marks, so 2 leaves just MICAMT053B02 checked.
        item->setCheckable(true);
    }
}

void MainMenuBar::Untitled3()
{
    addTopMenu("MIinfo", "Info");
    addItem(Menu("MIinfo"), "MIinfoshow", "Info");
}
