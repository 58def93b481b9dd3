/*
 * A single modal dialog asks for one line of text and trades it with its caller through two shared
 * strings. The caller fills those strings before the first Instance() call, because construction
 * copies them into the widgets and empties them. Both ways of confirming, the OK button and a
 * Return release caught by the event filter, end in confirm(), which writes the answer back and
 * closes. Closing also deletes the dialog, so the answer is read from the shared string, not from
 * the widget.
 */
#include "analysis/ADFtextInputWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform_ui/ui.h"
#include "shared/DECLenFUNCT.h"
#include "shared/LayoutText.h"

// QPointer turns null when the dialog is destroyed, so Existing() then gives null instead of a
// dangling pointer and Instance() builds a fresh dialog.
QPointer<ADFtextInputWindow> ADFtextInputWindow::instance_;

ADFtextInputWindow *ADFtextInputWindow::Instance()
{
    if (!instance_)
        instance_ = new ADFtextInputWindow();
    return instance_;
}

ADFtextInputWindow *ADFtextInputWindow::Existing()
{
    return instance_;
}

// An active modal widget is preferred as parent, since a modal one would block input to a dialog
// outside it.
ADFtextInputWindow::ADFtextInputWindow()
    : QDialog(QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                : platform::MainWindow())
{
    setObjectName("ADFtextInputWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle("Input dialoog");
    setFixedSize(365, 150);
    setModal(true);

    prompt_ = new QLabel("Geef waarde voor", this);
    prompt_->setObjectName("LBdialoog");
    prompt_->setGeometry(20, 20, 325, 43);
    prompt_->setWordWrap(true);
    prompt_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    input_ = new QLineEdit(this);
    input_->setObjectName("TFinput");
    input_->setGeometry(20, 74, 325, 22);
    input_->installEventFilter(this);
    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("PBok");
    ok_->setGeometry(46, 116, 96, 22);
    cancel_ = new QPushButton("Annuleren", this);
    cancel_->setObjectName("PBannuleren");
    cancel_->setGeometry(240, 116, 93, 22);
    // Neither button is pressed by a key: Return belongs to the field.
    for (QPushButton *b : {ok_, cancel_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(ok_, &QPushButton::clicked, this, [this] { PBok_Action(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { PBannuleren_Action(); });
    // Must come last: it writes into the label, field and buttons created above.
    Event_Open();
}

void ADFtextInputWindow::Event_Open()
{
    setWindowTitle(QString::fromStdString(LayoutText::Or(284, "Input dialoog")));
    cancel_->setText(QString::fromStdString(DECLenFUNCT::Tekst(207)));
    ok_->setText(QString::fromStdString(DECLenFUNCT::Tekst(208)));
    prompt_->setText(QString::fromStdString(DECLenFUNCT::sSHARE));
    // Emptying this also presets the cancelled result, so closing by any route but confirm()
    // leaves "".
    DECLenFUNCT::sSHARE.clear();
    input_->setText(QString::fromStdString(DECLenFUNCT::sVALUE));
    DECLenFUNCT::sVALUE.clear();
    input_->setFocus();
}

void ADFtextInputWindow::confirm()
{
    // An empty field gives the same "" as cancelling.
    DECLenFUNCT::sSHARE = input_->text().toStdString();
    close();
}

void ADFtextInputWindow::PBok_Action()
{
    confirm();
}

void ADFtextInputWindow::PBannuleren_Action()
{
    close();
}

void ADFtextInputWindow::TFinput_KeyUp(const QString &key)
{
    if (key == QString(QChar(13)))
        confirm();
}

bool ADFtextInputWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == input_ && event->type() == QEvent::KeyRelease) {
        auto *k = static_cast<QKeyEvent *>(event);
        // A held key also sends repeated releases; only the real one counts.
        if (!k->isAutoRepeat()) {
            // The keypad's Enter is not Return, whatever text it carries.
            const QString key = k->key() == Qt::Key_Return ? QString(QChar(13)) : k->text();
            // Character 3 fails the test for 13 in TFinput_KeyUp.
            TFinput_KeyUp(k->key() == Qt::Key_Enter ? QString(QChar(3)) : key);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ADFtextInputWindow::keyPressEvent(QKeyEvent *e)
{
    // Escape does not cancel, and Return/Enter press no button.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Accepting keeps the key from travelling on to the parent widget.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
