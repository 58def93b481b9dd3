#pragma once
// The chart control without its window: every member of the chart in
// declaration order, its life cycle (open handling, Init, Type), the set-up
// of series and decorations, date texts, and the exchange of chart data with
// CSV text, tables, record sets and JSON. ChartView puts it on screen; the
// window-side effects (repaint, timers, events to the owner) are virtual
// hooks here, so the logic runs and is tested without a display.
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/ChartAxis.h"
#include "chart/ChartClock.h"
#include "chart/ChartColor.h"
#include "chart/ChartDataPoint.h"
#include "chart/ChartHelpTag.h"
#include "chart/ChartLabel.h"
#include "chart/ChartMarkLine.h"
#include "chart/ChartPlot.h"
#include "chart/ChartSerie.h"
#include "chart/ChartTimer.h"
#include "chart/Pair.h"
#include "platform/ChartValue.h"
#include "platform/date.h"
#include "platform/graphics.h"
#include "platform/locale.h"
#include "platform/picture.h"

class ChartRecordSource;
class ChartTableSource;
class ChartTableLoader;
class ChartRecalc;

class ChartCore
{
  public:
    // Where the legend goes.
    enum Position : int64_t {
        PositionNone = 0,   // no legend, no room reserved
        PositionTop = 1,    // above the plot
        PositionLeft = 2,   // left of the plot
        PositionRight = 3,  // right of the plot
        PositionBottom = 4, // below the plot (above it for cartesian charts)
        PositionOther = 5,  // drawn apart, no room reserved
    };

    ChartCore();
    virtual ~ChartCore();
    ChartCore(const ChartCore &) = delete;
    ChartCore &operator=(const ChartCore &) = delete;

    // ---- Members, in declaration order ----
    // Axes[0] the category axis, Axes[1] the value axis, Axes[2] a secondary
    // axis the recalculation may add (possibly Axes[1] itself).
    std::vector<std::shared_ptr<ChartAxis>> Axes;
    // The plot rectangle; nothing is painted while there is none.
    std::shared_ptr<ChartPlot> Plot;

  protected:
    std::shared_ptr<platform::Picture> Buffer;
    int64_t mType = 0;
    bool FullRefresh = false;
    int64_t LastSize = 0;

  public:
    // The data series in drawing order; never an empty slot.
    std::vector<std::shared_ptr<ChartSerie>> Series;

  protected:
    double maxValue = 0;
    double minValue = 0;

  public:
    // A continuous category axis: points are placed by Axes[0]->LabelIndex.
    bool Continuous = false;

  protected:
    std::vector<std::string> Labels;

  public:
    // The message of the last rejected load; empty after an accepted one.
    std::string LastError;
    // The palette new series take their colours from.
    std::vector<ChartColor> DefaultColors;
    std::string Title;
    Position LegendPosition = PositionNone;
    // Day names by day of week (1 = Sunday) and month names (1 = January).
    std::vector<std::string> DayNames = std::vector<std::string>(8);
    std::vector<std::string> MonthNames = std::vector<std::string>(13);
    // A one-pixel frame in BorderColor around the control.
    bool Border = true;

  protected:
    bool ShowRangeSelector = false;
    int64_t RangeSelectorHeight = 0;
    std::shared_ptr<platform::GraphicsPicture> RangeBuffer;

  public:
    // Lines at fixed values drawn over the plot.
    std::vector<std::shared_ptr<ChartMarkLine>> Marks;

  protected:
    double BarOverLapRatio = 0;

  public:
    // Style and format of the value labels; none: no value labels.
    std::shared_ptr<ChartLabel> DataLabel;

  protected:
    double minValueSecondary = 0;
    double maxValueSecondary = 0;

  public:
    // While set the control does not paint; Redisplay only marks the repaint.
    bool Freeze = false;

  protected:
    bool LabelTwoLevel = false;
    int64_t BarGapPixel = 0;
    // The interval the category axis draws its labels at: its LabelInterval,
    // widened by the recalculation where labels would meet (0: not worked out).
    int64_t mLabelStep = 0;

  public:
    // Category labels and points sit between the tick marks.
    bool CrossesBetweenTickMarks = false;
    // A refill animates: InitSeries keeps the old series, loaders start the animation.
    bool Animate = false;
    // Length of an animation in milliseconds.
    int64_t AnimationTime = 800;

