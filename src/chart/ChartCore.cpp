// The chart control's state without its window: construction, the open
// handling, repaint and timer requests, series and decorations, palettes,
// dates and angles. The data exchange has a file of its own.
#include "chart/ChartCore.h"

#include "chart/ChartAngles.h"
#include "chart/ChartCombSort.h"
#include "chart/ChartDateText.h"
#include "platform/errors.h"

ChartCore::ChartCore() : mLocale(platform::Locale::System()) {}

ChartCore::~ChartCore()
{
    // The Action captures this and the timer pointer is public, so another holder could keep the
    // timer alive; it is stopped and detached before the chart's own reference goes.
    if (mAnimationTimer) {
        mAnimationTimer->SetMode(ChartTimer::Mode::Off);
        mAnimationTimer->Action = nullptr;
        mAnimationTimer.reset();
    }
}

void ChartCore::SetType(int64_t type)
{
    mType = type;
    BackgroundBuffer.reset();
}

void ChartCore::Open()
{
    if (mOpened)
        return;
    // Set before the work starts, so an Open call made from a hook or from the Open event returns
    // at once instead of building everything again.
    mOpened = true;
    ApplyControlSettings(true, false, false);
    HelpTagTimer = MakeTimer();
    HelpTagTimer->SetEnabled(false);
    HelpTagTimer->SetMode(ChartTimer::Mode::Multiple);
    HelpTagTimer->SetPeriod(500);
    HelpTag2 = std::make_shared<ChartHelpTag>();
    HelpTagTimer->Action = [this] { HelptagAction(*HelpTagTimer); };
    Init(false, false, false);
    Precision = 1;
    ShowRangeSelector = true;
    RangeSelectorHeight = 45;
    if (Type() < 100)
        SetType(100);
    LegendPosition = PositionTop;
    Legend = std::make_shared<ChartLabel>();
    // Also recolours series added before the control opened, including those that came with a
    // colour of their own.
    setDefaultColors(0);
    SetupLocaleInfo();
    // Comes last so that the owner's handler finds the timers, axes and names in place and its
    // settings are not overwritten by the defaults above.
    RaiseOpen();
}

void ChartCore::Init(bool clearLabels, bool clearMarks, bool clearDataLabel)
{
    Plot = std::make_shared<ChartPlot>();
    Axes.clear();
    HighlightPoints.clear();
    Axes.push_back(std::make_shared<ChartAxis>());
    Axes.push_back(std::make_shared<ChartAxis>());
    if (clearMarks)
        DeleteAllMarkLines();
    if (clearLabels)
        Labels.clear();
    if (clearDataLabel)
        DataLabel.reset();
}

void ChartCore::Redisplay()
{
    FullRefresh = true;
    if (!Freeze)
        InvalidateControl(false);
}

void ChartCore::StartAnimation(bool reset, int64_t easing)
{
    // Only Multiple mode counts as running: a restart then would set AnimIdx back in the middle of
    // the frames. A timer still in Single mode does not block a new start.
    if (mAnimationTimer && mAnimationTimer->GetMode() == ChartTimer::Mode::Multiple)
        return;
    Animate = true;
    FullRefresh = true;
    AnimationInProgress = true;
    AnimIdx = 0;
    AnimInit = false;
    if (easing >= 0)
        AnimationType = easing;
    if (reset)
        oldSeries.clear();
    Freeze = false;
    if (!mAnimationTimer) {
        mAnimationTimer = MakeTimer();
        mAnimationTimer->SetPeriod(1);
        mAnimationTimer->Action = [this] { mAnimationTimerAction(*mAnimationTimer); };
    }
    mAnimationTimer->SetMode(ChartTimer::Mode::Single);
}

void ChartCore::HelptagAction(ChartTimer &timer)
{
    // HelpTagVisible doubles as the request: a tick shows the bubble only if the flag is already
    // set and the bubble is not yet up. The next tick, or one after the flag was cleared, hides
    // it, stops the timer and restores the 500 ms delay for the next showing.
    if (HelpTag2->Visible || !HelpTagVisible) {
        HelpTag2->Visible = false;
        HelpTagVisible = false;
        timer.SetEnabled(false);
        timer.SetPeriod(500);
        RefreshControl();
    } else {
        HelpTag2->Buffer.reset();
        HelpTag2->Visible = true;
        HelpTagVisible = true;
        RefreshControl();
        timer.SetPeriod(5000);
    }
}

