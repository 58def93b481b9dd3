#pragma once
// One data series of a chart: its values (with optional x values and point
// labels), how it is drawn, and a cache of its smallest and largest value and
// its total. Whoever changes Values directly sets needsCalc.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/ChartColor.h"
#include "chart/ChartXY.h"
#include "platform/ChartValue.h"
#include "platform/picture.h"

class ChartSerie
{
  public:
    ChartSerie() = default;
    virtual ~ChartSerie() = default;

    std::string Title;
    std::vector<platform::ChartValue> Values;
    double minValue = 0;
    double maxValue = 0;
    bool needsCalc = true;
    ChartColor FillColor = kChartNoColor;
    int64_t LineWeight = 1;
    int64_t Transparency = 0;
    // Number of entries of Values, nulls included.
    int64_t Count() const { return int64_t(Values.size()); }
    bool SecondaryAxis = false;
    int64_t FillType = 1;
    int64_t BorderWidth = 1;
    int64_t MarkerType = 1;
    int64_t MarkerSize = 9;
    std::shared_ptr<platform::Picture> MarkerPicture;
    std::vector<ChartXY> mPts;
    int64_t Type = 100;
    int64_t minValueIndex = 0;
    int64_t maxValueIndex = 0;
    double TotalValue = 0;
    std::vector<double> mStartAngles;
    std::vector<double> mArcAngles;
    bool Shadow = false;
    ChartColor ShadowColor = 0x000000;
    std::vector<platform::ChartValue> X;
    bool MarkLine = false;
    std::vector<std::string> Labels;

    // Recomputes minimum, maximum, their indexes and the total while
    // needsCalc is set. The start values are -+2^32, so a serie of nulls
    // keeps them with both indexes -1.
    virtual void Calc();
    // Appends the elements of a list: a list of 32-bit integers as integers,
    // every other list through the conversion to doubles.
    virtual void SetValues2(const platform::ChartValue &value);
    virtual std::vector<platform::ChartValue> &GetValues2() { return Values; }
    // Empties Values and the cached extremes; style, labels and X stay.
    virtual void Init();
    // A copy of the values and of the drawing settings (the marker picture
    // deeply); markers' type, serie type, x values and labels stay default.
    virtual std::shared_ptr<ChartSerie> Clone() const;
    // Mean of the non-null values; NaN when there is none.
    virtual double Average() const;
    virtual double SumSquared() const;
    // Sum of value(i) * x(i) over the non-null values; x too short for the
    // last of them raises OutOfBoundsException.
    virtual double SumXY(const std::vector<double> &x) const;
    // -1, 0 or 1 by TotalValue, computing both series first; a serie is
    // greater than none.
    virtual int64_t Operator_compare(ChartSerie *other);
    // The serie's own values, not a copy.
    virtual std::vector<platform::ChartValue> &Data() { return Values; }
    // Appends the elements of a list: a list of 32- or 64-bit integers as
    // integers, every other list through the conversion to doubles, which
    // refuses lists of non-numbers (IllegalCastException, nothing appended).
    virtual void SetData(const platform::ChartValue &value);

  private:
    void append(const platform::ChartValue &value, bool int64AsInteger);
};
