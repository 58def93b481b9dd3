/*
 * Builds the notice window for a newer version and decides on each timer tick whether to show it.
 * The constructor makes the controls with Dutch captions; OpenNow then runs Event_Open, which
 * needs those controls and sets their texts by number. The check itself runs elsewhere and leaves
 * its result in DECLenFUNCT: TimerTick polls the finished flag there, and hands the notes to the
 * window before showing it.
 */
#include "extras/Updatebeschikbaar.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include "extras/WebAddresses.h"
#include "platform_ui/ui.h"
#include "shared/DECLenFUNCT.h"
#include "shared/LayoutText.h"

namespace {
// The text stored under number; layoutText is passed along as the fallback.
QString qText(int number, const char *layoutText)
{
    return QString::fromStdString(LayoutText::Or(number, layoutText));
}

QPushButton *plainButton(QWidget *parent, const char *caption, const QRect &geometry)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setGeometry(geometry);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}
} // namespace

Updatebeschikbaar::Updatebeschikbaar() : OpenOnce(nullptr, Qt::Window)
{
    // Closing deletes the object, so a pointer to the window must not be kept past close().
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("Updatebeschikbaar");
    setWindowTitle("Nieuwe versie");
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    resize(536, 297);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    lbNewversion_ = new QLabel("Een nieuwe versie van de Saldivo Analyser is beschikbaar!", this);
    lbNewversion_->setGeometry(13, 8, 503, 19);
    lbNewversion_->setAlignment(Qt::AlignCenter);
    lbNewversion_->setWordWrap(true);
    lbNewversion_->setTextFormat(Qt::PlainText);
    pbTowebsite_ = plainButton(this, "Ga naar website", QRect(175, 201, 203, 32));
    bpAnnuleren_ = plainButton(this, "Annuleren", QRect(175, 245, 203, 32));
    taUpdate_ = new QTextEdit(this);
    taUpdate_->setGeometry(13, 39, 513, 150);
    taUpdate_->setAcceptRichText(false);
    // Tab moves on to the next control instead of typing a tab into the notes.
    taUpdate_->setTabChangesFocus(true);
    taUpdate_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    taUpdate_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabOrder(pbTowebsite_, bpAnnuleren_);
    setTabOrder(bpAnnuleren_, taUpdate_);

    connect(pbTowebsite_, &QPushButton::clicked, this, [this] { PBtowebsite_Action(); });
    connect(bpAnnuleren_, &QPushButton::clicked, this, [this] { BPannuleren_Action(); });
    // Ready as it is made: its open event runs now, not at the first show.
    OpenNow();
}

void Updatebeschikbaar::Event_Open()
{
    setWindowTitle(qText(175, "Nieuwe versie"));
    lbNewversion_->setText(qText(176, "Een nieuwe versie van de Saldivo Analyser is beschikbaar!"));
    pbTowebsite_->setText(qText(174, "Ga naar website"));
    bpAnnuleren_->setText(qText(207, "Annuleren"));
}

void Updatebeschikbaar::SetNotes(const std::string &notes)
{
    taUpdate_->setPlainText(QString::fromStdString(notes));
}

void Updatebeschikbaar::PBtowebsite_Action()
{
    // The system's handler opens the page; http and https only, never a shell.
    platform::OpenWebPage(WebAddresses::sProductPageURL());
}

void Updatebeschikbaar::BPannuleren_Action()
{
    close();
}

namespace UpdateCheck {

void TimerTick(QTimer *timer)
{
    // The acquire pairs with the release store in RunAndPublish: once the flag is seen, bUpdate
    // and sUpdate are complete, so the relaxed read below is enough.
    if (!DECLenFUNCT::bUpdateklaar.load(std::memory_order_acquire))
        return;
    // bUpdate is true when the program is up to date or the check failed; only false brings the
    // notice.
    if (!DECLenFUNCT::bUpdate.load(std::memory_order_relaxed)) {
        Updatebeschikbaar *w = Updatebeschikbaar::Instance();
        w->SetNotes(DECLenFUNCT::sUpdate);
        w->show();
    }
    // Stopped whatever the verdict, so one finished check gives at most one notice.
    if (timer)
        timer->stop();
}

} // namespace UpdateCheck
