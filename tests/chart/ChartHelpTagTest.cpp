// The help-tag bubble composed on recording graphics with fixed metrics
// (7 pixels a character, lines of 14): its texts, size, placement by the
// control's edges, and the picture kept for one showing.
#include <gtest/gtest.h>

#include "ChartProbe.h"

namespace {

class TagProbe : public ChartProbe
{
  public:
    using ChartCore::DrawHelpTag;
    using ChartCore::Labels;

    static std::unique_ptr<TagProbe> Make(int64_t type, int64_t w = 400, int64_t h = 300)
    {
        auto p = std::make_unique<TagProbe>();
        p->SetLocale(std::make_shared<platform::Locale>("en_US"));
        p->Open();
        p->SetType(type);
        p->SetControlSize(w, h);
        p->Labels = {"L0", "L1", "L2", "L3"};
        return p;
    }
};

// The texts drawn into the bubble, in order.
std::vector<std::string> texts(RecordingGraphics &g)
{
    std::vector<std::string> out;
    for (const auto &c : g.of("string"))
        if (c.Context.rfind("picture", 0) == 0)
            out.push_back(c.Text);
    return out;
}

TEST(ChartHelpTagBubble, PlacedByTheRoomAroundThePoint)
{
    // One value line "S0: 3" (35 px): a text block of 60, so the bubble is
    // 82 by 50 and its picture 82 by 56 with the tail.
    struct Case
    {
        int64_t x, y, controlHeight, position, tailX;
    } cases[] = {
        {200, 150, 300, 8, 41},  // above, tail in the middle
        {200, 20, 300, 4, 41},   // near the top: below the point
        {10, 200, 300, 9, 8},    // near the left edge
        {395, 200, 300, 10, 74}, // near the right edge
        {10, 20, 300, 5, 8},     // top left
        {395, 20, 300, 6, 74},   // top right
        {200, 50, 100, 0, 0},    // no room above or below
    };
    for (const auto &c : cases) {
        auto t = TagProbe::Make(200, 400, c.controlHeight);
        t->AddSerie(SerieOf({1, 2, 3, 4}, "S0"));
        RecordingGraphics g;
        t->DrawHelpTag(g, c.x, c.y, 2, 0);
        EXPECT_EQ(t->HelpTag2->TailPosition, c.position) << c.x << "," << c.y;
        EXPECT_EQ(t->HelpTag2->TailX, c.tailX) << c.x << "," << c.y;
        const auto drawn = g.of("picture", "g");
        if (c.position == 0) {
            EXPECT_TRUE(drawn.empty());
            continue;
        }
        ASSERT_EQ(drawn.size(), 1u);
        ASSERT_TRUE(t->HelpTag2->Buffer);
        EXPECT_EQ(t->HelpTag2->Buffer->Width(), 82);
        EXPECT_EQ(t->HelpTag2->Buffer->Height(), 56);
        EXPECT_EQ(drawn[0].Args[0], double(c.x - c.tailX));
        EXPECT_EQ(drawn[0].Args[1], double(c.position >= 8 ? c.y - 56 : c.y));
        EXPECT_EQ(texts(g), (std::vector<std::string>{"L2", "S0: ", "3"}));
    }
}

TEST(ChartHelpTagBubble, StackedChartsListEverySerieAndTheirTotal)
{
    auto t = TagProbe::Make(101);
    t->Axes[1]->LabelStyle->Format = " %";
    auto a = SerieOf({1, 2, 5}, "Rent");
    auto b = SerieOf({1, 2, 0}, "Food");
    b->Values[2] = platform::ChartValue();
    auto c = SerieOf({1, 2, 7}, "A much longer title");
    for (const auto &s : {a, b, c})
        t->AddSerie(s);
    a->FillColor = 0x112233;
    RecordingGraphics g;
    t->DrawHelpTag(g, 200, 200, 2, 1);
    EXPECT_EQ(texts(g), (std::vector<std::string>{"L2", "Rent: ", "5 %", "Food: ", " _ ",
                                                  "A much longer title: ", "7 %", "Total: 12 %"}));
    // Five lines of 14; the widest line (21 + 3 characters) sets the width.
    EXPECT_EQ(t->HelpTag2->Buffer->Height(), 5 * 14 + 22 + 6);
    EXPECT_EQ(t->HelpTag2->Buffer->Width(), 24 * 7 + 22);
    // Header bold at 14; titles in their serie's colour, values in the axis colour.
    const auto strings = g.of("string");
    ASSERT_GE(strings.size(), 3u);
    EXPECT_TRUE(strings[0].Bold);
    EXPECT_EQ(strings[0].TextSize, 14);
    EXPECT_FALSE(strings[1].Bold);
    EXPECT_EQ(strings[1].Color, 0x112233u);
    EXPECT_EQ(strings[2].Color, t->Axes[1]->ForeColor);

    // One serie: no total line; 204 and 303 show only the serie under the mouse.
    auto one = TagProbe::Make(301);
    one->SetType(101);
    one->AddSerie(SerieOf({1, 2, 5}, "Rent"));
    RecordingGraphics g1;
    one->DrawHelpTag(g1, 200, 200, 2, 0);
    EXPECT_EQ(texts(g1), (std::vector<std::string>{"L2", "Rent: ", "5"}));
    for (int64_t type : {204, 303}) {
        auto s = TagProbe::Make(type);
        s->AddSerie(SerieOf({1, 2, 5}, "A"));
        s->AddSerie(SerieOf({1, 2, 6}, "B"));
        RecordingGraphics gs;
        s->DrawHelpTag(gs, 200, 200, 2, 0);
        EXPECT_EQ(texts(gs).size(), 3u) << type;
    }
}

TEST(ChartHelpTagBubble, DateLabelsKeptPictureAndPointsOutOfRange)
{
    auto t = TagProbe::Make(200);
    t->Axes[0]->Label = {platform::ChartValue(std::string("2026-03-01 00:00:00"))};
    t->Labels = {"2026-03-01 00:00:00"};
    t->AddSerie(SerieOf({4}, "S"));
    RecordingGraphics g;
    t->DrawHelpTag(g, 200, 200, 0, 0);
    ASSERT_FALSE(texts(g).empty());
    EXPECT_EQ(texts(g)[0], "2026-03-01"); // written by the axis format (empty: the SQL date)

    // Later paints draw the same picture, whatever changed meanwhile.
    t->Series[0]->Title = "Changed";
    g.calls().clear();
    t->DrawHelpTag(g, 210, 200, 0, 0);
    EXPECT_TRUE(texts(g).empty());
    ASSERT_EQ(g.of("picture", "g").size(), 1u);
    EXPECT_EQ(g.of("picture", "g")[0].Args[0], 210 - double(t->HelpTag2->TailX));

    // Indexes the chart does not hold: nothing, and no error.
    for (auto [point, serie] : {std::pair<int64_t, int64_t>{5, 0}, {-1, 0}, {0, 3}, {0, -1}}) {
        auto u = TagProbe::Make(200);
        u->AddSerie(SerieOf({4}, "S"));
        RecordingGraphics gu;
        EXPECT_NO_THROW(u->DrawHelpTag(gu, 200, 200, point, serie));
        EXPECT_FALSE(u->HelpTag2->Buffer);
        EXPECT_TRUE(gu.of("picture").empty());
    }
}

} // namespace
