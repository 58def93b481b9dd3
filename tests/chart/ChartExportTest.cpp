// The chart rendered off screen: the full picture of every chart family
// against the paint of the same chart, without overlays or animation
// frames; the data-only export into a caller's picture; and the PNG file
// read back by Qt and by Python's PIL, and kept when a save fails.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

#include "ChartProbe.h"
#include "chart_ui/ChartView.h"
#include "platform/errors.h"
#include "platform_ui/PngFile.h"
#include "platform_ui/QtGraphics.h"

namespace {

// Time stands still until a test sets the field, so a paint shows exactly the animation frame of
// the chosen moment, however slow the machine is.
struct ManualClock : ChartClock
{
    double us = 0;
    double Microseconds() override { return us; }
};

// A chart widget with fixed data that can be painted and exported without being shown. The using
// lines make members of the base reachable for the tests, which set the overlays and read the
// state left by an export.
class ExportView : public ChartView
{
  public:
    using ChartView::AnimationInProgress;
    using ChartView::HelpTag2;
    using ChartView::HelpTagVisible;
    using ChartView::HighlightPoints;
    using ChartView::LastDataPoint;
    using ChartView::LastSize;
    // Made by the member initialiser, so it exists before the constructor's body hands it to the
    // chart. The test and the chart share the one object.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

