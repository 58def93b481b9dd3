// The main window as built: controls at their places and sizes, the export
// group, no default buttons, the focus order, a fixed size and the handlers
// registered under the menu item names.
#include "MainWindowFixture.h"

#include "platform_ui/RectangleControl.h"
#include "shell/MainMenuBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

using MainWindowLayout = MainWindowFixture;

// Gives a control's rectangle measured from the top left of the central widget, whatever its
// parent. A control nested in another one has coordinates local to that parent, so its own
// geometry could not be compared with one shared table. mapTo needs the central widget to be an
// ancestor of the control.
QRect inWindow(Hoofdscherm *w, const QWidget *control)
{
    QWidget *content = w->centralWidget();
    return QRect(control->mapTo(content, QPoint(0, 0)), control->size());
}

} // namespace

TEST_F(MainWindowLayout, ControlsStandAtTheirPlaces)
{
    Hoofdscherm *w = start();
    struct Place
    {
        const char *name;
        QRect rect;
    };
    // Places are relative to the central widget, as inWindow returns them, in the order x, y,
    // width, height. RectangleBodem, for instance, starts at y 488 and is 28 high, so it ends at
    // 516, the full height of the content, and its width of 740 spans the content too.
    const Place places[] = {
        {"RectangleBodem", {0, 488, 740, 28}},  {"RRecHuidigeADF", {20, 20, 636, 66}},
        {"LBcurrentFile", {33, 22, 612, 36}},   {"LBfilteractief", {33, 62, 612, 20}},
        {"PBopen", {23, 108, 378, 49}},         {"PBexport", {23, 169, 377, 49}},
        {"RBexportExcel", {439, 141, 175, 20}}, {"LBexportopties", {439, 109, 100, 20}},
        {"RBexportCAMT", {439, 198, 175, 20}},  {"BBtaal", {650, 419, 70, 50}},
        {"PBdeleteDB", {23, 238, 184, 49}},     {"PBswap", {212, 238, 188, 49}},
        {"RBexportHTML", {439, 169, 175, 20}},  {"BevelBfilter", {668, 24, 57, 56}},
        {"RBexportOFX", {439, 259, 224, 20}},   {"RBexportMT940", {439, 227, 175, 20}},
    };
    for (const Place &p : places) {
        // findChild searches all levels, so the labels inside RRecHuidigeADF are found as well. It
        // matches on the object name, which has to equal the string in the table. The fatal check
        // after it ends the test before a null control could be dereferenced.
        QWidget *control = w->findChild<QWidget *>(p.name);
        ASSERT_NE(control, nullptr) << p.name;
        EXPECT_EQ(inWindow(w, control), p.rect) << p.name;
        EXPECT_TRUE(control->isEnabled()) << p.name;
    }
    // Both labels are children of the coloured rectangle, although the table lists them in window
    // coordinates. LBcurrentFile at (33, 22) inside the rectangle at (20, 20) therefore sits at
    // (13, 2) from its parent's corner.
    EXPECT_EQ(w->LBcurrentFile()->parentWidget(), w->RRecHuidigeADF());
    EXPECT_EQ(w->LBfilteractief()->parentWidget(), w->RRecHuidigeADF());
    EXPECT_EQ(w->centralWidget()->size(), QSize(740, 516));
    EXPECT_EQ(w->RRecHuidigeADF()->FillColor, QColor(0xB1, 0xFB, 0xF8));
    EXPECT_EQ(w->RectangleBodem()->FillColor, QColor(0xBB, 0xBB, 0xBB));
    EXPECT_TRUE(w->LBcurrentFile()->font().bold());
    EXPECT_TRUE(w->LBfilteractief()->font().italic());
    EXPECT_EQ(w->LBfilteractief()->text(), "");
    EXPECT_FALSE(w->LBbodem()->text().isEmpty());
    EXPECT_EQ(w->menuBar(), MainMenuBar::Instance());
}

TEST_F(MainWindowLayout, TheWindowKeepsItsSizeAndHasNoMaximiseButton)
{
    Hoofdscherm *w = start();
    w->show();
    // Handles the pending show and layout events, so that the sizes read below are the settled
    // ones.
    QApplication::processEvents();
    // An equal minimum and maximum is what fixes the size: Qt clamps each resize to these bounds.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    // The content is 516 high and the menu bar takes its height on top of that, so the window has
    // to be at least the sum of both.
    EXPECT_GE(w->height(), 516 + w->menuBar()->height());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
    // Asks for more than the maximum in both directions; the content has to stay 740 by 516 after
    // the events are handled.
    w->resize(1000, 800);
    QApplication::processEvents();
    EXPECT_EQ(w->centralWidget()->size(), QSize(740, 516));
}

TEST_F(MainWindowLayout, ExactlyOneExportFormatIsChecked)
{
    Hoofdscherm *w = start();
    std::vector<QRadioButton *> radios = {w->RBexportExcel(), w->RBexportHTML(), w->RBexportCAMT(),
                                          w->RBexportMT940(), w->RBexportOFX()};
    // Clicks the buttons one by one and compares all five after each click, so a button that falls
    // outside the exclusive group shows up as a second checked one.
    for (QRadioButton *pressed : radios) {
        pressed->click();
        for (QRadioButton *r : radios)
            EXPECT_EQ(r->isChecked(), r == pressed) << r->objectName().toStdString();
    }
    // The loop ends with RBexportOFX checked, so the first click here moves the choice to
    // RBexportCAMT and the second one lands on a button that is already checked.
    radios[2]->click();
    radios[2]->click();
    EXPECT_TRUE(radios[2]->isChecked()) << "a second click does not uncheck";
}

