// The daily balance panel: its points against the test's own walk over the
// fixture rows (sums in cents, days stepped by the standard calendar), the
// opening balances, the failure paths and the hover line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "analysis/ModalDriver.h"
#include "analysis/WindowSTATUSgeneral.h"
#include "chart/ChartDataPoint.h"
#include "platform/db.h"
#include "platform/errors.h"
#include "reports/RapportSaldoVerloop.h"
#include "reports/ReportChartView.h"
#include "reports/ReportFixture.h"
#include "support/Wait.h"

using namespace reportstest;

namespace {

using Point = std::pair<std::string, double>;

// Turns the ISO text into a count of days, so that adding one day crosses month ends, leap days
// and year ends without any clock or time zone. The text is taken to be a real date; the walks
// with a bad date are checked against the failure outcome and never come through here.
std::chrono::sys_days dayOf(const std::string &iso)
{
    int y = 0;
    unsigned m = 0, d = 0;
    std::sscanf(iso.c_str(), "%d-%u-%u", &y, &m, &d);
    return std::chrono::year_month_day{std::chrono::year(y), std::chrono::month(m),
                                       std::chrono::day(d)};
}

// The inverse of dayOf. Month and day are padded to two digits because the result is compared as
// text with the chart's labels: the day after 2023-01-31 must read 2023-02-01.
std::string isoOf(std::chrono::sys_days day)
{
    const std::chrono::year_month_day ymd(day);
    char b[16];
    std::snprintf(b, sizeof b, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()));
    return b;
}

// The balance of a statement at the start of day, from its opening row and
// its bookings between that row's date and the day.
int64_t openingAt(const std::vector<Tx> &rows, const Opening &o, const std::string &day)
{
    // The row's amount holds at the start of its own date, before that day's bookings. When that
    // date is the day asked for, neither branch below applies and the amount is returned as it
    // stands.
    int64_t cents = o.cents;
    for (const Tx &t : rows) {
        if (t.account != o.account || t.sequence != o.sequence)
            continue;
        // Opening row after the day: the bookings in between are already in its amount and are
        // taken out again. With 800.00 on 07-04, a credit of 100.25 on 07-02 and the day 07-01,
        // that gives 80000 - 10025 = 69975 cents. ISO dates sort as text, so plain string
        // comparison is enough.
        if (o.date > day && t.date >= day && t.date < o.date)
            cents -= signedCents(t);
        // Opening row before the day: add what was booked since, from the row's own date up to but
        // not including the day. A booking on the day itself stays out, because the walk adds it
        // as a step of its own.
        if (o.date < day && t.date >= o.date && t.date < day)
            cents += signedCents(t);
    }
    return cents;
}

// One data set with the filter and range to view it under. The same Walk feeds the panel, through
// open, and expectedPoints, so both sides of a comparison start from one input.
struct Walk
{
    std::vector<Tx> rows;
    std::vector<Opening> openings;
    std::vector<std::string> filterAccounts; // empty: every account
    // ISO dates, both inclusive: each gets a point of its own.
    std::string start, end;
};

