// The chart's data exchange: loading delimited text, tables, record sets
// and JSON, and writing the data back as delimited text.
#include <cstdio>

#include "chart/ChartCore.h"
#include "chart/ChartTableLoader.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "platform/numbers.h"

using platform::ChartValue;

// Works through a temporary loader that is bound to this chart and ends with the statement, as do
// the two loads below, so the result stays in the chart and not in the loader.
void ChartCore::LoadFromCSV(const std::string &CSVData, bool ResetAxes,
                            const std::string &Separator, bool NumericLabels, bool NoHeaderLine)
{
    ChartTableLoader(*this).LoadCSV(CSVData, ResetAxes, Separator, NumericLabels, NoHeaderLine);
}

void ChartCore::LoadFromListbox(const ChartTableSource &List, bool ResetAxes, bool NumericLabels)
{
    ChartTableLoader(*this).LoadList(List, ResetAxes, NumericLabels);
}

void ChartCore::LoadFromDB(ChartRecordSource &Records, bool ResetAxes)
{
    ChartTableLoader(*this).LoadRecords(Records, ResetAxes);
}

// The first serie sets the number of rows, and longer ones are cut to its length. Shorter ones, or
// too few labels, give empty cells when lenient is set and throw OutOfBoundsException otherwise.
// With labels A and B, axis title X, one serie S and separator ";", the lines begin "X;S", "A;"
// and "B;", each value following its label.
std::string ChartCore::ToCSV_Internal(const std::string &separator, bool lenient) const
{
    if (Series.empty())
        return {};
    const auto &first = Series[0];
    const bool labelColumn = !Axes.empty() && !Axes[0]->LabelType().empty();
    const std::string axisTitle = Axes.empty() ? std::string() : Axes[0]->Title;
    std::string out;
    bool firstLine = true, firstCell = true;
    // The break goes in front of each line but the first, so the text has no trailing newline;
    // resetting firstCell keeps the separator off the start of the new line.
    auto endLine = [&] {
        if (!firstLine)
            out += '\n';
        firstLine = false;
        firstCell = true;
    };
    auto cell = [&](const std::string &text) {
        if (!firstCell)
            out += separator;
        firstCell = false;
        out += text;
    };
    // Only the first serie's title is tested: if it and the axis title are empty there is no
    // header line, even when later series have titles.
    if (!axisTitle.empty() || !first->Title.empty()) {
        endLine();
        if (labelColumn)
            cell(axisTitle);
        for (const auto &s : Series)
            cell(s->Title);
    }
    for (size_t r = 0; r < first->Values.size(); ++r) {
        endLine();
        if (labelColumn) {
            const auto &labels = Axes[0]->Label;
            if (r < labels.size())
                cell(labels[r].ToText());
            else if (lenient)
                cell(std::string());
            else
                throw platform::OutOfBoundsException();
        }
        for (const auto &s : Series) {
            if (r < s->Values.size())
                cell(platform::NumberText(s->Values[r].ToDouble()));
            else if (lenient)
                cell(std::string());
            else
                throw platform::OutOfBoundsException();
        }
    }
    return out;
}

std::string ChartCore::ToCSV(const std::string &separator)
{
    std::string out = ToCSV_Internal(separator);
    if (out.empty())
        std::fprintf(stderr, "Ubound(Series) = -1\n");
    return out;
}

namespace {
// A JSON value as a chart value, unchanged in kind: arrays become lists,
// objects are held as they are.
ChartValue jsonValue(const platform::Json &j)
{
    switch (j.GetKind()) {
    case platform::Json::Kind::Boolean:
        return ChartValue(j.BooleanValue());
    case platform::Json::Kind::Number:
        return ChartValue(j.NumberValue());
    case platform::Json::Kind::String:
        return ChartValue(j.Text());
    case platform::Json::Kind::Array: {
        std::vector<ChartValue> items;
        for (const auto &e : j.Elements())
            items.push_back(jsonValue(e));
        return ChartValue::List(std::move(items));
    }
    case platform::Json::Kind::Object:
        // The node is copied into shared ownership because the parsed tree is local to
        // LoadFromJSON and is gone once that returns.
        return ChartValue::Object(std::make_shared<platform::Json>(j));
    // JSON null ends here and gives the same default value as a member without "value".
    default:
        return ChartValue();
    }
}
} // namespace

void ChartCore::LoadFromJSON(const std::string &json, bool flag)
{
    (void)flag;
    const platform::Json root = platform::Json::Parse(json);
    if (!root.IsObject())
        throw platform::JsonException("JSON: the text holds no object", 0);
    // The title is taken before the children are looked at, so it changes even when the text holds
    // no usable children and the series stay as they were.
    if (const platform::Json *title = root.Find("title"))
        Title = title->Text();
    const platform::Json *children = root.Find("children");
    // A "children" that is no array counts as absent, like a missing one.
    if (!children || !children->IsArray()) {
        std::fprintf(stderr, "The json item doesn't contain any children node\n");
        return;
    }
    // An entry that is no object counts as absent.
    std::vector<const platform::Json *> groups;
    for (const platform::Json &g : children->Elements())
        if (g.IsObject())
            groups.push_back(&g);
    // InitSeries takes the last index, not the count: three groups pass 2, none passes -1.
    // Converting to int64_t before subtracting keeps the empty case from wrapping round. The loop
    // relies on one serie per group.
    InitSeries(int64_t(groups.size()) - 1);
    for (size_t i = 0; i < groups.size(); ++i) {
        const platform::Json &g = *groups[i];
        ChartSerie &s = *Series[i];
        if (const platform::Json *t = g.Find("title"))
            s.Title = t->Text();
        if (g.HasKey("color"))
            s.FillColor = 0xFF0000;
        const platform::Json *members = g.Find("children");
        if (!members || !members->IsArray())
            continue;
        for (const platform::Json &m : members->Elements()) {
            if (!m.IsObject())
                continue;
            if (const platform::Json *label = m.Find("label"))
                s.Labels.push_back(label->Text());
            else if (const platform::Json *name = m.Find("name"))
                s.Labels.push_back(name->Text());
            const platform::Json *value = m.Find("value");
            // A missing value still takes a slot, so the values after it keep their row.
            s.Values.push_back(value ? jsonValue(*value) : ChartValue());
        }
    }
}
