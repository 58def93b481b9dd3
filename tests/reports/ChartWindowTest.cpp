// The chart window: titles by mode and filter label, the extra text, the
// remembered size, and saving the chart as a PNG picture (read back with PIL).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>

#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include <sys/resource.h>

#include "platform/files.h"
#include "platform_ui/PngFile.h"
#include "platform_ui/RectangleControl.h"
#include "platform_ui/ui.h"
#include "reports/BANKWindowGraphic.h"
#include "reports/RapportBijAF.h"
#include "reports/RapportSaldoVerloop.h"
#include "reports/ReportChartView.h"
#include "reports/ReportFixture.h"
#include "shared/SettingsStore.h"
#include "support/MainWindowStub.h"
#include "support/Wait.h"

using namespace reportstest;
namespace fs = std::filesystem;

namespace {

// Each test opens a chart window on the small database that SetUp fills, drives it by its buttons
// and sizes, and then looks at widgets, stored settings and files. The window takes its mode, name
// and extra text from static fields of DECLenFUNCT and fills its chart while it is being made, so
// rows and fields must be in place before open is called. Save dialogs take their answers from
// shown_.saveAnswers, where nullopt stands for a cancel. What the dialogs and messages were given
// is read back from the other lists in shown_, which grow until a test clears them.
const std::vector<Tx> kRows = {
    {kA, "1", "2023-03-05", 10025, "CRDT"},  {kA, "1", "2023-03-06", 2050, "DBIT"},
    {kA, "1", "2023-11-01", 99975, "CRDT"},  {kB, "2", "2023-11-02", 40025, "DBIT"},
    {kB, "2", "2023-06-15", 123450, "CRDT"},
};

// The system's Python, where python3-pil is installed.
QString python()
{
    // The bare name leaves the search to PATH.
    return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// Format, width, height and mode of a PNG file as PIL reads it.
std::optional<std::string> pilInfo(const fs::path &file)
{
    QProcess p;
    // The path travels as an argument, so quotes or spaces in it cannot break the script.
    // Image.open reads little more than the header; im.load() decodes the pixels, so a file cut
    // short fails too.
    p.start(python(),
            {"-c",
             "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nim.load()\n"
             "print(im.format, im.size[0], im.size[1], im.mode)",
             QString::fromStdString(file.string())});
    // A Python that cannot start, one that runs past two minutes, a crash and a Python exception
    // (exit code 1) all end up as nullopt.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    // print ends its line with a newline, which would spoil an exact comparison.
    return p.readAllStandardOutput().trimmed().toStdString();
}

// A file that is missing or cannot be opened gives an empty string, so a comparison with expected
// text fails rather than throws.
std::string fileBytes(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pixels of a colour close to pure green: the credits columns.
int greenPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The comparison adds 0 or 1. The limits leave room for blended edges: (25, 255, 25)
            // counts, while white (255, 255, 255) drops out on red and blue.
            n += qGreen(p) > 200 && qRed(p) < 80 && qBlue(p) < 80;
        }
    return n;
}

class ChartWindowTest : public ReportTest
{
  protected:
    void SetUp() override
    {
        // The base class goes first: dataFile() and folder_, used below, come from it.
        ReportTest::SetUp();
        testsupport::StatementDbBuilder db(dataFile());
        write(db, kRows, {{kA, "1", "2023-03-01", 100000}, {kB, "2", "2023-06-01", 5000}});
        // The period takes in all five rows, from 2023-03-05 to 2023-11-02.
        DECLenFUNCT::sStartDATE = "2023-03-01";
        DECLenFUNCT::sEndDATE = "2023-12-31";
        out_ = folder_ / "out";
        fs::create_directories(out_);
    }
    void TearDown() override
    {
        // The order matters: the chart windows go while the main window still exists, and the
        // global pointer to the main window is cleared before that widget is deleted.
        windows_.clear();
        platform::SetMainWindow(nullptr);
        mainWindow_.reset();
        // The settle time is static, so the 500 that one test sets would otherwise carry over into
        // the tests after it.
        BANKWindowGraphic::SetResizeSettleMs(300);
        ReportTest::TearDown();
    }
    // The pointer stays valid until TearDown, also when windows_ grows, because the vector moves
    // only the owning pointers. Filter and extra text are left as the test set them.
    BANKWindowGraphic *open(const std::string &mode, const std::string &name = "Grafisch verloop")
    {
        // Both fields are set before the constructor runs, as it reads them.
        DECLenFUNCT::sInstruct = mode;
        DECLenFUNCT::sWindowName = name;
        windows_.push_back(std::make_unique<BANKWindowGraphic>());
        return windows_.back().get();
    }
    // The settings the window reads and writes, removed.
    static void UseFreshSettings()
    {
        platform::Database *db =
            SettingsStore::Connection(DECLenFUNCT::DBfolderALG.Path(), DECLenFUNCT::sALGkey);
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_NE(db, nullptr);
        // The rows are deleted rather than emptied, so that a test can tell a setting that is
        // absent from one that holds an empty text.
        ASSERT_TRUE(db->Execute(
            "DELETE FROM Algemeen WHERE Tag IN ('WDETwidth', 'WDETheight', 'SaveFolder')"));
    }

