/*
 * Builds the about window in fixed pixel positions and paints its two logos. The logo areas are
 * plain widgets: the window is their event filter and draws on them when their paint events come
 * by. The same filter turns mouse events on the website label into calls of the Label2 methods.
 * The constructor makes all controls first, then installs the filters, then runs Event_Open
 * through OpenNow, which fills in the running version and the texts by number.
 */
#include "extras/info.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "extras/AboutPictures.h"
#include "extras/LogoPlacement.h"
#include "extras/WebAddresses.h"
#include "platform_ui/RectangleControl.h"
#include "platform_ui/ui.h"
#include "shared/DECLenFUNCT.h"
#include "shared/LayoutText.h"

namespace {
QString qText(int number, const char *layoutText)
{
    return QString::fromStdString(LayoutText::Or(number, layoutText));
}

// Works on a copy of the label's own palette, so only the text colour changes and the other
// colours stay as they were.
void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}

// An empty area for a logo. It paints nothing itself; eventFilter does that once the filter is
// installed on it.
QWidget *canvas(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *c = new QWidget(parent);
    c->setObjectName(name);
    c->setGeometry(geometry);
    c->setFocusPolicy(Qt::NoFocus);
    return c;
}
} // namespace

info::info() : OpenOnce(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("info");
    // Floating, without a close box: the OK button closes it. No parent, so it
    // stays open (and keeps the program running) when the main window closes.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    setWindowTitle("Saldivo Analyser 1.0");
    // The positions below count on this size: Canvas1 ends at 51 + 297 = 348, two pixels above the
    // lower edge.
    setFixedSize(576, 350);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    rectangle1_ = new RectangleControl(this);
    rectangle1_->setObjectName("Rectangle1");
    rectangle1_->setGeometry(0, 0, 576, 53);
    rectangle1_->FillColor = QColor(0xC0, 0x00, 0x00);
    rectangle1_->BorderColor = Qt::black;
    rectangle1_->BorderWidth = 1;

    lbHead_ = new QLabel("Saldivo Analyser 1.0", this);
    lbHead_->setObjectName("LBhead");
    lbHead_->setGeometry(11, 4, 565, 36);
    QFont head = lbHead_->font();
    head.setBold(true);
    // A size in pixels, not points, keeps the heading within its 36 pixel high label at every
    // screen resolution.
    head.setPixelSize(25);
    lbHead_->setFont(head);
    lbHead_->setAlignment(Qt::AlignCenter);
    lbHead_->setTextFormat(Qt::PlainText);
    setTextColour(lbHead_, QColor(0xFF, 0xFF, 0x80));

    canvas1_ = canvas(this, "Canvas1", QRect(0, 51, 289, 297));

    okKnop_ = new QPushButton("OK", this);
    okKnop_->setObjectName("OKknop");
    okKnop_->setGeometry(357, 310, 152, 22);
    okKnop_->setAutoDefault(false);
    okKnop_->setDefault(false);

    label2_ = new QLabel("Kijk voor meer informatie over Mervalo en onze andere programma's op "
                         "onze website: www.mervalo.nl",
                         this);
    label2_->setObjectName("Label2");
    label2_->setGeometry(317, 198, 226, 92);
    label2_->setWordWrap(true);
    label2_->setAlignment(Qt::AlignCenter);
    label2_->setTextFormat(Qt::PlainText);
    // Without tracking, Qt sends move events only while a button is held, and the label would not
    // change colour under a bare pointer.
    label2_->setMouseTracking(true);
    setTextColour(label2_, Qt::black);

    canvas2_ = canvas(this, "Canvas2", QRect(384, 62, 98, 79));

    label3_ = new QLabel("\xc2\xa9 Mervalo, alle rechten voorbehouden", this);
    label3_->setObjectName("Label3");
    // The whole width of the right column, centred under the logo, two lines
    // high: the bold notice is wider than 180 px in every language.
    label3_->setGeometry(296, 148, 274, 36);
    QFont bold = label3_->font();
    bold.setBold(true);
    label3_->setFont(bold);
    label3_->setTextFormat(Qt::PlainText);
    label3_->setAlignment(Qt::AlignCenter);
    label3_->setWordWrap(true);
    setTextColour(label3_, Qt::black);

    canvas1_->installEventFilter(this);
    canvas2_->installEventFilter(this);
    label2_->installEventFilter(this);
    connect(okKnop_, &QPushButton::clicked, this, [this] { OKknop_Action(); });
    // Ready as it is made: its open event runs now, not at the first show.
    OpenNow();
}

void info::Event_Open()
{
    platform::CentreOnMainWindow(this);
    // The "1.0" of the constructor gives way to the running version here; the title is taken from
    // the heading so that the two agree.
    lbHead_->setText(QString::fromStdString("Saldivo Analyser " + DECLenFUNCT::sProgvers));
    setWindowTitle(lbHead_->text());
    // The Dutch text set in the constructor is its own fallback. The temporary byte array lives
    // until the call returns, so the pointer into it stays valid.
    label2_->setText(qText(171, label2_->text().toUtf8().constData()));
    okKnop_->setText(qText(208, "OK"));
    label3_->setText(qText(283, "\xc2\xa9 Mervalo, alle rechten voorbehouden"));
    canvas1_->update();
    canvas2_->update();
}

// Returning true ends an event here; the other events go on to their widget. Moves and leaves on
// the label only change its colour, so they are passed on too.
bool info::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == canvas1_) {
        paintLogo(canvas1_, AboutPictures::LogoFendrix300());
        // Returned even when the picture is missing: the area then just shows the window's white
        // background.
        return true;
    }
    if (event->type() == QEvent::Paint && watched == canvas2_) {
        paintLogo(canvas2_, AboutPictures::Mervalo());
        return true;
    }
    if (watched == label2_) {
        switch (event->type()) {
        case QEvent::MouseMove:
            Label2_MouseMove();
            break;
        case QEvent::Leave:
            Label2_MouseExit();
            break;
        case QEvent::MouseButtonPress:
            Label2_MouseDown();
            // The press is used up here; the result of Label2_MouseDown plays no part.
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Draws the whole picture into the rectangle that LogoPlacement gives for this canvas. Must run
// during the canvas's own paint event, since Qt allows a QPainter on a widget only then.
void info::paintLogo(QWidget *canvas, const QImage &logo)
{
    if (logo.isNull())
        return;
    LogoPlacement::Placement at =
        LogoPlacement::Place(logo.width(), logo.height(), canvas->width(), canvas->height());
    QPainter p(canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(at.x, at.y, at.width, at.height), logo, QRectF(logo.rect()));
}

void info::OKknop_Action()
{
    close();
}

bool info::Label2_MouseDown()
{
    // The system's handler opens the page (http and https only, never a shell).
    platform::OpenWebPage(WebAddresses::sMakerPageURL());
    return false;
}

void info::Label2_MouseMove()
{
    // Red with transparency byte &hA4: alpha 255 - 164 = 91.
    setTextColour(label2_, QColor(0xFF, 0x00, 0x00, 91));
}

void info::Label2_MouseExit()
{
    // The same black as the constructor sets; change both together.
    setTextColour(label2_, Qt::black);
}
