// Build tool: paints the small pictures (four flags, the filter icon and the
// date fields' calendar) and writes them as PNG files into the resources
// folder, so the artwork is this code and no picture file is kept in the
// repository.
//
// Usage: make-pictures <resources folder>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <QTransform>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr int kFlagWidth = 54;
constexpr int kFlagHeight = 36;

void stripes(QPainter &p, const QColor &a, const QColor &b, const QColor &c, bool vertical)
{
    const QColor colours[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        QRectF band = vertical ? QRectF(kFlagWidth * i / 3.0, 0, kFlagWidth / 3.0, kFlagHeight)
                               : QRectF(0, kFlagHeight * i / 3.0, kFlagWidth, kFlagHeight / 3.0);
        p.fillRect(band, colours[i]);
    }
}

void netherlands(QPainter &p)
{
    stripes(p, QColor(0xAE, 0x1C, 0x28), Qt::white, QColor(0x21, 0x46, 0x8B), false);
}

void germany(QPainter &p)
{
    stripes(p, Qt::black, QColor(0xDD, 0x00, 0x00), QColor(0xFF, 0xCE, 0x00), false);
}

void france(QPainter &p)
{
    stripes(p, QColor(0x00, 0x55, 0xA4), Qt::white, QColor(0xEF, 0x41, 0x35), true);
}

// The Union flag drawn on its own 60 x 30 grid and stretched to the icon box.
void unitedKingdom(QPainter &p)
{
    const QColor blue(0x01, 0x21, 0x69), red(0xC8, 0x10, 0x2E);
    p.save();
    p.scale(kFlagWidth / 60.0, kFlagHeight / 30.0);
    p.setClipRect(QRectF(0, 0, 60, 30));
    p.fillRect(QRectF(0, 0, 60, 30), blue);

    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QLineF(0, 0, 60, 30));
    p.drawLine(QLineF(0, 30, 60, 0));

    // The red saltire is counterchanged: in every arm it lies on the same
    // turning side of the white diagonal, one unit off its centre line.
    const QPointF centre(30, 15);
    const QPointF corners[4] = {{0, 0}, {60, 0}, {60, 30}, {0, 30}};
    p.setPen(QPen(red, 2, Qt::SolidLine, Qt::FlatCap));
    for (const QPointF &corner : corners) {
        QPointF d = corner - centre;
        double len = std::hypot(d.x(), d.y());
        QPointF offset(d.y() / len, -d.x() / len);
        p.drawLine(QLineF(centre + offset, corner + offset));
    }

    p.fillRect(QRectF(25, 0, 10, 30), Qt::white);
    p.fillRect(QRectF(0, 10, 60, 10), Qt::white);
    p.fillRect(QRectF(27, 0, 6, 30), red);
    p.fillRect(QRectF(0, 12, 60, 6), red);
    p.restore();
}

void filterIcon(QPainter &p)
{
    // A funnel: a wide rim narrowing into a short spout.
    QPolygonF funnel;
    funnel << QPointF(4, 6) << QPointF(36, 6) << QPointF(23, 20) << QPointF(23, 33)
           << QPointF(17, 36) << QPointF(17, 20);
    QLinearGradient fill(0, 6, 40, 36);
    fill.setColorAt(0, QColor(0x3A, 0x78, 0xC2));
    fill.setColorAt(1, QColor(0x1B, 0x3F, 0x73));
    p.setPen(QPen(QColor(0x10, 0x26, 0x48), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPolygon(funnel);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawPolygon(QPolygonF() << QPointF(8, 8) << QPointF(32, 8) << QPointF(29, 11)
                              << QPointF(11, 11));
}

// The date fields' calendar: a sheet with a red header, two rings and a
// grid of days.
void calendarIcon(QPainter &p)
{
    const QRectF sheet(3, 5, 26, 24);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(sheet, 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC8, 0x2A, 0x2A));
    p.drawRect(QRectF(3.5, 5.5, 25, 6));
    p.setBrush(QColor(0x44, 0x44, 0x44));
    p.drawRoundedRect(QRectF(9, 2, 3, 6), 1, 1);
    p.drawRoundedRect(QRectF(20, 2, 3, 6), 1, 1);
    p.setBrush(QColor(0x3A, 0x78, 0xC2));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawRect(QRectF(6 + col * 5.5, 14 + row * 4.5, 3.5, 3));
}

bool write(const QString &folder, const QString &name, int w, int h, bool framed,
           const std::function<void(QPainter &)> &paint)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p);
        if (framed) {
            // A faint edge keeps white stripes apart from a light background.
            p.setPen(QPen(QColor(0, 0, 0, 70), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
        }
    }
    QString path = folder + "/" + name;
    QString temp = path + ".tmp";
    if (!image.save(temp, "PNG")) {
        std::fprintf(stderr, "%s: cannot be written\n", qPrintable(temp));
        return false;
    }
    QFile::remove(path);
    return QFile::rename(temp, path);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-pictures <resources folder>\n");
        return 2;
    }
    QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    bool ok =
        write(folder, "Netherlands_flat.png", kFlagWidth, kFlagHeight, true, netherlands) &&
        write(folder, "United-Kingdom_flat.png", kFlagWidth, kFlagHeight, true, unitedKingdom) &&
        write(folder, "Germany_flat.png", kFlagWidth, kFlagHeight, true, germany) &&
        write(folder, "France_flat.png", kFlagWidth, kFlagHeight, true, france) &&
        write(folder, "FilterIcon.png", 40, 40, false, filterIcon) &&
        write(folder, "date1.png", 32, 32, false, calendarIcon);
    return ok ? 0 : 1;
}
