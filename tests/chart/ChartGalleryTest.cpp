// The gallery tool paints every type and degenerate case within a time
// limit; its pictures are probed at positions computed from its manifest
// (not against stored pictures): here with Qt, and with the Python probe
// where python3-pil is installed.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "platform/json.h"

namespace {

const QString kGallery = QStringLiteral(SALDIVO_BINARY_DIR "/tools/saldivo-chart-gallery");

bool run(const QString &program, const QStringList &args, int ms, QString *out = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (out)
        *out = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(ChartGallery, PaintsEveryCaseInTimeAndThePicturesShowTheFrame)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(run(kGallery, {dir.path()}, 60000)) << "the gallery failed or took over 60 s";
    std::ifstream manifest((dir.path() + "/manifest.jsonl").toStdString());
    std::string line;
    int files = 0;
    while (std::getline(manifest, line)) {
        const auto e = platform::Json::Parse(line);
        const std::string file = e.Find("file")->Text();
        QImage img(dir.path() + "/" + QString::fromStdString(file));
        ASSERT_FALSE(img.isNull()) << file;
        ++files;
        if (file == "aag.png") {
            EXPECT_EQ(img.size(), QSize(200, 100));
            for (int x = 10; x <= 22; ++x) {
                EXPECT_EQ(qRed(img.pixel(x, 20)), 0) << x;
                EXPECT_NEAR(qRed(img.pixel(x, 21)), 127, 1) << x;
                EXPECT_EQ(qRed(img.pixel(x, 22)), 255) << x;
            }
            const int levels[] = {0, 0, 100, 214, 255};
            for (int i = 0; i < 5; ++i)
                EXPECT_NEAR(qRed(img.pixel(100 + i, 50)), levels[i], 1) << i;
            continue;
        }
        if (file == "gradient.png") {
            EXPECT_EQ(img.pixel(200, 0), qRgb(255, 255, 255));
            EXPECT_EQ(img.pixel(200, 299), qRgb(0xC0, 0xC0, 0xC0));
            // Row r: 255 (299 - r) / 299 + 192 r / 299, each weight in single precision.
            EXPECT_NEAR(qRed(img.pixel(200, 150)), 223, 1);
            continue;
        }
        const bool tiny = file.find("-tiny") != std::string::npos;
        EXPECT_EQ(img.size(), tiny ? QSize(30, 20) : QSize(400, 300)) << file;
        EXPECT_EQ(img.pixel(0, 0), qRgb(0x82, 0x87, 0x90)) << file;
        const auto &plot = e.Find("plot")->Elements();
        ASSERT_EQ(plot.size(), 4u) << file;
        const int left = int(plot[0].NumberValue()), top = int(plot[1].NumberValue());
        const int width = int(plot[2].NumberValue());
        const int base = int(e.Find("basedrawy")->NumberValue());
        const int type = std::stoi(file);
        if (!tiny && type < 800 && type / 100 != 4 && width > 20 && top + base >= 0 &&
            top + base < 300)
            EXPECT_LT(qRed(img.pixel(left + width / 2, top + base)), 128)
                << file << ": no axis on the zero row " << base;
    }
    EXPECT_EQ(files, 25 * 12 + 2);

    if (run("python3", {"-c", "import PIL"}, 20000)) {
        QString out;
        EXPECT_TRUE(
            run("python3",
                {QStringLiteral(SALDIVO_SOURCE_DIR "/tests/chart/gallery_probe.py"), dir.path()},
                60000, &out))
            << out.toStdString();
    }
}

} // namespace
