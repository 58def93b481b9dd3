/*
 * Drives the text input dialog through its modal call and checks what it leaves for its caller.
 * The prompt and start text go in through the shared strings sSHARE and sVALUE and the answer
 * comes back in sSHARE, so ask() fills both, arms a WhenModal action and then blocks in exec()
 * until that action has closed the dialog. The first test goes through several ways of ending the
 * dialog; the second looks at its state while it is open and at keys that must leave it open.
 */
#include "analysis/ADFtextInputWindow.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "analysis/ModalDriver.h"
#include "shared/DECLenFUNCT.h"

using analysistest::WhenModal;

namespace {

class InputDialogTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Texts are looked up by number, so the list gets entries 0 to 300 before 207 and 208 are
        // filled in for the two buttons.
        DECLenFUNCT::ResetToInitialValues();
        DECLenFUNCT::sTeksten.assign(301, "");
        DECLenFUNCT::sTeksten[207] = "Annuleren";
        DECLenFUNCT::sTeksten[208] = "OK";
    }
    void TearDown() override { DECLenFUNCT::ResetToInitialValues(); }

    static void key(QWidget *w, QEvent::Type type, int k, Qt::KeyboardModifiers m = Qt::NoModifier,
                    const QString &text = {})
    {
        // sendEvent delivers before it returns and takes no ownership, so the event can live on
        // the stack.
        QKeyEvent e(type, k, m, text);
        QApplication::sendEvent(w, &e);
    }
    static void pressAndRelease(QWidget *w, int k, Qt::KeyboardModifiers m = Qt::NoModifier,
                                const QString &text = {})
    {
        key(w, QEvent::KeyPress, k, m, text);
        key(w, QEvent::KeyRelease, k, m, text);
    }

    // Shows the dialog modally with the prompt and start text, lets act
    // drive it, and returns what the caller reads afterwards.
    static std::string ask(const std::string &prompt, const std::string &start,
                           std::function<void(ADFtextInputWindow *)> act)
    {
        DECLenFUNCT::sSHARE = prompt;
        DECLenFUNCT::sVALUE = start;
        // Arm the action before exec(), which does not return until the dialog has closed; armed
        // afterwards, nothing would drive the dialog.
        WhenModal<ADFtextInputWindow>(std::move(act));
        ADFtextInputWindow::Instance()->exec();
        return DECLenFUNCT::sSHARE;
    }
};

TEST_F(InputDialogTest, ReturnConfirmsAndEveryOtherWayAnswersEmpty)
{
    struct Case
    {
        const char *name;
        std::function<void(ADFtextInputWindow *)> act;
        std::string answer;
    };
    // Each case starts from the same prompt and the start text 42, so an empty answer shows that
    // neither of them, nor the typed abc, is left behind in sSHARE.
    const Case cases[] = {
        {"abc and Return",
         [](ADFtextInputWindow *w) {
             w->TFinput()->setText("abc");
             pressAndRelease(w->TFinput(), Qt::Key_Return, Qt::NoModifier, "\r");
         },
         "abc"},
        {"blanks kept",
         [](ADFtextInputWindow *w) {
             w->TFinput()->setText("  a b  ");
             w->PBok()->click();
         },
         "  a b  "},
        {"cancel",
         [](ADFtextInputWindow *w) {
             w->TFinput()->setText("abc");
             w->PBannuleren()->click();
         },
         ""},
        {"closed otherwise",
         [](ADFtextInputWindow *w) {
             w->TFinput()->setText("abc");
             w->close();
         },
         ""},
        {"field cleared and OK",
         [](ADFtextInputWindow *w) {
             w->TFinput()->clear();
             w->PBok()->click();
         },
         ""},
        {"start text confirmed", [](ADFtextInputWindow *w) { w->PBok()->click(); }, "42"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ask("Geef waarde", "42", c.act), c.answer);
    }
}

TEST_F(InputDialogTest, OpeningTakesTheHandOverTextsAndKeysDoNothingElse)
{
    // Both strings start as "x" and stillOpen starts empty, so the checks after the dialog fail if
    // the action or its timer did not run.
    std::string shareAtOpen = "x", valueAtOpen = "x", stillOpen;
    const std::string longPrompt(300, 'w');
    const std::string answer =
        ask("Geef filter voor veld Amount:", "42", [&](ADFtextInputWindow *w) {
            shareAtOpen = DECLenFUNCT::sSHARE;
            valueAtOpen = DECLenFUNCT::sVALUE;
            EXPECT_EQ(w->LBdialoog()->text(), "Geef filter voor veld Amount:");
            EXPECT_EQ(w->TFinput()->text(), "42");
            EXPECT_EQ(w->windowTitle(), "Input dialoog");
            EXPECT_EQ(w->size(), QSize(365, 150));
            EXPECT_EQ(w->PBannuleren()->text(), "Annuleren");
            EXPECT_EQ(w->focusWidget(), w->TFinput()); // the focus within the dialog, active or not
            w->LBdialoog()->setText(QString::fromStdString(longPrompt + " " + longPrompt));
            pressAndRelease(w->TFinput(), Qt::Key_Escape);
            pressAndRelease(w->TFinput(), Qt::Key_Enter, Qt::KeypadModifier, "\r");
            pressAndRelease(w, Qt::Key_Escape);
            // The look comes 50 ms later, from the dialog's own event loop, so a close or a resize
            // set off by the keys or the 601-character prompt has had time to happen. The OK click
            // here is what lets ask() return, so the captured locals are still alive.
            QTimer::singleShot(50, w, [w, &stillOpen] {
                stillOpen = w->isVisible() ? "open" : "closed";
                EXPECT_EQ(w->size(), QSize(365, 150));
                EXPECT_TRUE(w->LBdialoog()->wordWrap());
                w->TFinput()->setText("7");
                w->PBok()->click();
            });
        });
    EXPECT_EQ(shareAtOpen, "");
    EXPECT_EQ(valueAtOpen, "");
    EXPECT_EQ(stillOpen, "open");
    EXPECT_EQ(answer, "7");
    EXPECT_EQ(DECLenFUNCT::sVALUE, "");
    // A fresh dialog each time.
    EXPECT_EQ(ask("p", "",
                  [](ADFtextInputWindow *w) {
                      EXPECT_EQ(w->TFinput()->text(), "");
                      w->PBok()->click();
                  }),
              "");
}

} // namespace
