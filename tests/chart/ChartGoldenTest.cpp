// A few gallery pictures against stored ones, to catch a change of the whole
// look that the probes at computed positions miss: a pixel differs when a
// channel is more than 2 off, and at most 0.5 % of the pixels may differ.
// A failure leaves the new picture and a diff image in the build folder.
// scripts/chart-goldens makes the stored pictures anew, on purpose only.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

namespace {

const QString kGallery = QStringLiteral(SALDIVO_BINARY_DIR "/tools/saldivo-chart-gallery");
const QString kGoldens = QStringLiteral(SALDIVO_SOURCE_DIR "/tests/chart/goldens");
const QString kDiffs = QStringLiteral(SALDIVO_BINARY_DIR "/golden-diff");

struct Comparison
{
    bool sameSize = false;
    qint64 differing = 0;
    qint64 pixels = 0;
    QImage diff; // differing pixels red over a pale copy of the stored picture
};

Comparison compare(const QImage &stored, const QImage &made)
{
    Comparison c;
    const QImage a = stored.convertToFormat(QImage::Format_RGB32);
    const QImage b = made.convertToFormat(QImage::Format_RGB32);
    c.sameSize = a.size() == b.size();
    if (!c.sameSize)
        return c;
    c.pixels = qint64(a.width()) * a.height();
    c.diff = QImage(a.size(), QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        auto *pd = reinterpret_cast<QRgb *>(c.diff.scanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const bool off = std::abs(qRed(pa[x]) - qRed(pb[x])) > 2 ||
                             std::abs(qGreen(pa[x]) - qGreen(pb[x])) > 2 ||
                             std::abs(qBlue(pa[x]) - qBlue(pb[x])) > 2;
            c.differing += off;
            const int grey = 192 + qGray(pa[x]) / 4;
            pd[x] = off ? qRgb(255, 0, 0) : qRgb(grey, grey, grey);
        }
    }
    return c;
}

TEST(ChartGolden, ComparisonCountsPixelsOutsideTheTolerance)
{
    QImage a(10, 10, QImage::Format_RGB32);
    a.fill(qRgb(100, 100, 100));
    QImage b = a;
    b.setPixel(0, 0, qRgb(102, 98, 100)); // within 2 on every channel
    b.setPixel(1, 0, qRgb(100, 100, 103));
    b.setPixel(2, 0, qRgb(0, 100, 100));
    const Comparison c = compare(a, b);
    ASSERT_TRUE(c.sameSize);
    EXPECT_EQ(c.differing, 2);
    EXPECT_EQ(c.diff.pixel(1, 0), qRgb(255, 0, 0));
    EXPECT_NE(c.diff.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_FALSE(compare(a, QImage(10, 11, QImage::Format_RGB32)).sameSize);
}

TEST(ChartGolden, GalleryPicturesMatchTheStoredOnes)
{
    const QStringList goldens = QDir(kGoldens).entryList({"*.png"}, QDir::Files, QDir::Name);
    ASSERT_GE(goldens.size(), 6) << "stored pictures missing from " << kGoldens.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(kGallery, {dir.path()});
    ASSERT_TRUE(p.waitForFinished(300000)) << "the gallery took over 300 s";
    ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    for (const QString &name : goldens) {
        const QImage stored(kGoldens + "/" + name);
        const QImage made(dir.path() + "/" + name);
        ASSERT_FALSE(stored.isNull()) << name.toStdString();
        ASSERT_FALSE(made.isNull()) << name.toStdString() << ": the gallery no longer makes it";
        const Comparison c = compare(stored, made);
        const bool ok = c.sameSize && c.differing * 200 <= c.pixels;
        if (!ok) {
            QDir().mkpath(kDiffs);
            const QString base = kDiffs + "/" + QFileInfo(name).completeBaseName();
            made.save(base + "-new.png");
            if (c.sameSize)
                c.diff.save(base + "-diff.png");
        }
        EXPECT_TRUE(c.sameSize) << name.toStdString() << ": size " << made.width() << "x"
                                << made.height() << ", stored " << stored.width() << "x"
                                << stored.height();
        EXPECT_LE(c.differing * 200, c.pixels)
            << name.toStdString() << ": " << c.differing << " of " << c.pixels
            << " pixels differ; see " << kDiffs.toStdString()
            << " (scripts/chart-goldens makes them anew when the change is meant)";
    }
}

} // namespace
