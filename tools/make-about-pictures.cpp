// Build tool: paints the two logos of the about window, the product logo
// (PNG) and the maker's logo (JPEG), into the resources folder. The artwork
// is this code; no picture file is kept in the repository.
//
// Usage: make-about-pictures <resources folder>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>

#include <cstdio>

namespace {

// A rising bar chart under a magnifying glass: looking into bank statements.
QImage productLogo()
{
    QImage img(260, 260, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 260);
    sky.setColorAt(0, QColor(0xFF, 0xF4, 0xD6));
    sky.setColorAt(1, QColor(0xF3, 0xC9, 0x7A));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(10, 10, 240, 240), 36, 36);
    const int heights[] = {50, 85, 70, 120, 150};
    for (int i = 0; i < 5; ++i) {
        QRectF bar(38 + i * 38, 210 - heights[i], 26, heights[i]);
        p.setBrush(QColor(0xC0, 0x00, 0x00).lighter(100 + i * 12));
        p.drawRect(bar);
    }
    p.setPen(QPen(QColor(0x40, 0x2A, 0x10), 5));
    p.drawLine(QPointF(30, 212), QPointF(230, 212));
    // The glass.
    p.setBrush(QColor(255, 255, 255, 90));
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 10));
    p.drawEllipse(QPointF(150, 95), 52, 52);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 18, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(188, 133), QPointF(226, 171));
    return img;
}

// A monogram M in a rounded frame.
QImage makerLogo()
{
    QImage img(120, 96, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1E, 0x3A, 0x6E), 4));
    p.setBrush(QColor(0xE8, 0xEE, 0xF8));
    p.drawRoundedRect(QRectF(4, 4, 112, 88), 14, 14);
    QPainterPath m;
    m.moveTo(24, 76);
    m.lineTo(24, 20);
    m.lineTo(60, 56);
    m.lineTo(96, 20);
    m.lineTo(96, 76);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xC0, 0x00, 0x00), 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(m);
    return img;
}

bool write(const QString &folder, const char *name, const QImage &img, const char *format)
{
    QString path = folder + "/" + name;
    QString temp = path + ".tmp";
    if (!img.save(temp, format, qstrcmp(format, "JPG") == 0 ? 92 : -1)) {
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
        std::fprintf(stderr, "usage: make-about-pictures <resources folder>\n");
        return 2;
    }
    QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    bool ok = write(folder, "LogoFendrix300.png", productLogo(), "PNG") &&
              write(folder, "Mervalo.jpg", makerLogo(), "JPG");
    return ok ? 0 : 1;
}
