/*
 * Shows the collected import errors as selectable, read-only text in a fixed-size modal dialog.
 * The constructor builds the controls but leaves the text empty; Event_Open fills it from the
 * shared error text and keeps the copy that the clipboard button uses. Both OK and the close
 * button end the dialog through done(), which lets ShowModal return.
 */
#include "bankjob/WindowError.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTextEdit>

#include "bankjob/JobMessages.h"
#include "platform_ui/ui.h"
#include "statements/CAMTMT940.h"

WindowError::WindowError() : OpenOnce(platform::MainWindow())
{
    setWindowTitle(QString::fromStdString(JobMessages::Text(JobMessages::kErrorTitle)));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(472, 298);
    setModal(true);

    tfError_ = new QTextEdit(this);
    tfError_->setGeometry(20, 20, 432, 188);
    tfError_->setReadOnly(true);
    tfError_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tfError_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tfError_->setLineWrapMode(QTextEdit::WidgetWidth);
    tfError_->setTabChangesFocus(true);
    tfError_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    pbOk_ = new QPushButton(QStringLiteral("OK"), this);
    pbOk_->setGeometry(297, 236, 130, 34);
    pbKlembord_ =
        new QPushButton(QString::fromStdString(JobMessages::Text(JobMessages::kToClipboard)), this);
    pbKlembord_->setGeometry(45, 236, 130, 34);
    // Return presses neither button.
    for (QPushButton *b : {pbOk_, pbKlembord_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(pbOk_, &QPushButton::clicked, this, &WindowError::PBok_Action);
    connect(pbKlembord_, &QPushButton::clicked, this, &WindowError::PBklembord_Action);
}

int WindowError::ShowModal()
{
    int r = exec();
    Forget(this);
    // Deletion waits for an event loop to run again, so this method can still finish; callers must
    // not use the window afterwards.
    deleteLater();
    return r;
}

void WindowError::Event_Open()
{
    platform::CentreOnMainWindow(this);
    // A snapshot: errors added later reach neither the text area nor the clipboard.
    shown_ = CAMTMT940::sERROR.Get();
    tfError_->setPlainText(QString::fromStdString(shown_));
}

void WindowError::PBok_Action()
{
    done(QDialog::Accepted);
}

// The area is read-only, so its whole text is the text it was given.
void WindowError::PBklembord_Action()
{
    platform::SetClipboardText(shown_);
}

// QDialog sends Escape here, so the empty body keeps the window open. closeEvent therefore calls
// done() itself, because QDialog's own version goes through reject().
void WindowError::reject() {}

void WindowError::closeEvent(QCloseEvent *event)
{
    // The title bar's close button ends the window like OK.
    done(QDialog::Rejected);
    event->accept();
}