  protected:
    bool AnimationInProgress = false;
    int64_t AnimationPercent = 0;
    std::vector<std::shared_ptr<ChartSerie>> oldSeries;
    int64_t BaseDrawY = 0;

  public:
    ChartColor BorderColor = 0x828790;
    // Colours and kind of the control's background.
    std::vector<ChartColor> BackgroundColor;
    int64_t BackgroundType = 0;
    // Text style of the legend (also the help tag's).
    std::shared_ptr<ChartLabel> Legend;
    // Read by no routine; kept for owners that set it.
    bool LiveRefresh = false;

  protected:
    std::shared_ptr<platform::GraphicsPicture> BackgroundBuffer;
    bool HelpTagVisible = false;
    std::shared_ptr<ChartTimer> HelpTagTimer;
    std::shared_ptr<ChartHelpTag> HelpTag2;

  public:
    // The animation grows along x.
    bool AnimationHorizontal = false;
    // The chart type code: family Type / 100, variant Type % 100.
    int64_t Type() const { return mType; }
    // Stores the code unchecked and drops the cached background.
    void SetType(int64_t type);

  protected:
    int64_t AnimationType = 0;

  public:
    // Mouse handling: follow the pointer, snap to x values, show help tags.
    bool FollowMouse = false;

  protected:
    std::vector<std::shared_ptr<ChartDataPoint>> HighlightPoints;

  public:
    bool FollowValues = false;
    bool ShowHelpTag = false;
    bool DisplaySelectionBar = false;

  protected:
    std::shared_ptr<ChartDataPoint> LastDataPoint;

  public:
    bool FollowAllSeries = false;
    // Divisor of point indexes in painting and mouse handling.
    int64_t Precision = 0;
    // Outer margin of the plot rectangle in pixels.
    int64_t Margin = 20;
    // A secondary value axis is shown.
    bool DoubleYAxe = false;
    double DoughnutRadius = 0;
    // Clicks select pie slices (SelectedSlice).
    bool EnableSelection = false;
    std::vector<bool> SelectedSlice;
    double PieRadarAngle = 0;
    // Derived series (trend lines, moving averages) drawn over the chart.
    std::vector<std::shared_ptr<ChartSerie>> MarkSeries;
    // Frame timer of the animation, made by StartAnimation.
    std::shared_ptr<ChartTimer> mAnimationTimer;

  protected:
    bool AnimInit = false;
    std::vector<double> AnimTimes;
    std::vector<int64_t> AnimPercent;
    int64_t AnimMaxFrame = 0;
    double AnimStartTime = 0;
    int64_t AnimIdx = 0;

  public:
    // ---- Life cycle ----
    // The open handling, run once: timers, help tag, Init, the defaults that
    // overrule the layout (Precision 1, legend above, Type at least 100), the
    // legend style, palette 0 and the locale's names; then the Open event.
    void Open();
    bool IsOpened() const { return mOpened; }
    // New plot and two new axes, no highlighted points; the flags also clear
    // the category labels, the mark lines and the value-label style.
    virtual void Init(bool clearLabels, bool clearMarks, bool clearDataLabel);

    // The locale whose names and date texts the chart uses (the user's by
    // default); set it before the control opens.
    void SetLocale(std::shared_ptr<platform::Locale> locale) { mLocale = std::move(locale); }
    const platform::Locale &GetLocale() const { return *mLocale; }

    // ---- Painting ----
    // The paint of the control on its graphics: guards, layout, then the
    // stages in their fixed order. Never raises; a stage whose objects are
    // missing is skipped.
    virtual void Event_Paint(platform::Graphics &g);
    // The control's size in pixels, set by the window (or a test).
    void SetControlSize(int64_t width, int64_t height)
    {
        mControlWidth = width;
        mControlHeight = height;
    }
    int64_t ControlWidth() const { return mControlWidth; }
    int64_t ControlHeight() const { return mControlHeight; }
    // The window's backdrop picture and where the control sits on it, for
    // BackgroundType -1.
    void SetBackdrop(std::shared_ptr<platform::GraphicsPicture> backdrop, int64_t left, int64_t top)
    {
        mBackdrop = std::move(backdrop);
        mControlLeft = left;
        mControlTop = top;
    }
    // The one context all texts of the chart are measured on: the one
    // MakeMeasureGraphics hands in, else one that measures as the surface of
    // the first paint or export does, else estimated metrics until then.
    platform::Graphics &MeasureGraphics();

