// Loading a two-level hierarchy from JSON written by Python's json module.
#include <gtest/gtest.h>

#include "ChartProbe.h"
#include "PythonCheck.h"
#include "platform/json.h"
#include "platform/text.h"

using platform::ChartValue;

namespace {

// The documents, one a line, as Python writes them.
std::vector<std::string> pythonDocuments()
{
    const char *script = R"(
import json
tree = {"title": "Omzet \"2021\"\n\u20ac \u00fcn\u00efcode \U0001F600",
        "children": [
          {"title": "Groep\tA", "color": "#00f",
           "children": [{"name": "a1", "value": 1e3}, {"label": "L2", "name": "n2", "value": 2.5},
                        {"name": "a3"}, {"name": "big", "value": 1e16}]},
          {"title": "B",
           "children": [{"name": "b1", "value": None}, {"name": "b2", "value": "tekst"},
                        {"value": True}, {"label": "\u00e9", "value": -0.5}]},
          {"title": "leeg"}]}
print(json.dumps(tree))
print(json.dumps(tree, ensure_ascii=False, indent=2).replace("\n", " "))
print(json.dumps({"title": "only"}))
print(json.dumps({"title": "T", "children": []}))
print(json.dumps({"title": "no array", "children": {"not": "an array"}}))
print(json.dumps({"children": None}))
print(json.dumps({"children": [1, {"title": "G", "children": [2, {"name": "m", "value": 5}, None]}, "x"]}))
)";
    std::string out;
    // A fatal assertion cannot be used in a function that returns a value, so a failed run carries
    // on here. The callers' ASSERT on seven documents stops them before they index the list.
    EXPECT_TRUE(charttest::RunPython(script, "", out));
    std::vector<std::string> docs;
    for (const auto &line : platform::Split(out, "\n"))
        if (!line.empty())
            docs.push_back(line);
    return docs;
}

TEST(ChartLoadJSON, PythonFixtures)
{
    const auto docs = pythonDocuments();
    ASSERT_EQ(docs.size(), 7u);
    // Variant 0 is pure ASCII, with U+1F600 as a surrogate pair; variant 1 holds raw UTF-8 and
    // extra blanks. Both must give the same chart.
    for (int variant = 0; variant < 2; ++variant) {
        auto c = ChartProbe::Opened();
        c->SetType(1000);
        c->Axes[0]->Label = {ChartValue("kept")};
        c->LoadFromJSON(docs[size_t(variant)], false);
        EXPECT_EQ(c->Title, "Omzet \"2021\"\n\u20ac \u00fcn\u00efcode \U0001F600") << variant;
        ASSERT_EQ(c->Series.size(), 3u);
        const ChartSerie &a = *c->Series[0], &b = *c->Series[1], &empty = *c->Series[2];
        EXPECT_EQ(a.Title, "Groep\tA");
        // "#00f" widens to 00, 00, ff, and the blue part is expected in the high byte.
        EXPECT_EQ(a.FillColor, 0xFF0000u);
        // B names no color, yet must not take over A's.
        EXPECT_EQ(b.FillColor, 0xDC3912u);
        // The second child has both keys, and its label wins over its name.
        EXPECT_EQ(a.Labels, (std::vector<std::string>{"a1", "L2", "a3", "big"}));
        ASSERT_EQ(a.Count(), 4);
        EXPECT_EQ(a.Values[0], ChartValue(1000.0));
        EXPECT_EQ(a.Values[1], ChartValue(2.5));
        // A child without a value still takes a place, so "big" stays at index 3.
        EXPECT_TRUE(a.Values[2].IsNull());
        EXPECT_EQ(a.Values[3], ChartValue(1e16));
        // The third child has neither label nor name and adds no label, so the last label sits at
        // index 2 while its value is at index 3.
        EXPECT_EQ(b.Labels, (std::vector<std::string>{"b1", "b2", "\u00e9"}));
        ASSERT_EQ(b.Count(), 4);
        EXPECT_TRUE(b.Values[0].IsNull());
        // Text and booleans keep their own kind and are not turned into numbers or nulls.
        EXPECT_EQ(b.Values[1], ChartValue("tekst"));
        EXPECT_EQ(b.Values[2], ChartValue(true));
        EXPECT_EQ(b.Values[3], ChartValue(-0.5));
        // A child without a children key still becomes a serie, with no values.
        EXPECT_EQ(empty.Title, "leeg");
        EXPECT_EQ(empty.Count(), 0);
        // Nothing else of the chart changes.
        EXPECT_EQ(c->Type(), 1000);
        EXPECT_EQ(c->Axes[0]->Label.size(), 1u);
        // Loading asks for no repaint of its own.
        EXPECT_EQ(c->invalidations, 0);
    }
}

