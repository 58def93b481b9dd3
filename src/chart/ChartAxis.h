#pragma once
// One axis of a chart: its scale with the flags that say which values the
// recalculation works out itself, its category labels with their kind and a
// cached lookup from a label text to its position, its styles and zones.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "chart/ChartColor.h"
#include "chart/ChartLabel.h"
#include "chart/ChartLine.h"
#include "platform/ChartValue.h"

// The cache of LabelIndex: label text (letter case ignored) to position,
// -1 for a miss, and the entry added most recently.
struct ChartLabelMap
{
    std::unordered_map<std::string, int64_t> Entries;
    std::optional<int64_t> LastAdded;
};

class ChartAxis
{
  public:
    ChartAxis();
    virtual ~ChartAxis() = default;

    std::string Title;

  protected:
    double mMinimumScale = 0;
    double mMaximumScale = 0;

  public:
    bool MinimumScaleIsAuto = false;
    bool MaximumScaleIsAuto = false;
    bool LogarithmicScale = false;

  protected:
    int64_t LogarithmicBase = 0;

  public:
    int64_t Crosses = 0;

  protected:
    double mCrossesAt = 0;

  public:
    double CrossesAt() const { return mCrossesAt; }
    void SetCrossesAt(double v)
    {
        mCrossesAt = v;
        Crosses = 3;
    }
    double MaximumScale() const { return mMaximumScale; }
    void SetMaximumScale(double v)
    {
        mMaximumScale = v;
        MaximumScaleIsAuto = false;
    }
    double MinimumScale() const { return mMinimumScale; }
    void SetMinimumScale(double v)
    {
        mMinimumScale = v;
        MinimumScaleIsAuto = false;
    }
    bool Visible = false;
    int64_t Size = 0;
    std::shared_ptr<ChartLine> MajorGridLine;
    std::shared_ptr<ChartLine> MinorGridLine;
    double UnitWidth = 0;
    std::vector<platform::ChartValue> Label;
    bool AutoLabel = false;

  protected:
    float mMajorUnit = 1.0f;

  public:
    float MinorUnit = 1.0f;
    bool MajorUnitIsAuto = false;

  protected:
    std::string mLabelType;

  public:
    // "Date", "Double", "Array", "boolean" or empty, from the kind of the
    // first label, worked out afresh on every read.
    std::string LabelType() const;
    std::string DateStep = "day";
    std::shared_ptr<ChartLabel> LabelStyle;

  protected:
    int64_t mLabelInterval = 1;
    std::optional<ChartLabelMap> LabelIdx;

  public:
    std::vector<double> ZoneStart;
    std::vector<double> ZoneEnd;
    std::vector<ChartColor> ZoneColor;
    std::shared_ptr<ChartLine> AxeLine;
    bool LabelIntervalIsAuto = false;
    int64_t LabelInterval() const { return mLabelInterval; }
    void SetLabelInterval(int64_t v)
    {
        mLabelInterval = v;
        LabelIntervalIsAuto = false;
    }
    ChartColor ForeColor = 0x000000;

  protected:
    int64_t PlotMode = 0;

  public:
    int64_t LabelPosition = 0;
    float MajorUnit() const { return mMajorUnit; }
    void SetMajorUnit(float v)
    {
        mMajorUnit = v;
        MajorUnitIsAuto = false;
    }

    // The first label value of a value axis, a whole number: the multiple of
    // MajorUnit at or below a negative minimum, else the minimum itself,
    // truncated; 0 when that is no finite number. The axis is drawn from it,
    // so the plots take the pixel of value 0 from it too.
    double StartValue() const;

    // Position in Label of the category the text names, or -1; every answer
    // is cached until the next Init, and a scan for a new text starts where
    // the last one ended. Without a label map (no Init yet) it raises
    // NilObjectException.
    virtual int64_t LabelIndex(std::string_view label);
    // A new, empty label map; with clearLabels also an empty Label.
    virtual void Init(bool clearLabels);
    virtual void AddZone(double start, double end, ChartColor colour);
    // Colour of the axis line and ForeColor.
    virtual void SetFillColor(ChartColor colour);

    // Whether the label map exists (Init has run).
    bool HasLabelMap() const { return LabelIdx.has_value(); }

  private:
    friend class ChartRenderKey;
    bool matches(const platform::ChartValue &entry, std::string_view label, const std::string &kind,
                 double labelNumber) const;
};
