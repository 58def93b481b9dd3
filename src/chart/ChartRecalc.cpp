// The scale recalculation of a chart, run before every paint: value ranges
// and stacking, the category range and its labels, automatic limits, label
// fit, major units and unit widths. It must never fail or hang inside a
// paint, so every loop is bounded and every quotient has a divisor of at
// least 1.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "chart/ChartCore.h"
#include "chart/ChartNumbers.h"
#include "platform/text.h"

using chartnum::Finite;
using chartnum::NumberOf;
using chartnum::Pixels;
using chartnum::ToSingle;
using platform::ChartValue;

namespace {

constexpr double kTwoTo64 = 18446744073709551616.0;
// Labels a range may make per pixel of the category axis.
constexpr int64_t kLabelsPerPixel = 4;

// The smallest of 1, 2, 5 times a power of ten that is at least k.
double niceAtLeast(double k)
{
    if (!(k > 1))
        return 1;
    double p = std::pow(10.0, std::floor(std::log10(k)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= k)
            return m * p;
    return 10 * p;
}

// A category value as TotalSeconds, or none when it gives no date.
std::optional<double> dateSeconds(const ChartValue &v)
{
    auto d = chartnum::DateOf(v);
    if (!d)
        return std::nullopt;
    return d->TotalSeconds();
}

void applyFont(platform::Graphics &g, const ChartLabel *style)
{
    static const ChartLabel kPlain;
    (style ? *style : kPlain).ApplyFont(g);
}

// The shortest text of a single-precision number.
std::string singleText(float v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The text of a number as the axes write it: whole numbers in full.
std::string numberText(double v)
{
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return platform::IntText(int64_t(v));
    return platform::NumberText(v);
}

} // namespace

// The working state of one Recalc call, handed from stage to stage.
class ChartRecalc
{
  public:
    ChartRecalc(ChartCore &chart, bool plotOnly) : c(chart), plotOnly(plotOnly) {}
    void Run();

  private:
    int64_t type() const { return c.Type(); }
    void valueRanges();
    void tickMarks();
    void pieLabels();
    void categoryRange();
    void dateLabels(double lo, double hi);
    void numberLabels(double lo, double hi, int exponent);
    void indexStage();
    void valueLimits(ChartAxis &axis, double lo, double hi, bool secondary);
    void labelFit();
    void labelSpacing();
    std::optional<std::string> labelText(int64_t i);
    int64_t fitInterval(int64_t interval, double pitch);
    void valueAxes();
    double unitWidthFor(const ChartAxis &axis, double unit) const;
    int64_t labelLimit() const;
    double width(std::string_view text) { return Finite(g->StringWidth(text)); }

    ChartCore &c;
    const bool plotOnly;
    bool isHorizontal = false;
    bool isStacked = false;
    platform::Graphics *g = nullptr;
    std::string_view valueSuffix;
    ChartAxis *categoryAxis = nullptr;
    std::string labelType;
    // Category labels are dates written in labelFormat.
    bool labelDates = false;
    std::string labelFormat;
    int64_t axisLength = 0;
};

void ChartCore::Recalc(bool plotOnly)
{
    ChartRecalc(*this, plotOnly).Run();
}

std::unique_ptr<platform::Graphics> ChartCore::MakeMeasureGraphics()
{
    return nullptr;
}

platform::Graphics &ChartCore::MeasureGraphics()
{
    if (!mMeasure)
        mMeasure = MakeMeasureGraphics();
    if (mMeasure)
        return *mMeasure;
    if (!mEstimate)
        mEstimate = std::make_unique<platform::EstimatedMetrics>();
    return *mEstimate;
}

void ChartCore::MeasureLike(const platform::Graphics &surface)
{
    if (!mMeasure)
        mMeasure = MakeMeasureGraphics();
    if (!mMeasure)
        mMeasure = surface.Measuring();
}

void ChartRecalc::Run()
{
    // Stage 1: nothing to scale. A chart that was never opened has no axes
    // or plot yet.
    if (c.Series.empty() || !c.Plot || c.Axes.size() < 2)
        return;
    for (const auto &a : c.Axes)
        if (!a)
            return;
    for (const auto &s : c.Series)
        if (!s)
            return;
    // Stage 2: the upper ends start at 0, so an all-negative range ends at 0.
    c.minValue = 2147483647;
    c.maxValue = 0;
    c.minValueSecondary = 2147483647;
    c.maxValueSecondary = 0;
    // Stages 3 and 4.
    isHorizontal = type() / 100 == 4;
    c.Labels.clear();
    g = &c.MeasureGraphics();
    if (!g)
        return;
    valueRanges();
    tickMarks();
    // Stage 7: with a doubled value axis the secondary axis is Axes[1] again.
    if (c.DoubleYAxe && c.Axes.size() > 2)
        c.Axes.resize(2);
    if (type() / 100 == 8) {
        pieLabels();
        return;
    }
    // Stage 9: fresh label maps, labels kept.
    for (const auto &a : c.Axes)
        a->Init(false);
    // Stage 10.
    categoryAxis = c.Axes[0].get();
    labelType.clear();
    if ((!categoryAxis->Label.empty() && c.Continuous) || type() / 100 == 6)
        labelType = categoryAxis->LabelType();
    // Stage 11.
    if (!labelType.empty() || type() / 100 == 6)
        categoryRange();
    else
        indexStage();
    // Stage 12.
    valueLimits(*c.Axes[1], c.minValue, c.maxValue, false);
    if (c.Axes.size() > 2)
        valueLimits(*c.Axes[2], c.minValueSecondary, c.maxValueSecondary, true);
    if (type() / 100 == 1) {
        for (ChartLine *line : {categoryAxis->MajorGridLine.get(),
                                categoryAxis->MinorGridLine.get(), c.Axes[1]->MinorGridLine.get()})
            if (line && line->FillType == 3)
                line->Width = 0;
    }
    {
        const double last = double(int64_t(c.Labels.size()) - 1);
        const int64_t t = type();
        double plot = double(c.Plot->Width), slots = last;
        if (isHorizontal)
            plot = double(c.Plot->Height);
        else if (t < 300 || t == 303)
            slots = last + 1;
        categoryAxis->UnitWidth = plot / std::max(1.0, slots);
    }
    // Stage 13.
    applyFont(*g, categoryAxis->LabelStyle.get());
    labelDates = platform::EqualsCI(categoryAxis->LabelType(), "Date");
    labelFormat = categoryAxis->LabelStyle ? categoryAxis->LabelStyle->Format : std::string();
    if (!plotOnly)
        labelFit();
    // Stage 14.
    axisLength = isHorizontal ? c.Plot->Width : c.Plot->Height;
    const bool radar = type() / 100 == 9;
    if (radar)
        axisLength = std::min(c.Plot->Width, c.Plot->Height) / 2 - 10;
    valueAxes();
    if (radar) {
        // The radius holds the whole range from the centre outwards; an
        // empty range or a unit that gives no steps counts as one step.
        ChartAxis &a = *c.Axes[1];
        double steps = std::ceil((a.MaximumScale() - a.MinimumScale()) / double(a.MajorUnit()));
        if (!std::isfinite(steps) || steps < 1)
            steps = 1;
        a.UnitWidth = double(axisLength) / steps;
    }
    // Stage 15: the category unit from the final plot size.
    const double last = double(int64_t(c.Labels.size()) - 1);
    const double slots = c.CrossesBetweenTickMarks ? last + 1 : last;
    categoryAxis->UnitWidth =
        double(isHorizontal ? c.Plot->Height : c.Plot->Width) / std::max(1.0, slots);
    // The drawn label interval, from the final unit: no two labels meet.
    if (!plotOnly)
        labelSpacing();
}

void ChartRecalc::valueRanges()
{
    const int64_t t = type();
    // Scatter, pie, radar and tree-map types ending in 1 are no stacks.
    isStacked = (t % 100 == 1 && (t < 600 || t / 100 == 7)) || t == 303 || t == 204;
    auto addAxisFor = [&](const ChartSerie &s) {
        if (s.SecondaryAxis && c.Axes.size() < 3)
            c.Axes.push_back(std::make_shared<ChartAxis>());
    };
    if (isStacked) {
        for (const auto &s : c.Series) {
            s->Calc();
            addAxisFor(*s);
        }
        // The sign of the value itself decides its stack; a missing value,
        // a Nil and 0 are on neither.
        const size_t n = c.Series[0]->Values.size();
        for (size_t j = 0; j < n; ++j) {
            double positive = 0, negative = 0;
            for (const auto &s : c.Series) {
                if (j >= s->Values.size())
                    continue;
                const double v = NumberOf(s->Values[j]);
                if (v > 0)
                    positive += v;
                else if (v < 0)
                    negative += v;
            }
            c.minValue = std::min(c.minValue, negative);
            c.maxValue = std::max(c.maxValue, positive);
        }
        return;
    }
    if (t % 100 == 2) {
        c.minValue = 0;
        c.maxValue = 100;
        valueSuffix = "%";
        return;
    }
    for (const auto &s : c.Series) {
        s->Calc();
        addAxisFor(*s);
        double &lo = s->SecondaryAxis ? c.minValueSecondary : c.minValue;
        double &hi = s->SecondaryAxis ? c.maxValueSecondary : c.maxValue;
        lo = std::min(lo, s->minValue);
        hi = std::max(hi, s->maxValue);
    }
}

void ChartRecalc::tickMarks()
{
    const int64_t t = type();
    if (c.Axes[0]->Crosses == 0) {
        if (t / 100 == 1)
            c.CrossesBetweenTickMarks = true;
        else if (t / 100 == 2)
            c.CrossesBetweenTickMarks = false;
        else if (t == 303)
            c.CrossesBetweenTickMarks = true;
        else if (t / 100 == 3)
            c.CrossesBetweenTickMarks = false;
        else if (t / 100 == 4)
            c.CrossesBetweenTickMarks = true;
        else if (t / 100 == 5) {
            c.CrossesBetweenTickMarks = false;
            for (const auto &s : c.Series)
                if (s->Type == 100) {
                    c.CrossesBetweenTickMarks = true;
                    break;
                }
        }
    }
    if (type() / 100 == 6)
        c.CrossesBetweenTickMarks = false;
}

void ChartRecalc::pieLabels()
{
    ChartLabel *label = c.DataLabel.get();
    if (!label)
        return;
    label->maxWidth = 0;
    g->TextSize = label->TextSize();
    g->TextFont = label->TextFont();
    g->Bold = label->Bold;
    for (const auto &s : c.Series) {
        if (s->Values.empty())
            continue;
        // Only the first value of each serie is measured.
        const double v = Finite(NumberOf(s->Values[0]));
        const std::string text = platform::Format(v, label->Format);
        label->maxWidth = std::max(label->maxWidth, Pixels(width(text)));
    }
}

int64_t ChartRecalc::labelLimit() const
{
    const int64_t pixels = isHorizontal ? c.Plot->Height : c.Plot->Width;
    return kLabelsPerPixel * std::clamp<int64_t>(pixels, 1, 100000);
}

void ChartRecalc::categoryRange()
{
    double lo = kTwoTo64, hi = 0;
    bool any = false;
    const auto &labels = categoryAxis->Label;
    auto take = [&](double v) {
        any = true;
        if (v < lo)
            lo = v;
        if (hi < v)
            hi = v;
    };
    auto textForms = [&] {
        c.Labels.reserve(labels.size());
        for (const auto &v : labels)
            c.Labels.push_back(v.ToText());
    };
    if (platform::EqualsCI(labelType, "Date")) {
        // A value that gives no date is skipped.
        for (const auto &v : labels)
            if (auto s = dateSeconds(v))
                take(*s);
        if (!any)
            lo = hi = 0;
        if (!c.Continuous)
            textForms();
        else if (any)
            dateLabels(lo, hi);
    } else {
        for (const auto &v : labels) {
            const double d = NumberOf(v);
            if (std::isfinite(d))
                take(d);
        }
        if (!any)
            lo = hi = 0;
        if (c.Continuous || type() / 100 == 6) {
            // A span beyond single precision counts as empty.
            float span = ToSingle(hi - lo);
            if (!std::isfinite(span))
                span = 0;
            int exponent = 0;
            if (!categoryAxis->LogarithmicScale)
                while (10 <= span) {
                    span = ToSingle(double(span) / 10);
                    ++exponent;
                }
            const double rounding = std::pow(10.0, exponent);
            if (categoryAxis->MajorUnitIsAuto)
                categoryAxis->SetLabelInterval(int64_t(std::min(rounding, 1e18)));
            if (any) {
                lo = std::floor((lo - rounding) / rounding) * rounding;
                hi = std::ceil((hi + rounding) / rounding) * rounding;
                numberLabels(lo, hi, exponent);
            }
        } else {
            textForms();
        }
    }
    categoryAxis->SetMinimumScale(lo);
    categoryAxis->SetMaximumScale(hi);
    categoryAxis->MinimumScaleIsAuto = true;
    categoryAxis->MaximumScaleIsAuto = true;
}

void ChartRecalc::dateLabels(double lo, double hi)
{
    const std::string &unit = categoryAxis->DateStep;
    using platform::EqualsCI;
    double seconds = 0;
    int months = 0;
    if (EqualsCI(unit, "second") || EqualsCI(unit, "s"))
        seconds = 1;
    else if (EqualsCI(unit, "minute"))
        seconds = 60;
    else if (EqualsCI(unit, "hour") || EqualsCI(unit, "h"))
        seconds = 3600;
    else if (EqualsCI(unit, "day") || EqualsCI(unit, "d"))
        seconds = 86400;
    else if (EqualsCI(unit, "month"))
        months = 1;
    else if (EqualsCI(unit, "year") || EqualsCI(unit, "y"))
        months = 12;
    // Too many steps for the axis: whole multiples of the unit, 1-2-5.
    const int64_t limit = labelLimit();
    const double unitSeconds = seconds > 0 ? seconds : months * 28.0 * 86400;
    double k = 1;
    if (unitSeconds > 0)
        k = niceAtLeast((hi - lo) / unitSeconds / double(std::max<int64_t>(limit - 1, 1)));
    platform::Date cursorDate;
    double cursor = lo;
    while (cursor <= hi && int64_t(c.Labels.size()) < limit) {
        cursorDate.SetTotalSeconds(cursor);
        c.Labels.push_back(cursorDate.SQLDateTime());
        double next = cursor;
        if (seconds > 0)
            next = cursor + k * seconds;
        else if (months == 1)
            cursorDate.SetMonth(cursorDate.Month() + int64_t(k)), next = cursorDate.TotalSeconds();
        else if (months == 12)
            cursorDate.SetYear(cursorDate.Year() + int64_t(k)), next = cursorDate.TotalSeconds();
        // An empty or unknown unit stops after the first label.
        if (!(next > cursor))
            break;
        cursor = next;
    }
}

void ChartRecalc::numberLabels(double lo, double hi, int exponent)
{
    double step = categoryAxis->MajorUnit();
    if (!(step > 0) || !std::isfinite(step))
        step = 1;
    // Widened in whole 1-2-5 multiples when the range would give more labels
    // than the axis has room for; the drawn interval follows.
    const int64_t limit = labelLimit();
    const double fit = hi / double(limit - 1) - lo / double(limit - 1);
    if (fit > step) {
        const double k = niceAtLeast(fit / step);
        const double wider = k * step;
        step = std::isfinite(wider) ? wider : fit;
        if (categoryAxis->MajorUnitIsAuto && std::isfinite(k)) {
            const double interval = std::pow(10.0, exponent) / k;
            categoryAxis->SetLabelInterval(std::max<int64_t>(1, int64_t(std::min(interval, 1e18))));
        }
    }
    double cursor = std::floor(lo);
    while (cursor <= hi && int64_t(c.Labels.size()) < limit) {
        c.Labels.push_back(numberText(cursor));
        const double next = cursor + step;
        if (!(next > cursor))
            break;
        cursor = next;
    }
}

void ChartRecalc::indexStage()
{
    const int64_t count = c.Series[0]->Count();
    if (categoryAxis->MaximumScaleIsAuto) {
        // An empty serie keeps the range ordered: 0 to 0.
        categoryAxis->SetMaximumScale(double(std::max<int64_t>(count - 1, 0)));
        categoryAxis->MaximumScaleIsAuto = true;
    }
    if (categoryAxis->MinimumScaleIsAuto) {
        categoryAxis->SetMinimumScale(0);
        categoryAxis->MinimumScaleIsAuto = true;
    }
    const auto &labels = categoryAxis->Label;
    if (!labels.empty()) {
        c.Labels.resize(labels.size());
        const bool numbers = platform::EqualsCI(categoryAxis->LabelType(), "Double");
        // A text label is copied into the kept string, which keeps its room.
        for (size_t i = 0; i < labels.size(); ++i) {
            if (numbers)
                c.Labels[i] = numberText(NumberOf(labels[i]));
            else if (labels[i].GetKind() == platform::ChartValue::Kind::Text)
                c.Labels[i] = labels[i].AsText();
            else
                c.Labels[i] = labels[i].ToText();
        }
    } else {
        c.Labels.resize(size_t(count));
        for (int64_t i = 1; i <= count; ++i)
            c.Labels[size_t(i - 1)] = platform::IntText(i);
    }
}

void ChartRecalc::valueLimits(ChartAxis &axis, double lo, double hi, bool secondary)
{
    if (axis.MaximumScaleIsAuto) {
        axis.SetMaximumScale(Finite(std::max(Finite(hi), 0.0)));
        axis.MaximumScaleIsAuto = true;
    }
    if (axis.MinimumScaleIsAuto) {
        if (axis.LogarithmicScale)
            axis.SetMinimumScale(secondary ? 0 : 1);
        else
            axis.SetMinimumScale(std::min(0.0, Finite(lo)));
        axis.MinimumScaleIsAuto = true;
    }
    // An automatic maximum never lies below the minimum (a logarithmic axis
    // starts at 1 whatever the values).
    if (axis.MaximumScaleIsAuto && axis.MaximumScale() < axis.MinimumScale()) {
        axis.SetMaximumScale(axis.MinimumScale());
        axis.MaximumScaleIsAuto = true;
    }
}

std::optional<std::string> ChartRecalc::labelText(int64_t i)
{
    const std::string &label = c.Labels[size_t(i)];
    if (!labelDates)
        return label;
    auto d = platform::Date::FromSQLDateTime(label);
    if (!d)
        return std::nullopt;
    return c.mParseDate(d, labelFormat, d->SQLDate(), false);
}

int64_t ChartRecalc::fitInterval(int64_t interval, double pitch)
{
    const int64_t last = int64_t(c.Labels.size()) - 1;
    const double margin = labelDates ? 6 : 10;
    if (!(pitch > 0) || !std::isfinite(pitch))
        return interval;
    // The interval times 1, 2, 5, 10, ...: a label too wide for its room
    // makes the factor at least as large as it needs, so few scans do.
    double k = 1;
    while (true) {
        const double step = double(interval) * k;
        // Beyond the last label only the first one is drawn: nothing to meet.
        if (step > double(last))
            return k == 1 ? interval : std::max<int64_t>(interval, last + 1);
        const int64_t n = int64_t(step);
        double need = 0;
        for (int64_t i = 0; i <= last; i += n) {
            auto text = labelText(i);
            if (!text)
                return n;
            const double w = width(*text) + margin;
            if (pitch * step < w) {
                need = w;
                break;
            }
            if (n > last - i)
                break;
        }
        if (need == 0)
            return n;
        k = std::max(niceAtLeast(need / (pitch * double(interval))), niceAtLeast(k + 0.5));
    }
}

void ChartRecalc::labelFit()
{
    const int64_t last = int64_t(c.Labels.size()) - 1;
    try {
        if (isHorizontal) {
            int64_t room = 0;
            for (int64_t i = 0; i <= last; ++i) {
                auto text = labelText(i);
                if (!text)
                    return;
                room = std::max(room, Pixels(width(*text)));
            }
            c.Plot->Left += room;
            c.Plot->Width -= room;
            return;
        }
        // Labels that do not fit side by side take two rows; where two rows
        // would not do either, the drawn interval widens instead (labelSpacing).
        // Charts without a category axis keep the plain rule.
        const int64_t interval = std::max<int64_t>(1, categoryAxis->LabelInterval());
        const double uw = categoryAxis->UnitWidth;
        if (fitInterval(interval, uw) != interval &&
            (type() >= 800 || fitInterval(interval, 2 * uw) == interval)) {
            c.LabelTwoLevel = true;
            c.Plot->Height -= Pixels(Finite(g->TextHeight()));
        }
    } catch (...) {
        // A date that cannot be written ends the fit quietly, as a bad label does.
        if (!labelDates)
            throw;
    }
}

void ChartRecalc::labelSpacing()
{
    const int64_t interval = std::max<int64_t>(1, categoryAxis->LabelInterval());
    c.mLabelStep = interval;
    const double uw = categoryAxis->UnitWidth;
    applyFont(*g, categoryAxis->LabelStyle.get());
    try {
        if (isHorizontal) {
            // One text line per drawn band.
            const double th = Finite(g->TextHeight());
            const double pitch = uw * double(interval);
            if (pitch > 0 && std::isfinite(pitch) && pitch < th) {
                const double step = double(interval) * niceAtLeast(th / pitch);
                const double last = double(int64_t(c.Labels.size()));
                c.mLabelStep = int64_t(std::min(step, std::max(double(interval), last)));
            }
            return;
        }
        c.mLabelStep = fitInterval(interval, uw * (c.LabelTwoLevel ? 2 : 1));
    } catch (...) {
        if (!labelDates)
            throw;
    }
}

double ChartRecalc::unitWidthFor(const ChartAxis &axis, double unit) const
{
    const double lo = axis.MinimumScale(), hi = axis.MaximumScale();
    double steps =
        lo < 0 ? std::ceil(hi / unit) - std::floor(lo / unit) : std::ceil((hi - lo) / unit);
    if (!std::isfinite(steps) || steps < 1)
        steps = 1;
    return double(axisLength) / steps;
}

void ChartRecalc::valueAxes()
{
    int64_t valueLabelWidth = 0;
    for (size_t k = 1; k < c.Axes.size(); ++k) {
        ChartAxis &axis = *c.Axes[k];
        const ChartLabel *style = axis.LabelStyle.get();
        const std::string labelSuffix =
            std::string(valueSuffix) + (style ? style->Format : std::string());
        applyFont(*g, style);
        double unitWidth = 0;
        if (axis.MajorUnitIsAuto && !plotOnly) {
            // The range in single precision; beyond it the range counts as empty.
            float r = ToSingle(axis.MaximumScale() - axis.MinimumScale());
            if (!std::isfinite(r))
                r = 0;
            if (axis.LogarithmicScale) {
                const double decades = r > 0 ? std::ceil(std::log10(double(r))) : 0;
                axis.SetMajorUnit(1);
                unitWidth = double(axisLength) / std::max(1.0, decades);
            } else {
                int e = 0;
                while (r >= 10) {
                    r = ToSingle(double(r) / 10);
                    ++e;
                }
                float unit = ToSingle(std::pow(10.0, e));
                axis.SetMajorUnit(unit);
                unitWidth =
                    double(axisLength) /
                    std::max(1.0, std::floor(double(r) + (axis.MinimumScale() < 0 ? 2 : 1)));
                const float tenfold = ToSingle(double(unit) * 10);
                if (unitWidth < 20 && std::isfinite(tenfold)) {
                    unit = tenfold;
                    axis.SetMajorUnit(unit);
                    unitWidth *= 10;
                }
                while (unitWidth > 30 && unit > 1 && std::isfinite(unit)) {
                    const float keptUnit = unit;
                    const double keptWidth = unitWidth;
                    if (singleText(unit)[0] == '5')
                        unit = ToSingle(double(unit) / 5 * 2);
                    else
                        unit = ToSingle(double(unit) / 2);
                    axis.SetMajorUnit(unit);
                    unitWidth = unitWidthFor(axis, unit);
                    if (unitWidth < 20) {
                        axis.SetMajorUnit(keptUnit);
                        unitWidth = keptWidth;
                        break;
                    }
                }
            }
            axis.MajorUnitIsAuto = true;
        } else {
            unitWidth = unitWidthFor(axis, axis.MajorUnit());
        }
        axis.UnitWidth = unitWidth;
        if (plotOnly)
            continue;
        // Room for the value labels, measured as the axis writes them.
        const double unit = axis.MajorUnit();
        auto labelWidth = [&](double v) { return width(numberText(v) + labelSuffix); };
        const double lo = axis.MinimumScale(), hi = axis.MaximumScale();
        if (isHorizontal) {
            const double lastWidth = labelWidth(std::floor(hi / unit) * unit);
            int64_t interval = std::max<int64_t>(axis.LabelInterval(), 0);
            while (interval < 100 &&
                   axis.UnitWidth * double(std::max<int64_t>(1, interval)) < lastWidth + 10) {
                ++interval;
                axis.SetLabelInterval(interval);
            }
        } else if (type() < 800) {
            if (lo < 0)
                valueLabelWidth = Pixels(labelWidth(std::floor(lo / unit) * unit) + 7);
            const double top = labelWidth(std::ceil(hi / unit) * unit);
            if (k == 1) {
                valueLabelWidth = Pixels(std::max(double(valueLabelWidth), top + 7));
                c.Plot->Left += valueLabelWidth;
                c.Plot->Width -= valueLabelWidth;
            } else {
                valueLabelWidth = Pixels(std::max(double(valueLabelWidth), top) + 10 + 7);
                c.Plot->Width -= valueLabelWidth;
            }
        }
    }
    if (c.DoubleYAxe) {
        c.Axes.push_back(c.Axes[1]);
        c.Plot->Width -= valueLabelWidth;
    }
}
