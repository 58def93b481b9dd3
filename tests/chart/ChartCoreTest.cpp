// The chart control's life cycle, its timers' handlers and the set-up of
// series and decorations, without a window.
#include <gtest/gtest.h>

#include "ChartProbe.h"
#include "platform/errors.h"

namespace {

// Written out here rather than read from ChartCore::Palette, so that a changed colour or order in
// the control fails the tests. The position matters: the series tests below index into this list
// and count on its fourteen entries.
const std::vector<ChartColor> kPalette0 = {0x3366CC, 0xDC3912, 0xFF9900, 0x109618, 0x990099,
                                           0x0099C6, 0xDD4477, 0x66AA00, 0xB82E2E, 0x316395,
                                           0x994499, 0x22AA99, 0xAAAA11, 0x6633CC};

TEST(ChartCoreOpen, LayoutDefaultsGiveTheOpenHandlingsChoices)
{
    ChartProbe c;
    c.SetLocale(std::make_shared<platform::Locale>("en_US"));
    EXPECT_TRUE(c.Axes.empty());
    EXPECT_FALSE(c.Plot);
    // The names are counted from one, so there is a spare slot 0: Sunday sits at 1 in eight slots,
    // and December at 12 in thirteen.
    EXPECT_EQ(c.DayNames.size(), 8u);
    EXPECT_EQ(c.MonthNames.size(), 13u);
    EXPECT_EQ(c.BorderColor, 0x828790u);
    EXPECT_EQ(c.AnimationTime, 800);
    EXPECT_EQ(c.Margin, 20);
    c.Open();
    EXPECT_EQ(c.opens, 1);
    EXPECT_EQ(c.Type(), 100);
    EXPECT_EQ(c.Precision, 1);
    EXPECT_EQ(c.LegendPosition, ChartCore::PositionTop);
    EXPECT_TRUE(c.ShowRangeSelector);
    EXPECT_EQ(c.RangeSelectorHeight, 45);
    ASSERT_EQ(c.Axes.size(), 2u);
    // The two axes must be separate objects; if both entries shared one, a scale or label set on
    // the category axis would also change the value axis.
    EXPECT_NE(c.Axes[0], c.Axes[1]);
    ASSERT_TRUE(c.Plot);
    EXPECT_EQ(c.Plot->FillColor, 0xFFFFFFu);
    EXPECT_EQ(c.Plot->FillType, 0);
    EXPECT_TRUE(c.Plot->GradientColor.empty());
    ASSERT_TRUE(c.Legend);
    EXPECT_EQ(c.Legend->TextFont(), "System");
    EXPECT_EQ(c.DefaultColors, kPalette0);
    EXPECT_TRUE(c.Series.empty());
    EXPECT_EQ(c.DayNames[1], "Sunday");
    EXPECT_EQ(c.MonthNames[12], "December");
    EXPECT_TRUE(c.eraseBackground);
    EXPECT_FALSE(c.doubleBuffer);
    EXPECT_FALSE(c.acceptFocus);
    // The help tag's timer: disabled, repeating, 500 ms, handler attached.
    ASSERT_TRUE(c.HelpTagTimer);
    EXPECT_FALSE(c.HelpTagTimer->Enabled());
    EXPECT_EQ(c.HelpTagTimer->GetMode(), ChartTimer::Mode::Multiple);
    EXPECT_EQ(c.HelpTagTimer->Period(), 500);
    EXPECT_TRUE(c.HelpTagTimer->Action);
    ASSERT_TRUE(c.HelpTag2);
    EXPECT_FALSE(c.HelpTag2->Visible);
    // It runs once.
    c.Open();
    EXPECT_EQ(c.opens, 1);
}

TEST(ChartCoreOpen, LayoutValuesOverruledOrKept)
{
    struct Case
    {
        // A type below 100 is replaced by 100 on opening, and one from 100 upwards is kept: 99 and
        // -5 both become 100, while 250 stays 250.
        int64_t layoutType, expectedType;
    } cases[] = {{250, 250}, {99, 100}, {0, 100}, {100, 100}, {-5, 100}, {1100, 1100}};
    for (const Case &k : cases) {
        ChartProbe c;
        c.SetLocale(std::make_shared<platform::Locale>("en_US"));
        c.SetType(k.layoutType);
        // Position and precision are set before opening to show that Open overwrites them,
        // whatever the type was; code that wants other values has to set them after Open.
        c.LegendPosition = ChartCore::PositionRight;
        c.Precision = 7;
        c.Open();
        EXPECT_EQ(c.Type(), k.expectedType) << k.layoutType;
        EXPECT_EQ(c.LegendPosition, ChartCore::PositionTop);
        EXPECT_EQ(c.Precision, 1);
    }
}

TEST(ChartCoreInit, FlagMatrix)
{
    for (int flags = 0; flags < 8; ++flags) {
        // Each bit drives one argument of Init, so the eight rounds cover every combination. For
        // example, flags 5 clears the labels and the data label but leaves the marks.
        const bool labels = flags & 1, marks = flags & 2, dataLabel = flags & 4;
        auto c = ChartProbe::Opened();
        c->AddSerie(SerieOf({1, 2}));
        c->Labels = {"x", "y"};
        c->AddMark(5, "five", 0xFF0000, 1);
        c->MarkSeries.push_back(SerieOf({3}));
        c->setDataLabelFormat("#.0");
        c->HighlightPoints.push_back(std::make_shared<ChartDataPoint>());
        c->Axes[0]->SetMinimumScale(3);
        // Holding the old plot and axis keeps them alive, so a new object cannot land at the same
        // address and make the comparisons below misleading.
        auto oldPlot = c->Plot;
        auto oldAxis = c->Axes[0];
        // Type and LastError are given non-default values so that the checks can show Init leaves
        // them alone.
        c->SetType(300);
        c->LastError = "kept";
        c->Init(labels, marks, dataLabel);
        EXPECT_NE(c->Plot, oldPlot);
        ASSERT_EQ(c->Axes.size(), 2u);
        EXPECT_NE(c->Axes[0], oldAxis);
        // The minimum of 3 set above disappears because the axis itself is replaced, not because
        // its fields are reset one by one.
        EXPECT_TRUE(c->Axes[0]->MinimumScaleIsAuto);
        EXPECT_TRUE(c->HighlightPoints.empty());
        EXPECT_EQ(c->Series.size(), 1u);
        EXPECT_EQ(c->Series[0]->Count(), 2);
        EXPECT_EQ(c->Type(), 300);
        EXPECT_EQ(c->LastError, "kept");
        // Comparing emptiness with the flag checks both directions: a set flag must clear the list
        // and an unset one must keep it. The marks flag governs Marks and MarkSeries together.
        EXPECT_EQ(c->Labels.empty(), labels) << flags;
        EXPECT_EQ(c->Marks.empty(), marks) << flags;
        EXPECT_EQ(c->MarkSeries.empty(), marks) << flags;
        EXPECT_EQ(c->DataLabel == nullptr, dataLabel) << flags;
    }
}

TEST(ChartCoreType, SettingTheSameTypeStillDropsTheBackground)
{
    auto c = ChartProbe::Opened();
    // The content of the picture is irrelevant; it only has to be non-null so that dropping it can
    // be seen.
    c->BackgroundBuffer = RecordingGraphics().NewPicture(4, 4);
    c->SetType(c->Type());
    EXPECT_FALSE(c->BackgroundBuffer);
    c->SetType(1100);
    EXPECT_EQ(c->Type(), 1100);
    EXPECT_EQ(c->Type() / 100, 11);
}

TEST(ChartCoreRepaint, RedisplayMarksTheRefreshAndRepaintsUnlessFrozen)
{
    auto c = ChartProbe::Opened();
    c->Freeze = true;
    c->Redisplay();
    EXPECT_TRUE(c->FullRefresh);
    EXPECT_EQ(c->invalidations, 0);
    c->Freeze = false;
    // The first call left FullRefresh set, so without this reset the next check would pass even if
    // the second call did nothing.
    c->FullRefresh = false;
    c->Redisplay();
    EXPECT_TRUE(c->FullRefresh);
    EXPECT_EQ(c->invalidations, 1);
}

TEST(ChartCoreHelpTag, ShowsAfterTheFirstPeriodAndHidesAfterTheSecond)
{
    auto c = ChartProbe::Opened();
    ChartTimer &t = *c->HelpTagTimer;
    // The mouse handling asks for the tag and starts the delay.
    c->HelpTagVisible = true;
    // A stale picture is put in place so the first tick can be seen to discard it before the tag
    // is shown.
    c->HelpTag2->Buffer = std::shared_ptr<platform::GraphicsPicture>(c->metrics->NewPicture(2, 2));
    t.SetEnabled(true);
    // Fire runs the handler directly, so no real time passes. The first tick shows the tag and
    // stretches the period from 500 to 5000 ms, leaving the timer on to end the display later.
    t.Fire();
    EXPECT_TRUE(c->HelpTag2->Visible);
    EXPECT_TRUE(c->HelpTagVisible);
    EXPECT_FALSE(c->HelpTag2->Buffer);
    EXPECT_EQ(t.Period(), 5000);
    EXPECT_TRUE(t.Enabled());
    EXPECT_EQ(c->refreshes, 1);
    // The second tick finds the tag showing, so it hides it, clears the request, stops the timer
    // and puts the period back to 500 for the next delay.
    t.Fire();
    EXPECT_FALSE(c->HelpTag2->Visible);
    EXPECT_FALSE(c->HelpTagVisible);
    EXPECT_FALSE(t.Enabled());
    EXPECT_EQ(t.Period(), 500);
    EXPECT_EQ(c->refreshes, 2);
    // Not wanted any more: the first tick already hides.
    c->HelpTagVisible = false;
    t.SetEnabled(true);
    t.Fire();
    EXPECT_FALSE(c->HelpTag2->Visible);
    EXPECT_FALSE(t.Enabled());
}

TEST(ChartCoreAnimation, StartAnimationState)
{
    auto c = ChartProbe::Opened();
    // Freeze, the easing and an old serie are set first because the call treats them differently:
    // it lifts the freeze, but with false and -1 it keeps easing 4 and the old serie.
    c->Freeze = true;
    c->AnimationType = 4;
    c->oldSeries.push_back(SerieOf({1}));
    c->StartAnimation(false, -1);
    EXPECT_TRUE(c->Animate);
    EXPECT_TRUE(c->FullRefresh);
    EXPECT_TRUE(c->AnimationInProgress);
    EXPECT_FALSE(c->AnimInit);
    EXPECT_EQ(c->AnimIdx, 0);
    EXPECT_EQ(c->AnimationType, 4);
    EXPECT_FALSE(c->Freeze);
    EXPECT_EQ(c->oldSeries.size(), 1u);
    ASSERT_TRUE(c->mAnimationTimer);
    EXPECT_EQ(c->mAnimationTimer->Period(), 1);
    EXPECT_EQ(c->mAnimationTimer->GetMode(), ChartTimer::Mode::Single);
    // The frame tick: period 0, a repaint, and the single shot is spent.
    c->mAnimationTimer->Fire();
    EXPECT_EQ(c->mAnimationTimer->Period(), 0);
    EXPECT_EQ(c->refreshes, 1);
    EXPECT_EQ(c->mAnimationTimer->GetMode(), ChartTimer::Mode::Off);
    // A new start reuses the timer, takes the easing and drops the old series.
    auto timer = c->mAnimationTimer;
    c->StartAnimation(true, 7);
    EXPECT_EQ(c->mAnimationTimer, timer);
    EXPECT_EQ(c->AnimationType, 7);
    EXPECT_TRUE(c->oldSeries.empty());
    // While the frame timer repeats nothing changes.
    c->mAnimationTimer->SetMode(ChartTimer::Mode::Multiple);
    c->AnimIdx = 5;
    c->StartAnimation(true, 9);
    EXPECT_EQ(c->AnimIdx, 5);
    EXPECT_EQ(c->AnimationType, 7);
}

TEST(ChartCoreSeries, AddSerieTakesPaletteColoursByIndexModuloTheLastIndex)
{
    auto c = ChartProbe::Opened();
    // The colour index is the number of series already present, modulo the palette size less one.
    // With fourteen colours, the serie at 12 gets colour 12, but the one at 13 gets 13 mod 13 = 0,
    // so the last colour is not reached.
    for (int i = 0; i < 14; ++i) {
        auto s = std::make_shared<ChartSerie>();
        // Cleared beforehand so that the check after AddSerie proves the call raises it.
        s->needsCalc = false;
        c->AddSerie(s);
        EXPECT_TRUE(s->needsCalc);
    }
    EXPECT_EQ(c->Series[0]->FillColor, 0x3366CCu);
    EXPECT_EQ(c->Series[1]->FillColor, 0xDC3912u);
    EXPECT_EQ(c->Series[2]->FillColor, 0xFF9900u);
    EXPECT_EQ(c->Series[12]->FillColor, 0xAAAA11u);
    EXPECT_EQ(c->Series[13]->FillColor, 0x3366CCu); // not 0x6633CC
    // A colour chosen by the caller wins over the palette; index 14 would otherwise have given 14
    // mod 13 = 1, which is 0xDC3912.
    auto blue = std::make_shared<ChartSerie>();
    blue->FillColor = 0x0000FF;
    c->AddSerie(blue);
    EXPECT_EQ(blue->FillColor, 0x0000FFu);
    // The null serie is rejected before the list grows, hence the count of 15 below: fourteen from
    // the loop plus the blue one.
    EXPECT_THROW(c->AddSerie(nullptr), platform::NilObjectException);
    EXPECT_EQ(c->Series.size(), 15u);
}

TEST(ChartCoreSeries, SmallPalettesDoNotDivideByZero)
{
    // The modulus is the palette size less one, so a single colour would give a modulus of zero
    // and an empty palette has nothing to index. The expected fallbacks are black for an empty
    // palette and colour 0 for a single one.
    struct Case
    {
        std::vector<ChartColor> palette;
        ChartColor first, second;
    } cases[] = {
        {{}, 0x000000, 0x000000}, {{0x123456}, 0x123456, 0x123456}, {{0x1, 0x2}, 0x1, 0x1}};
    for (const Case &k : cases) {
        for (bool viaInitSeries : {false, true}) {
            auto c = ChartProbe::Opened();
            c->DefaultColors = k.palette;
            if (viaInitSeries) {
                // The argument is the last index, not a count, so 1 yields two series and matches
                // the two AddSerie calls in the other branch.
                c->InitSeries(1);
            } else {
                c->AddSerie(std::make_shared<ChartSerie>());
                c->AddSerie(std::make_shared<ChartSerie>());
            }
            EXPECT_EQ(c->Series[0]->FillColor, k.first);
            // Two colours: AddSerie takes i mod 1 = colour 0; InitSeries takes colour 1.
            EXPECT_EQ(c->Series[1]->FillColor,
                      viaInitSeries && k.palette.size() == 2 ? 0x2u : k.second);
        }
    }
}

TEST(ChartCoreSeries, InitSeriesColoursKeepsAndReleases)
{
    auto c = ChartProbe::Opened();
    c->InitSeries(14);
    ASSERT_EQ(c->Series.size(), 15u);
    for (size_t i = 0; i < 14; ++i)
        EXPECT_EQ(c->Series[i]->FillColor, kPalette0[i]);
    // InitSeries uses the index directly while it fits the palette, so the serie at 13 gets the
    // last colour, unlike with AddSerie. Beyond that it wraps by the size less one: 14 mod 13 = 1.
    EXPECT_EQ(c->Series[14]->FillColor, 0xDC3912u);

    auto d = ChartProbe::Opened();
    for (int i = 0; i < 4; ++i)
        d->AddSerie(SerieOf({1.0 + i, 2}, "s" + std::to_string(i)));
    d->Series[1]->FillColor = 0xABCDEF;
    d->HighlightPoints.push_back(std::make_shared<ChartDataPoint>());
    auto kept = d->Series[1];
    // Shrinking from four series to two keeps the first two objects with their titles and colours,
    // but empties their values and marks them for recalculation. Highlighted points go too, since
    // they belong to the old data.
    d->InitSeries(1);
    ASSERT_EQ(d->Series.size(), 2u);
    EXPECT_EQ(d->Series[1], kept);
    EXPECT_EQ(kept->Title, "s1");
    EXPECT_EQ(kept->FillColor, 0xABCDEFu);
    EXPECT_EQ(kept->Count(), 0);
    EXPECT_TRUE(kept->needsCalc);
    EXPECT_TRUE(d->HighlightPoints.empty());
    EXPECT_TRUE(d->oldSeries.empty());
    // A last index of -1 means no series at all.
    d->InitSeries(-1);
    EXPECT_TRUE(d->Series.empty());
}

TEST(ChartCoreSeries, InitSeriesWhileAnimatingKeepsCopiesTakenBeforeTheValuesGo)
{
    auto c = ChartProbe::Opened();
    for (int i = 0; i < 3; ++i)
        c->AddSerie(SerieOf({10.0 * (i + 1)}));
    // With Animate on, the series are copied to oldSeries before their values are cleared. The
    // copies must be separate objects holding their own values, or clearing the live series would
    // empty them as well and leave nothing to animate from.
    c->Animate = true;
    c->InitSeries(2);
    ASSERT_EQ(c->oldSeries.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(c->oldSeries[size_t(i)], c->Series[size_t(i)]);
        ASSERT_EQ(c->oldSeries[size_t(i)]->Count(), 1);
        EXPECT_EQ(c->oldSeries[size_t(i)]->Values[0].ToDouble(), 10.0 * (i + 1));
        EXPECT_EQ(c->Series[size_t(i)]->Count(), 0);
    }
}

TEST(ChartCoreSeries, SetDefaultColorsRecoloursEverySerie)
{
    auto c = ChartProbe::Opened();
    c->InitSeries(9);
    // Unlike AddSerie and InitSeries, a palette change overrides a colour set by hand, so this one
    // must be replaced too.
    c->Series[0]->FillColor = 0x010203;
    c->setDefaultColors(3);
    const auto &p3 = ChartCore::Palette(3);
    ASSERT_EQ(p3.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(c->Series[i]->FillColor, p3[i]);
    EXPECT_EQ(c->Series[8]->FillColor, 0x4CA9D7u);
    EXPECT_EQ(c->Series[9]->FillColor, 0x1E7BA9u);

    // Palettes run from 0 to 5. An index outside that range throws before anything is assigned, so
    // both the palette and the series colours are still those of palette 3 afterwards.
    EXPECT_THROW(c->setDefaultColors(6), platform::OutOfBoundsException);
    EXPECT_THROW(c->setDefaultColors(-1), platform::OutOfBoundsException);
    EXPECT_EQ(c->DefaultColors, p3);
    EXPECT_EQ(c->Series[8]->FillColor, 0x4CA9D7u);

    const size_t sizes[] = {14, 13, 15, 8, 8, 8};
    for (int p = 0; p < 6; ++p) {
        c->setDefaultColors(p);
        EXPECT_EQ(c->DefaultColors.size(), sizes[p]) << p;
    }
    EXPECT_EQ(ChartCore::Palette(5).back(), 0xE03D0Bu);
}

TEST(ChartCoreDecorations, MarksDataLabelsAndTransparency)
{
    auto c = ChartProbe::Opened();
    c->setTransparency(10); // no series: nothing to change
    // AddMark uses the mark's colour for its label as well, whereas AddMarkLine takes the label
    // colour as a separate last argument.
    c->AddMark(5, "five", 0xFF0000, 2);
    c->AddMarkLine(7, "seven", 0x00FF00, 1, 0x0000FF);
    ASSERT_EQ(c->Marks.size(), 2u);
    EXPECT_EQ(c->Marks[0]->LabelColor, 0xFF0000u);
    EXPECT_EQ(c->Marks[0]->Width, 2);
    EXPECT_EQ(c->Marks[0]->FillType, 1);
    EXPECT_FALSE(c->Marks[0]->Visible);
    EXPECT_EQ(c->Marks[1]->LabelColor, 0x0000FFu);
    EXPECT_EQ(c->Marks[1]->Value, 7);
    c->MarkSeries.push_back(SerieOf({1}));
    c->DeleteAllMarkLines();
    EXPECT_TRUE(c->Marks.empty());
    EXPECT_TRUE(c->MarkSeries.empty());

    // No data label exists yet, so setting the format creates one with default font, size and
    // colour.
    c->setDataLabelFormat("#.0");
    ASSERT_TRUE(c->DataLabel);
    EXPECT_EQ(c->DataLabel->TextFont(), "System");
    EXPECT_EQ(c->DataLabel->TextSize(), 10.0f);
    EXPECT_EQ(c->DataLabel->TextColor, 0x000000u);
    EXPECT_FALSE(c->DataLabel->Shadow);
    EXPECT_FALSE(c->DataLabel->HasBackColor);
    EXPECT_EQ(c->DataLabel->Format, "#.0");
    // Position is not among the arguments of setDataLabel, so its survival shows that the existing
    // label is updated in place rather than rebuilt.
    c->DataLabel->Position = 5;
    auto label = c->DataLabel;
    c->setDataLabel("", 12, 0x112233, true, 0x445566, "#.00", true, 0x778899);
    EXPECT_EQ(c->DataLabel, label);
    EXPECT_EQ(label->TextFont(), "System");
    EXPECT_EQ(label->TextSize(), 12.0f);
    EXPECT_EQ(label->TextColor, 0x112233u);
    EXPECT_TRUE(label->Shadow);
    EXPECT_EQ(label->ShadowColor, 0x445566u);
    EXPECT_EQ(label->Format, "#.00");
    EXPECT_TRUE(label->HasBackColor);
    EXPECT_EQ(label->BackColor, 0x778899u);
    EXPECT_EQ(label->Position, 5);

    c->AddSerie(SerieOf({1}));
    c->AddSerie(SerieOf({2}));
    c->setTransparency(10);
    EXPECT_EQ(c->Series[0]->Transparency, 10);
    EXPECT_EQ(c->Series[1]->Transparency, 10);
    // Transparency is written to the series present at the time of the call, not remembered for
    // later ones, so this serie starts at 0.
    c->AddSerie(SerieOf({3}));
    EXPECT_EQ(c->Series[2]->Transparency, 0);
}

TEST(ChartCoreDestroy, DestructorStopsAndDetachesTheAnimationTimer)
{
    // Declared outside the inner block so the timer outlives the chart and can be inspected after
    // the destructor has run.
    std::shared_ptr<ChartTimer> timer;
    {
        auto c = ChartProbe::Opened();
        c->StartAnimation(false, 0);
        timer = c->mAnimationTimer;
        // The timer must be running at this point, or finding it stopped later would say nothing
        // about the destructor.
        ASSERT_TRUE(timer->Running());
    }
    EXPECT_FALSE(timer->Running());
    EXPECT_FALSE(timer->Action);
    timer->Fire(); // detached: nothing runs
    {
        // A chart that never animated has no timer, so its destructor at the end of this block
        // must cope with a null pointer.
        auto never = ChartProbe::Opened();
        EXPECT_FALSE(never->mAnimationTimer);
    }
}

} // namespace
