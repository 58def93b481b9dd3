// Data series: the statistics cache, the two ways of appending lists,
// copies and comparison.
#include <gtest/gtest.h>

#include <cmath>

#include "ChartProbe.h"
#include "chart/ChartSerie.h"
#include "platform/errors.h"

using platform::ChartValue;

namespace {

// Fills Values directly and leaves needsCalc alone, so the serie keeps the flag it was constructed
// with; appending through SetData() would set it.
std::shared_ptr<ChartSerie> serieOf(std::vector<ChartValue> values)
{
    auto s = std::make_shared<ChartSerie>();
    s->Values = std::move(values);
    return s;
}

// With values present, the minimum starts at 4294967296 and the maximum at -4294967296, both at
// index -1, and only a strictly better value replaces them. So 5e9 alone becomes the maximum but
// leaves the minimum at its sentinel, and in 3 1 1 3 the first of two equal values keeps the
// index. An empty serie gets 0 for both extremes.
TEST(ChartSerieCalc, ExtremesTotalsAndSentinels)
{
    struct Case
    {
        const char *name;
        // Nulls are skipped but keep their position, so -2 is found at index 3. A text counts as
        // its number and "x" as 0, which makes "x" the minimum.
        std::vector<ChartValue> values;
        double min, max;
        int64_t minIdx, maxIdx;
        double total;
    } cases[] = {
        {"new serie", {}, 0, 0, -1, -1, 0},
        {"3 1 1 3", {3.0, 1.0, 1.0, 3.0}, 1, 3, 1, 0, 8},
        {"nulls only", {ChartValue(), ChartValue()}, 4294967296.0, -4294967296.0, -1, -1, 0},
        {"5e9", {5e9}, 4294967296.0, 5e9, -1, 0, 5e9},
        {"-5e9", {-5e9}, -5e9, -4294967296.0, 0, -1, -5e9},
        {"null between", {ChartValue(), int64_t(4), ChartValue(), int32_t(-2)}, -2, 4, 3, 1, 2},
        {"text values", {ChartValue("2.5"), ChartValue("x")}, 0, 2.5, 1, 0, 2.5},
    };
    for (const Case &k : cases) {
        auto s = serieOf(k.values);
        EXPECT_TRUE(s->needsCalc);
        s->Calc();
        EXPECT_FALSE(s->needsCalc) << k.name;
        EXPECT_EQ(s->minValue, k.min) << k.name;
        EXPECT_EQ(s->maxValue, k.max) << k.name;
        EXPECT_EQ(s->minValueIndex, k.minIdx) << k.name;
        EXPECT_EQ(s->maxValueIndex, k.maxIdx) << k.name;
        EXPECT_EQ(s->TotalValue, k.total) << k.name;
    }
}

TEST(ChartSerieCalc, RunsOnlyWhileStale)
{
    auto s = serieOf({1.0, 2.0});
    s->Calc();
    s->Values.emplace_back(100.0); // changed directly, not marked
    // Does nothing, because the flag is still clear: the total stays 1 + 2 = 3 without the 100.
    s->Calc();
    EXPECT_EQ(s->maxValue, 2);
    EXPECT_EQ(s->TotalValue, 3);
    // Init() empties the list, zeroes the maximum and sets the flag, so values assigned directly
    // afterwards are counted by the next Calc().
    s->Init();
    EXPECT_EQ(s->Count(), 0);
    EXPECT_EQ(s->maxValue, 0);
    EXPECT_TRUE(s->needsCalc);
    s->Values = {ChartValue(7.0)};
    s->Calc();
    EXPECT_EQ(s->TotalValue, 7);
}

// Both methods append at the end. They differ on 64-bit integers, which SetData() keeps as Int64
// and SetValues2() turns into Double; 32-bit integers become Int64 through either.
TEST(ChartSerieData, IntegerListsAndTheDoublePath)
{
    auto s = serieOf({int64_t(7)});
    s->needsCalc = false;
    s->SetData(ChartValue::List(std::vector<int64_t>{1, 2}));
    EXPECT_TRUE(s->needsCalc);
    ASSERT_EQ(s->Count(), 3);
    EXPECT_EQ(s->Values[1].GetKind(), ChartValue::Kind::Int64);
    EXPECT_EQ(s->Values[2].AsInt64(), 2);

    auto t = serieOf({});
    t->SetValues2(ChartValue::List(std::vector<int64_t>{1, 2}));
    ASSERT_EQ(t->Count(), 2);
    EXPECT_EQ(t->Values[0].GetKind(), ChartValue::Kind::Double);
    t->SetValues2(ChartValue::List(std::vector<int32_t>{3}));
    EXPECT_EQ(t->Values[2].GetKind(), ChartValue::Kind::Int64);
    t->SetData(ChartValue::List(std::vector<int32_t>{4}));
    EXPECT_EQ(t->Values[3].GetKind(), ChartValue::Kind::Int64);
    t->SetData(ChartValue::List(std::vector<double>{1.5}));
    EXPECT_EQ(t->Values[4].AsDouble(), 1.5);
    // A list of any kind of numbers converts; anything else is refused whole.
    t->SetData(
        ChartValue::List(std::vector<ChartValue>{ChartValue(1.0f), ChartValue::Currency(25000)}));
    // Currency counts ten-thousandths, so 25000 reads as 2.5.
    EXPECT_EQ(t->Values[6].AsDouble(), 2.5);
    t->needsCalc = false;
    // The 1.0 would convert, yet it is not appended either: the count below stays at 7.
    EXPECT_THROW(
        t->SetData(ChartValue::List(std::vector<ChartValue>{ChartValue(1.0), ChartValue("x")})),
        platform::IllegalCastException);
    // A text is refused here even when it reads as a number, although Calc() accepts such texts in
    // Values.
    EXPECT_THROW(t->SetValues2(ChartValue::List(std::vector<std::string>{"1"})),
                 platform::IllegalCastException);
    EXPECT_EQ(t->Count(), 7);
    EXPECT_TRUE(t->needsCalc);
    // No list: nothing appended, still marked.
    t->needsCalc = false;
    t->SetData(ChartValue(5.0));
    EXPECT_EQ(t->Count(), 7);
    EXPECT_TRUE(t->needsCalc);
    // Data() is the serie's own list.
    t->Data().emplace_back(9.0);
    EXPECT_EQ(t->Count(), 8);
    EXPECT_EQ(&t->GetValues2(), &t->Values);
}

TEST(ChartSerieClone, CopiesValuesAndDrawingSettingsButNotTheRest)
{
    auto s = serieOf({1.0, ChartValue(), 3.0});
    s->BorderWidth = 4;
    s->FillColor = 0x123456;
    s->FillType = 2;
    s->LineWeight = 3;
    s->MarkerSize = 11;
    s->SecondaryAxis = true;
    s->Title = "t";
    s->Transparency = 30;
    s->MarkerType = 0;
    s->Type = 200;
    s->Shadow = true;
    s->ShadowColor = 0x010101;
    s->X = {ChartValue(1.0)};
    s->MarkLine = true;
    s->Labels = {"a"};
    s->mPts = {{1, 2}};
    s->mStartAngles = {1};
    s->mArcAngles = {2};
    s->MarkerPicture = std::make_shared<platform::Picture>(3, 2);
    s->MarkerPicture->SetPixel(1, 1, 0xFF00FF00);
    // Run before cloning, so that there are cached extremes and a clear flag to carry over.
    s->Calc();

    auto c = s->Clone();
    EXPECT_EQ(c->BorderWidth, 4);
    EXPECT_EQ(c->FillColor, 0x123456u);
    EXPECT_EQ(c->FillType, 2);
    EXPECT_EQ(c->LineWeight, 3);
    EXPECT_EQ(c->MarkerSize, 11);
    EXPECT_TRUE(c->SecondaryAxis);
    EXPECT_EQ(c->Title, "t");
    EXPECT_EQ(c->Transparency, 30);
    EXPECT_EQ(c->Values, s->Values);
    EXPECT_FALSE(c->needsCalc);
    EXPECT_EQ(c->minValue, 1);
    EXPECT_EQ(c->maxValue, 3);
    EXPECT_EQ(c->TotalValue, 0);
    EXPECT_EQ(c->minValueIndex, 0);
    // The copy has 1 and 100 here, not the 0 and 200 set on the source.
    EXPECT_EQ(c->MarkerType, 1);
    EXPECT_EQ(c->Type, 100);
    EXPECT_FALSE(c->Shadow);
    EXPECT_EQ(c->ShadowColor, 0u);
    EXPECT_TRUE(c->X.empty());
    EXPECT_FALSE(c->MarkLine);
    EXPECT_TRUE(c->Labels.empty());
    EXPECT_TRUE(c->mPts.empty());
    EXPECT_TRUE(c->mStartAngles.empty());
    EXPECT_TRUE(c->mArcAngles.empty());
    ASSERT_TRUE(c->MarkerPicture);
    EXPECT_NE(c->MarkerPicture, s->MarkerPicture);
    EXPECT_EQ(c->MarkerPicture->Width(), 3);
    EXPECT_EQ(c->MarkerPicture->Height(), 2);
    EXPECT_EQ(c->MarkerPicture->Pixel(1, 1), 0xFF00FF00u);
    // Painting the source after cloning shows that the pixels are separate, not just the Picture
    // objects.
    s->MarkerPicture->SetPixel(1, 1, 0xFFFF0000);
    EXPECT_EQ(c->MarkerPicture->Pixel(1, 1), 0xFF00FF00u);
    // The copy's values are its own list.
    c->Values.clear();
    EXPECT_EQ(s->Count(), 3);
}

TEST(ChartSerieStatistics, AverageSumsAndCompare)
{
    // The null counts in neither the sum nor the divisor: (2 + 4) / 2 = 3.
    EXPECT_EQ(serieOf({2.0, ChartValue(), 4.0})->Average(), 3.0);
    EXPECT_TRUE(std::isnan(serieOf({})->Average()));
    EXPECT_TRUE(std::isnan(serieOf({ChartValue()})->Average()));
    EXPECT_EQ(serieOf({})->SumSquared(), 0.0);
    EXPECT_EQ(serieOf({3.0, ChartValue(), -2.0})->SumSquared(), 13.0);
    EXPECT_EQ(serieOf({1.0, 2.0, 3.0})->SumXY({10, 20, 30}), 140.0);
    // x is read only where a value is: a trailing null needs no x.
    EXPECT_EQ(serieOf({1.0, ChartValue()})->SumXY({5}), 5.0);
    EXPECT_THROW(serieOf({1.0, 2.0})->SumXY({5}), platform::OutOfBoundsException);

    // The totals decide the order: 5, 7 and 3 + 4 = 7. The last two compare equal although their
    // maxima, 7 and 4, differ.
    auto five = serieOf({2.0, 3.0}), seven = serieOf({7.0}), alsoSeven = serieOf({3.0, 4.0});
    EXPECT_EQ(five->Operator_compare(seven.get()), -1);
    EXPECT_EQ(seven->Operator_compare(five.get()), 1);
    EXPECT_EQ(seven->Operator_compare(alsoSeven.get()), 0);
    EXPECT_FALSE(alsoSeven->needsCalc); // comparing computes
    EXPECT_EQ(seven->Operator_compare(nullptr), 1);
    // A NaN total is neither below nor above 7, so the result is 0, as for equal totals.
    auto nan = serieOf({std::nan("")});
    EXPECT_EQ(nan->Operator_compare(seven.get()), 0);
}

} // namespace