TEST(ChartLoadJSON, MissingOrMalformedChildren)
{
    const auto docs = pythonDocuments();
    ASSERT_EQ(docs.size(), 7u);
    struct Case
    {
        size_t doc;
        const char *title;
        // Series expected after the load, starting from one. Only the empty array of document 3
        // clears them; a missing, null or non-array children entry leaves "old" in place.
        size_t series;
    } cases[] = {{2, "only", 1}, {3, "T", 0}, {4, "no array", 1}, {5, "before", 1}};
    for (const Case &k : cases) {
        auto c = ChartProbe::Opened();
        c->Title = "before";
        c->AddSerie(SerieOf({1}, "old"));
        c->LoadFromJSON(docs[k.doc], true);
        // Document 5 has no title key, so the earlier title stays.
        EXPECT_EQ(c->Title, k.title) << k.doc;
        EXPECT_EQ(c->Series.size(), k.series) << k.doc;
        // Document 3 leaves no serie, so index 0 may be read only when one is expected.
        if (k.series) {
            EXPECT_EQ(c->Series[0]->Title, "old") << k.doc;
        }
    }
    // Entries that are no objects count as absent.
    auto c = ChartProbe::Opened();
    c->LoadFromJSON(docs[6], false);
    // The entries 1 and "x" are skipped on the outer level, 2 and None on the inner one, which
    // leaves serie G with the single point m.
    ASSERT_EQ(c->Series.size(), 1u);
    EXPECT_EQ(c->Series[0]->Title, "G");
    EXPECT_EQ(c->Series[0]->Labels, (std::vector<std::string>{"m"}));
    ASSERT_EQ(c->Series[0]->Count(), 1);
    EXPECT_EQ(c->Series[0]->Values[0], ChartValue(5.0));
}

TEST(ChartLoadJSON, NumbersAsTextKeptLabelsAndBadText)
{
    auto c = ChartProbe::Opened();
    c->AddSerie(SerieOf({9}, "old"));
    c->Series[0]->Labels = {"earlier"};
    c->LoadFromJSON(
        R"({"title": 1e3, "children": [{"title": 2.50, "children": [{"label": 7, "value": [1, 2]}, {"name": "o", "value": {"k": 1}}]}]})",
        false);
    // Numeric titles are written from the parsed number, not from its source text: 1e3 gives
    // "1000" and 2.50 gives "2.5".
    EXPECT_EQ(c->Title, "1000");
    ASSERT_EQ(c->Series.size(), 1u);
    const ChartSerie &s = *c->Series[0];
    EXPECT_EQ(s.Title, "2.5");
    // The serie at this position is reused: new labels go behind the earlier one, while the values
    // are replaced, so two remain and not three.
    EXPECT_EQ(s.Labels, (std::vector<std::string>{"earlier", "7", "o"}));
    ASSERT_EQ(s.Count(), 2);
    ASSERT_TRUE(s.Values[0].AsList());
    EXPECT_EQ(s.Values[0].AsList()->items.size(), 2u);
    EXPECT_EQ(s.Values[1].GetKind(), ChartValue::Kind::Object);

    c->LoadFromJSON(
        R"({"title": null, "children": [{"title": null, "children": [{"label": null}]}]})", false);
    // A title that is present but null empties the text, unlike an absent one, which keeps it. A
    // null label likewise adds an empty label.
    EXPECT_EQ(c->Title, "");
    EXPECT_EQ(c->Series[0]->Title, "");
    EXPECT_EQ(c->Series[0]->Labels.back(), "");
    EXPECT_TRUE(c->Series[0]->Values.back().IsNull());

    // "[1, 2]" is valid JSON with the wrong root, and the last text has a rest after a complete
    // object. The exception must come before any change to the chart.
    for (const char *bad : {"", "{", "{\"title\": }", "[1, 2]", "{\"a\": 1} x"}) {
        auto d = ChartProbe::Opened();
        d->Title = "before";
        d->AddSerie(SerieOf({1}));
        EXPECT_THROW(d->LoadFromJSON(bad, false), platform::JsonException) << bad;
        EXPECT_EQ(d->Title, "before");
        EXPECT_EQ(d->Series.size(), 1u);
    }
}

} // namespace