    // ---- Repaint and animation ----
    // A full repaint; while frozen only marked as due.
    virtual void Redisplay();
    // Start of the first pie slice or radar spoke, in degrees or radians.
    void setPieRadarStartAngle(double angle, bool isRadians);
    double wrapto2PI(double angle) const;
    // Ascending by total, in place; the tree map takes series from the end.
    void CombSort(std::vector<std::shared_ptr<ChartSerie>> &series) const;
    // Starts the grow-in animation (not while a repeating frame timer runs);
    // an easing of 0 or more becomes AnimationType; reset drops oldSeries.
    virtual void StartAnimation(bool reset, int64_t easing);

    // ---- Series and decorations ----
    // Appends a serie; one without a colour (1) takes one from the palette.
    virtual void AddSerie(const std::shared_ptr<ChartSerie> &serie);
    virtual void AddMarkLine(double value, const std::string &label, ChartColor colour,
                             int64_t width, ChartColor labelColour);
    // A mark line whose label takes the line's colour.
    virtual void AddMark(double value, const std::string &label, ChartColor colour, int64_t width);
    // Removes the mark lines and the derived series (trend lines, averages).
    virtual void DeleteAllMarkLines();
    virtual void setDataLabel(const std::string &font, float size, ChartColor textColour,
                              bool shadow, ChartColor shadowColour, const std::string &format,
                              bool hasBackColor, ChartColor backColor);
    virtual void setDataLabelFormat(const std::string &format);
    virtual void setTransparency(int64_t transparency);
    // Loads built-in palette 0 to 5 and recolours every serie; another
    // number raises OutOfBoundsException and changes nothing.
    virtual void setDefaultColors(int64_t palette);
    // The colours of a built-in palette (empty for an unknown number).
    static const std::vector<ChartColor> &Palette(int64_t palette);

    // ---- Data exchange ----
    // Loads delimited text; bad text is reported in LastError, the chart
    // left as it was.
    virtual void LoadFromCSV(const std::string &CSVData, bool ResetAxes,
                             const std::string &Separator, bool NumericLabels, bool NoHeaderLine);
    virtual void LoadFromListbox(const ChartTableSource &List, bool ResetAxes, bool NumericLabels);
    // Loads from the current record to the end; the source is left there.
    virtual void LoadFromDB(ChartRecordSource &Records, bool ResetAxes);
    // The chart's data as delimited text; empty without series.
    virtual std::string ToCSV(const std::string &separator);
    // The chart's title and one serie per group of a two-level hierarchy;
    // text that is no JSON raises platform::JsonException before any change.
    virtual void LoadFromJSON(const std::string &json, bool flag);

    // ---- Scales and statistics ----
    // Works out, before a paint, the value ranges, the category labels, the
    // axis limits, units and label intervals, and narrows the plot for the
    // labels. plotOnly measures nothing and keeps every major unit and label
    // interval. Never raises.
    void Recalc(bool plotOnly);
    // Fits a least-squares line to a serie against the category labels
    // (numeric texts, else their positions), over the points with a value;
    // appends it to MarkSeries and answers (slope, intercept). Fewer than two
    // distinct x values give (NaN, NaN) and no line.
    Pair TrendLine(int64_t serie, bool flag);
    // Appends the running mean over period points (Nil as 0) of a serie to
    // MarkSeries; its first period entries are Nil. A period below 1 appends
    // nothing.
    void MovingAverage(int64_t serie, int64_t period);
    // Pearson's r of Series[0] against the numbers of the category labels,
    // over the points with a value; NaN when either side does not vary.
    double Correlation();
    // Marks the smallest (largest) value of a serie, or of every serie for
    // -1, with a point of the colour in HighlightPoints.
    void HighlightMinValue(ChartColor colour, int64_t serie);
    void HighlightMaxValue(ChartColor colour, int64_t serie);

