// The gallery tool paints every type and degenerate case within a time
// limit; its pictures are probed at positions computed from its manifest
// (not against stored pictures): here with Qt, and with the Python probe
// where python3-pil is installed.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/json.h"

namespace {

const QString kGallery = QStringLiteral(SALDIVO_BINARY_DIR "/tools/saldivo-chart-gallery");

// Succeeds just for a normal end with exit code 0. A program that cannot be started counts as a
// failure too, which lets the caller use this to find out whether Python and PIL are there.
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
    // Filled before the exit code is judged, so a failing program's messages reach the caller.
    // After a timeout it is left untouched.
    if (out)
        *out = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The colour c at opacity a over white.
QRgb over(QRgb c, double a)
{
    // Each channel is mixed with 255: a channel of 0 at opacity 128/255 becomes 127, and at
    // opacity 1 it stays 0.
    auto ch = [a](int v) { return int(std::lround(v * a + 255 * (1 - a))); };
    return qRgb(ch(qRed(c)), ch(qGreen(c)), ch(qBlue(c)));
}

// The sum of the three channel differences, from 0 for equal colours to 765 for black against
// white. Alpha is not compared.
int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b));
}

// Whether a serie's colour, opaque or translucent, shows in the rectangle.
bool anySerieColour(const QImage &img, const std::vector<QRgb> &colours, int x0, int y0, int x1,
                    int y1)
{
    // The rectangle is cut to the image, and its right and bottom edges are exclusive. An empty
    // one gives false, so a check that expects no colour passes on it without looking at a pixel.
    for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x)
            for (QRgb c : colours)
                for (double a : {1.0, 230.0 / 255, 128.0 / 255})
                    if (distance(img.pixel(x, y), over(c, a)) < 12)
                        return true;
    return false;
}

// The report windows' charts: columns at 90 % over white with white before
// each cell's first column; the balance area at 50 %.
void probeReport(const std::string &file, const QImage &img, const platform::Json &e)
{
    const auto &plot = e.Find("plot")->Elements();
    // In a helper, a failed ASSERT leaves just the helper; the caller still counts the report and
    // goes on with the next file.
    ASSERT_EQ(plot.size(), 4u) << file;
    const int left = int(plot[0].NumberValue()), top = int(plot[1].NumberValue());
    const int width = int(plot[2].NumberValue()), height = int(plot[3].NumberValue());
    // Measured from the top of the plot, so top has to be added to get a row of the image.
    const int base = int(e.Find("basedrawy")->NumberValue());
    const double uw = e.Find("unitwidth")->NumberValue();
    std::vector<QRgb> colours;
    // The first character is skipped and the rest read as hexadecimal. The alpha bits stay 0,
    // which does no harm as the comparisons use the three colour channels.
    for (const auto &c : e.Find("colors")->Elements())
        colours.push_back(QRgb(std::stoul(c.Text().substr(1), nullptr, 16)));
    // Three rows above the zero line, inside the foot of even a low column and clear of the line
    // itself.
    const int y = top + base - 3;
    if (file == "100-report.png") {
        EXPECT_EQ(img.size(), QSize(1103, 510));
        ASSERT_EQ(colours.size(), 2u);
        // The gap before a cell's first column is a tenth of the cell, and each of the two columns
        // takes 8/10 of half of it. With a cell 80 wide the gap is 8 and a column 32, so the
        // second one starts at 40 and is probed in its middle, at 56.
        const double g = std::round(uw / 10);
        const int w = int(uw / 2 * 8 / 10);
        for (int i = 0; i < 12; ++i) {
            for (int s = 0; s < 2; ++s) {
                const int x = left + int(std::lround(g + uw * i + s * w)) + w / 2;
                EXPECT_LE(distance(img.pixel(x, y), over(colours[size_t(s)], 230.0 / 255)), 6)
                    << file << " category " << i << " serie " << s;
            }
            // The last pixel before the column must be pure white: a column starting one pixel too
            // early would fail here, which the probe in the middle cannot notice.
            const int before = left + int(std::lround(g + uw * i)) - 1;
            EXPECT_EQ(img.pixel(before, y), qRgb(255, 255, 255)) << file << " category " << i;
        }
    } else {
        EXPECT_EQ(img.size(), QSize(1384, 783));
        ASSERT_EQ(colours.size(), 1u);
        EXPECT_LE(distance(img.pixel(left + width / 2, y), over(colours[0], 128.0 / 255)), 6)
            << file;
        // Over seventeen years the ticks 2 pixels below the zero line stand
        // with the day labels, never in a band of one per day.
        int ticks = 0;
        // A pixel darker than grey 100 counts as part of a tick. The comparison is added as 0 or
        // 1.
        for (int x = left; x < left + width; ++x)
            ticks += qGray(img.pixel(x, top + base + 2)) < 100;
        if (file == "300-longrange-report.png") {
            EXPECT_LE(ticks, 40) << file;
        }
    }
    // Starts 6 pixels past the plot, to leave room for its edge, and stops 2 pixels short of the
    // image's right side, where the frame runs.
    EXPECT_FALSE(anySerieColour(img, colours, left + width + 6, top, img.width() - 2, top + height))
        << file << ": serie colour right of the plot";
}