TEST_F(MainWindowLayout, ReturnAndEscapePressNoButton)
{
    Hoofdscherm *w = start();
    w->show();
    QApplication::processEvents();
    int clicks = 0;
    // The counter is connected to the four push buttons before a key is sent, so a click caused by
    // any of the three keys is counted whichever button receives it.
    for (QPushButton *b : {w->PBopen(), w->PBexport(), w->PBdeleteDB(), w->PBswap()}) {
        EXPECT_FALSE(b->isDefault());
        EXPECT_FALSE(b->autoDefault());
        QObject::connect(b, &QPushButton::clicked, [&clicks] { ++clicks; });
    }
    // Focus goes to a radio button, so that a push button could react only through default-button
    // handling or a shortcut, not by having the focus itself.
    w->RBexportHTML()->setFocus();
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        // sendEvent delivers at once and does not take ownership, which is why the events can live
        // on the stack and the counter can be read right after the loop.
        QApplication::sendEvent(w->RBexportHTML(), &press);
        QApplication::sendEvent(w->RBexportHTML(), &release);
    }
    EXPECT_EQ(clicks, 0);
}

TEST_F(MainWindowLayout, FocusMovesInItsOrder)
{
    Hoofdscherm *w = start();
    std::vector<std::string> order;
    QWidget *first = w->PBopen();
    QWidget *c = first;
    // The focus chain is a ring, so the walk ends when it is back at PBopen. The test comes after
    // the body because the walk also starts there. Widgets that do not accept Tab are stepped
    // over, and the limit of 40 collected names stops a chain that never returns to its start.
    do {
        if (c->focusPolicy() & Qt::TabFocus)
            order.push_back(c->objectName().toStdString());
        c = c->nextInFocusChain();
    } while (c != first && order.size() < 40);
    const std::vector<std::string> expected = {
        "PBopen", "PBexport",     "RBexportExcel", "RBexportCAMT", "BBtaal",       "PBdeleteDB",
        "PBswap", "RBexportHTML", "BevelBfilter",  "RBexportOFX",  "RBexportMT940"};
    EXPECT_EQ(order, expected);
}

TEST_F(MainWindowLayout, MenuHandlersAreRegisteredUnderTheItemNames)
{
    Hoofdscherm *w = start();
    // The comparison is on order as well as content, so a handler that is added, removed or moved
    // has to be changed here too.
    const std::vector<std::string> expected = {"MIinfoshow",
                                               "MItoonTransactiesDetails",
                                               "MItransPerPartyIBAN",
                                               "MimportDatabase",
                                               "MexportDatabase",
                                               "MIsaldoRek",
                                               "MIinfoBANKfile",
                                               "MIdayofweek",
                                               "MIGrapverloop",
                                               "MIbenfordLaw",
                                               "FileQuit",
                                               "MIsmartfilter",
                                               "MIdoubleUseIBAN",
                                               "MICAMT053B01",
                                               "MICAMT053B02",
                                               "MICAMT053B03",
                                               "MIGrapBijAf"};
    EXPECT_EQ(w->MenuHandlerNames(), expected);
    // A handler name without a menu item of the same name could not be matched to an item, so each
    // name is also looked up in the menu bar.
    for (const std::string &name : expected)
        EXPECT_NE(MainMenuBar::Instance()->Find(QString::fromStdString(name)), nullptr) << name;
    EXPECT_TRUE(w->IsEventImplemented("Open"));
    EXPECT_FALSE(w->IsEventImplemented("Close"));
}

TEST_F(MainWindowLayout, AccessorsFindEveryMenuItemByName)
{
    Hoofdscherm *w = start();
    std::vector<QAction *> items = {w->MIinfo(),
                                    w->MIinfoshow(),
                                    w->MIinstellingen(),
                                    w->MIsoortCAMT(),
                                    w->MICAMT053B03(),
                                    w->MICAMT053B02(),
                                    w->MICAMT053B01(),
                                    w->MIanalyse(),
                                    w->MIGrapBijAf(),
                                    w->MIGrapverloop(),
                                    w->MIstreep2(),
                                    w->MIdoubleUseIBAN(),
                                    w->MIdayofweek(),
                                    w->MIbenfordLaw(),
                                    w->MIstreep3(),
                                    w->MIsaldoRek(),
                                    w->MItransPerPartyIBAN(),
                                    w->MItoonTransactiesDetails(),
                                    w->MIstreep1(),
                                    w->MIsmartfilter(),
                                    w->MIinfoBANKfile(),
                                    w->FileMenu(),
                                    w->FileQuit(),
                                    w->UntitledSeparator(),
                                    w->MimportDatabase(),
                                    w->MexportDatabase()};
    for (QAction *a : items)
        EXPECT_NE(a, nullptr);
    // Qt uses the quit role to place the item in the application menu on macOS.
    EXPECT_EQ(w->FileQuit()->menuRole(), QAction::QuitRole);
}