  protected:
    // The value at which point index of a serie is drawn (0 and up: Series,
    // -10 and below: MarkSeries): stacked for 201, 204, 301 and 303, blended
    // with oldSeries while the grow animation runs, log10 on a logarithmic
    // axis. missing says the point has no value and is not drawn; raw asks
    // for the serie's own value.
    double GetValue(int64_t index, int64_t serie, bool &missing, bool raw, bool logarithmic);
    double GetValue(int64_t index, int64_t serie, bool raw);
    // Pixels from the plot's left edge of a point placed by the serie's own
    // x value; missing: place it by its category index instead.
    double GetX(int64_t index, int64_t serie, bool &missing);
    // The graphics that Recalc measures text on, handed in by a subclass;
    // none here, so the chart measures as the surface it draws on.
    virtual std::unique_ptr<platform::Graphics> MakeMeasureGraphics();
    // Takes the measuring context from the surface about to be drawn on,
    // unless one was handed in or taken before.
    void MeasureLike(const platform::Graphics &surface);

    // ---- Painting stages; export and animation call them on a picture ----
    virtual void SetMetrics();
    virtual void DrawBackground(platform::Graphics &g);
    virtual void DrawAxis(platform::Graphics &g);
    virtual void DrawLegend(platform::Graphics &g);
    virtual void DrawMark(platform::Graphics &g);
    virtual void DrawDataLabel(platform::Graphics &g, const ChartSerie &serie, double value,
                               int64_t x, int64_t y, int64_t maxWidth, int64_t maxY, bool black,
                               int64_t align);
    // A value label waiting for the others of its plot: DrawDataLabel's
    // serie, value, anchor, baseline, maxWidth and maxY.
    struct PendingLabel
    {
        const ChartSerie *serie;
        double value;
        int64_t x, y, w, h;
    };
    // Draws the labels in their order (black false, align 0), each apart from
    // those drawn before it: one that would meet them moves just above them,
    // else just below them, where it stays inside the plot and meets no
    // other; else it is left out.
    void DrawDataLabelsApart(platform::Graphics &g, const std::vector<PendingLabel> &labels);
    virtual void DrawFullShadow(platform::Graphics &g, const std::string &text, int64_t x,
                                int64_t y, int64_t width);
    virtual void DrawMarker(platform::Graphics &g, const ChartSerie &serie, int64_t x, int64_t y,
                            bool legend, bool force, ChartColor colour);
    virtual void DrawLegendMarker(platform::Graphics &g, int64_t &x, int64_t y, int64_t serie,
                                  const std::string &title);
    virtual ChartColor AlphaColor(ChartColor colour, int64_t transparency, bool force);
    virtual void DrawStringCenter(platform::Graphics &g, const std::string &text, int64_t x,
                                  int64_t y);
    // The plots of the chart types, the radar axes, the animation frames and
    // the help tag: they draw nothing here.
    virtual void PlotCombo(platform::Graphics &g);
    // Columns of 100, 101 and 102: serie -1 draws all series, k the series
    // k to k + more (more -1: k alone).
    virtual void PlotColumn(platform::Graphics &g, int64_t serie, int64_t more);
    // Smoothed lines of 203 and 204: one cubic curve from each point to the
    // next; serie -1 draws all series.
    virtual void PlotSpline(platform::Graphics &g, int64_t serie);
    // Lines of straight segments, or the step outline of 303 and 701; with
    // storedPoints the points the area plot left in mPts are drawn.
    virtual void PlotLine(platform::Graphics &g, int64_t serie, bool storedPoints);
    // Areas of 300, 301 and 303 (701 draws as 303); rangeStrip draws the
    // grey miniature of the range selector.
    virtual void PlotArea(platform::Graphics &g, int64_t serie, bool rangeStrip);
    virtual void PlotBar(platform::Graphics &g, int64_t serie);
    virtual void PlotScatter(platform::Graphics &g, int64_t serie);
    // The range selector 701 on the control's graphics: the strip's
    // miniature below the plot, then the plot as step areas.
    virtual void PlotTrend(platform::Graphics &g);
    virtual void PlotPie(platform::Graphics &g);
    virtual void PlotRadar(platform::Graphics &g, int64_t serie, bool flag);
    virtual void PlotTreeMap(platform::Graphics &g, int64_t serie);
    virtual void DrawAxisRadar(platform::Graphics &g);
    virtual void PaintAnimation1(platform::Graphics &g);
    virtual void DrawHelpTag(platform::Graphics &g, int64_t x, int64_t y, int64_t point,
                             int64_t serie);
    // A mask grey for a transparency percentage (0 black, 100 white).
    ChartColor TransparencyPercentage(int64_t percentage) const;
    // A picture-painted line or marker serie: a picture of the plot's size
    // holding the owner's fill picture, its mask white, drawn on in black. Null
    // when the owner answers with no picture (the serie is then not drawn).
    std::unique_ptr<platform::GraphicsPicture>
    MaskedFillPicture(platform::Graphics &g, const std::shared_ptr<ChartSerie> &serie);
    // Whether the owner answers GetFillPicture; unanswered, it is not raised.
    virtual bool HandlesGetFillPicture() const { return false; }
    // The pixel row of value v of a serie, measured up from BaseDrawY on the
    // serie's own axis; false when the value or the axis cannot be placed.
    bool ValueRow(const ChartSerie &serie, double v, double &row) const;
    // The category walk step (below 1 counts as 1).
    int64_t WalkStep() const { return Precision < 1 ? 1 : Precision; }
    // The line variant the area plot hands to PlotLine for one serie (0: the
    // serie's own type).
    int64_t mLineVariant = 0;
    // -- Radar, tree map and scatter --
    // The radar's growth in percent: 100 outside an animation, else the
    // eased progress of the frame.
    double RadarProgress() const;
    // -- end of radar, tree map and scatter --