void ChartCore::mAnimationTimerAction(ChartTimer &timer)
{
    timer.SetPeriod(0);
    RefreshControl();
}

// ---- Series and decorations ----

const std::vector<ChartColor> &ChartCore::Palette(int64_t palette)
{
    // The row position is the palette number. The rows differ in length (14, 13, 15, 8, 8 and 8
    // colours), so an index must be reduced by the size of the chosen one.
    static const std::vector<ChartColor> kPalettes[6] = {
        {0x3366CC, 0xDC3912, 0xFF9900, 0x109618, 0x990099, 0x0099C6, 0xDD4477, 0x66AA00, 0xB82E2E,
         0x316395, 0x994499, 0x22AA99, 0xAAAA11, 0x6633CC},
        {0x40699C, 0x9E413E, 0x7F9A48, 0x695185, 0x3C8DA3, 0xCC7B38, 0x4F81BD, 0xC0504D, 0x9BBB59,
         0x8064A2, 0x4BACC6, 0xF79646, 0xAABAD7},
        {0xF4B300, 0x78BA00, 0x2773ED, 0xAE113E, 0x00C140, 0xFF991D, 0xFF2E13, 0xFF1D77, 0xAA3FFF,
         0x20AEFF, 0x91D100, 0xE1B700, 0xFF76BC, 0x00A4A5, 0xFF7D23},
        {0x8FCAEE, 0x4CA9D7, 0x1E7BA9, 0xBDC1C5, 0x8C8C8C, 0xCF1C1F, 0xF0484B, 0xFF867F},
        {0xADB827, 0xF1A54C, 0xA66940, 0xDB6340, 0xDCA063, 0x8BA041, 0xC09366, 0xF2BE4B},
        {0x1171CA, 0x3294DA, 0x45B5B2, 0x8CC221, 0xAFDA3D, 0xE3DA20, 0xF58E13, 0xE03D0B},
    };
    static const std::vector<ChartColor> kNone;
    return palette >= 0 && palette < 6 ? kPalettes[palette] : kNone;
}

namespace {
// Colour i of a palette whose last index is P: i itself up to P, then i mod P.
// A palette of one colour gives that colour, an empty one black.
ChartColor paletteColour(const std::vector<ChartColor> &colours, int64_t i)
{
    const int64_t P = int64_t(colours.size()) - 1;
    if (P < 0)
        return 0x000000;
    if (P == 0)
        return colours[0];
    // With 8 colours P is 7: i = 7 gives the last colour, i = 8 gives colour 1 and i = 14 gives
    // colour 0, so the last colour appears only once.
    return colours[size_t(i <= P ? i : i % P)];
}
} // namespace

void ChartCore::AddSerie(const std::shared_ptr<ChartSerie> &serie)
{
    if (!serie)
        throw platform::NilObjectException();
    // The caller's own object is coloured and stored, not a copy. With 8 colours and 7 series
    // present, 7 % 7 picks colour 0, where paletteColour would pick colour 7; a later
    // setDefaultColors can therefore change it.
    if (serie->FillColor == kChartNoColor) {
        // The serie's future index modulo the palette's last index, so the
        // last colour of the palette is never chosen here.
        const int64_t P = int64_t(DefaultColors.size()) - 1;
        // One colour makes P 0, which is handled apart because a remainder by 0 is undefined.
        if (P < 0)
            serie->FillColor = 0x000000;
        else if (P == 0)
            serie->FillColor = DefaultColors[0];
        else
            serie->FillColor = DefaultColors[size_t(int64_t(Series.size()) % P)];
    }
    serie->needsCalc = true;
    Series.push_back(serie);
}

