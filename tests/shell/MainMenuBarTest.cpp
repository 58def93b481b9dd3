// The menu bar: every menu, item, separator and submenu in order with its
// name, Dutch caption and kind; the one shortcut; the single instance.
#include "shell/MainMenuBar.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One line per entry in screen order: depth, name, kind, caption.
std::vector<std::string> walk(const QList<QAction *> &actions, int depth = 0)
{
    // Works depth first: an entry's own line goes in before the lines of its menu, so the flat
    // result reads as the screen does from top to bottom.
    std::vector<std::string> out;
    for (QAction *a : actions) {
        // The first match wins. Depth only matters for an entry that has a menu: MIanalyse at
        // depth 0 becomes "menu", MIsoortCAMT at depth 1 becomes "submenu".
        std::string kind = a->isSeparator()                     ? "separator"
                           : a->menu()                          ? (depth == 0 ? "menu" : "submenu")
                           : a->menuRole() == QAction::QuitRole ? "quit"
                                                                : "item";
        // Two spaces a level, so MICAMT053B01 at depth 2 is indented by four. A separator has no
        // caption and ends in an empty pair of quotes.
        out.push_back(std::string(size_t(depth) * 2, ' ') + a->objectName().toStdString() + " " +
                      kind + " \"" + a->text().toStdString() + "\"");
        if (a->menu()) {
            auto sub = walk(a->menu()->actions(), depth + 1);
            out.insert(out.end(), sub.begin(), sub.end());
        }
    }
    return out;
}

} // namespace

TEST(MainMenuBar, HoldsEveryMenuAndItemInOrder)
{
    // The whole list is compared at once, so an entry that is added, missing, moved, renamed or
    // recaptioned fails the test.
    const std::vector<std::string> expected = {
        "FileMenu menu \"Bestand\"",
        "  MexportDatabase item \"Export database\"",
        "  MimportDatabase item \"Import database\"",
        "  UntitledSeparator separator \"\"",
        "  FileQuit quit \"Einde\"",
        "MIanalyse menu \"Analyse\"",
        "  MIinfoBANKfile item \"Info bankbestand\"",
        "  MIsmartfilter item \"Smartfilter\"",
        "  MIstreep1 separator \"\"",
        "  MItoonTransactiesDetails item \"Transactiedetails\"",
        "  MItransPerPartyIBAN item \"Som per tegenrekening\"",
        "  MIsaldoRek item \"Saldo details per afschrift\"",
        "  MIstreep3 separator \"\"",
        "  MIbenfordLaw item \"Benford Law\"",
        "  MIdayofweek item \"Dag van de week\"",
        "  MIdoubleUseIBAN item \"Dubbel gebr. tegenrekening\"",
        "  MIstreep2 separator \"\"",
        "  MIGrapverloop item \"Grafisch verloop\"",
        "  MIGrapBijAf item \"Grafisch bij / af per maand\"",
        "MIinstellingen menu \"Instellingen\"",
        "  MIsoortCAMT submenu \"Soort CAMT053 / MT940 export\"",
        "    MICAMT053B01 item \"ING Bank (NL)\"",
        "    MICAMT053B02 item \"ABN AMRO Bank (NL)\"",
        "    MICAMT053B03 item \"Rabobank (NL)\"",
        "MIinfo menu \"Info\"",
        "  MIinfoshow item \"Info\"",
    };
    MainMenuBar *bar = MainMenuBar::Instance();
    EXPECT_EQ(walk(bar->actions()), expected);
}

TEST(MainMenuBar, TheQuitItemHasTheOnlyShortcut)
{
    MainMenuBar *bar = MainMenuBar::Instance();
    // A work list instead of recursion: the entries of a menu join at the end, so the visit goes
    // level by level. The order plays no part here. Menu titles are visited as well, so a shortcut
    // on one of them would also be counted.
    QList<QAction *> pending = bar->actions();
    int withShortcut = 0;
    while (!pending.isEmpty()) {
        QAction *a = pending.takeFirst();
        if (a->menu())
            pending += a->menu()->actions();
        if (!a->shortcut().isEmpty()) {
            // The name check below passes just as well when no entry has a shortcut. The count
            // after the loop rules that out.
            ++withShortcut;
            EXPECT_EQ(a->objectName().toStdString(), "FileQuit");
            EXPECT_EQ(a->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        }
        EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    }
    EXPECT_EQ(withShortcut, 1);
}

TEST(MainMenuBar, OnlyTheBankItemsTakeACheckMarkAndNoneHasOneAtFirst)
{
    MainMenuBar *bar = MainMenuBar::Instance();
    QList<QAction *> pending = bar->actions();
    // The bank items sit side by side in one submenu, so they arrive here in their menu order even
    // though the visit goes level by level.
    std::vector<std::string> checkable;
    while (!pending.isEmpty()) {
        QAction *a = pending.takeFirst();
        if (a->menu())
            pending += a->menu()->actions();
        if (a->isCheckable())
            checkable.push_back(a->objectName().toStdString());
        // Asked of every entry, checkable or not. The bar is shared within the process, so this
        // holds as long as nothing has chosen a bank before this test runs.
        EXPECT_FALSE(a->isChecked());
    }
    EXPECT_EQ(checkable,
              (std::vector<std::string>{"MICAMT053B01", "MICAMT053B02", "MICAMT053B03"}));
}

TEST(MainMenuBar, OneInstanceFoundByNames)
{
    MainMenuBar *bar = MainMenuBar::Instance();
    EXPECT_EQ(MainMenuBar::Instance(), bar);
    QMenu *settings = bar->Menu("MIinstellingen");
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(settings->actions().size(), 1) << "only the submenu of banks";
    // Item looks only at the direct entries of the menu it gets, so a bank is reached in two
    // steps, by way of the submenu's own action. Find gets to the same action from the bar in one
    // step.
    QAction *banks = MainMenuBar::Item(settings, "MIsoortCAMT");
    ASSERT_NE(banks, nullptr);
    EXPECT_EQ(MainMenuBar::Item(banks->menu(), "MICAMT053B02"), bar->Find("MICAMT053B02"));
    EXPECT_EQ(MainMenuBar::Item(settings, "MICAMT053B02"), nullptr) << "not a direct entry";
    EXPECT_EQ(bar->Menu("MIsoortCAMT"), nullptr) << "a submenu is no top menu";
    EXPECT_EQ(bar->Find("NoSuchItem"), nullptr);
}
