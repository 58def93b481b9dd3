// A seeded sweep over every chart type with hostile data: no series or
// many, empty and one-label axes, Nil, 0, negative, 1e300 and equal values,
// values that are no numbers, every date step and a bad one, major units of
// 0 and NaN, doubled and secondary axes. Recalc, then the value and x of
// every point, must return with finite fields, ordered limits and a bounded
// number of labels. tests/chart/sanitized-sweep runs it, longer, under
// AddressSanitizer and UndefinedBehaviorSanitizer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "ChartProbe.h"

namespace {

using platform::ChartValue;
using platform::Date;

// The hundreds part is the family: the test divides by 100, takes the plot height as the length
// for family 4 and checks the range bound for family 6 even without Continuous.
const int64_t kTypes[] = {100, 101, 102, 200, 201, 203, 204, 300, 301, 303, 400, 401,
                          402, 403, 500, 600, 700, 701, 800, 801, 810, 900, 901, 1000};
const char *const kSteps[] = {"second", "s",     "minute", "hour", "h", "day",
                              "d",      "month", "year",   "y",    "",  "fortnight"};

// Every choice comes from one generator, so a failing seed builds the same chart again in the same
// build. A draw added, removed or moved changes all later choices of every seed.
class Sweep
{
  public:
    explicit Sweep(uint64_t seed) : rng(seed) {}

    // Gives 0 to n - 1. For n 0 it returns 0 without a draw, which also keeps the modulo from
    // dividing by zero.
    size_t below(size_t n) { return n ? size_t(rng() % n) : 0; }
    bool chance(int percent) { return int(rng() % 100) < percent; }

    // Cases 0 to 7 are the hostile ones; 8 to 11 fall to the default, so a third of the values are
    // plain numbers from -1000 to 1000 in steps of 0.001. The caller passes one equal value for
    // the whole chart, so points tie within a serie and between series.
    ChartValue value(double equal)
    {
        switch (below(12)) {
        case 0:
            return {};
        case 1:
            return 0.0;
        case 2:
            return -double(below(1000)) / 7;
        case 3:
            // Past the range of float and int64_t, yet a stack of the at most 20 series stays near
            // 2e301, so sums still fit a double.
            return 1e300;
        case 4:
            return -1e300;
        case 5:
            return equal;
        case 6:
            return ChartValue(int64_t(below(100)) - 50);
        case 7:
            return chance(50) ? ChartValue("12 text") : ChartValue::List(std::vector<double>{1, 2});
        default:
            return double(below(2000001)) / 1000 - 1000;
        }
    }

    // The kind is drawn once for an axis, so its labels are alike apart from the few bad ones
    // mixed in. The index matters only for numbers, which drift up by 0.5 a label, and for plain
    // texts.
    ChartValue label(int kind, size_t i)
    {
        switch (kind) {
        case 0: // numbers
            return chance(5) ? ChartValue(1e300) : ChartValue(double(below(200)) - 50 + 0.5 * i);
        case 1: // dates
            if (chance(5))
                return ChartValue("no date");
            if (chance(3))
                return ChartValue(1e300);
            // Days stop at 28, so every drawn month has the day.
            return ChartValue(Date(1890 + int64_t(below(200)), 1 + int64_t(below(12)),
                                   1 + int64_t(below(28)), int64_t(below(24))));
        case 2: // SQL date texts
            return ChartValue(
                Date(2000 + int64_t(below(30)), 1 + int64_t(below(12)), 1 + int64_t(below(28)))
                    .SQLDateTime());
        default:
            return ChartValue("label " + std::to_string(i));
        }
    }