    // ---- Range strip, sampled curves and the older bar plot ----
    // A cubic Bezier coordinate at t of the four control values a to d,
    // rounded to a whole pixel.
    float BezierX(float t, float a, float b, float c, float d) const;
    float BezierY(float t, float a, float b, float c, float d) const;
    // The curve from p0 to p3 (control points p1, p2) as lines between the
    // samples from t0 to t1 by step; a step that does not advance draws nothing.
    void DrawBezier(platform::Graphics &g, float t0, float t1, float step, ChartXY p0, ChartXY p1,
                    ChartXY p2, ChartXY p3);
    // The first horizontal bar plot, kept beside PlotBar and called by nothing:
    // clips g to the plot itself and draws 400 and 401 in plain colours.
    void PlotBar_old(platform::Graphics &g);
    // What the strip picture in RangeBuffer was drawn from; any other value
    // (size, data, type) draws it anew.
    uint64_t mRangeKey = 0;
    uint64_t rangeKey(int64_t width, int64_t height);
    // ValueRow of one serie worked out once, for the plots' loops over many
    // points: the same rows, without looking the axis up for each point.
    struct ValueScale
    {
        bool Valid = false;
        double Scale = 0, Base = 0, BaseY = 0;
        bool Row(double v, double &row) const
        {
            const double d = (v - Base) * Scale;
            if (!Valid || !(v - v == 0) || d != d)
                return false;
            row = Clamp(BaseY - Round(Clamp(d)));
            return true;
        }
        // Rows far outside the plot still order correctly against the base.
        static double Clamp(double v) { return v < -1e9 ? -1e9 : (v > 1e9 ? 1e9 : v); }
        // To the nearest whole number, halves away from 0, for |v| up to 1e9:
        // the largest double below one half added keeps x.5 exact and takes
        // no branch on the fraction.
        static double Round(double v)
        {
            return double(int64_t(v + std::copysign(0.49999999999999994, v)));
        }
    };
    ValueScale ScaleOf(const ChartSerie &serie) const;

    // Left over from an older paint; they do nothing.
    void _OldPaint() {}
    void _OldDrawAxis() {}

    // ---- Pie plot (types 800 to 899) ----
    // Left over from an older pie; it does nothing.
    void PlotPie_old(platform::Graphics &g) { (void)g; }
    // The value label of one slice just outside radius in direction angle
    // from (cx, cy), on the side away from the centre; all black when
    // offscreen (the picture the pie is composed in).
    virtual void DrawDataLabelPie(platform::Graphics &g, const ChartSerie &serie, double value,
                                  int64_t cx, int64_t cy, float radius, double angle,
                                  bool offscreen);
    // The 3-D pie's darkened bases and side walls below the top faces on
    // target; writes each slice's start angle into starts.
    void ExtrudePie(platform::Graphics &target, int64_t cx, int64_t cy, int64_t D, int64_t H,
                    double start, const std::vector<double> &values, double total,
                    std::vector<double> &starts);
    // Paint order of the 3-D pie's walls, reordered together with their keys.
    void OrderFXA(std::vector<platform::FigureShape> &shapes, std::vector<double> &angles) const;