    // Owns every window a test opens, so earlier ones live on beside the newest and can still be
    // looked at by index.
    std::vector<std::unique_ptr<BANKWindowGraphic>> windows_;
    std::unique_ptr<QWidget> mainWindow_;
    fs::path out_;
};

TEST_F(ChartWindowTest, TheTitleAndThePanelFollowTheMode)
{
    enum Panel { None, Balance, Credits };
    struct Case
    {
        std::string mode, name, label, title;
        Panel panel;
    };
    // Modes 1 and 2 join name and filter label with " - ", and leave the dash out when the label
    // is empty. Mode 3 shows the name alone, even with a label. The unknown mode 7 and the empty
    // mode give "Details" and no panel.
    const Case cases[] = {
        {"1", "Grafisch verloop", "Filter op : NL01", "Grafisch verloop - Filter op : NL01",
         Balance},
        {"1", "Grafisch verloop", "", "Grafisch verloop", Balance},
        {"2", "Grafisch verloop", "Filter op : NL01", "Grafisch verloop - Filter op : NL01",
         Balance},
        // A balance chart is made under the main filter, whatever its name says.
        {"1", "Resultaat filter OP bedrag", "Filter op : NL01",
         "Resultaat filter OP bedrag - Filter op : NL01", Balance},
        {"1", "DRAAITABEL op rekening", "Filter op : NL01",
         "DRAAITABEL op rekening - Filter op : NL01", Balance},
        {"3", "Grafisch bij / af per maand", "Filter op : NL01", "Grafisch bij / af per maand",
         Credits},
        {"7", "Grafisch verloop", "Filter op : NL01", "Details", None},
        {"", "Grafisch verloop", "", "Details", None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode + " / " + c.name);
        // The new main window is made before the assignment deletes the old one. It has to come
        // before open, because the title takes its label from it.
        mainWindow_ = testsupport::MainWindowWithLabel(c.label);
        BANKWindowGraphic *w = open(c.mode, c.name);
        EXPECT_EQ(w->windowTitle().toStdString(), c.title);
        EXPECT_EQ(w->sType, c.mode);
        EXPECT_EQ(w->Rapport03 != nullptr, c.panel == Balance);
        EXPECT_EQ(w->Rapport01 != nullptr, c.panel == Credits);
        QStackedWidget *pages = w->PagePanelStart();
        ASSERT_EQ(pages->count(), 2);
        EXPECT_EQ(pages->currentIndex(), 0);
        // The two panels are of different classes; the casts give the branches one common pointer
        // type.
        QWidget *panel = c.panel == Balance   ? static_cast<QWidget *>(w->Rapport03)
                         : c.panel == Credits ? static_cast<QWidget *>(w->Rapport01)
                                              : nullptr;
        if (panel) {
            EXPECT_EQ(panel->parentWidget(), pages->widget(0));
            // Qt holds back resize events for a hidden widget until it is shown, so the panel's
            // geometry is looked at only after show and a turn of the event loop.
            w->show();
            testsupport::PumpEvents(10);
            EXPECT_EQ(panel->geometry(), QRect(QPoint(0, 0), pages->size()));
            w->hide();
        }
        EXPECT_EQ(w->PBok()->text().toStdString(), "OK");
        EXPECT_EQ(w->PBopslaanPNG()->text().toStdString(), "Opslaan als PNG");
        EXPECT_EQ(w->LBshowed()->text().toStdString(), "Getoonde records:");
        EXPECT_EQ(w->LBnrShows()->text().toStdString(), " 0 / 0");
        EXPECT_FALSE(w->PBok()->isDefault());
        EXPECT_FALSE(w->PBopslaanPNG()->isDefault());
    }
    // Each panel filled its chart while the window embedded it.
    EXPECT_EQ(windows_[0]->Rapport03->ChartView1()->Series.size(), 1u);
    // Index 5 is the mode 3 case of the table, whose panel has a credits and a debits serie. A
    // case put in before it shifts the index.
    EXPECT_EQ(windows_[5]->Rapport01->ChartView1()->Series.size(), 2u);
}

TEST_F(ChartWindowTest, TheExtraTextIsShownOnce)
{
    DECLenFUNCT::sExtraInfo = "Het saldo van de gekozen rekeningen per dag.";
    BANKWindowGraphic *with = open("1");
    // Making the window uses the text up, which is why the second window below, opened without
    // touching the field, shows none.
    EXPECT_TRUE(DECLenFUNCT::sExtraInfo.empty());
    EXPECT_FALSE(with->RoundRecEXTRA()->isHidden());
    EXPECT_FALSE(with->LBextra()->isHidden());
    EXPECT_EQ(with->LBextra()->text().toStdString(),
              "Het saldo van de gekozen rekeningen per dag.");
    // A window of 754 x 400 less the bottom margin of 94 leaves 306; the extra text takes another
    // 71, which gives 235.
    EXPECT_EQ(with->PagePanelStart()->geometry(), QRect(0, 0, 754, 235));

    BANKWindowGraphic *without = open("1");
    EXPECT_TRUE(without->RoundRecEXTRA()->isHidden());
    EXPECT_TRUE(without->LBextra()->isHidden());
    EXPECT_EQ(without->PagePanelStart()->geometry(), QRect(0, 0, 754, 306));
    EXPECT_EQ(without->RoundRectangleShow()->FillColor, QColor(0xF7, 0xFD, 0xD5));
    EXPECT_EQ(without->RoundRectangleShow()->CornerWidth, 16);
}

TEST_F(ChartWindowTest, TheStoredSizeOpensTheWindowCentred)
{
    struct Case
    {
        std::optional<std::string> width, height;
        QSize size;
    };
    // Width and height count only as a pair: one that is absent, empty, zero, negative or no
    // number sends both back to 754 x 400. Otherwise the leading number is used: "900.7" is cut to
    // 900, and " 820px" gives 820 despite the space and the letters.
    const Case cases[] = {
        {"900", "600", {900, 600}},        {"900.7", "600", {900, 600}},
        {"", "600", {754, 400}},           {"0", "600", {754, 400}},
        {"900", "-5", {754, 400}},         {"abc", "600", {754, 400}},
        {std::nullopt, "600", {754, 400}}, {"1000", std::nullopt, {754, 400}},
        {" 820px", "450", {820, 450}},
    };
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width.value_or("<none>") + " x " + c.height.value_or("<none>"));
        // Settings outlive a case. Without this, the case of width 1000 and no height would find
        // the 600 of the case before it and open at 1000 x 600.
        UseFreshSettings();
        if (c.width)
            DECLenFUNCT::SetALGEMEEN("WDETwidth", *c.width);
        if (c.height)
            DECLenFUNCT::SetALGEMEEN("WDETheight", *c.height);
        BANKWindowGraphic *w = open("1");
        EXPECT_EQ(w->size(), c.size);
        // The screen's own left and top are added because a primary screen need not start at 0,0.
        // On one of 1920 x 1080 that does, a window of 900 x 600 stands at 510,240.
        EXPECT_EQ(w->pos(), QPoint(screen.left() + (screen.width() - c.size.width()) / 2,
                                   screen.top() + (screen.height() - c.size.height()) / 2));
        // The panel follows the size: the page panel keeps its bottom margin of 94.
        EXPECT_EQ(w->PagePanelStart()->geometry(),
                  QRect(0, 0, c.size.width(), c.size.height() - 94));
    }
}