// What the chart must show: the opening balance of each chosen account from
// the statement of its lowest sequence number, then every calendar day from
// the start to the end, twice on a booking day.
std::vector<Point> expectedPoints(const Walk &w)
{
    std::vector<std::string> accounts = w.filterAccounts;
    // Without a filter the accounts come from the rows, each taken once; a repeat would add its
    // opening balance twice.
    if (accounts.empty())
        for (const Tx &t : w.rows)
            if (std::find(accounts.begin(), accounts.end(), t.account) == accounts.end())
                accounts.push_back(t.account);
    int64_t opening = 0;
    for (const std::string &a : accounts) {
        std::optional<std::pair<int64_t, std::string>> first;
        for (const Tx &t : w.rows)
            if (t.account == a) {
                // Sequence numbers compare as integers, so 9 comes before 10, which text order
                // would reverse; equal numbers fall back on the earlier booking date. Every
                // sequence in a Walk with rows must therefore be numeric, or std::stoll throws.
                const std::pair<int64_t, std::string> key(std::stoll(t.sequence), t.date);
                if (!first || key < *first)
                    first = key;
            }
        // An account without bookings has no first statement and adds nothing, even when it has an
        // opening row: the 777.00 of kC in the cases below must not show up.
        if (!first)
            continue;
        // Only the first statement's opening row counts, since the later ones already contain the
        // bookings before them. In the two-account case this is 50000 - 20075 = 29925 cents; the
        // rows of 1 and 2 cents for the later statements are passed over.
        for (const Opening &o : w.openings)
            if (o.account == a && std::stoll(o.sequence) == first->first) {
                opening += openingAt(w.rows, o, w.start);
                break;
            }
    }
    // The map keeps the days in date order whatever the order of the rows, and nets the bookings
    // of one day into a single step: 150.25 in and 50.25 out become one rise of 100.00.
    std::map<std::string, int64_t> perDay;
    for (const Tx &t : w.rows)
        if (std::find(accounts.begin(), accounts.end(), t.account) != accounts.end())
            perDay[t.date] += signedCents(t);

    // The start date always gets a point with the bare opening balance, also when there are no
    // bookings at all.
    std::vector<Point> points{{w.start, double(opening) / 100}};
    int64_t balance = opening;
    std::chrono::sys_days day = dayOf(w.start);
    for (const auto &[date, cents] : perDay) {
        // Fills the days up to and including the booking day with the old balance; the point after
        // the loop repeats that day with the new one, which draws the step. For a booking on the
        // start date the loop does not run, as the start point already serves as the "before"
        // point. A booking before the start does not run it either and leaves day where it is.
        while (day < dayOf(date)) {
            day += std::chrono::days(1);
            points.emplace_back(isoOf(day), double(balance) / 100);
        }
        balance += cents;
        points.emplace_back(date, double(balance) / 100);
    }
    // Carries the last balance on to the end date. After a booking on the end date nothing is left
    // to fill, so that day is not shown a third time.
    while (day < dayOf(w.end)) {
        day += std::chrono::days(1);
        points.emplace_back(isoOf(day), double(balance) / 100);
    }
    return points;
}

// Runs the real panel on a fixture database. Its input goes through static members of DECLenFUNCT
// and its output is read back from the chart, so each test sets all three statics through openOnly
// or by hand before Open.
class DailyBalanceTest : public ReportTest
{
  protected:
    // Writes the fixture, sets the filter and the range, and opens a panel.
    RapportSaldoVerloop *open(const Walk &w)
    {
        testsupport::StatementDbBuilder db(dataFile());
        write(db, w.rows, w.openings);
        return openOnly(w);
    }
    RapportSaldoVerloop *openOnly(const Walk &w)
    {
        // Open takes no arguments, so filter and dates have to be in place before it is called. An
        // empty account list becomes an empty filter text, not a filter that matches nothing.
        DECLenFUNCT::sMainFilter =
            w.filterAccounts.empty() ? std::string() : filterText(w.filterAccounts);
        DECLenFUNCT::sStartDATE = w.start;
        DECLenFUNCT::sEndDATE = w.end;
        // Replaces the panel of an earlier call, so a pointer returned before is dead from here
        // on. Tests that open several panels must use the newest pointer only.
        panel_ = std::make_unique<RapportSaldoVerloop>();
        panel_->resize(754, 306);
        panel_->Open();
        return panel_.get();
    }
    static std::vector<Point> shown(RapportSaldoVerloop *p)
    {
        const ReportChartView *c = p->ChartView1();
        std::vector<Point> out;
        // A chart without a serie gives no points, so a failed fill shows up as a failed
        // comparison instead of an index out of range.
        if (c->Series.empty())
            return out;
        const auto labels = labelsOf(c->Axes[0]->Label);
        const auto values = valuesOf(*c->Series[0]);
        // Labels and values live in separate lists and belong together by index only. Unequal
        // lengths fail the test, and the pairing below then stops at the shorter list.
        EXPECT_EQ(labels.size(), values.size());
        for (size_t i = 0; i < labels.size() && i < values.size(); ++i)
            out.emplace_back(labels[i], values[i]);
        return out;
    }
    // The chart as an early end leaves it: frozen, without serie or labels.
    static void expectFrozenEmpty(RapportSaldoVerloop *p)
    {
        // Freeze is checked along with the emptiness because a walk without bookings also ends
        // well, with points and an unfrozen chart.
        EXPECT_TRUE(p->ChartView1()->Freeze);
        EXPECT_TRUE(p->ChartView1()->Series.empty());
        EXPECT_TRUE(p->ChartView1()->Axes[0]->Label.empty());
    }
    std::unique_ptr<RapportSaldoVerloop> panel_;
};