TEST(ChartGallery, PaintsEveryCaseInTimeAndThePicturesShowTheFrame)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // About 4 s of work; the bound is for a hang, on a machine however busy.
    ASSERT_TRUE(run(kGallery, {dir.path()}, 300000)) << "the gallery failed or took over 300 s";
    std::ifstream manifest((dir.path() + "/manifest.jsonl").toStdString());
    std::string line;
    int files = 0, reports = 0, combinations = 0;
    // The manifest holds one JSON object on each line. If it could not be opened, the loop would
    // not run at all, and the count after it would fail.
    while (std::getline(manifest, line)) {
        const auto e = platform::Json::Parse(line);
        const std::string file = e.Find("file")->Text();
        QImage img(dir.path() + "/" + QString::fromStdString(file));
        ASSERT_FALSE(img.isNull()) << file;
        ++files;
        if (file == "aag.png") {
            EXPECT_EQ(img.size(), QSize(200, 100));
            // Three rows across a line's lower edge: fully covered, half covered and untouched.
            // The half covered row must come out near the middle grey, 127.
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
            // The first and last rows must have the pure end colours, with no share of the other.
            EXPECT_EQ(img.pixel(200, 0), qRgb(255, 255, 255));
            EXPECT_EQ(img.pixel(200, 299), qRgb(0xC0, 0xC0, 0xC0));
            // Row r: 255 (299 - r) / 299 + 192 r / 299, each weight in single precision.
            EXPECT_NEAR(qRed(img.pixel(200, 150)), 223, 1);
            continue;
        }
        if (file == "500-combination.png") {
            EXPECT_EQ(img.size(), QSize(600, 400));
            const auto &plot = e.Find("plot")->Elements();
            ASSERT_EQ(plot.size(), 4u);
            const int left = int(plot[0].NumberValue()), top = int(plot[1].NumberValue());
            const int width = int(plot[2].NumberValue()), height = int(plot[3].NumberValue());
            int shown = 0;
            for (const auto &c : e.Find("colors")->Elements()) {
                const QRgb colour = QRgb(std::stoul(c.Text().substr(1), nullptr, 16));
                // Each colour is searched on its own, so one serie that hides another lowers the
                // count; all five together would pass with a single visible one.
                shown += anySerieColour(img, {colour}, left, top, left + width, top + height);
            }
            EXPECT_EQ(shown, 5) << "every serie of the combination shows";
            ++combinations;
            continue;
        }
        const bool tiny = file.find("-tiny") != std::string::npos;
        // These cases have sizes of their own. Just the tiny one's size is checked further down;
        // the dot, none and radius0 pictures are not measured.
        const bool small = tiny || file.find("-dot") != std::string::npos ||
                           file.find("-none") != std::string::npos ||
                           file.find("-radius0") != std::string::npos;
        const bool report = file.find("-report") != std::string::npos;
        if (report) {
            probeReport(file, img, e);
            ++reports;
            continue;
        }
        if (!small) {
            EXPECT_EQ(img.size(), QSize(400, 300)) << file;
        } else if (tiny) {
            EXPECT_EQ(img.size(), QSize(30, 20)) << file;
        }
        // The corner belongs to the frame, which has to be there whatever the data is, also in the
        // degenerate cases.
        EXPECT_EQ(img.pixel(0, 0), qRgb(0x82, 0x87, 0x90)) << file;
        const auto &plot = e.Find("plot")->Elements();
        ASSERT_EQ(plot.size(), 4u) << file;
        const int left = int(plot[0].NumberValue()), top = int(plot[1].NumberValue());
        const int width = int(plot[2].NumberValue());
        const int base = int(e.Find("basedrawy")->NumberValue());
        // Reads the digits up to the dash, so "100-normal.png" gives 100. A name without leading
        // digits would throw here, which is why aag.png and gradient.png are dealt with and left
        // above.
        const int type = std::stoi(file);
        // The zero row can lie outside the picture, depending on the data, so it is probed just
        // when it falls on one of the 300 rows. Types 400 to 499 and those from 800 up are left
        // out.
        if (!small && type < 800 && type / 100 != 4 && width > 20 && top + base >= 0 &&
            top + base < 300) {
            EXPECT_LT(qRed(img.pixel(left + width / 2, top + base)), 128)
                << file << ": no axis on the zero row " << base;
        }
        const int height = int(plot[3].NumberValue());
        std::vector<QRgb> colours;
        for (const auto &c : e.Find("colors")->Elements())
            colours.push_back(QRgb(std::stoul(c.Text().substr(1), nullptr, 16)));
        // The part after the first dash names the data case, and the same checks then serve every
        // type with that case.
        const std::string name = file.substr(file.find('-') + 1);
        if (type / 100 == 8 && !tiny) {
            // Whatever the data, a pie stays inside its plot rectangle.
            EXPECT_FALSE(anySerieColour(img, colours, left + width + 1, top, img.width() - 2,
                                        img.height() - 2))
                << file << ": serie colour right of the plot";
            EXPECT_FALSE(anySerieColour(img, colours, left, top + height + 1, left + width,
                                        img.height() - 2))
                << file << ": serie colour below the plot";
        }
        if (name == "normal.png") {
            // Types whose normal picture must show no serie colour at all. Those in the second
            // list must show some, and a type in neither list is not tested for it, so a new type
            // has to be added to one of them.
            const bool none = type == 103 || type == 302 || type == 700;
            const bool drawn =
                type == 100 || type == 101 || type == 102 || type == 200 || type == 201 ||
                type == 202 || type == 203 || type == 204 || type == 300 || type == 301 ||
                type == 303 || (type >= 400 && type <= 403) || type == 500 || type == 600 ||
                type == 701 || type == 900 || type == 901 || type == 1000 || type / 100 == 8;
            if (none || drawn) {
                // One comparison serves both lists: colour must be found for a drawn type and must
                // be absent for the others.
                EXPECT_EQ(drawn,
                          anySerieColour(img, colours, left, top, left + width, top + height))
                    << file;
            }
            if ((type / 100 >= 1 && type / 100 <= 4) || type / 100 == 6 || type / 100 == 8 ||
                type / 100 >= 9) {
                EXPECT_FALSE(anySerieColour(img, colours, left + width + 6, top, img.width() - 2,
                                            top + height))
                    << file << ": serie colour right of the plot";
            }
            if (type / 100 == 7) {
                // Clipped to the plot itself; the strip below it is grey.
                EXPECT_FALSE(anySerieColour(img, colours, left + width + 1, top, img.width() - 2,
                                            img.height() - 2))
                    << file << ": serie colour right of the plot";
                // Begins 5 rows below the plot and covers the strip under it, where a serie that
                // was not clipped would run on.
                EXPECT_FALSE(anySerieColour(img, colours, left, top + height + 5, left + width,
                                            top + height + 50))
                    << file << ": serie colour in the strip";
            }
        }
        if (name == "negzero.png" && type / 100 == 4) {
            EXPECT_TRUE(anySerieColour(img, colours, left, top, left + width, top + height))
                << file << ": negative bars visible";
        }
    }
    // Reports and combinations are counted apart from the regular cases, and the 2 stands for
    // aag.png and gradient.png. With the numbers required below this makes 672 + 2 + 3 + 1 = 678
    // pictures.
    EXPECT_EQ(files, 28 * 24 + 2 + reports + combinations);
    EXPECT_EQ(reports, 3);
    EXPECT_EQ(combinations, 1);

    // Importing PIL is the test for its presence. Where that fails the second probe is skipped and
    // the test still passes on the Qt checks alone.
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
