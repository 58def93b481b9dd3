/*
 * Paints the whole widget from its public fields at each paint event: pen and brush are set first,
 * then one shape is drawn.
 */
#include "platform_ui/RectangleControl.h"

#include <QPainter>
#include <QPen>

void RectangleControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, CornerWidth > 0);
    if (BorderWidth > 0)
        p.setPen(QPen(BorderColor, BorderWidth));
    else
        p.setPen(Qt::NoPen);
    p.setBrush(FillColor);
    // A pen straddles its path, so width 3 needs 1.5 inside.
    double inset = BorderWidth / 2.0;
    QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (CornerWidth > 0 || CornerHeight > 0)
        p.drawRoundedRect(r, CornerWidth / 2.0, CornerHeight / 2.0);
    else
        p.drawRect(r);
}