TEST_F(ChartWindowTest, TheSizeIsStoredOnceAResizeHasSettledAndOnClose)
{
    // Long enough that a loaded machine does not let it pass between the steps.
    BANKWindowGraphic::SetResizeSettleMs(500);
    BANKWindowGraphic *w = open("3");
    w->show();
    testsupport::PumpEvents(20);
    for (int step = 0; step < 5; ++step) {
        // The sizes run from 800 x 450 to 900 x 490 in the last step; that last size is the one
        // waited for below.
        w->resize(800 + step * 25, 450 + step * 10);
        testsupport::PumpEvents(5);
    }
    // A drag in progress stores nothing.
    EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("WDETwidth"), "");
    ASSERT_TRUE(testsupport::WaitUntil(
        [] { return DECLenFUNCT::sGetALGEMEEN("WDETwidth") == "900"; }, 10000));
    // The height is read without a further wait, so it has to be stored in the same turn as the
    // width.
    EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("WDETheight"), "490");
    // The chart follows the window.
    const ReportChartView *chart = w->Rapport01->ChartView1();
    // This makes 883 x 330: the page panel is 490 - 94 = 396 high, and the chart starts 66 below
    // its top.
    EXPECT_EQ(chart->geometry(), QRect(8, 66, 900 - 17, 490 - 94 - 66));

    w->resize(1000, 700);
    // No events are pumped between the resize and the close, so the settle time cannot have run
    // out: closing itself must store the size.
    w->close();
    EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("WDETwidth"), "1000");
    EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("WDETheight"), "700");
    // The next window opens at that size.
    EXPECT_EQ(open("1")->size(), QSize(1000, 700));
}

