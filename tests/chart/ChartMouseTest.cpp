// The pointer over a chart without a window: value following, the hover
// search with its help-tag states, the mouse exit and the click selection
// of pie slices, each on hand-set plot geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "ChartProbe.h"

namespace {

// Opens up the members the tests inspect and records the chart's events in order, so that a test
// can see what was raised and what was repainted before it.
class MouseProbe : public ChartProbe
{
  public:
    using ChartCore::Labels;
    using ChartCore::LastDataPoint;
    using ChartCore::SelectedSlice;

    struct Closest
    {
        // Null when the event says that no point is followed any more.
        std::shared_ptr<ChartDataPoint> point;
        // The refresh count at the moment of the event, which shows whether the repaint or the
        // event came first.
        int refreshesBefore;
    };
    std::vector<Closest> closest;
    // One entry per MouseMove event: x, y and the index of the point.
    std::vector<std::array<int64_t, 3>> moves;

    // A line chart laid out by hand: plot at (20, 30), 400 by 200, categories
    // 40 pixels apart, one pixel per unit of the value axis.
    static std::unique_ptr<MouseProbe> Make(int64_t type = 200)
    {
        // The plot starts at (20, 30) in the window, so tests write positions as 20 + x and 30 + y
        // to speak in plot coordinates.
        auto p = std::make_unique<MouseProbe>();
        p->SetLocale(std::make_shared<platform::Locale>("en_US"));
        p->Open();
        p->SetType(type);
        p->Plot->Left = 20;
        p->Plot->Top = 30;
        p->Plot->Width = 400;
        p->Plot->Height = 200;
        p->Axes[0]->UnitWidth = 40;
        p->Axes[1]->UnitWidth = 20;
        for (int i = 0; i < 10; ++i)
            p->Labels.push_back("L" + std::to_string(i));
        return p;
    }
    // Names the serie by its position, S0 for the first, and returns it so that a test can set its
    // drawn points.
    std::shared_ptr<ChartSerie> Add(std::initializer_list<double> values)
    {
        auto s = SerieOf(values, "S" + std::to_string(Series.size()));
        AddSerie(s);
        return s;
    }