    std::unique_ptr<ChartProbe> chart()
    {
        auto c = ChartProbe::Opened();
        c->metrics->setRecordMeasures(false);
        c->SetType(kTypes[below(std::size(kTypes))]);
        c->Continuous = chance(50);
        c->DoubleYAxe = chance(25);
        c->Plot->Left = int64_t(below(50));
        // From -20 to 1479, so a plot without any width, or with a negative one, occurs too.
        c->Plot->Width = int64_t(below(1500)) - 20;
        c->Plot->Height = int64_t(below(900)) - 20;
        const size_t series = below(21);
        const size_t points = chance(10) ? 0 : below(501);
        const double equal = double(below(100));
        for (size_t s = 0; s < series; ++s) {
            auto serie = std::make_shared<ChartSerie>();
            // One serie in five gets its own length, down to 0, so stacking meets series that end
            // early.
            const size_t n = chance(80) ? points : below(points + 1);
            for (size_t i = 0; i < n; ++i)
                serie->Values.push_back(chance(30) ? ChartValue(equal) : value(equal));
            // When x values are given there is one for each value, and one in ten of them is Nil.
            if (chance(30))
                for (size_t i = 0; i < n; ++i)
                    serie->X.push_back(chance(10) ? ChartValue() : label(0, i));
            serie->SecondaryAxis = chance(20);
            // Drawn apart from the type of the chart, so a chart can hold series of other
            // families.
            serie->Type = kTypes[below(std::size(kTypes))];
            c->AddSerie(serie);
        }
        auto &axis = *c->Axes[0];
        // The count can fall short of the points or pass them by one, so labels and values need
        // not pair up.
        const size_t labels = chance(20) ? 0 : chance(20) ? 1 : below(points + 2);
        const int kind = int(below(4));
        for (size_t i = 0; i < labels; ++i)
            axis.Label.push_back(label(kind, i));
        axis.DateStep = kSteps[below(std::size(kSteps))];
        axis.LogarithmicScale = chance(15);
        c->Axes[1]->LogarithmicScale = chance(15);
        // Each of the first two axes gets 0, NaN or a tiny unit, or in two cases of five keeps its
        // automatic one.
        for (size_t a = 0; a < 2; ++a)
            switch (below(5)) {
            case 0:
                c->Axes[a]->SetMajorUnit(0);
                break;
            case 1:
                c->Axes[a]->SetMajorUnit(std::nanf(""));
                break;
            case 2:
                c->Axes[a]->SetMajorUnit(0.001f);
                break;
            default:
                break;
            }
        if (chance(30))
            c->setDataLabelFormat(chance(50) ? "#.0" : "");
        if (chance(20)) {
            c->Axes[0]->LabelStyle->Format = "d/m/yyyy";
            // From -1 to 3, so intervals that skip nothing or make no sense are tried as well.
            c->Axes[0]->SetLabelInterval(int64_t(below(5)) - 1);
        }
        return c;
    }