    explicit ExportView(int64_t type, int w = 420, int h = 260)
    {
        SetLocale(std::make_shared<platform::Locale>("en_US"));
        Open();
        SetClock(clock);
        resize(w, h);
        SetType(type);
        std::vector<platform::ChartValue> labels;
        // Types 600 to 699 get the numbers 0, 3, up to 15 as labels; the others get the categories
        // C0 to C5.
        for (int i = 0; i < 6; ++i)
            labels.emplace_back(type / 100 == 6 ? platform::ChartValue(double(i * 3))
                                                : platform::ChartValue("C" + std::to_string(i)));
        Axes[0]->Label = labels;
        // The second serie differs from the first at four points and equals it at the third and
        // fifth (18 and 25), so both distinct and coinciding values are drawn.
        for (int k = 0; k < 2; ++k) {
            auto s = SerieOf({12.0 + k, 30.0 - 5 * k, 18, 44.0 - 9 * k, 25, 37.0 + k},
                             "S" + std::to_string(k));
            AddSerie(s);
        }
    }
    // The paint of the chart into a blank (white) picture of the control's size.
    QImage Painted()
    {
        QImage image(width(), height(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        SetControlSize(width(), height());
        {
            // The graphics object ends with this block, so painting on the image is over before
            // the image is converted below.
            QtGraphics g(image);
            Event_Paint(g);
        }
        // The same format as imageOf gives, because QImage counts images of different formats as
        // unequal.
        return image.convertToFormat(QImage::Format_ARGB32);
    }

  protected:
    // Hands out a plain ChartTimer; the tests step the animation themselves with the manual clock
    // and their own calls of Event_Paint.
    std::shared_ptr<ChartTimer> MakeTimer() override { return std::make_shared<ChartTimer>(); }
};

// Runs a script under Debian's Python, where python3-pil installs PIL (a
// python3 earlier on the PATH may lack it).
bool runDebianPython(const std::string &script, const std::string &input, std::string &out)
{
    QProcess p;
    const QString python =
        QFileInfo::exists("/usr/bin/python3") ? QString("/usr/bin/python3") : QString("python3");
    p.start(python, QStringList{"-c", QString::fromStdString(script)});
    if (!p.waitForStarted(120000))
        return false;
    p.write(input.data(), qint64(input.size()));
    // Closing the input gives the script an end of file, so a script that reads on cannot wait for
    // ever.
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) {
        p.kill();
        // After the kill, waits for the process to end, so that the QProcess is not destroyed
        // while it still runs.
        p.waitForFinished(1000);
        return false;
    }
    out = p.readAllStandardOutput().toStdString();
    // Error output is added just for a failed script, where it explains the failure. After a
    // success the text is standard output alone, which the caller compares exactly.
    if (p.exitCode() != 0)
        out += p.readAllStandardError().toStdString();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Copies pixel by pixel through the picture's own reader, so the comparison rests on what Pixel
// returns and not on how the picture stores its data.
QImage imageOf(const platform::Picture &p)
{
    QImage image(int(p.Width()), int(p.Height()), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, p.Pixel(x, y));
    return image;
}

TEST(ChartExportAsPicture, EveryFamilyEqualsItsPaintWithoutOverlays)
{
    for (int64_t type : {100, 200, 203, 300, 400, 500, 501, 600, 700, 800, 900, 1000}) {
        ExportView view(type);
        view.BorderColor = 0xC03020;
        // One highlighted point inside the drawn points, one past them.
        auto inside = std::make_shared<ChartDataPoint>(view.Series[0], 2, "", 18.0f);
        // A colour of its own makes the highlighted point show in the paint; an export that left
        // it out would then differ from the reference.
        inside->FillColor = 0x00C000;
        auto past = std::make_shared<ChartDataPoint>(view.Series[0], 99, "", 0.0f);
        view.HighlightPoints = {inside, past};
        // The reference is taken before the overlays are switched on, so it holds the highlighted
        // points but no help tag or followed value.
        const QImage painted = view.Painted();
        // Overlays that the paint would draw now, but the export leaves out.
        view.ShowHelpTag = true;
        view.HelpTagVisible = true;
        view.HelpTag2->Visible = true;
        view.HelpTag2->Serie = 0;
        view.HelpTag2->Value = 2;
        view.FollowValues = true;
        view.LastDataPoint = inside;
        view.Freeze = true; // frozen for the screen, not for the export
        std::shared_ptr<platform::Picture> picture;
        ASSERT_NO_THROW(picture = view.ExportAsPicture()) << type;
        ASSERT_EQ(picture->Width(), 420) << type;
        ASSERT_EQ(picture->Height(), 260) << type;
        EXPECT_EQ(imageOf(*picture), painted) << type;
        // The export also hides the help tag on the view itself, so the state after it is not the
        // same as before.
        EXPECT_FALSE(view.HelpTagVisible) << type;
        // The size is kept as an area, 420 * 260 = 109200, and not as a width and a height.
        EXPECT_EQ(view.LastSize, 420 * 260);
        // The frame lies over everything, on the picture's outline.
        for (auto [x, y] : {std::pair{0, 0}, {419, 259}, {210, 0}, {0, 130}})
            EXPECT_EQ(picture->Pixel(x, y) & 0xFFFFFFu, 0xC03020u) << type << " " << x << "," << y;
    }
    // Without border and background nothing covers the corner, so the white that the picture
    // starts with shows.
    ExportView plain(200);
    plain.Border = false;
    plain.BackgroundType = 0;
    EXPECT_EQ(plain.ExportAsPicture()->Pixel(0, 0) & 0xFFFFFFu, 0xFFFFFFu);
}

TEST(ChartExportAsPicture, DuringAnAnimationTheFinishedChart)
{
    ExportView view(100);
    view.Animate = true;
    view.StartAnimation(true, 29);
    QImage scratch(420, 260, QImage::Format_ARGB32_Premultiplied);
    {
        QtGraphics g(scratch);
        view.SetControlSize(420, 260);
        // The first paint, at time zero, is where the animation begins; the second one then finds
        // it under way. Without the first there would be no start to measure from.
        view.clock->us = 0;
        view.Event_Paint(g);
        view.clock->us = 410000; // half way
        view.Event_Paint(g);
    }
    ASSERT_TRUE(view.AnimationInProgress);
    const QImage during = imageOf(*view.ExportAsPicture());
    EXPECT_TRUE(view.AnimationInProgress); // the animation goes on afterwards
    {
        QtGraphics g(scratch);
        // Five seconds is well past the end, and it takes one more paint for the view to notice
        // that and end the animation.
        view.clock->us = 5000000;
        view.Event_Paint(g);
    }
    ASSERT_FALSE(view.AnimationInProgress);
    // The picture taken half way must equal the one taken after the end, so the export ignores the
    // current frame.
    EXPECT_EQ(during, imageOf(*view.ExportAsPicture()));
}

// ---- Data only ----

class GraphProbe : public ChartProbe
{
  public:
    using ChartCore::BaseDrawY;
    // One entry for each plot method reached, in the order of the calls.
    std::vector<std::string> calls;
    bool throwInPlot = false;

    static std::unique_ptr<GraphProbe> Make(int64_t type)
    {
        auto p = std::make_unique<GraphProbe>();
        p->SetLocale(std::make_shared<platform::Locale>("en_US"));
        p->Open();
        p->SetType(type);
        p->SetControlSize(400, 300);
        p->Axes[0]->Label = {platform::ChartValue("a"), platform::ChartValue("b")};
        p->AddSerie(SerieOf({3, 4}, "S"));
        RecordingGraphics g;
        p->Event_Paint(g); // the last layout pass
        // The paint above has recorded its own plot calls; dropping them leaves those of the
        // export alone.
        p->calls.clear();
        return p;
    }

  protected:
    // Writes the method, the chart's type at that moment, the plot's size and the surface, as in
    // "column 100 150x90@picture1". This shows that type and size were already switched when the
    // plotting began. A surface that is no RecordingGraphics is written as "?".
    void note(const char *what, platform::Graphics &g)
    {
        auto *r = dynamic_cast<RecordingGraphics *>(&g);
        calls.push_back(std::string(what) + " " + std::to_string(Type()) + " " +
                        std::to_string(Plot->Width) + "x" + std::to_string(Plot->Height) + "@" +
                        (r ? r->name() : "?"));
        // Thrown after the entry is recorded, in the middle of the export, when the type and
        // Freeze have been changed and need to be put back.
        if (throwInPlot)
            throw platform::OutOfBoundsException("plot");
    }
    void PlotColumn(platform::Graphics &g, int64_t, int64_t) override { note("column", g); }
    void PlotPie(platform::Graphics &g) override { note("pie", g); }
    void PlotRadar(platform::Graphics &g, int64_t, bool) override { note("radar", g); }
    void PlotTreeMap(platform::Graphics &g, int64_t) override { note("treemap", g); }
};

TEST(ChartExportGraph, DataAloneForAChosenTypeThenTheChartAsItWas)
{
    RecordingGraphics surface;
    auto picture = surface.NewPicture(150, 90);
    struct Case
    {
        int64_t kind;
        // Kind -1 keeps the chart's own type, and 810 draws the column chart's data as a pie. For
        // 900 and 1000 no plot method may be reached, although the probe would record radar and
        // treemap calls.
        std::vector<std::string> calls;
    } cases[] = {
        {-1, {"column 100 150x90@picture1"}},
        {810, {"pie 810 150x90@picture1"}},
        {900, {}},
        {1000, {}},
    };
    for (const auto &c : cases) {
        auto p = GraphProbe::Make(100);
        const int64_t width = p->Plot->Width;
        p->ExportGraph(picture.get(), c.kind);
        EXPECT_EQ(p->calls, c.calls) << c.kind;
        EXPECT_EQ(p->Type(), 100);
        EXPECT_FALSE(p->Freeze);
        // A chart that was not frozen asks for exactly one repaint after the export, also when
        // nothing was plotted.
        EXPECT_EQ(p->invalidations, 1) << c.kind;
        EXPECT_EQ(p->Plot->Width, width) << c.kind; // laid out again for the control
    }
    // Frozen before: stays frozen, no repaint, the picture's plot size stays.
    auto frozen = GraphProbe::Make(100);
    frozen->Freeze = true;
    frozen->ExportGraph(picture.get(), -1);
    EXPECT_TRUE(frozen->Freeze);
    EXPECT_EQ(frozen->invalidations, 0);
    EXPECT_EQ(frozen->Plot->Width, 150);
    EXPECT_EQ(frozen->Plot->Height, 90);
    // The zero row lies at the bottom of a plot 90 high, in the picture's measures and not the
    // control's.
    EXPECT_EQ(frozen->BaseDrawY, 90);
}

TEST(ChartExportGraph, MissingObjectsAndFailingPlotsLeaveTypeAndFreeze)
{
    RecordingGraphics surface;
    auto picture = surface.NewPicture(150, 90);
    // Type 810 differs from the chart's 100, so a type that was switched and not put back before
    // the exception would show.
    auto none = GraphProbe::Make(100);
    EXPECT_THROW(none->ExportGraph(nullptr, 810), platform::NilObjectException);
    EXPECT_FALSE(none->Freeze);
    EXPECT_EQ(none->Type(), 100);
    none->Plot.reset();
    EXPECT_THROW(none->ExportGraph(picture.get(), 810), platform::NilObjectException);
    EXPECT_FALSE(none->Freeze);
    EXPECT_EQ(none->Type(), 100);

    // Both states are tried because Freeze must return to its former value; simply clearing it
    // would pass the first round and fail the second.
    for (bool frozenBefore : {false, true}) {
        auto failing = GraphProbe::Make(100);
        // Set after Make, whose own layout paint would otherwise throw already.
        failing->throwInPlot = true;
        failing->Freeze = frozenBefore;
        EXPECT_THROW(failing->ExportGraph(picture.get(), 810), platform::OutOfBoundsException);
        EXPECT_EQ(failing->Type(), 100);
        EXPECT_EQ(failing->Freeze, frozenBefore);
    }
}

// ---- PNG ----

TEST(ChartPng, ReadsBackInQtAndPilWithTheSamePixels)
{
    ExportView view(300, 300, 180);
    view.BorderColor = 0x102030;
    const auto picture = view.ExportAsPicture();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("chart.png").toStdString();
    std::string error;
    ASSERT_TRUE(platform::SavePicturePng(*picture, path, error)) << error;
    QImage back(QString::fromStdString(path));
    ASSERT_FALSE(back.isNull());
    ASSERT_EQ(back.width(), 300);
    ASSERT_EQ(back.height(), 180);
    const std::vector<std::pair<int, int>> probes = {{0, 0},     {150, 0},   {150, 90},
                                                     {120, 150}, {299, 179}, {40, 60}};
    for (auto [x, y] : probes) {
        EXPECT_EQ(back.pixel(x, y) & 0xFFFFFFu, picture->Pixel(x, y) & 0xFFFFFFu) << x << "," << y;
        EXPECT_EQ(qAlpha(back.pixel(x, y)), 255);
    }
    // The path goes in through standard input, so it needs no quoting inside the script.
    std::string script =
        "import sys\nfrom PIL import Image\nim = "
        "Image.open(sys.stdin.readline().strip()).convert('RGBA')\nprint(im.size[0], im.size[1])\n";
    for (auto [x, y] : probes)
        script += "print('%02X%02X%02X %d' % im.getpixel((" + std::to_string(x) + ", " +
                  std::to_string(y) + "))[0:4])\n";
    std::string out;
    ASSERT_TRUE(runDebianPython(script, path + "\n", out)) << out;
    std::string expected = "300 180\n";
    for (auto [x, y] : probes) {
        char line[32];
        // The mask keeps the colour to six hex digits, so a line is at most 11 characters and the
        // closing zero. The layout must match the script's print exactly, as the two texts are
        // compared whole.
        std::snprintf(line, sizeof line, "%06X 255\n", unsigned(picture->Pixel(x, y) & 0xFFFFFF));
        expected += line;
    }
    EXPECT_EQ(out, expected);

    // What the picture leaves transparent is white in the file.
    platform::Picture sparse(3, 2);
    sparse.SetPixel(1, 1, 0xFF0000FF);
    ASSERT_TRUE(platform::SavePicturePng(sparse, path, error)) << error;
    QImage opaque(QString::fromStdString(path));
    EXPECT_EQ(opaque.pixel(0, 0), qRgba(255, 255, 255, 255));
    EXPECT_EQ(opaque.pixel(1, 1), qRgba(0, 0, 255, 255));
}

TEST(ChartPng, AFailingWriteIsReportedAndKeepsTheOlderFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("chart.png").toStdString();
    {
        std::ofstream older(path, std::ios::binary);
        older << "older picture";
    }
    // A noisy picture whose PNG is far larger than the file size allowed.
    platform::Picture noisy(200, 200);
    uint32_t seed = 12345;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            // The arithmetic wraps at 32 bits. The low bits of such a generator repeat after a few
            // steps, so the shift drops the lowest eight to keep the noise hard to compress.
            seed = seed * 1103515245u + 12345u;
            noisy.SetPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the save can report, so it has to be set before the limit.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Just the soft limit is lowered; the hard one stays, so the process may raise it again
    // afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool saved_ok = platform::SavePicturePng(noisy, path, error);
    // Restored before any check, so neither a failed check nor the test's own output meets the
    // small limit. The signal's handler comes back after the limit, in reverse order.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved_ok);
    EXPECT_FALSE(error.empty());
    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "older picture");
    size_t files = 0;
    for ([[maybe_unused]] const auto &e :
         std::filesystem::directory_iterator(dir.path().toStdString()))
        ++files;
    EXPECT_EQ(files, 1u); // no temporary file left behind
}

} // namespace