    // ---- Events and window side ----
    // The Open event to the owner, the last step of the open handling.
    virtual void RaiseOpen() {}
    // The plots and the legend marker ask the owner for a fill picture.
    virtual void RaiseGetFillPicture(std::shared_ptr<platform::Picture> &picture,
                                     const std::shared_ptr<ChartSerie> &serie, int64_t index,
                                     const std::string &text, int64_t width, int64_t height)
    {
        (void)picture, (void)serie, (void)index, (void)text, (void)width, (void)height;
    }
    virtual void RaiseAnimationFinished() {}
    virtual void RaiseMouseMove(int64_t x, int64_t y, int64_t value)
    {
        (void)x, (void)y, (void)value;
    }
    virtual void RaiseClosestDataPointChanged(const std::shared_ptr<ChartDataPoint> &point)
    {
        (void)point;
    }
    // Repaint later (the whole control), without erasing when erase is false.
    virtual void InvalidateControl(bool erase) { (void)erase; }
    // Repaint now.
    virtual void RefreshControl() {}
    // A timer that calls its Action on this thread; the base keeps state only.
    virtual std::shared_ptr<ChartTimer> MakeTimer() { return std::make_shared<ChartTimer>(); }
    // The control settings of the open handling's first step.
    virtual void ApplyControlSettings(bool eraseBackground, bool doubleBuffer, bool acceptFocus)
    {
        (void)eraseBackground, (void)doubleBuffer, (void)acceptFocus;
    }

    // ---- Operations of the control that its own code calls ----
    // Handler of HelpTagTimer: shows the bubble after 500 ms, hides it 5000 ms later.
    virtual void HelptagAction(ChartTimer &timer);
    // Handler of mAnimationTimer: period 0 and a repaint, which draws the next frame.
    virtual void mAnimationTimerAction(ChartTimer &timer);
    // Makes the series list hold series 0 to n, each emptied; new ones take
    // palette colours. With Animate the old series are kept as copies.
    virtual void InitSeries(int64_t n);

    // A date written by a format of letter tokens or a named format.
    std::string mParseDate(const std::optional<platform::Date> &date, const std::string &format,
                           const std::string &fallbackFormat, bool yearFlag) const;
    // Day and month names from the locale's long date texts.
    void SetupLocaleInfo();
    // The date a text names, or nothing.
    std::optional<platform::Date> mTestDate(const std::string &text) const;
    int64_t GetLocaleInfo(int64_t, std::vector<uint8_t> &, std::string &) const { return 0; }
    // The chart's data as text; lenient reads a missing value or label as
    // empty instead of raising (for LoadFromListbox's before/after test).
    std::string ToCSV_Internal(const std::string &separator, bool lenient = false) const;

    std::shared_ptr<platform::Locale> mLocale;

    // ---- Mouse, events, help tag, animation frames, export ----
  public:
    // Pointer moves without a pressed button, in control pixels: value
    // following or the hover search of the help tag.
    virtual void Event_MouseMove(int64_t x, int64_t y);
    virtual void Event_MouseExit();
    // A press toggles the pie slice under it; true when one was hit.
    virtual bool Event_MouseDown(int64_t x, int64_t y);
    // Events the control takes from its owner and does nothing with; the
    // answer of those that answer is false (not handled).
    virtual void Event_MouseEnter() {}
    virtual void Event_MouseDrag(int64_t x, int64_t y) { (void)x, (void)y; }
    virtual void Event_MouseUp(int64_t x, int64_t y) { (void)x, (void)y; }
    virtual bool Event_MouseWheel(int64_t x, int64_t y, int64_t dx, int64_t dy)
    {
        (void)x, (void)y, (void)dx, (void)dy;
        return false;
    }
    virtual void Event_GotFocus() {}
    virtual void Event_LostFocus() {}
    virtual bool Event_KeyDown(const std::string &key)
    {
        (void)key;
        return false;
    }
    virtual void Event_KeyUp(const std::string &key) { (void)key; }
    virtual void Event_EnableMenuItems() {}
    virtual bool Event_DragEnter(int64_t action)
    {
        (void)action;
        return false;
    }
    virtual bool Event_DragOver(int64_t x, int64_t y, int64_t action)
    {
        (void)x, (void)y, (void)action;
        return false;
    }
    virtual void Event_DragExit(int64_t action) { (void)action; }
    virtual void Event_DropObject(int64_t action) { (void)action; }

