#pragma once
// The program's one menu bar: "Bestand", "Analyse", "Instellingen" and "Info".
// Every menu and item carries its name as object name; the main window
// registers its handlers under those names.
#include <QMenuBar>

class QAction;
class QMenu;

class MainMenuBar : public QMenuBar
{
    Q_OBJECT
  public:
    // The single instance; the first call creates it. The main window that
    // installs it becomes its owner; after that window is gone a new bar is made.
    static MainMenuBar *Instance();

    // A top menu by name among the bar's menus, or nullptr.
    QMenu *Menu(const QString &name) const;
    // An item by name among a menu's own entries, or nullptr.
    static QAction *Item(const QMenu *menu, const QString &name);
    // An entry (menu, submenu, item or separator) by name anywhere in the bar.
    QAction *Find(const QString &name) const;

  private:
    MainMenuBar();
    void Constructor();
    void Untitled0();
    void Untitled1();
    void Untitled2();
    void Untitled3();

    QMenu *addTopMenu(const QString &name, const QString &text);
    QMenu *addSubmenu(const QString &parentName, const QString &name, const QString &text);
    QAction *addItem(QMenu *menu, const QString &name, const QString &text);
    void addSeparator(QMenu *menu, const QString &name);
};