  protected:
    void RaiseClosestDataPointChanged(const std::shared_ptr<ChartDataPoint> &p) override
    {
        closest.push_back({p, refreshes});
    }
    void RaiseMouseMove(int64_t x, int64_t y, int64_t v) override { moves.push_back({x, y, v}); }
};

// Positions on one row, 40 apart like the categories, so that point i lies exactly on category i.
std::vector<ChartXY> column(int64_t y, size_t n = 10)
{
    std::vector<ChartXY> pts;
    for (size_t i = 0; i < n; ++i)
        pts.push_back({int64_t(i) * 40, y});
    return pts;
}

TEST(ChartValueFollowing, CategoryFromTheXPositionAlone)
{
    struct Case
    {
        // px and py are plot coordinates, k is the expected category and n the expected index
        // among the drawn points. They differ when Precision skips categories.
        int64_t px, py, precision, k, n;
    } cases[] = {
        {59, 10, 1, 1, 1},  // 1.475 rounds down
        {61, 10, 1, 2, 2},  // 1.525 rounds up
        {0, -500, 1, 0, 0}, // far above the plot still follows
        {61, 900, 1, 2, 2}, // far below
        {400, 10, 1, 9, 9}, // the right edge, capped at the last label
        {100, 10, 2, 2, 1}, // 1.25 steps of two categories: category 2, point 1
        {170, 10, 2, 4, 2}, // 2.125 steps
    };
    for (const auto &c : cases) {
        auto m = MouseProbe::Make();
        m->Add({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        m->Precision = c.precision;
        m->FollowValues = true;
        // The category is the rounded number of steps times Precision: 170 / (40 * 2) = 2.125
        // gives point 2 and category 4. At 400 the result 10 is capped at 9.
        m->Event_MouseMove(20 + c.px, 30 + c.py);
        ASSERT_EQ(m->closest.size(), 1u) << c.px;
        const auto &p = m->closest[0].point;
        ASSERT_TRUE(p) << c.px;
        EXPECT_EQ(p->Index, c.n) << c.px;
        EXPECT_EQ(p->Label, "L" + std::to_string(c.k)) << c.px;
        // The serie holds 0 to 9, so the value proves that category k was read and not position n.
        EXPECT_EQ(p->Value, float(c.k)) << c.px;
        EXPECT_EQ(p->Serie, m->Series[0]);
        EXPECT_EQ(m->LastDataPoint, p);
        // The repaint comes before the owner hears of the point.
        EXPECT_EQ(m->closest[0].refreshesBefore, 1);
    }
}

TEST(ChartValueFollowing, BesideThePlotOneNilThenNothingAndNothingWithinACategory)
{
    auto m = MouseProbe::Make();
    m->Add({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    m->FollowValues = true;
    // 400 / 40 = 10 is capped to category 9, which gives the first event.
    m->Event_MouseMove(20 + 400, 40); // on the right edge: inside
    // 2.125 steps, category 2: the second event. The next two moves, 1.875 and 2.25 steps, round
    // to 2 as well and stay silent.
    m->Event_MouseMove(20 + 85, 40);
    m->Event_MouseMove(20 + 75, 60); // same category
    m->Event_MouseMove(20 + 90, 10);
    ASSERT_EQ(m->closest.size(), 2u);
    EXPECT_EQ(m->refreshes, 2);
    m->Event_MouseMove(20 + 401, 40); // one pixel further: beside
    ASSERT_EQ(m->closest.size(), 3u);
    EXPECT_FALSE(m->closest[2].point);
    EXPECT_FALSE(m->LastDataPoint);
    // Nothing is followed any more, so further moves beside the plot, on the right or one pixel to
    // the left, raise no event and cause no repaint.
    m->Event_MouseMove(20 + 450, 40);
    m->Event_MouseMove(19, 40);
    EXPECT_EQ(m->closest.size(), 3u);
    EXPECT_EQ(m->refreshes, 3);
}

TEST(ChartValueFollowing, SeveralSeriesTheVerticallyNearestDrawnPointWins)
{
    // Swaps which serie is nearer, so that the order of the series cannot decide the outcome.
    for (bool nearFirst : {false, true}) {
        auto m = MouseProbe::Make();
        auto a = m->Add({1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        auto b = m->Add({2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
        auto mark = m->Add({3, 3, 3, 3, 3, 3, 3, 3, 3, 3});
        // Its distance is 0 against 3 and 12 for the others, so it would win if mark lines took
        // part.
        mark->MarkLine = true;
        mark->mPts = column(100); // right under the pointer, but a mark line
        (nearFirst ? a : b)->mPts = column(100 - 3);
        (nearFirst ? b : a)->mPts = column(100 + 12);
        m->FollowValues = true;
        m->Event_MouseMove(20 + 80, 30 + 100);
        ASSERT_EQ(m->closest.size(), 1u);
        ASSERT_TRUE(m->closest[0].point);
        EXPECT_EQ(m->closest[0].point->Serie, nearFirst ? a : b);
        // All values of one serie are equal, so the value also tells which serie was read.
        EXPECT_EQ(m->closest[0].point->Value, nearFirst ? 1.0f : 2.0f);
    }
}

TEST(ChartValueFollowing, NoCandidateGivesNil)
{
    // Each case first follows a point, then moves to a place with no point.
    struct Case
    {
        const char *name;
        // Changes the chart between the two moves, so that the second one finds no point.
        std::function<void(MouseProbe &)> spoil;
    } cases[] = {
        {"two column series record no positions",
         [](MouseProbe &m) {
             for (auto &s : m.Series)
                 s->mPts.clear();
         }},
        {"a nil position",
         [](MouseProbe &m) {
             for (auto &s : m.Series)
                 s->mPts[2].Nil = true;
         }},
        {"no value at k",
         [](MouseProbe &m) {
             for (auto &s : m.Series)
                 s->Values[2] = platform::ChartValue();
         }},
        {"values end before k",
         [](MouseProbe &m) {
             for (auto &s : m.Series)
                 s->Values.resize(2);
         }},
        {"no labels", [](MouseProbe &m) { m.Labels.clear(); }},
        {"unit width 0", [](MouseProbe &m) { m.Axes[0]->UnitWidth = 0; }},
        {"unit width NaN",
         [](MouseProbe &m) { m.Axes[0]->UnitWidth = std::numeric_limits<double>::quiet_NaN(); }},
        {"unit width infinite",
         [](MouseProbe &m) { m.Axes[0]->UnitWidth = std::numeric_limits<double>::infinity(); }},
        {"precision 0", [](MouseProbe &m) { m.Precision = 0; }},
    };
    for (const auto &c : cases) {
        // One serie is followed from its values alone, while two need drawn positions to choose
        // between them. Both ways must end in nil.
        for (size_t series : {size_t(1), size_t(2)}) {
            auto m = MouseProbe::Make();
            for (size_t i = 0; i < series; ++i)
                m->Add({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})->mPts = column(50);
            m->FollowValues = true;
            // Category 1, which must be followed first: nil is only told when a point was followed
            // before.
            m->Event_MouseMove(20 + 40, 80);
            ASSERT_TRUE(m->LastDataPoint) << c.name;
            c.spoil(*m);
            // With a single serie this case would still find a point, so the checks below do not
            // apply to it.
            if (std::string(c.name).rfind("two column", 0) == 0 && series == 1)
                continue; // one serie needs no positions
            if (std::string(c.name) == "a nil position" && series == 1)
                continue;
            // Category 2, the index the cases above spoil. A width or precision that cannot be
            // divided by must give nil as well, without an exception.
            EXPECT_NO_THROW(m->Event_MouseMove(20 + 80, 80)) << c.name;
            ASSERT_EQ(m->closest.size(), 2u) << c.name << " " << series;
            EXPECT_FALSE(m->closest[1].point) << c.name;
            EXPECT_FALSE(m->LastDataPoint) << c.name;
        }
    }
}

// The types listed here must leave all pointer state alone, inside the plot and far outside it,
// with value following on or off.
TEST(ChartMouse, PieRadarAndTreeMapIgnoreThePointer)
{
    for (int64_t type : {800, 801, 810, 900, 1000}) {
        for (bool follow : {false, true}) {
            auto m = MouseProbe::Make(type);
            auto s = m->Add({1, 2, 3});
            s->mPts = column(50, 3);
            m->FollowValues = follow;
            m->FollowMouse = true;
            // A marker value: an ordinary miss would reset it to -1, so 7 shows that the hover
            // search did not run at all.
            m->HelpTag2->Serie = 7;
            m->Event_MouseMove(20 + 40, 80);
            m->Event_MouseMove(5000, 5000);
            EXPECT_TRUE(m->closest.empty());
            EXPECT_TRUE(m->moves.empty());
            EXPECT_EQ(m->refreshes, 0);
            EXPECT_EQ(m->HelpTag2->Serie, 7);
            EXPECT_FALSE(m->HelpTagVisible);
        }
    }
}

TEST(ChartMouse, ExitForgetsTheFollowedPointWithOneDeferredRepaint)
{
    auto m = MouseProbe::Make();
    m->Add({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    m->FollowValues = true;
    m->Event_MouseMove(60, 50);
    ASSERT_TRUE(m->LastDataPoint);
    m->HelpTagVisible = true;
    m->Event_MouseExit();
    EXPECT_FALSE(m->LastDataPoint);
    // The exit invalidates instead of refreshing at once. A second exit has nothing to forget and
    // requests nothing.
    EXPECT_EQ(m->invalidations, 1);
    EXPECT_EQ(m->closest.size(), 1u); // no event for the exit
    EXPECT_TRUE(m->HelpTagVisible);   // the help tag is left alone
    m->Event_MouseExit();
    EXPECT_EQ(m->invalidations, 1);
}

TEST(ChartHover, ToleranceAroundADrawnPoint)
{
    // A point at (100, 50); half a value unit (20 / 1 / 2) either side, and
    // the marker size 9 above and below.
    struct Case
    {
        int64_t px, py;
        bool hit;
    } cases[] = {{100, 41, true},  {100, 59, true}, {100, 50, true},
                 {90, 50, true},   {110, 59, true}, {100, 40, false},
                 {100, 60, false}, {89, 50, false}, {111, 50, false}};
    // The bounds are inclusive: 90 to 110 across and 41 to 59 down still hit, one pixel more
    // misses.
    for (const auto &c : cases) {
        auto m = MouseProbe::Make();
        m->Add({1})->mPts = {{100, 50}};
        m->Add({1}); // a last serie without points, so a miss ends idle
        m->Event_MouseMove(20 + c.px, 30 + c.py);
        EXPECT_EQ(m->HelpTagVisible, c.hit) << c.px << "," << c.py;
        EXPECT_EQ(m->HelpTag2->Serie, c.hit ? 0 : -1) << c.px << "," << c.py;
        // Value holds the index of the point, not its number: the serie's value is 1, yet a hit
        // gives 0.
        EXPECT_EQ(m->HelpTag2->Value, c.hit ? 0 : -1);
        EXPECT_EQ(m->HelpTagTimer->Enabled(), c.hit);
    }
    // A larger marker widens the vertical tolerance; a secondary serie
    // without its own axis is measured on the value axis.
    auto m = MouseProbe::Make();
    auto s = m->Add({1});
    s->mPts = {{100, 50}};
    // The press of the pointer is 15 rows below the point, outside the default 9 and just inside
    // this size.
    s->MarkerSize = 15;
    s->SecondaryAxis = true;
    m->Add({1});
    EXPECT_NO_THROW(m->Event_MouseMove(20 + 110, 30 + 65));
    EXPECT_TRUE(m->HelpTagVisible);
}

TEST(ChartHover, FirstHorizontalMatchDecidesPerSerie)
{
    auto m = MouseProbe::Make();
    m->FollowMouse = true;
    auto a = m->Add({1, 1});
    auto b = m->Add({1, 1});
    // The nil point at the start is passed over. The next one matches in x but lies 100 rows away,
    // and that settles this serie, although the third point would be a perfect hit.
    a->mPts = {{ChartXY{0, 0, true}}, {100, 150}, {100, 50}}; // only the first match counts
    b->mPts = {{300, 50}, {100, 52}};
    m->Event_MouseMove(20 + 100, 30 + 50);
    EXPECT_EQ(m->HelpTag2->Serie, 1);
    EXPECT_EQ(m->HelpTag2->Value, 1);
    ASSERT_EQ(m->moves.size(), 1u);
    // The event carries plot coordinates, with the left and top of the plot already taken off, and
    // the index within the serie that was hit.
    EXPECT_EQ(m->moves[0], (std::array<int64_t, 3>{100, 50, 1}));
    EXPECT_EQ(m->refreshes, 1);

    // A horizontal match without a vertical one on the last serie ends the
    // search: MouseMove with its index, help-tag state untouched.
    b->mPts = {{300, 50}, {100, 120}};
    m->Event_MouseMove(20 + 100, 30 + 50);
    EXPECT_EQ(m->HelpTag2->Serie, 1);
    EXPECT_TRUE(m->HelpTagVisible);
    ASSERT_EQ(m->moves.size(), 2u);
    EXPECT_EQ(m->moves[1][2], 1);

    // No match at all: idle flags and no MouseMove.
    m->Event_MouseMove(20 + 200, 30 + 50);
    EXPECT_EQ(m->HelpTag2->Serie, -1);
    EXPECT_EQ(m->HelpTag2->Value, -1);
    EXPECT_FALSE(m->HelpTagVisible);
    EXPECT_EQ(m->moves.size(), 2u);
    EXPECT_EQ(m->refreshes, 2);
}

// Walks the help tag through its states by moving the pointer and firing the timer by hand. The
// period tells the states apart: 500 while idle or armed, 5000 while shown, 10 while hiding. The
// order of the steps matters, since each row starts from the state the one before it left.
TEST(ChartHover, HelpTagStatesRowByRow)
{
    auto m = MouseProbe::Make();
    m->Add({1})->mPts = {{100, 50}};
    m->Add({1})->mPts = {{200, 50}};
    ChartTimer &t = *m->HelpTagTimer;
    // Three moves: onto the point of serie 0, between both points, and level in x with the last
    // serie's point but 70 rows below it.
    auto hit = [&] { m->Event_MouseMove(20 + 100, 30 + 50); };
    auto miss = [&] { m->Event_MouseMove(20 + 150, 30 + 50); };
    auto horizontalOnLast = [&] { m->Event_MouseMove(20 + 200, 30 + 120); };
    struct State
    {
        // visible is whether the tag is drawn, wanted whether the pointer asks for it, on whether
        // the timer runs. While the tag is armed or hiding the first two differ.
        bool visible, wanted, on;
        int64_t period;
    };
    auto state = [&] {
        return State{m->HelpTag2->Visible, m->HelpTagVisible, t.Enabled(), t.Period()};
    };
    auto expect = [&](State s, const char *row) {
        const State now = state();
        EXPECT_EQ(now.visible, s.visible) << row;
        EXPECT_EQ(now.wanted, s.wanted) << row;
        EXPECT_EQ(now.on, s.on) << row;
        EXPECT_EQ(now.period, s.period) << row;
    };
    expect({false, false, false, 500}, "idle after opening");
    hit();
    expect({false, true, true, 500}, "hit from idle: armed");
    horizontalOnLast();
    expect({false, true, true, 500}, "horizontal-only on the last serie: no change");
    miss();
    expect({false, false, true, 500}, "miss from armed: idle flags, timer left on");
    // Stands for the timer running out, so the test need not wait. Nothing is shown or wanted
    // here, but the tick still repaints and switches the timer off.
    t.Fire();
    expect({false, false, false, 500}, "leftover armed timer: hide branch");
    EXPECT_EQ(m->refreshes, 1);
    hit();
    // An old picture of the tag, which has to be dropped when the tag is shown so that it is not
    // drawn again.
    m->HelpTag2->Buffer = std::shared_ptr<platform::GraphicsPicture>(m->metrics->NewPicture(2, 2));
    t.Fire();
    expect({true, true, true, 5000}, "tick while armed: shown");
    EXPECT_FALSE(m->HelpTag2->Buffer);
    EXPECT_EQ(m->refreshes, 2);
    hit();
    expect({true, true, true, 10}, "move onto the point while shown: hiding, wanted again");
    miss();
    expect({true, false, true, 10}, "miss while hiding");
    // The tag goes away although it was wanted a moment before; the tick while hiding always ends
    // in idle.
    t.Fire();
    expect({false, false, false, 500}, "tick while hiding: idle");
    EXPECT_EQ(m->refreshes, 3);
    hit();
    t.Fire();
    expect({true, true, true, 5000}, "shown again only after a new hit and a tick");
    t.Fire();
    expect({false, false, false, 500}, "5000 ms later: hidden");
}

// ---- Click selection ----

struct Pie
{
    std::unique_ptr<MouseProbe> m;
    // Press at plot coordinates.
    bool press(double px, double py)
    {
        // Adds the plot's offset, so that -5 across becomes window position 15, left of the plot.
        return m->Event_MouseDown(20 + int64_t(px), 30 + int64_t(py));
    }
};

// Three slices of a pie 200 across centred on (150, 100): 0 from 3 to 7
// o'clock, 1 from 7 to 11, 2 from 11 to 3.
Pie threeSlices(int64_t type = 800)
{
    Pie p{MouseProbe::Make(type)};
    p.m->EnableSelection = true;
    // Radius holds the full width of the pie: a press 101 pixels from the centre already misses.
    p.m->Plot->Radius = 200;
    const double third = 2 * std::numbers::pi / 3;
    // Angles run clockwise from 3 o'clock, because rows count downwards. The sectors are equal
    // although the values are 10, 20 and 30, so the hit test can only go by the stored angles.
    for (int i = 0; i < 3; ++i) {
        auto s = p.m->Add({10.0 * (i + 1)});
        s->mPts = {{150, 100}};
        s->mStartAngles = {third * i};
        s->mArcAngles = {third};
    }
    return p;
}

TEST(ChartPieSelection, PressesToggleTheSliceUnderThem)
{
    auto p = threeSlices();
    // Straight left is 180 degrees, within slice 1, which runs from 120 to 240.
    EXPECT_TRUE(p.press(150 - 40, 100)); // 9 o'clock: slice 1
    ASSERT_EQ(p.m->SelectedSlice.size(), 3u);
    EXPECT_TRUE(p.m->SelectedSlice[1]);
    ASSERT_EQ(p.m->closest.size(), 1u);
    const auto pt = p.m->closest[0].point;
    ASSERT_TRUE(pt);
    EXPECT_EQ(pt->Serie, p.m->Series[1]);
    // For a pie the index is the number of the slice, and the value is that of the slice's own
    // serie.
    EXPECT_EQ(pt->Index, 1);
    EXPECT_EQ(pt->Label, "");
    EXPECT_EQ(pt->Value, 20.0f);
    EXPECT_TRUE(pt->Selected);
    EXPECT_EQ(pt->FillColor, kChartNoColor);
    EXPECT_EQ(p.m->LastDataPoint, pt);
    EXPECT_EQ(p.m->invalidations, 1);
    EXPECT_TRUE(p.m->FullRefresh);

    // The same press again takes the selection back, and the owner is told with Selected false.
    EXPECT_TRUE(p.press(150 - 40, 100));
    EXPECT_FALSE(p.m->SelectedSlice[1]);
    EXPECT_FALSE(p.m->closest[1].point->Selected);

    EXPECT_TRUE(p.press(150 + 50, 100 + 20)); // slice 0
    EXPECT_TRUE(p.press(150 - 40, 100));      // slice 1
    // 20 across and 60 up is about 288 degrees, in slice 2. Slices 0 and 1 stay selected, as a
    // press changes only the slice under it.
    EXPECT_TRUE(p.press(150 + 20, 100 - 60)); // slice 2
    EXPECT_EQ(p.m->SelectedSlice, (std::vector<bool>{true, true, true}));
    // The centre, inside a doughnut's hole: the slice whose sector holds it.
    p.m->DoughnutRadius = 0.5;
    // 3 across and 1 down is about 18 degrees, slice 0, which was selected and is now released.
    // The hole does not keep the press out.
    EXPECT_TRUE(p.press(150 + 3, 100 + 1));
    EXPECT_FALSE(p.m->SelectedSlice[0]);
}

TEST(ChartPieSelection, PressesThatSelectNothing)
{
    struct Case
    {
        const char *name;
        // Changes one thing about the pie. The press at (110, 100) would select slice 1 without
        // it.
        std::function<void(Pie &)> setup;
        double px, py;
    } cases[] = {
        {"column chart", [](Pie &p) { p.m->SetType(100); }, 110, 100},
        {"selection off", [](Pie &p) { p.m->EnableSelection = false; }, 110, 100},
        {"inside the plot, outside the pie", [](Pie &) {}, 150 + 101, 100},
        {"no series", [](Pie &p) { p.m->Series.clear(); }, 110, 100},
        {"left of the plot",
         [](Pie &p) {
             // The pie is moved to the corner of the plot, so the press lies only 5 pixels from
             // its centre. Just the plot's edge can turn it away.
             for (auto &s : p.m->Series)
                 s->mPts = {{0, 0}};
         },
         -5, 0},
        {"above the plot",
         [](Pie &p) {
             for (auto &s : p.m->Series)
                 s->mPts = {{0, 0}};
         },
         0, -5},
        {"slice of sweep 0 and slices without geometry",
         [](Pie &p) {
             // The slice under the press has no sweep, and the other two lack their centre or
             // their start angle. Each list may be empty and has to be checked before it is read.
             p.m->Series[1]->mArcAngles = {0};
             p.m->Series[0]->mPts.clear();
             p.m->Series[2]->mStartAngles.clear();
         },
         110, 100},
    };
    for (const auto &c : cases) {
        auto p = threeSlices();
        c.setup(p);
        EXPECT_FALSE(p.press(c.px, c.py)) << c.name;
        EXPECT_TRUE(p.m->closest.empty()) << c.name;
        EXPECT_FALSE(p.m->LastDataPoint) << c.name;
        EXPECT_EQ(p.m->invalidations, 0) << c.name;
        // The list may be empty or filled by then; either way nothing in it may be selected.
        for (bool b : p.m->SelectedSlice)
            EXPECT_FALSE(b) << c.name;
    }
}

TEST(ChartPieSelection, OneSerieOverlapsFreezeAndAShortSelectionList)
{
    // One serie: one full-circle slice.
    auto one = threeSlices();
    one.m->Series.resize(1);
    one.m->Series[0]->mArcAngles = {2 * std::numbers::pi};
    // About 92 pixels from the centre, within the 100 that the pie reaches. With a full circle the
    // direction does not matter.
    EXPECT_TRUE(one.press(150 + 60, 100 - 70));
    EXPECT_EQ(one.m->SelectedSlice[0], true);
    EXPECT_EQ(one.m->closest[0].point->Serie, one.m->Series[0]);
    EXPECT_EQ(one.m->closest[0].point->Value, 10.0f);

    // Two sectors over the press: the lower slice wins.
    auto both = threeSlices();
    // Slice 1 now covers the same sector as slice 0, so both hold the press.
    both.m->Series[1]->mStartAngles = {0};
    EXPECT_TRUE(both.press(150 + 50, 100 + 20));
    EXPECT_TRUE(both.m->SelectedSlice[0]);
    EXPECT_FALSE(both.m->SelectedSlice[1]);

    // A serie added after the paint: the list grows, its empty slice is skipped.
    auto grown = threeSlices();
    grown.m->Add({5});
    // One entry for four series: it has to grow to four before slice 1 is toggled, with the new
    // entries starting unselected.
    grown.m->SelectedSlice = {false};
    EXPECT_TRUE(grown.press(150 - 40, 100));
    EXPECT_EQ(grown.m->SelectedSlice, (std::vector<bool>{false, true, false, false}));

    // Frozen: toggled and told, only marked for repainting.
    auto frozen = threeSlices();
    frozen.m->Freeze = true;
    EXPECT_TRUE(frozen.press(150 - 40, 100));
    EXPECT_TRUE(frozen.m->SelectedSlice[1]);
    EXPECT_EQ(frozen.m->closest.size(), 1u);
    // Freeze holds back the repaint request but not the selection or its event. FullRefresh keeps
    // the need for a repaint.
    EXPECT_EQ(frozen.m->invalidations, 0);
    EXPECT_TRUE(frozen.m->FullRefresh);

    // Start angles past a full turn name the same directions.
    auto turned = threeSlices();
    // Two full turns on top: slice 1 starts at 840 degrees, which is 120 again, so the press at
    // 180 must still find it.
    for (auto &s : turned.m->Series)
        s->mStartAngles[0] += 4 * std::numbers::pi;
    EXPECT_TRUE(turned.press(150 - 40, 100));
    EXPECT_TRUE(turned.m->SelectedSlice[1]);
}

} // namespace