    std::mt19937_64 rng;
};

// Equal limits pass, since a range can be a single value. A NaN limit fails the comparison as well
// as the finite check.
void expectSound(ChartProbe &c, const std::string &what)
{
    for (size_t a = 0; a < c.Axes.size(); ++a) {
        const ChartAxis &axis = *c.Axes[a];
        EXPECT_TRUE(std::isfinite(axis.MinimumScale())) << what << " axis " << a;
        EXPECT_TRUE(std::isfinite(axis.MaximumScale())) << what << " axis " << a;
        EXPECT_LE(axis.MinimumScale(), axis.MaximumScale()) << what << " axis " << a;
        EXPECT_TRUE(std::isfinite(axis.UnitWidth)) << what << " axis " << a;
        // Only automatic units are held to this: an owner's unit may be the 0, NaN or 0.001 set
        // above.
        if (axis.MajorUnitIsAuto) {
            EXPECT_TRUE(std::isfinite(axis.MajorUnit()) && axis.MajorUnit() >= 1)
                << what << " axis " << a;
        }
    }
    EXPECT_TRUE(std::isfinite(c.minValue) && std::isfinite(c.maxValue)) << what;
    // Labels: one per category value or position, or four per pixel of a range.
    size_t most = 4 * 100000;
    EXPECT_LE(c.Labels.size(), std::max(most, c.Axes[0]->Label.size())) << what;
}

TEST(ChartRecalcSweep, EveryTypeAndHostileDataGiveSoundScales)
{
    // SALDIVO_SWEEP_SEEDS runs a longer sweep by hand.
    uint64_t seeds = 400;
    // A text that starts with no number gives 0, and then no seed runs.
    if (const char *n = std::getenv("SALDIVO_SWEEP_SEEDS"))
        seeds = std::strtoull(n, nullptr, 10);
    for (uint64_t seed = 1; seed <= seeds; ++seed) {
        Sweep sweep(seed);
        auto c = sweep.chart();
        const std::string what =
            "seed " + std::to_string(seed) + " type " + std::to_string(c->Type());
        // Recalc takes room for labels out of the plot, so the drawn size is kept and put back
        // before each pass.
        const int64_t width = c->Plot->Width, height = c->Plot->Height, left = c->Plot->Left;
        // The last full pass starts from the fields that a full and a plot-only pass left behind.
        for (bool plotOnly : {false, true, false}) {
            c->Plot->Left = left;
            c->Plot->Width = width;
            c->Plot->Height = height;
            ASSERT_NO_THROW(c->Recalc(plotOnly)) << what;
            // Without series Recalc must only return; its fields are not checked.
            if (c->Series.empty())
                continue;
            expectSound(*c, what);
            const int64_t pixels = c->Type() / 100 == 4 ? height : width;
            if (c->Continuous || c->Type() / 100 == 6) {
                // At least one pixel counts. A width of -20 allows 4 labels, where the cast of a
                // negative product would give a huge bound; a width of 600 allows 2400.
                const size_t byRange = size_t(4 * std::max<int64_t>(1, pixels));
                EXPECT_LE(c->Labels.size(), std::max({byRange, c->Axes[0]->Label.size(),
                                                      c->Series[0]->Values.size()}))
                    << what;
            }
        }
        // The draw comes first, so it is made for charts without series too.
        if (sweep.chance(30) && !c->Series.empty()) {
            c->TrendLine(0, false);
            c->MovingAverage(0, int64_t(sweep.below(10)));
            c->Correlation();
            c->HighlightMaxValue(0xFF0000, -1);
        }
        // The longest serie sets the point range, so shorter ones are also read past their end.
        size_t points = 0;
        for (const auto &s : c->Series)
            points = std::max(points, s->Values.size());
        c->AnimationInProgress = sweep.chance(20);
        c->AnimationPercent = int64_t(sweep.below(101));
        c->AnimationType = int64_t(sweep.below(33));
        // Only about half the series get an old copy, so oldSeries can be shorter than Series.
        if (c->AnimationInProgress)
            for (const auto &s : c->Series)
                if (sweep.chance(50))
                    c->oldSeries.push_back(s->Clone());
        // Derived series count down from -10. With two in MarkSeries this is -12, so the loop
        // reads -11 and -10, skips -9 to -1 and goes on at 0. With none it starts at -9 and skips
        // straight to 0.
        const int64_t derived = -10 - int64_t(c->MarkSeries.size());
        for (int64_t serie = derived + 1; serie < int64_t(c->Series.size()); ++serie) {
            if (serie < 0 && serie > -10)
                continue;
            // Runs from one before the first point to one past the last.
            for (int64_t i = -1; i <= int64_t(points); ++i) {
                bool missing = false;
                const double v = c->GetValue(i, serie, missing, false, false);
                // A point reported missing may return anything; only a present one must be finite.
                if (!missing) {
                    ASSERT_TRUE(std::isfinite(v)) << what << " serie " << serie << " point " << i;
                }
                c->GetValue(i, serie, true);
                const double x = c->GetX(i, serie, missing);
                if (!missing) {
                    ASSERT_TRUE(std::isfinite(x)) << what << " serie " << serie << " point " << i;
                }
            }
        }
    }
}

} // namespace