TEST_F(ChartWindowTest, SaveWritesAPngOfTheChartsSize)
{
    // Stops here when PIL is absent, rather than failing later on every picture as "unreadable". A
    // Python that cannot be started gives a negative result and fails as well.
    ASSERT_EQ(QProcess::execute(python(), {"-c", "import PIL"}), 0)
        << "python3 with PIL (python3-pil) is needed";
    struct Case
    {
        std::string mode, suggestion;
        bool writes;
    };
    // Mode 9 has no chart to save. Its dialog still appears, with an empty suggestion, and the
    // chosen folder is still stored, but there is neither a file nor a message.
    const Case cases[] = {{"1", "Grafiek.png", true},
                          {"2", "Grafiek.png", true},
                          {"3", "AfBij.png", true},
                          {"9", "", false}};
    const fs::path documents = platform::SpecialFolder::Documents().Path();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        UseFreshSettings();
        BANKWindowGraphic *w = open(c.mode);
        w->resize(900, 560);
        w->show();
        testsupport::PumpEvents(20);
        const fs::path target = out_ / ("mode" + c.mode) / "grafiek.png";
        fs::create_directories(target.parent_path());
        // Cancelled: nothing written, nothing stored.
        shown_.saveAnswers.push_back(std::nullopt);
        w->PBopslaanPNG()->click();
        EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("SaveFolder"), "");
        shown_.saveAnswers.push_back(target);
        // Each click opens one dialog and uses one answer, so the answer must be pushed before the
        // click.
        w->PBopslaanPNG()->click();
        EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("SaveFolder"), target.parent_path().string());
        ASSERT_EQ(shown_.saveSuggestions.size(), 2u);
        EXPECT_EQ(shown_.saveSuggestions[1], c.suggestion);
        EXPECT_EQ(shown_.saveTitles[1], "Opslaan als PNG afbeelding");
        // Entry 0 is the cancelled dialog: with no folder stored yet, it starts in the documents
        // folder.
        EXPECT_EQ(shown_.startFolders[0], documents);
        ASSERT_EQ(shown_.fileTypes[1].size(), 1u);
        EXPECT_EQ(shown_.fileTypes[1][0].name, "PNG/Icture");
        EXPECT_EQ(shown_.fileTypes[1][0].extensions, std::vector<std::string>{"png"});
        EXPECT_TRUE(shown_.messages.empty());
        EXPECT_EQ(fs::exists(target), c.writes);
        if (c.writes) {
            // Modes 1 and 2 fill Rapport03 and mode 3 fills Rapport01.
            const QWidget *chart = w->Rapport03 ? static_cast<QWidget *>(w->Rapport03->ChartView1())
                                                : w->Rapport01->ChartView1();
            // The picture has the size of the chart, not of the window, and no alpha channel. In
            // mode 3, a window of 900 x 560 gives "PNG 883 400 RGB".
            const std::string expected = "PNG " + std::to_string(chart->width()) + " " +
                                         std::to_string(chart->height()) + " RGB";
            EXPECT_EQ(pilInfo(target).value_or("unreadable"), expected);
        }
        // The next dialog starts in the stored folder.
        shown_.saveAnswers.push_back(std::nullopt);
        w->PBopslaanPNG()->click();
        EXPECT_EQ(shown_.startFolders.back(), target.parent_path());
        // The next case counts its dialogs from 0 again. The messages are not cleared, as none may
        // appear in the whole test.
        shown_.saveSuggestions.clear();
        shown_.saveTitles.clear();
        shown_.startFolders.clear();
        shown_.fileTypes.clear();
        w->close();
    }
}