    // Only the data of the chart, drawn for type kind (-1: the current one)
    // over the whole picture; no picture or no plot raises NilObjectException
    // and changes nothing.
    virtual void ExportGraph(platform::GraphicsPicture *picture, int64_t kind);
    // A repaint of the whole control later.
    virtual void SafeInvalidate(bool eraseBackground);
    // The finished chart at width by height drawn on g as the paint draws it,
    // without help tag, follow mark or animation frame.
    void ExportInto(platform::Graphics &g, int64_t width, int64_t height);
    // The clock of the animation frames (a steady clock by default).
    void SetClock(std::shared_ptr<ChartClock> clock) { mClock = std::move(clock); }
    // What a repaint of the chart without its overlays depends on: every
    // member a paint reads, of the chart and of what it holds, and the render
    // version; 0 when no cached render may stand in for a full paint (the
    // owner's fill pictures and the window's backdrop cannot be keyed).
    uint64_t RenderKey() const;

  protected:
    // Draws the frame plan's static picture once and starts the clock.
    void AnimationInit(platform::Graphics &g);
    // Overridable, called by nothing.
    virtual void PaintAnimation(platform::Graphics &g) { (void)g; }
    void SetupHTML_() {}
    void SetupCSS_() {}
    virtual void FrameWorkPropertyChange_() {}
    // The last step of a paint: the hovered point with its bubble and the
    // followed value. Skipped while mOverlaysSuppressed.
    virtual void DrawOverlays(platform::Graphics &g);
    // Repaint now for a change of the overlays only.
    virtual void RefreshOverlays() { RefreshControl(); }
    // The plot routine of type t on gc (g for the range selector when
    // trendOnWhole); false when the type has none.
    bool PlotByType(platform::Graphics &g, platform::Graphics &gc, int64_t t, bool trendOnWhole,
                    bool treeMap);
    double ClockMilliseconds();

    std::shared_ptr<platform::GraphicsPicture> mAnimBuffer;
    std::shared_ptr<ChartClock> mClock;
    bool mOverlaysSuppressed = false;
    // Set when a paint got through to its overlay step.
    bool mBaseRendered = false;
    // Bumped by whatever changes the chart's picture outside the data.
    uint64_t mRenderVersion = 1;

  private:
    friend class ChartTableLoader;
    friend class ChartRecalc;
    friend class ChartRenderKey;
    // The serie an index names (see GetValue), or none.
    ChartSerie *serieAt(int64_t serie) const;
    void highlight(ChartColor colour, int64_t serie, bool largest);
    bool mOpened = false;
    void paintStages(platform::Graphics &g);
    void drawCategoryAxis(platform::Graphics &ag, int64_t left, int64_t width, int64_t height);
    // One label of a vertical chart's category axis at point xp; false when
    // it is left out because it would meet the label before it on its row.
    bool drawCategoryLabel(platform::Graphics &ag, const std::string &text, double xp, float off,
                           bool last, int64_t drawn, int64_t anchor, double rowEnd[2]);
    void drawValueAxis(platform::Graphics &g, platform::Graphics &ag, int64_t left, int64_t top,
                       int64_t width, int64_t height, double start);
    void drawSecondaryAxis(platform::Graphics &g, platform::Graphics &ag, int64_t left, int64_t top,
                           int64_t width, int64_t height, double start);
    std::string backgroundKey() const;
    std::unique_ptr<platform::Graphics> mMeasure;
    std::unique_ptr<platform::Graphics> mEstimate;
    std::shared_ptr<platform::GraphicsPicture> mBackdrop;
    int64_t mControlLeft = 0, mControlTop = 0;
    int64_t mControlWidth = 0, mControlHeight = 0;
    int64_t mLastWidth = -1, mLastHeight = -1;
    std::string mBackgroundKey;
};
