#include "platform_ui/ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// A box or file dialog shown right after a modal window closed (the end of a
// job) belongs to a window that is still on screen, whichever window the
// windowing system names active at that moment: under X the activation
// arrives late, and the active window can still be the one just hidden, or
// none. A box owned by a hidden window need not come up in front.
TEST(QtDialogs, WhatShowsAfterAClosedWindowBelongsToAWindowOnScreen)
{
    QWidget main;
    main.resize(400, 300);
    main.show();
    platform::SetMainWindow(&main);
    const std::pair<const char *, std::function<void()>> shows[] = {
        {"message",
         [] { platform::dialogs().Message(platform::MessageKind::Information, "Titel", "Tekst"); }},
        {"question", [] { platform::dialogs().Question("Titel", "Tekst", "OK", "Annuleren"); }},
        {"open",
         [] {
             platform::dialogs().OpenFiles("Titel", "/", {{"Alles", {"txt"}}}, true);
         }},
        {"save",
         [] {
             platform::dialogs().SaveFile("Titel", "/", "a.txt", {{"Alles", {"txt"}}});
         }},
    };
    for (const auto &[what, show] : shows)
        for (const bool activeIsTheClosedWindow : {true, false}) {
            SCOPED_TRACE(std::string(what) + (activeIsTheClosedWindow
                                                  ? ", active: the closed window"
                                                  : ", active: none"));
            QDialog job(&main, Qt::Dialog);
            job.setModal(true);
            bool shown = false;
            QPointer<QWidget> parent;
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [&] {
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    auto *dialog = qobject_cast<QDialog *>(top);
                    if (!dialog || dialog == &job || !dialog->isVisible())
                        continue;
                    if (!shown) {
                        shown = true;
                        parent = dialog->parentWidget();
                    }
                    dialog->reject();
                }
            });
            QTimer::singleShot(0, &job, [&] {
                job.done(QDialog::Accepted);
                // What X may report at this moment.
                QApplication::setActiveWindow(activeIsTheClosedWindow ? &job : nullptr);
                closer.start(5);
                show();
                closer.stop();
            });
            job.exec();
            EXPECT_TRUE(shown);
            EXPECT_EQ(parent.data(), &main);
        }
    platform::SetMainWindow(nullptr);
}
