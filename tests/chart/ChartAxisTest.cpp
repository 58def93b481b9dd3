// Axes: defaults, the setters' flags, zones, the label kind and the cached
// label lookup.
#include <gtest/gtest.h>

#include "chart/ChartAxis.h"
#include "platform/errors.h"

using platform::ChartValue;
using platform::Date;

namespace {

// Exercises ChartAxis objects on their own, without a chart around them. The lookup tests share
// one order of calls: fill Label, call Init, then ask LabelIndex, which throws before the first
// Init and afterwards keeps its answers and its scan position until the next one. How a label is
// compared depends on the kind of labels the axis holds, so text, numbers and dates each have
// their own cases.
TEST(ChartAxisTest, NewAxisDefaults)
{
    ChartAxis a;
    EXPECT_TRUE(a.MinimumScaleIsAuto);
    EXPECT_TRUE(a.MaximumScaleIsAuto);
    EXPECT_TRUE(a.MajorUnitIsAuto);
    EXPECT_TRUE(a.AutoLabel);
    EXPECT_TRUE(a.Visible);
    EXPECT_FALSE(a.LabelIntervalIsAuto);
    EXPECT_EQ(a.MinimumScale(), 0);
    EXPECT_EQ(a.MaximumScale(), 0);
    EXPECT_EQ(a.CrossesAt(), 0);
    EXPECT_EQ(a.Crosses, 0);
    EXPECT_EQ(a.MajorUnit(), 1.0f);
    EXPECT_EQ(a.MinorUnit, 1.0f);
    EXPECT_EQ(a.LabelInterval(), 1);
    EXPECT_EQ(a.LabelPosition, 1);
    EXPECT_EQ(a.DateStep, "day");
    EXPECT_EQ(a.ForeColor, 0u);
    EXPECT_TRUE(a.Label.empty());
    EXPECT_TRUE(a.ZoneStart.empty() && a.ZoneEnd.empty() && a.ZoneColor.empty());
    EXPECT_FALSE(a.HasLabelMap());
    EXPECT_FALSE(a.MajorGridLine);
    EXPECT_FALSE(a.MinorGridLine);
    ASSERT_TRUE(a.AxeLine);
    EXPECT_EQ(a.AxeLine->FillType, 3);
    EXPECT_EQ(a.AxeLine->Width, 1);
    EXPECT_TRUE(a.AxeLine->Visible);
    ASSERT_TRUE(a.LabelStyle);
    EXPECT_EQ(a.LabelType(), "");
}

// Each setter stores its value and clears its own flag only: after SetMinimumScale the maximum is
// still automatic.
TEST(ChartAxisTest, SettersClearTheirAutoFlags)
{
    ChartAxis a;
    a.SetMinimumScale(5);
    EXPECT_EQ(a.MinimumScale(), 5);
    EXPECT_FALSE(a.MinimumScaleIsAuto);
    EXPECT_TRUE(a.MaximumScaleIsAuto);
    a.SetMaximumScale(9);
    EXPECT_FALSE(a.MaximumScaleIsAuto);
    a.SetMajorUnit(2.5f);
    EXPECT_EQ(a.MajorUnit(), 2.5f);
    EXPECT_FALSE(a.MajorUnitIsAuto);
    // Off on a new axis, so it is switched on first; otherwise the check below would pass even if
    // the setter left it alone.
    a.LabelIntervalIsAuto = true;
    a.SetLabelInterval(100);
    EXPECT_EQ(a.LabelInterval(), 100);
    EXPECT_FALSE(a.LabelIntervalIsAuto);
    // Giving a crossing value also moves Crosses from its default 0 to 3.
    a.SetCrossesAt(2.5);
    EXPECT_EQ(a.CrossesAt(), 2.5);
    EXPECT_EQ(a.Crosses, 3);
}

TEST(ChartAxisTest, ZonesAndFillColour)
{
    ChartAxis a;
    // The three lists run in parallel, one index per zone. Zones stay in the order they were
    // added, not sorted, and one of zero length (5 to 5) is kept.
    a.AddZone(10, 20, 0xFF0000);
    a.AddZone(5, 5, 0x00FF00);
    EXPECT_EQ(a.ZoneStart, (std::vector<double>{10, 5}));
    EXPECT_EQ(a.ZoneEnd, (std::vector<double>{20, 5}));
    EXPECT_EQ(a.ZoneColor, (std::vector<ChartColor>{0xFF0000, 0x00FF00}));
    // A width other than the default shows that SetFillColor recolours the existing line rather
    // than putting a new one in its place.
    a.AxeLine->Width = 4;
    a.SetFillColor(0x336699);
    EXPECT_EQ(a.ForeColor, 0x336699u);
    EXPECT_EQ(a.AxeLine->FillColor, 0x336699u);
    EXPECT_EQ(a.AxeLine->Width, 4);
    EXPECT_EQ(a.AxeLine->FillType, 3);
    // Without a line the call throws before it stores anything: ForeColor keeps the earlier
    // colour, not 0x1.
    a.AxeLine.reset();
    EXPECT_THROW(a.SetFillColor(0x1), platform::NilObjectException);
    EXPECT_EQ(a.ForeColor, 0x336699u);
}

TEST(ChartAxisTest, LabelTypeByTheKindOfTheFirstLabel)
{
    // An int32 counts as a number but an int64 does not. Text counts as a date only with its time:
    // the bare date gives no kind, and neither do nineteen letters, which are as long as a full
    // date-time text.
    struct Case
    {
        const char *name;
        ChartValue first;
        const char *kind;
    } cases[] = {
        {"double", ChartValue(3.5), "Double"},
        {"int32", ChartValue(int32_t(3)), "Double"},
        {"single", ChartValue(1.5f), "Double"},
        {"currency", ChartValue::Currency(10000), "Double"},
        {"int64", ChartValue(int64_t(3)), ""},
        {"date-time text", ChartValue("2021-03-01 10:00:00"), "Date"},
        {"date text", ChartValue("2021-03-01"), ""},
        {"nineteen letters", ChartValue("abcdefghijklmnopqrs"), ""},
        {"date", ChartValue(Date(2021, 3, 1)), "Date"},
        {"boolean", ChartValue(true), "boolean"},
        {"list", ChartValue::List(std::vector<double>{1}), "Array"},
        {"null", ChartValue(), ""},
        {"colour", ChartValue::Color(0xFF), ""},
        {"object", ChartValue::Object(std::make_shared<int>(1)), ""},
    };
    for (const Case &k : cases) {
        ChartAxis a;
        // The doubles behind it must not sway the answer, which comes from the first label alone.
        a.Label = {k.first, ChartValue(1.0), ChartValue(2.0)};
        EXPECT_EQ(a.LabelType(), k.kind) << k.name;
    }
}

TEST(ChartAxisTest, LabelIndexCachesHitsAndMissesAndScansOnFromTheLastFind)
{
    ChartAxis a;
    a.Label = {ChartValue("a"), ChartValue("b"), ChartValue("c")};
    EXPECT_THROW(a.LabelIndex("a"), platform::NilObjectException);
    a.Init(false);
    struct Step
    {
        const char *label;
        // "B" gets the answer for "b", as case is ignored. "a" stands at position 0, but the scan
        // has already moved past it, so it is a miss, and the repeated question returns the same
        // miss.
        int64_t expected;
    } steps[] = {{"b", 1}, {"c", 2}, {"B", 1}, {"a", -1}, {"a", -1}};
    for (const Step &s : steps)
        EXPECT_EQ(a.LabelIndex(s.label), s.expected) << s.label;
    // A new Init forgets both the answers and the scan position, so "a" is found now, and the
    // labels themselves stay.
    a.Init(false);
    EXPECT_EQ(a.LabelIndex("a"), 0);
    EXPECT_EQ(a.Label.size(), 3u);

    ChartAxis b;
    b.Label = {ChartValue("a"), ChartValue("b")};
    b.Init(false);
    EXPECT_EQ(b.LabelIndex("zz"), -1);
    EXPECT_EQ(b.LabelIndex("a"), 0); // the stored -1 starts the scan at 0
    // Answers stay until the next Init, whatever happens to Label.
    b.Label.clear();
    // Label is empty by now, so this 0 can only be the answer kept for "a".
    EXPECT_EQ(b.LabelIndex("A"), 0);
    b.Init(true);
    EXPECT_TRUE(b.Label.empty());
    EXPECT_EQ(b.LabelIndex("a"), -1);
}

TEST(ChartAxisTest, LabelIndexByNumber)
{
    ChartAxis a;
    a.Label = {ChartValue(1.5), ChartValue(2.0)};
    a.Init(false);
    EXPECT_EQ(a.LabelIndex("2"), 1);
    // The text is read as a number up to the first character that does not fit, so this is 2
    // again. A scan that began one past the last find would miss it.
    EXPECT_EQ(a.LabelIndex("2.0x"), 1);
    EXPECT_EQ(a.LabelIndex("x"), -1);
}

TEST(ChartAxisTest, LabelIndexByDateAndDateTime)
{
    ChartAxis a;
    a.Label = {ChartValue(Date(2021, 3, 1)), ChartValue(Date(2021, 3, 2))};
    a.Init(false);
    EXPECT_EQ(a.LabelIndex("2021-03-02"), 1);
    // The scan stands at 2 March, yet the slashed form is not taken as that day.
    EXPECT_EQ(a.LabelIndex("02/03/2021"), -1);

    // The recalculation asks with date-time labels: each point finds its own
    // category, not position 0 or none.
    ChartAxis t;
    t.Label = {ChartValue("2021-03-01 00:00:00"), ChartValue("2021-03-02 00:00:00"),
               ChartValue("2021-03-03 12:30:00")};
    t.Init(false);
    EXPECT_EQ(t.LabelType(), "Date");
    EXPECT_EQ(t.LabelIndex("2021-03-01 00:00:00"), 0);
    EXPECT_EQ(t.LabelIndex("2021-03-02 00:00:00"), 1);
    EXPECT_EQ(t.LabelIndex("2021-03-03 12:30:00"), 2);
    // The label carries 12:30, so a date alone matches on the day without its time.
    EXPECT_EQ(t.LabelIndex("2021-03-03"), 2);

    // An entry that gives no date is no match, not an error.
    ChartAxis m;
    // The null and the text lie between the two dates, so the scan has to pass over both to reach
    // position 3.
    m.Label = {ChartValue(Date(2021, 3, 1)), ChartValue(), ChartValue("junk"),
               ChartValue(Date(2021, 3, 4))};
    m.Init(false);
    EXPECT_EQ(m.LabelIndex("2021-03-04"), 3);
    EXPECT_EQ(m.LabelIndex("2021-03-09"), -1);
}

} // namespace