TEST_F(DailyBalanceTest, TheEightPointExample)
{
    // The rows are out of date order, and one belongs to kB, which the filter leaves out. For kA
    // the opening 500.00 rises by 150.25 - 50.25 = 100.00 on 01-02 and falls by 30.00 on 01-04 to
    // 570.00.
    const Walk w{{{kA, "1", "2023-01-04", 3000, "DBIT"},
                  {kA, "1", "2023-01-02", 15025, "CRDT"},
                  {kB, "4", "2023-01-03", 99900, "CRDT"},
                  {kA, "1", "2023-01-02", 5025, "DBIT"}},
                 {{kA, "1", "2023-01-01", 50000}, {kB, "4", "2023-01-01", 12300}},
                 {kA},
                 "2023-01-01",
                 "2023-01-06"};
    const std::vector<Point> example = {
        {"2023-01-01", 500.0}, {"2023-01-02", 500.0}, {"2023-01-02", 600.0}, {"2023-01-03", 600.0},
        {"2023-01-04", 600.0}, {"2023-01-04", 570.0}, {"2023-01-05", 570.0}, {"2023-01-06", 570.0}};
    EXPECT_EQ(shown(open(w)), example);
    // Checks the test's own walk against the handwritten points as well, since the cases further
    // on have nothing but that walk to compare with.
    EXPECT_EQ(expectedPoints(w), example);
    EXPECT_TRUE(shown_.messages.empty());
}

