#pragma once
// A chart without a window whose protected members and hooks the tests can
// see: it counts repaints and animations and records the events it raises.
// Beside it: a probe that answers the fill-picture event, and a surface that
// draws nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chart/ChartCore.h"
#include "platform_ui/QtGraphics.h"
#include "support/RecordingGraphics.h"

class ChartProbe : public ChartCore
{
  public:
    using ChartCore::AlphaColor;
    using ChartCore::AnimationInProgress;
    using ChartCore::AnimationPercent;
    using ChartCore::AnimationType;
    using ChartCore::AnimIdx;
    using ChartCore::AnimInit;
    using ChartCore::BackgroundBuffer;
    using ChartCore::BaseDrawY;
    using ChartCore::DrawAxis;
    using ChartCore::DrawBackground;
    using ChartCore::DrawDataLabel;
    using ChartCore::DrawLegend;
    using ChartCore::DrawMark;
    using ChartCore::DrawMarker;
    using ChartCore::DrawStringCenter;
    using ChartCore::FullRefresh;
    using ChartCore::GetLocaleInfo;
    using ChartCore::GetValue;
    using ChartCore::GetX;
    using ChartCore::HelpTag2;
    using ChartCore::HelptagAction;
    using ChartCore::HelpTagTimer;
    using ChartCore::HelpTagVisible;
    using ChartCore::HighlightPoints;
    using ChartCore::InitSeries;
    using ChartCore::Labels;
    using ChartCore::LabelTwoLevel;
    using ChartCore::LastDataPoint;
    using ChartCore::LastSize;
    using ChartCore::maxValue;
    using ChartCore::maxValueSecondary;
    using ChartCore::minValue;
    using ChartCore::minValueSecondary;
    using ChartCore::mParseDate;
    using ChartCore::mTestDate;
    using ChartCore::oldSeries;
    using ChartCore::RangeBuffer;
    using ChartCore::RangeSelectorHeight;
    using ChartCore::SetMetrics;
    using ChartCore::SetupLocaleInfo;
    using ChartCore::ShowRangeSelector;
    using ChartCore::ToCSV_Internal;

    int opens = 0;
    int invalidations = 0;
    int refreshes = 0;
    int animations = 0;
    bool eraseBackground = false, doubleBuffer = true, acceptFocus = true;
    // The metrics Recalc measures with: 7 pixels a character, lines of 14.
    std::shared_ptr<RecordingGraphics> metrics = std::make_shared<RecordingGraphics>();
    // Measure with the real fonts instead.
    bool realFonts = false;

    // The chart type and legend a host layout would apply before opening.
    static std::unique_ptr<ChartProbe> Opened(const std::string &locale = "en_US")
    {
        auto p = std::make_unique<ChartProbe>();
        p->SetLocale(std::make_shared<platform::Locale>(locale));
        p->Open();
        return p;
    }

    void StartAnimation(bool reset, int64_t easing) override
    {
        ++animations;
        ChartCore::StartAnimation(reset, easing);
    }

  private:
    // Hands the font and every measure to the shared fixed metrics.
    struct Forward : platform::Graphics
    {
        explicit Forward(std::shared_ptr<RecordingGraphics> m) : m(std::move(m)) {}
        std::shared_ptr<RecordingGraphics> m;
        void sync()
        {
            m->TextFont = TextFont;
            m->TextSize = TextSize;
            m->Bold = Bold;
            m->Italic = Italic;
            m->Underline = Underline;
        }
        double StringWidth(std::string_view t) override { return sync(), m->StringWidth(t); }
        double TextHeight() override { return sync(), m->TextHeight(); }
        double TextAscent() override { return sync(), m->TextAscent(); }
    };

  public:
    // Appends a serie of the values in one fill colour, without markers.
    ChartSerie &AddPlain(std::vector<platform::ChartValue> values, ChartColor colour,
                         int64_t type = 100)
    {
        auto s = std::make_shared<ChartSerie>();
        s->Values = std::move(values);
        s->FillColor = colour;
        s->Type = type;
        s->MarkerType = 0;
        Series.push_back(s);
        return *s;
    }

  protected:
    std::unique_ptr<platform::Graphics> MakeMeasureGraphics() override
    {
        if (realFonts)
            return QtGraphics::NewMeasuring();
        return std::make_unique<Forward>(metrics);
    }
    void RaiseOpen() override { ++opens; }
    void InvalidateControl(bool) override { ++invalidations; }
    void RefreshControl() override { ++refreshes; }
    void ApplyControlSettings(bool erase, bool buffer, bool focus) override
    {
        eraseBackground = erase;
        doubleBuffer = buffer;
        acceptFocus = focus;
    }
};

// A probe whose owner answers the fill-picture event: it counts the events,
// notes the width of each picture it is handed (-1 for none) and, when told,
// drops it or puts a picture of 5 by 5 in its place.
class FillPictureProbe : public ChartProbe
{
  public:
    bool handler = false;
    bool dropPicture = false;
    bool replacePicture = false;
    int raised = 0;
    std::vector<int64_t> handedWidths;
    bool HandlesGetFillPicture() const override { return handler; }
    void RaiseGetFillPicture(std::shared_ptr<platform::Picture> &p,
                             const std::shared_ptr<ChartSerie> &, int64_t, const std::string &,
                             int64_t, int64_t) override
    {
        ++raised;
        handedWidths.push_back(p ? p->Width() : -1);
        if (dropPicture)
            p.reset();
        else if (replacePicture)
            p = std::make_shared<platform::Picture>(5, 5);
    }
};

// A surface that draws nothing and keeps nothing, with the fixed metrics (7
// pixels a character, lines of 14). Its calls allocate nothing, so tests
// that count allocations can paint on it.
class NullGraphics : public platform::Graphics
{
  public:
    NullGraphics(int64_t width, int64_t height) : width_(width), height_(height) {}
    double StringWidth(std::string_view text) override { return double(text.size()) * 7; }
    double TextHeight() override { return 14; }
    double TextAscent() override { return 11; }
    int64_t Width() const override { return width_; }
    int64_t Height() const override { return height_; }

  private:
    int64_t width_, height_;
};

// A serie holding the given numbers.
inline std::shared_ptr<ChartSerie> SerieOf(std::initializer_list<double> values,
                                           const std::string &title = {})
{
    auto s = std::make_shared<ChartSerie>();
    s->Title = title;
    for (double v : values)
        s->Values.emplace_back(v);
    return s;
}

// The arguments of every call of one operation on one context.
inline std::vector<std::vector<double>> ArgsOf(const RecordingGraphics &g, const std::string &op,
                                               const std::string &context = "g")
{
    std::vector<std::vector<double>> out;
    for (const auto &call : g.of(op, context))
        out.push_back(call.Args);
    return out;
}