void ChartCore::InitSeries(int64_t n)
{
    // Clones are needed because Init below empties the same serie objects in place; keeping only
    // the pointers would lose the old values.
    if (Animate) {
        oldSeries.clear();
        for (const auto &s : Series)
            oldSeries.push_back(s->Clone());
    }
    HighlightPoints.clear();
    // n is the last index, not a count: 2 gives three slots, -1 or less gives none. Slots added by
    // growing are null until the loop fills them, while existing objects are reused.
    Series.resize(size_t(n < -1 ? 0 : n + 1));
    for (int64_t i = 0; i <= n; ++i) {
        auto &s = Series[size_t(i)];
        if (!s) {
            s = std::make_shared<ChartSerie>();
            s->FillColor = paletteColour(DefaultColors, i);
        } else {
            s->Init();
        }
    }
}

void ChartCore::AddMarkLine(double value, const std::string &label, ChartColor colour,
                            int64_t width, ChartColor labelColour)
{
    Marks.push_back(std::make_shared<ChartMarkLine>(value, label, colour, width, labelColour));
}

void ChartCore::AddMark(double value, const std::string &label, ChartColor colour, int64_t width)
{
    AddMarkLine(value, label, colour, width, kChartNoColor);
}

void ChartCore::DeleteAllMarkLines()
{
    Marks.clear();
    MarkSeries.clear();
}

void ChartCore::setDataLabel(const std::string &font, float size, ChartColor textColour,
                             bool shadow, ChartColor shadowColour, const std::string &format,
                             bool hasBackColor, ChartColor backColor)
{
    if (!DataLabel)
        DataLabel = std::make_shared<ChartLabel>();
    DataLabel->SetTextFont(font);
    DataLabel->SetTextSize(size);
    DataLabel->TextColor = textColour;
    DataLabel->Shadow = shadow;
    DataLabel->ShadowColor = shadowColour;
    DataLabel->Format = format;
    DataLabel->HasBackColor = hasBackColor;
    DataLabel->BackColor = backColor;
}

void ChartCore::setDataLabelFormat(const std::string &format)
{
    // Replaces the whole style, not only the format: a font, colour or shadow set earlier is lost.
    setDataLabel("System", 10, 0x000000, false, 0xFFFFFF, format, false, 0xFFFFFF);
}

void ChartCore::setTransparency(int64_t transparency)
{
    for (auto &s : Series)
        s->Transparency = transparency;
}

void ChartCore::setDefaultColors(int64_t palette)
{
    if (palette < 0 || palette > 5)
        throw platform::OutOfBoundsException();
    // A copy, so the owner can edit DefaultColors without changing the built-in table.
    DefaultColors = Palette(palette);
    for (size_t i = 0; i < Series.size(); ++i)
        Series[i]->FillColor = paletteColour(DefaultColors, int64_t(i));
}

// ---- Dates ----

std::string ChartCore::mParseDate(const std::optional<platform::Date> &date,
                                  const std::string &format, const std::string &fallbackFormat,
                                  bool yearFlag) const
{
    // The names come from SetupLocaleInfo, which Open runs; before that they are blank unless the
    // owner filled them.
    return ChartDateText::Write(date, format, fallbackFormat, yearFlag, DayNames, MonthNames,
                                *mLocale);
}

void ChartCore::SetupLocaleInfo()
{
    ChartDateText::LocaleNames(*mLocale, DayNames, MonthNames);
}

std::optional<platform::Date> ChartCore::mTestDate(const std::string &text) const
{
    return ChartDateText::TestDate(text, *mLocale);
}

void ChartCore::setPieRadarStartAngle(double angle, bool isRadians)
{
    // Converted before wrapping, which works in radians: 450 degrees becomes 2.5 pi first. No
    // repaint is requested here.
    if (!isRadians)
        angle = angle * chart::kPi / 180;
    PieRadarAngle = wrapto2PI(angle);
}

double ChartCore::wrapto2PI(double angle) const
{
    return chart::WrapTo2Pi(angle);
}

void ChartCore::CombSort(std::vector<std::shared_ptr<ChartSerie>> &series) const
{
    // The qualifier is needed: an unqualified CombSort would find this member and call itself
    // without end.
    chart::CombSort(series);
}