TEST_F(DailyBalanceTest, WalksMatchTheirOwnSums)
{
    struct Case
    {
        const char *name;
        Walk walk;
    };
    const std::vector<Case> cases = {
        {"first booking on the start date",
         {{{kA, "1", "2023-03-01", 10025, "CRDT"},
           {kA, "1", "2023-03-03", 50, "DBIT"},
           {kA, "1", "2023-03-01", 2575, "DBIT"}},
          {{kA, "1", "2023-03-01", 100000}},
          {kA},
          "2023-03-01",
          "2023-03-04"}},
        {"two accounts: the opening balances add",
         {{{kA, "1", "2023-05-02", 10025, "CRDT"},
           {kB, "7", "2023-05-03", 20050, "DBIT"},
           {kB, "8", "2023-05-04", 125, "CRDT"},
           {kA, "2", "2023-05-04", 75, "DBIT"}},
          {{kA, "1", "2023-05-01", 50000},
           {kA, "2", "2023-05-04", 1},
           {kB, "7", "2023-05-01", -20075},
           {kB, "8", "2023-05-04", 2}},
          {kA, kB},
          "2023-05-01",
          "2023-05-05"}},
        {"an account without rows adds 0",
         {{{kA, "1", "2023-05-02", 10025, "CRDT"}, {kB, "3", "2023-05-02", 4000, "CRDT"}},
          {{kA, "1", "2023-05-01", 50000}, {kC, "9", "2023-05-01", 77700}},
          {kC, kA},
          "2023-05-01",
          "2023-05-03"}},
        {"without an account filter every account counts",
         {{{kA, "1", "2023-06-02", 10025, "CRDT"},
           {kB, "7", "2023-06-03", 2050, "DBIT", true, 1025},
           {kB, "7", "2023-06-03", 2050, "DBIT", true, 1025},
           {kQuoted, "2", "2023-06-03", 300, "CRDT"}},
          {{kA, "1", "2023-06-01", 50000},
           {kB, "7", "2023-06-01", 25},
           {kQuoted, "2", "2023-06-01", 1000}},
          {},
          "2023-06-01",
          "2023-06-04"}},
        {"an opening row dated after the start is moved back",
         {{{kA, "1", "2023-07-02", 10025, "CRDT"}, {kA, "1", "2023-07-05", 50, "DBIT"}},
          {{kA, "1", "2023-07-04", 80000}},
          {kA},
          "2023-07-01",
          "2023-07-06"}},
        {"the last booking on the end date ends the walk",
         {{{kA, "1", "2023-08-31", 10025, "CRDT"}, {kA, "1", "2023-09-01", 25, "DBIT"}},
          {{kA, "1", "2023-08-30", 100}},
          {kA},
          "2023-08-30",
          "2023-09-01"}},
        {"a quoted account is bound, not pasted",
         {{{kQuoted, "2", "2023-06-03", 300, "CRDT"}, {kA, "1", "2023-06-03", 100, "CRDT"}},
          {{kQuoted, "2", "2023-06-01", 1000}, {kA, "1", "2023-06-01", 5}},
          {kQuoted},
          "2023-06-01",
          "2023-06-04"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The doubles are compared exactly, without a tolerance, so the panel must reach the same
        // value as whole cents divided by 100.
        EXPECT_EQ(shown(open(c.walk)), expectedPoints(c.walk));
    }
    EXPECT_TRUE(shown_.messages.empty());
}

TEST_F(DailyBalanceTest, BookingsBeforeTheStartFollowTheStartPoint)
{
    // No date filter: the range of the chart starts later than the rows.
    const Walk w{{{kA, "1", "2023-01-01", 1000, "CRDT"}, {kA, "1", "2023-01-04", 250, "DBIT"}},
                 {{kA, "1", "2023-01-03", 5000}},
                 {kA},
                 "2023-01-03",
                 "2023-01-05"};
    // Opening 50.00 at the start; the row of 01-01 adds without filled days.
    const std::vector<Point> expected = {{"2023-01-03", 50.0},
                                         {"2023-01-01", 60.0},
                                         {"2023-01-04", 60.0},
                                         {"2023-01-04", 57.5},
                                         {"2023-01-05", 57.5}};
    // The opening row is dated on the start itself, so the earlier booking is not yet part of its
    // 50.00 and is added as a step: 50.00 + 10.00 = 60.00, then 60.00 - 2.50 = 57.50.
    EXPECT_EQ(shown(open(w)), expected);
}

TEST_F(DailyBalanceTest, DaylightSavingChangesNeitherRepeatNorSkipADay)
{
    // In this zone 2023-10-29 lasts 25 hours and 2024-03-31 lasts 23. Stepping local time by 24
    // hours could stay on the first date twice or jump past a midnight at the second. tzset makes
    // the C library take over the new zone.
    setenv("TZ", "Europe/Amsterdam", 1);
    tzset();
    struct Case
    {
        Walk walk;
        std::vector<Point> expected;
    };
    const Case cases[] = {
        {{{{kA, "1", "2023-10-29", 10025, "CRDT"}, {kA, "1", "2023-10-30", 25, "DBIT"}},
          {{kA, "1", "2023-10-28", 1000}},
          {kA},
          "2023-10-28",
          "2023-10-31"},
         {{"2023-10-28", 10.0},
          {"2023-10-29", 10.0},
          {"2023-10-29", 110.25},
          {"2023-10-30", 110.25},
          {"2023-10-30", 110.0},
          {"2023-10-31", 110.0}}},
        {{{{kA, "1", "2024-03-31", 50, "CRDT"}, {kA, "1", "2024-04-01", 150, "DBIT"}},
          {{kA, "1", "2024-03-30", 200}},
          {kA},
          "2024-03-30",
          "2024-04-01"},
         {{"2024-03-30", 2.0},
          {"2024-03-31", 2.0},
          {"2024-03-31", 2.5},
          {"2024-04-01", 2.5},
          {"2024-04-01", 1.0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.walk.start);
        EXPECT_EQ(shown(open(c.walk)), c.expected);
        // The test's own day stepping is held to the same handwritten list, so that a shared
        // mistake cannot pass.
        EXPECT_EQ(expectedPoints(c.walk), c.expected);
    }
}

TEST_F(DailyBalanceTest, WithoutRowsTheWalkRunsFromStartToEnd)
{
    // A far future end date: the walk starts at the start date, not today.
    const Walk w{{}, {}, {kA}, "2098-12-30", "2099-01-02"};
    // No bookings means no first statement and so an opening of 0. The range crosses a year end.
    const std::vector<Point> expected = {
        {"2098-12-30", 0.0}, {"2098-12-31", 0.0}, {"2099-01-01", 0.0}, {"2099-01-02", 0.0}};
    RapportSaldoVerloop *p = open(w);
    EXPECT_EQ(shown(p), expected);
    // An empty result is not a failure: the chart is released, unlike after an early end.
    EXPECT_FALSE(p->ChartView1()->Freeze);

    // Rows outside the filter's dates leave the walk without rows as well.
    const Walk outside{{{kA, "1", "2023-01-02", 10000, "CRDT"}},
                       {{kA, "1", "2023-01-01", 5000}},
                       {kA},
                       "2024-02-28",
                       "2024-03-01"};
    testsupport::StatementDbBuilder db(dataFile());
    write(db, outside.rows, outside.openings);
    // Set by hand because openOnly builds a filter text without dates. With these dates the only
    // booking falls outside, and so does its statement: the points must read 0.0, not the 50.00 of
    // the opening row. The range also runs over the leap day 2024-02-29.
    DECLenFUNCT::sMainFilter = filterText({kA}, "2024-02-28", "2024-03-01");
    DECLenFUNCT::sStartDATE = outside.start;
    DECLenFUNCT::sEndDATE = outside.end;
    RapportSaldoVerloop leap;
    leap.Open();
    EXPECT_EQ(shown(&leap),
              (std::vector<Point>{{"2024-02-28", 0.0}, {"2024-02-29", 0.0}, {"2024-03-01", 0.0}}));
    EXPECT_TRUE(shown_.messages.empty());
}

TEST_F(DailyBalanceTest, TheChartIsSetUpAsAnAreaThatFollowsTheMouse)
{
    RapportSaldoVerloop *p = open({{{kA, "1", "2023-01-02", 100, "CRDT"}},
                                   {{kA, "1", "2023-01-01", 100}},
                                   {kA},
                                   "2023-01-01",
                                   "2023-01-03"});
    const ReportChartView *c = p->ChartView1();
    EXPECT_EQ(c->Type(), 300);
    EXPECT_TRUE(c->FollowValues);
    EXPECT_FALSE(c->Freeze);
    EXPECT_FALSE(c->Animate);
    EXPECT_FALSE(c->CrossesBetweenTickMarks);
    EXPECT_EQ(c->DataLabel, nullptr);
    // An ASSERT, as the lines below index the serie; the same goes for the grid line before it is
    // dereferenced.
    ASSERT_EQ(c->Series.size(), 1u);
    const ChartSerie &s = *c->Series[0];
    EXPECT_EQ(s.FillColor, 0xFF2600u);
    EXPECT_EQ(s.Transparency, 50);
    EXPECT_EQ(s.LineWeight, 3);
    EXPECT_EQ(s.MarkerType, 0);
    EXPECT_EQ(s.Title, "Saldo");
    ASSERT_NE(c->Axes[1]->MajorGridLine, nullptr);
    EXPECT_EQ(c->Axes[1]->MajorGridLine->Width, 1);
    EXPECT_EQ(c->Axes[1]->MajorGridLine->FillColor, 0x000000u);
    EXPECT_TRUE(c->Axes[1]->MajorGridLine->Visible);
    EXPECT_TRUE(c->Axes[1]->LabelIntervalIsAuto);
    // A fixed interval: the value and the switched-off automatic flag are checked together, since
    // either alone would not show that the interval is held.
    EXPECT_EQ(c->Axes[0]->LabelInterval(), 100);
    EXPECT_FALSE(c->Axes[0]->LabelIntervalIsAuto);
    EXPECT_EQ(c->Axes[0]->LabelStyle->Format, "M\n?yyyy");
    EXPECT_EQ(p->LBuitleg()->text().toStdString(), "Verloop saldo over tijd:");
    // The amount line stays empty until a point has been reported.
    EXPECT_TRUE(p->LBwaarde()->text().isEmpty());
}

TEST_F(DailyBalanceTest, AFailedWalkIsReportedAndLeavesTheChartFrozenAndEmpty)
{
    const Walk good{{{kA, "1", "2023-01-02", 100, "CRDT"}},
                    {{kA, "1", "2023-01-01", 100}},
                    {kA},
                    "2023-01-01",
                    "2023-01-03"};
    struct Case
    {
        const char *name;
        // Runs after the fixture is written and before the panel opens. It may damage the database
        // or change the Walk, which it gets by reference so that a new start date reaches
        // openOnly.
        std::function<void(testsupport::StatementDbBuilder &, Walk &)> spoil;
    };
    const Case cases[] = {
        {"the daily query fails",
         [](testsupport::StatementDbBuilder &db, Walk &) {
             ASSERT_TRUE(db.Db().Execute("ALTER TABLE Transactions DROP COLUMN Details"));
         }},
        {"a booking date is no date",
         [](testsupport::StatementDbBuilder &db, Walk &) {
             // Has the shape of a date but names no existing day, so a check of the format alone
             // would let it through.
             ASSERT_TRUE(db.Db().Execute("UPDATE Transactions SET BookgDt = '2023-02-30'"));
         }},
        {"the start date is no date",
         [](testsupport::StatementDbBuilder &, Walk &w) { w.start = "01-01-2023"; }},
        {"an opening balance fails",
         [](testsupport::StatementDbBuilder &db, Walk &) {
             // The bookings can still be read; only the opening balance has nowhere to come from.
             ASSERT_TRUE(db.Db().Execute("DROP TABLE Balansen"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that the count of one below belongs to this case alone.
        shown_.messages.clear();
        Walk w = good;
        {
            // The block closes the builder before the panel opens the file. The panel is then
            // opened with openOnly, because open would write the fixture again after the damage.
            testsupport::StatementDbBuilder db(dataFile());
            write(db, w.rows, w.openings);
            c.spoil(db, w);
        }
        RapportSaldoVerloop *p = openOnly(w);
        ASSERT_EQ(shown_.messages.size(), 1u);
        EXPECT_EQ(shown_.messages[0].text, "Fout opgetreden.");
        expectFrozenEmpty(p);
    }
}

TEST_F(DailyBalanceTest, NoDataSetLeavesTheChartFrozenWithoutAMessage)
{
    // No data.sqlite at all.
    expectFrozenEmpty(openOnly({{}, {}, {}, "2023-01-01", "2023-01-03"}));
    // A statement database without rows and without a date range.
    expectFrozenEmpty(open({{}, {}, {}, "", ""}));
    EXPECT_TRUE(shown_.messages.empty());
}

TEST_F(DailyBalanceTest, TheHoverLineShowsTheDoubleInTheUsersSeparators)
{
    // The balance goes from 0.00 to -1234.50 on 01-04 and to -1234.50 + 1235802.39 = 1234567.89 on
    // 01-05, which covers a negative amount, a zero and one with two thousands separators.
    RapportSaldoVerloop *p =
        open({{{kA, "1", "2023-01-04", 123450, "DBIT"}, {kA, "1", "2023-01-05", 123580239, "CRDT"}},
              {{kA, "1", "2023-01-03", 0}},
              {kA},
              "2023-01-03",
              "2023-01-05"});
    // Points: 01-03, 01-04 (before), 01-04 (after), 01-05 (before), 01-05 (after).
    const auto serie = p->ChartView1()->Series.at(0);
    ASSERT_EQ(serie->Count(), 5);
    struct Case
    {
        QLocale locale;
        int64_t index;
        std::string label;
        std::string text;
    };
    // Indexes 1 and 2 carry the same label but different balances, so the amount has to be looked
    // up by index and not by date.
    const Case cases[] = {
        {QLocale(QLocale::Dutch, QLocale::Netherlands), 2, "2023-01-04",
         "Saldo op 2023-01-04 is : -1.234,50"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 2, "2023-01-04",
         "Saldo op 2023-01-04 is : -1,234.50"},
        {QLocale(QLocale::Dutch, QLocale::Netherlands), 1, "2023-01-04",
         "Saldo op 2023-01-04 is : 0,00"},
        // The point's single-precision copy would read 1.234.567,88.
        {QLocale(QLocale::Dutch, QLocale::Netherlands), 4, "2023-01-05",
         "Saldo op 2023-01-05 is : 1.234.567,89"},
    };
    for (const Case &c : cases) {
        QLocale::setDefault(c.locale);
        // Near 1.2 million a float can only hold steps of 0.125, so 1234567.89 becomes
        // 1234567.875. The handler must therefore read the serie's double and not the value
        // carried by the point.
        const float single = float(serie->Values[size_t(c.index)].ToDouble());
        p->ChartView1_ClosestDataPointChanged(
            std::make_shared<ChartDataPoint>(serie, c.index, c.label, single));
        EXPECT_EQ(p->LBwaarde()->text().toStdString(), c.text);
    }
    // No point: the line keeps its text.
    p->ChartView1_ClosestDataPointChanged(nullptr);
    EXPECT_EQ(p->LBwaarde()->text().toStdString(), cases[3].text);
}

TEST_F(DailyBalanceTest, MovingTheMouseShowsTheBalanceOfTheNearestDay)
{
    RapportSaldoVerloop *p =
        open({{{kA, "1", "2023-01-04", 123450, "DBIT"}, {kA, "1", "2023-01-06", 123580239, "CRDT"}},
              {{kA, "1", "2023-01-01", 2500}},
              {kA},
              "2023-01-01",
              "2023-01-09"});
    // The expected text below is built with Dutch separators, so the panel has to format with them
    // too.
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    p->resize(754, 306);
    p->show();
    ReportChartView *chart = p->ChartView1();
    // The mouse positions below depend on the chart's real size, so it has to be on screen first.
    ASSERT_TRUE(testsupport::WaitUntil([chart] { return chart->isVisible(); }));
    testsupport::PumpEvents(50);
    const auto serie = chart->Series.at(0);
    // What the panel shows for each point the chart reports, worked out here.
    std::vector<std::string> expected, seen;
    // Connected after the panel was opened. Qt calls directly connected handlers in the order of
    // connection, so the panel's own handler has already updated the line when this one reads it.
    QObject::connect(chart, &ChartView::ClosestDataPointChanged,
                     [&](const std::shared_ptr<ChartDataPoint> &point) {
                         // The panel keeps its text when there is no point, so neither list gets
                         // an entry.
                         if (!point)
                             return;
                         char amount[64];
                         std::snprintf(amount, sizeof amount, "%.2f",
                                       serie->Values.at(size_t(point->Index)).ToDouble());
                         std::string nl = amount;
                         for (char &c : nl)
                             c = c == '.' ? ',' : c;
                         // Thousands: 1234567,89 -> 1.234.567,89.
                         const size_t comma = nl.find(',');
                         // Works from the comma to the left, so an insertion does not shift the
                         // positions still to come. The bound keeps a separator from landing at
                         // the front or right after the sign: -1209,50 becomes -1.209,50, while
                         // -209,50 stays as it is.
                         for (int i = int(comma) - 3; i > (nl[0] == '-' ? 1 : 0); i -= 3)
                             nl.insert(size_t(i), ".");
                         expected.push_back("Saldo op " + point->Label + " is : " + nl);
                         seen.push_back(p->LBwaarde()->text().toStdString());
                     });
    // Sweeps the full width at half height in steps of 7 pixels. sendEvent delivers at once, so
    // each move is handled before the next is made.
    for (int x = 0; x < chart->width(); x += 7) {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, chart->height() / 2),
                      chart->mapToGlobal(QPointF(x, chart->height() / 2)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(chart, &e);
    }
    // Two empty lists would be equal, so the comparison only means something once enough points
    // were reported.
    ASSERT_GE(seen.size(), 5u) << "the chart reported too few points";
    EXPECT_EQ(seen, expected);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Saldo op 2023-01-09 is : 1.234.592,89"),
              seen.end());
}

TEST_F(DailyBalanceTest, AShortFillOpensNoStatusWindowALongOneShowsItWithCancel)
{
    const Walk w{{{kA, "1", "2023-01-02", 100, "CRDT"}},
                 {{kA, "1", "2023-01-01", 100}},
                 {kA},
                 "2023-01-01",
                 "2023-01-03"};
    // A known caption, set before the window is made, to recognise on its button further on.
    DECLenFUNCT::sTeksten[207] = "Annuleren";
    RapportSaldoVerloop *p = open(w);
    EXPECT_EQ(shown(p), expectedPoints(w));
    const WindowSTATUSgeneral *quiet = WindowSTATUSgeneral::Existing();
    // A status window object may exist after a short fill, but then it must be hidden and without
    // a Cancel button.
    EXPECT_TRUE(!quiet || (!quiet->isVisible() && !quiet->PushButton1()));
    testsupport::PumpEvents(20);

    // Another connection holds the file: the fill outlasts the wait and its
    // window comes, whose Cancel leaves the chart frozen and empty.
    std::atomic<bool> locked{false}, done{false};
    std::atomic<WindowSTATUSgeneral *> cancelled{nullptr};
    std::thread holder([&] {
        // A connection of its own on another thread: the lock must be held by someone other than
        // the panel, whose fill keeps this thread's caller busy.
        platform::Database db(dataFile());
        if (!db.Connect() || !db.Execute("BEGIN EXCLUSIVE"))
            return;
        locked = true;
        // Holds the lock until Cancel has been seen by the window, so the fill cannot finish
        // first. The done flag is the second way out, for when no window ever came.
        while (!done && !(cancelled.load() && cancelled.load()->StopRequested()))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        db.Execute("COMMIT");
    });
    // The panel may only open once the lock is really held; otherwise the fill could be over
    // before any window is due.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return locked.load(); }, 10000));
    std::string cancelText;
    // Arranged beforehand, because openOnly does not return until the fill has ended and the click
    // has to happen during that call.
    analysistest::WhenModal<WindowSTATUSgeneral>([&](WindowSTATUSgeneral *s) {
        cancelText = s->PushButton1()->text().toStdString();
        // Published before the click, so the holder can watch this window for the stop request.
        cancelled = s;
        s->PushButton1()->click();
    });
    p = openOnly(w);
    done = true;
    // Joined while the atomics and the callback's variables still exist, as the thread uses them
    // by reference.
    holder.join();
    EXPECT_EQ(cancelText, "Annuleren");
    expectFrozenEmpty(p);
    // Cancelling is the user's own choice and is not reported as an error.
    EXPECT_TRUE(shown_.messages.empty());
}

} // namespace