TEST_F(ChartWindowTest, AnUnwritableTargetIsReported)
{
    for (const std::string mode : {"1", "3"}) {
        SCOPED_TRACE(mode);
        shown_.messages.clear();
        BANKWindowGraphic *w = open(mode);
        ReportChartView *chart =
            w->Rapport03 ? w->Rapport03->ChartView1() : w->Rapport01->ChartView1();
        // Switched off beforehand, so that the last check can tell whether the save switched it
        // on.
        chart->Animate = false;
        // A plain file where the folder should be.
        const fs::path notAFolder = out_ / ("file" + mode);
        // The temporary stream closes at the end of the statement, so the "x" is on disk before
        // the save. A file in the place of a folder makes the write fail for every user, root
        // included, which a read-only folder would not.
        std::ofstream(notAFolder) << "x";
        shown_.saveAnswers.push_back(notAFolder / "grafiek.png");
        w->PBopslaanPNG_Action();
        ASSERT_EQ(shown_.messages.size(), 1u);
        // rfind from position 0 tests how the text begins; the reason that follows it is left
        // open.
        EXPECT_EQ(shown_.messages[0].text.rfind("De afbeelding kon niet worden opgeslagen: ", 0),
                  0u)
            << shown_.messages[0].text;
        EXPECT_EQ(fileBytes(notAFolder), "x");
        // The folder was stored before the write; Animate is back on in mode 3.
        EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("SaveFolder"), notAFolder.string());
        EXPECT_EQ(chart->Animate, mode == "3");
    }
}

TEST_F(ChartWindowTest, AFailedWriteLeavesTheOlderPicture)
{
    BANKWindowGraphic *w = open("1");
    const fs::path target = out_ / "Grafiek.png";
    std::ofstream(target) << "older picture";
    // Files may not grow past 64 bytes: the write of the new picture fails.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default SIGXFSZ ends the process. Ignored, it turns the write past the limit into an
    // ordinary error, so this must come before the limit is lowered.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Only the soft limit goes down; a process may raise that again up to its hard limit without
    // special rights.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    shown_.saveAnswers.push_back(target);
    w->PBopslaanPNG_Action();
    // Put back before the first check: an ASSERT that fails returns at once and would leave the
    // limit on for every later test.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_EQ(shown_.messages.size(), 1u);
    EXPECT_EQ(shown_.messages[0].text.rfind("De afbeelding kon niet worden opgeslagen: ", 0), 0u);
    // The 13 old bytes survive only if the target is left alone until the new picture is complete.
    EXPECT_EQ(fileBytes(target), "older picture");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 1);
}

TEST_F(ChartWindowTest, ASaveDuringTheGrowInEqualsTheFinishedChart)
{
    BANKWindowGraphic *w = open("3");
    w->show();
    testsupport::PumpEvents(20);
    ReportChartView *chart = w->Rapport01->ChartView1();
    chart->SetTimerScale(0.05);
    w->Rapport01->Chk_DataLabel()->setChecked(true);
    // This does not stop an animation under way, which the next line confirms. Had it ended
    // already, the comparison below would prove nothing about a save halfway.
    chart->Animate = false;
    ASSERT_TRUE(chart->AnimationRunning());

    const fs::path during = out_ / "during.png";
    shown_.saveAnswers.push_back(during);
    w->PBopslaanPNG_Action();
    ASSERT_TRUE(shown_.messages.empty());
    EXPECT_TRUE(chart->Animate); // on again after the save, though it was off before
    const QImage saved(QString::fromStdString(during.string()));
    ASSERT_EQ(saved.size(), chart->size());

    // The same data on a chart that never animated.
    ChartView reference;
    // Size, type, axes, series and labels must all match the window's chart, since a difference in
    // one of them shows in the pixels.
    reference.resize(chart->size());
    reference.Open();
    reference.SetType(chart->Type());
    reference.Axes = chart->Axes;
    reference.Series = chart->Series;
    reference.DataLabel = chart->DataLabel;
    const std::shared_ptr<platform::Picture> finished = reference.ExportAsPicture();
    const fs::path referenceFile = out_ / "reference.png";
    std::string error;
    // The reference goes through the same PNG writer and is read back in the same way, so that
    // only the drawing can differ.
    ASSERT_TRUE(platform::SavePicturePng(*finished, referenceFile.string(), error)) << error;
    const QImage expected(QString::fromStdString(referenceFile.string()));
    // Equality alone would also hold for two pictures without columns, hence the count of green
    // pixels after it.
    EXPECT_TRUE(saved == expected);
    // The credits columns, not only the legend's marker.
    EXPECT_GT(greenPixels(saved), 1000);

    // Once the animation has run its course, a save shows the same picture.
    ASSERT_TRUE(testsupport::WaitUntil([chart] { return !chart->AnimationRunning(); }, 10000));
    const fs::path after = out_ / "after.png";
    shown_.saveAnswers.push_back(after);
    w->PBopslaanPNG_Action();
    EXPECT_TRUE(QImage(QString::fromStdString(after.string())) == saved);
}

} // namespace
