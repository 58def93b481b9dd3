/*
 * Tells what kind of labels an axis carries, finds a category by its text and gives the value the
 * axis is drawn from. The kind is read from the first label alone and decides whether a lookup
 * compares dates, numbers or plain text. Lookups share a cache that Init must create first. The
 * cache does not notice later changes to Label, so Init has to run again once the labels change.
 * Zones are kept as three parallel lists, where one index describes one zone.
 */
#include "chart/ChartAxis.h"

#include <algorithm>
#include <cmath>

#include "chart/ChartNumbers.h"
#include "platform/errors.h"
#include "platform/text.h"

using platform::ChartValue;

ChartAxis::ChartAxis()
    : MinimumScaleIsAuto(true), MaximumScaleIsAuto(true), Visible(true), AutoLabel(true),
      MajorUnitIsAuto(true), LabelStyle(std::make_shared<ChartLabel>()),
      AxeLine(std::make_shared<ChartLine>()), LabelPosition(1)
{}

std::string ChartAxis::LabelType() const
{
    if (Label.empty())
        return {};
    const ChartValue &v = Label[0];
    using K = ChartValue::Kind;
    switch (v.GetKind()) {
    case K::Date:
        return platform::Date::FromSQLDateTime(v.ToText()) ? "Date" : "";
    case K::Text:
        // A date text needs its time part: 2024-01-31 08:00:00 has 19 characters, while 2024-01-31
        // has 10 and leaves the kind empty.
        if (platform::Len(v.AsText()) != 19)
            return {};
        return platform::Date::FromSQLDateTime(v.AsText()) ? "Date" : "";
    case K::Int32:
    case K::Single:
    case K::Double:
    case K::Currency:
        return "Double";
    case K::Boolean:
        return "boolean";
    case K::List:
        return "Array";
    default:
        return {};
    }
}

bool ChartAxis::matches(const ChartValue &entry, std::string_view label, const std::string &kind,
                        double labelNumber) const
{
    if (kind == "Date") {
        // An entry that gives no date is no match: this runs inside every paint.
        auto d = chartnum::DateOf(entry);
        if (!d)
            return false;
        // Date-time labels (the recalculation makes them) compare with the
        // entry's date-time text, others with its date text.
        const std::string text = platform::Len(label) == 19 ? d->SQLDateTime() : d->SQLDate();
        return platform::EqualsCI(text, label);
    }
    if (kind == "Double")
        return labelNumber == entry.ToDouble();
    return platform::EqualsCI(entry.ToText(), label);
}

int64_t ChartAxis::LabelIndex(std::string_view label)
{
    if (!LabelIdx)
        throw platform::NilObjectException();
    ChartLabelMap &map = *LabelIdx;
    const std::string key = platform::FoldCase(label);
    if (auto it = map.Entries.find(key); it != map.Entries.end())
        return it->second;
    int64_t start = 0;
    // After a hit at 4 the scan begins at entry 4 itself; after a miss LastAdded is -1, which the
    // clamp turns into 0. An answer from the cache returns above and leaves LastAdded alone.
    if (!map.Entries.empty() && map.LastAdded)
        start = std::max<int64_t>(0, *map.LastAdded);
    const std::string kind = LabelType();
    const double labelNumber = kind == "Double" ? platform::Val(label) : 0.0;
    int64_t found = -1;
    for (int64_t i = start; i < int64_t(Label.size()); ++i)
        if (matches(Label[size_t(i)], label, kind, labelNumber)) {
            found = i;
            break;
        }
    map.Entries[key] = found;
    map.LastAdded = found;
    return found;
}

void ChartAxis::Init(bool clearLabels)
{
    LabelIdx = ChartLabelMap{};
    if (clearLabels)
        Label.clear();
}

void ChartAxis::AddZone(double start, double end, ChartColor colour)
{
    ZoneStart.push_back(start);
    ZoneEnd.push_back(end);
    ZoneColor.push_back(colour);
}

void ChartAxis::SetFillColor(ChartColor colour)
{
    // Raised before either colour is set, so a failure changes nothing.
    if (!AxeLine)
        throw platform::NilObjectException();
    AxeLine->FillColor = colour;
    ForeColor = colour;
}

double ChartAxis::StartValue() const
{
    // With a minimum of -7 and a unit of 5, floor(-1.4) is -2 and the start is -10; a minimum of
    // 3.7 gives 3.
    const double m = double(MajorUnit());
    // Without a unit to step by the axis starts at its minimum.
    const double start = MinimumScale() < 0 && m != 0 && std::isfinite(m)
                             ? std::trunc(std::floor(MinimumScale() / m) * m)
                             : std::trunc(MinimumScale());
    return std::isfinite(start) ? start : 0;
}
