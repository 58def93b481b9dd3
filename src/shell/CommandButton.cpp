/*
 * Paints a push button by itself: the fill is chosen from the pressed, hover and enabled state,
 * the border from the focus, and the caption is drawn over both. The enter and leave handlers ask
 * for a repaint, because the hover state is read only while painting.
 */
#include "shell/CommandButton.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr qreal kCorner = 12;
constexpr int kPadding = 4;

} // namespace

CommandButton::CommandButton(const QString &caption, QWidget *parent) : QPushButton(caption, parent)
{}

void CommandButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focus = hasFocus();
    const qreal border = focus ? 2 : 1;
    // The pen is centred on the path: half of it inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    if (isDown()) {
        p.setBrush(QColor(0xb5, 0xcb, 0xe3));
    } else {
        // A disabled button keeps the plain gradient under the mouse.
        const bool hover = underMouse() && isEnabled();
        QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
        fill.setColorAt(0, hover ? QColor(0xf4, 0xf9, 0xff) : QColor(0xff, 0xff, 0xff));
        fill.setColorAt(1, hover ? QColor(0xc6, 0xd8, 0xec) : QColor(0xd6, 0xe2, 0xef));
        p.setBrush(fill);
    }
    p.setPen(QPen(focus ? QColor(0x3a, 0x78, 0xc2) : QColor(0x6d, 0x7f, 0x93), border));
    p.drawRoundedRect(frame, kCorner, kCorner);

    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // The inset is 5 without focus and 6 with it, so the caption's area stays clear of the wider
    // border.
    const int inset = int(border) + kPadding;
    p.drawText(rect().adjusted(inset, inset, -inset, -inset),
               Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

void CommandButton::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    update();
}

void CommandButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    update();
}
