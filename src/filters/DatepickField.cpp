/*
 * Paints a date field and runs the calendar pop-up for it. A press arms the field and the release
 * that follows opens the pop-up; position and date travel through DatePickerModule, and the picked
 * date comes back the same way. On each paint the icon is turned into a platform::Picture, scaled
 * and turned back, because ScalePicture works on that type. The text drawn is sDatum itself, so
 * code that assigns it must also ask for a repaint.
 */
#include "filters/DatepickField.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "filters/DatePickerModule.h"
#include "filters/ScalePicture.h"
#include "filters/WindowDatepick.h"
#include "platform/date.h"
#include "platform/files.h"

namespace {

platform::Picture toPicture(const QImage &image)
{
    // In this format each pixel is one 32 bit QRgb, which the cast of the scan line relies on.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    platform::Picture p(argb.width(), argb.height(), 32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            p.SetPixel(x, y, line[x]);
    }
    return p;
}

QImage toImage(const platform::Picture &p)
{
    QImage image(int(p.Width()), int(p.Height()), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = p.Pixel(x, y);
    }
    return image;
}

// Replaces each colour by its brightness and keeps alpha, so transparent parts of the icon stay
// transparent.
QImage greyed(const QImage &image)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int grey = qGray(line[x]);
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return out;
}

} // namespace

DatepickField::DatepickField(QWidget *parent) : QWidget(parent) {}

QImage DatepickField::Icon()
{
    // Held for the whole run; a failed load is tried again at the next paint.
    static QImage *held = nullptr;
    if (!held) {
        QImage loaded;
        const platform::FolderItem file = platform::SpecialFolder::Resources().Child("date1.png");
        if (!loaded.load(QString::fromStdString(file.NativePath()), "PNG"))
            return {};
        held = new QImage(loaded);
    }
    return *held;
}

// Right-aligned, two pixels from the top and right edges. A square icon in a field of 120 by 24
// gets w = 22 and h = 20 at x = 120 - 22 - 2 = 96. An icon without a size gives an empty
// rectangle, which also avoids a division by zero.
QRect DatepickField::IconRect(int width, int height, int iconWidth, int iconHeight)
{
    if (iconWidth < 1 || iconHeight < 1)
        return {};
    const double ratio = double(iconWidth) / double(iconHeight);
    const int w = int(ratio * double(height - 2));
    const int h = height - 4;
    return QRect(width - w - 2, 2, w, h);
}

void DatepickField::Event_Paint(QPainter &g)
{
    const int W = width(), H = height();
    // Off, the field reads as off: a click on it does nothing.
    const bool on = isEnabled();
    g.fillRect(QRect(0, 0, W, H), on ? QColor(Qt::white) : DisabledBackground());
    g.setPen(on ? QColor(Qt::black) : DisabledInk());
    g.setBrush(Qt::NoBrush);
    // The half pixel puts the one pixel wide pen exactly on the outermost pixels instead of across
    // two rows.
    g.drawRect(QRectF(0.5, 0.5, W - 1, H - 1));
    const QImage icon = Icon();
    if (!icon.isNull()) {
        const QRect r = IconRect(W, H, icon.width(), icon.height());
        const platform::Picture source = toPicture(icon);
        // When scaling gives no picture, the icon is left out and the date is still drawn.
        if (auto scaled = DECLenFUNCT::ScalePicture(&source, r.width(), r.height())) {
            if (!on)
                g.setOpacity(0.35);
            g.drawImage(r.topLeft(), on ? toImage(*scaled) : greyed(toImage(*scaled)));
            g.setOpacity(1.0);
        }
    }
    if (sDatum.empty())
        sDatum = platform::Date::Now().SQLDate();
    g.setPen(on ? QColor(Qt::black) : DisabledInk());
    g.drawText(QPointF(W * 0.1, H * 0.7), QString::fromStdString(sDatum));
}

QColor DatepickField::DisabledBackground()
{
    return QColor(0xEE, 0xEE, 0xEE);
}

QColor DatepickField::DisabledInk()
{
    return QColor(0xA0, 0xA0, 0xA0);
}

void DatepickField::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(e);
}

bool DatepickField::Event_MouseDown(int, int)
{
    return true;
}

// Opens the calendar and waits until it closes. The hand-over values are in place before the
// window is asked for.
void DatepickField::Event_MouseUp(int, int)
{
    QWidget *top = window();
    const QPoint inWindow = mapTo(top, QPoint(0, 0));
    DatePickerModule::DPiXtop = top->geometry().x() + inWindow.x();
    // geometry() leaves out the window frame, so this is a screen position: window at y 100, field
    // at 40 and 22 high gives 163, one free row below the field.
    DatePickerModule::DPiYtop = top->geometry().y() + inWindow.y() + height() + 1;
    DatePickerModule::DPdate = platform::Date::FromSQLDate(sDatum);
    WindowDatepick *picker = WindowDatepick::Instance();
    picker->language = sTaal;
    picker->exec();
    // Without a date on return the old one stays.
    if (DatePickerModule::DPdate)
        sDatum = DatePickerModule::DPdate->SQLDate();
    update();
}

void DatepickField::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    Event_Paint(g);
}

void DatepickField::mousePressEvent(QMouseEvent *e)
{
    pressed_ = Event_MouseDown(int(e->position().x()), int(e->position().y()));
    e->setAccepted(pressed_);
}

void DatepickField::mouseReleaseEvent(QMouseEvent *e)
{
    // A release counts only after a press that this field took.
    if (!pressed_)
        return;
    // Cleared before the call, because the pop-up runs its own event loop inside it.
    pressed_ = false;
    Event_MouseUp(int(e->position().x()), int(e->position().y()));
}
