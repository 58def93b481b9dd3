// The credits-and-debits panel: the year pop-up under the main filter, the
// twelve month slots against the test's own sums in cents, the chart's look,
// the value labels and the hover value.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <array>
#include <memory>

#include "chart/ChartDataPoint.h"
#include "reports/RapportBijAF.h"
#include "reports/ReportChartView.h"
#include "reports/ReportFixture.h"

using namespace reportstest;

namespace {

// The tests work out in whole cents what each month of a year should show, and compare that with
// the chart of a panel filled from the same rows. open writes the rows and hands over to openOnly,
// which sets the main filter, makes the panel and calls its Open. A test then picks years in the
// pop-up PMjaar, and expectTotals compares month texts and both series. Tests with no database, or
// a damaged one, call openOnly directly. The filter is a static field, so openOnly sets it each
// time, also to empty.
struct MonthSums
{
    std::array<double, 12> credits{}, debits{};
};

// Every account's rows of the year: the amount of a detail row is its detail
// amount; other indicators than CRDT and DBIT count nowhere.
MonthSums expectedSums(const std::vector<Tx> &rows, const std::string &year)
{
    // Adding whole cents keeps the sums exact, so the tests can compare doubles for equality.
    // Credits of March 2023 are 10025 + 1250 + 7750 = 19025, and one division at the end makes
    // 190.25.
    std::array<int64_t, 12> c{}, d{};
    for (const Tx &t : rows) {
        // An empty year matches no row and gives twelve zeros, which the filter test uses when no
        // year is left.
        if (t.date.substr(0, 4) != year)
            continue;
        // The month stands at characters 5 and 6: "2023-03-05" gives 3, so slot 2.
        const size_t m = size_t(std::stoi(t.date.substr(5, 2)) - 1);
        // Detail rows of one batch each repeat the full amount. The two rows of 9000 hold 1250 and
        // 7750, so by their details the 90.00 counts once, not twice.
        const int64_t cents = t.detail ? t.detailCents : t.cents;
        if (t.indicator == "CRDT")
            c[m] += cents;
        else if (t.indicator == "DBIT")
            d[m] += cents;
    }
    MonthSums s;
    for (size_t m = 0; m < 12; ++m) {
        s.credits[m] = double(c[m]) / 100;
        s.debits[m] = double(d[m]) / 100;
    }
    return s;
}

std::vector<double> asVector(const std::array<double, 12> &a)
{
    return {a.begin(), a.end()};
}

std::vector<std::string> years(const RapportBijAF &p)
{
    std::vector<std::string> out;
    for (int i = 0; i < p.PMjaar()->count(); ++i)
        out.push_back(p.PMjaar()->itemText(i).toStdString());
    return out;
}

// Rows of three years and three accounts: March and November only in 2023,
// with a batch of detail rows and a row whose indicator is neither.
const std::vector<Tx> kRows = {
    {kA, "1", "2023-11-20", 4025, "DBIT"},
    {kA, "1", "2023-03-05", 10025, "CRDT"},
    {kB, "2", "2023-03-31", 2050, "DBIT"},
    {kB, "2", "2023-03-07", 9000, "CRDT", true, 1250},
    {kB, "2", "2023-03-07", 9000, "CRDT", true, 7750},
    {kA, "1", "2023-11-01", 99975, "CRDT"},
    {kC, "5", "2023-11-02", 55500, "XXXX"},
    {kA, "1", "2023-11-21", 4000, "DBIT", true, 1525},
    {kA, "1", "2023-11-21", 4000, "DBIT", true, 2475},
    {kB, "3", "2021-06-15", 12300, "CRDT"},
    {kA, "1", "2024-01-02", 50, "DBIT"},
    {kB, "3", "2022-02-02", 7725, "DBIT"},
};

class CreditsDebitsTest : public ReportTest
{
  protected:
    RapportBijAF *open(const std::vector<Tx> &rows, const std::string &filter = {})
    {
        testsupport::StatementDbBuilder db(dataFile());
        write(db, rows);
        return openOnly(filter);
    }
    RapportBijAF *openOnly(const std::string &filter = {})
    {
        DECLenFUNCT::sMainFilter = filter;
        // A second call in the same test deletes the panel before it, so a pointer from an earlier
        // call must not be used any more.
        panel_ = std::make_unique<RapportBijAF>();
        panel_->resize(754, 306);
        panel_->Open();
        return panel_.get();
    }
    void expectTotals(RapportBijAF *p, const MonthSums &expected)
    {
        const ReportChartView *c = p->ChartView1();
        EXPECT_EQ(labelsOf(c->Axes[0]->Label), monthTexts());
        // Guards the two indexes below. When it fails it leaves only this helper, not the test.
        ASSERT_EQ(c->Series.size(), 2u);
        EXPECT_EQ(valuesOf(*c->Series[0]), asVector(expected.credits));
        EXPECT_EQ(valuesOf(*c->Series[1]), asVector(expected.debits));
    }
    std::unique_ptr<RapportBijAF> panel_;
};

TEST_F(CreditsDebitsTest, AYearWithMarchAndNovemberOnlyHasTwelveSlots)
{
    RapportBijAF *p = open(kRows);
    // The rows are written out of order, so this also checks the sorting, on which index 2 for
    // 2023 rests.
    ASSERT_EQ(years(*p), (std::vector<std::string>{"2021", "2022", "2023", "2024"}));
    p->PMjaar()->setCurrentIndex(2);
    const MonthSums sums = expectedSums(kRows, "2023");
    expectTotals(p, sums);
    // March: 100.25 and the two detail amounts 12.50 + 77.50; November: the
    // indicator XXXX adds to neither serie.
    EXPECT_EQ(sums.credits[2], 190.25);
    EXPECT_EQ(sums.debits[2], 20.5);
    EXPECT_EQ(sums.credits[10], 999.75);
    // 40.25 plus the details 15.25 and 24.75. With the full 40.00 counted for both detail rows it
    // would be 120.25.
    EXPECT_EQ(sums.debits[10], 80.25);
    // The ten months without rows. Checking the expected sums against fixed figures keeps an error
    // in expectedSums from hiding the same error in the panel.
    for (size_t m : {0, 1, 3, 4, 5, 6, 7, 8, 9, 11}) {
        EXPECT_EQ(sums.credits[m], 0.0);
        EXPECT_EQ(sums.debits[m], 0.0);
    }
    EXPECT_TRUE(shown_.messages.empty());
}

TEST_F(CreditsDebitsTest, TheYearsAreInOrderAndTheLatestIsShown)
{
    RapportBijAF *p = open(kRows);
    EXPECT_EQ(p->PMjaar()->currentIndex(), 3);
    EXPECT_EQ(p->PMjaar()->currentText().toStdString(), "2024");
    expectTotals(p, expectedSums(kRows, "2024"));
    // Each change of year builds that year's chart.
    for (const char *y : {"2021", "2023", "2022"}) {
        SCOPED_TRACE(y);
        // The years are taken out of order, and each differs from the one shown before it, so a
        // chart that was not rebuilt would stand out.
        p->PMjaar()->setCurrentText(y);
        expectTotals(p, expectedSums(kRows, y));
    }
}

TEST_F(CreditsDebitsTest, TheMainFilterNarrowsTheYearsNotTheSums)
{
    struct Case
    {
        std::string filter;
        std::vector<std::string> years;
    };
    // The second case ends on 2023-03-06, a day before kB's first row of that year, so only 2022
    // is left. The fourth begins and ends on the same day and still finds its row: both ends
    // count. No row belongs to kQuoted, so its list is empty.
    const Case cases[] = {
        {filterText({kB}), {"2021", "2022", "2023"}},
        {filterText({kB}, "2022-01-01", "2023-03-06"), {"2022"}},
        {filterText({kA, kC}, "2023-01-01", "2023-12-31"), {"2023"}},
        {filterText({}, "2021-06-15", "2021-06-15"), {"2021"}},
        {filterText({kQuoted}), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        RapportBijAF *p = open(kRows, c.filter);
        EXPECT_EQ(years(*p), c.years);
        // The chosen year's sums take every account and every day.
        const std::string shown = c.years.empty() ? "" : c.years.back();
        // For 2023 under the kB filter, the sums still hold kA's rows. With no year left, the
        // chart shows twelve zeros.
        expectTotals(p, expectedSums(kRows, shown));
    }
}

TEST_F(CreditsDebitsTest, WithoutTransactionsTwelveZerosGrowIn)
{
    RapportBijAF *p = open({});
    EXPECT_EQ(p->PMjaar()->count(), 0);
    // An empty table still gives two series with all month texts, unlike a database that is not
    // there, which gives no serie at all.
    expectTotals(p, MonthSums{});
    const ReportChartView *c = p->ChartView1();
    EXPECT_TRUE(c->AnimationRunning());
    EXPECT_EQ(c->AnimationEasing(), 29);
    EXPECT_TRUE(c->Animate);
    EXPECT_FALSE(c->Freeze);
    EXPECT_TRUE(shown_.messages.empty());
}

TEST_F(CreditsDebitsTest, WithoutADatabaseThereIsNoSerie)
{
    // Nothing is written first, so the panel meets no database. That is taken quietly, whereas a
    // query that fails gives a message.
    RapportBijAF *p = openOnly();
    EXPECT_EQ(p->PMjaar()->count(), 0);
    EXPECT_TRUE(p->ChartView1()->Series.empty());
    EXPECT_FALSE(p->ChartView1()->AnimationRunning());
    EXPECT_TRUE(shown_.messages.empty());
}

TEST_F(CreditsDebitsTest, TheChartIsTwoColouredColumnsWithAGrid)
{
    RapportBijAF *p = open(kRows);
    const ReportChartView *c = p->ChartView1();
    EXPECT_EQ(c->Type(), 100);
    EXPECT_FALSE(c->FollowValues);
    EXPECT_EQ(c->DataLabel, nullptr);
    ASSERT_EQ(c->Series.size(), 2u);
    EXPECT_EQ(c->Series[0]->Title, "Bij");
    EXPECT_EQ(c->Series[1]->Title, "Af");
    EXPECT_EQ(c->Series[0]->FillColor, 0x00FF00u);
    EXPECT_EQ(c->Series[1]->FillColor, 0xFF0000u);
    EXPECT_EQ(c->Series[0]->Transparency, 10);
    EXPECT_EQ(c->Series[1]->Transparency, 10);
    // Stops the test before the lines below would read through a null pointer.
    ASSERT_NE(c->Axes[1]->MajorGridLine, nullptr);
    EXPECT_EQ(c->Axes[1]->MajorGridLine->FillColor, 0xEAEAEAu);
    EXPECT_EQ(c->Axes[1]->MajorGridLine->Width, 1);
    EXPECT_TRUE(c->Axes[1]->MajorGridLine->Visible);
    EXPECT_EQ(p->LBomschr()->text().toStdString(), "Dit rapport toont Af en Bij per maand:");
    EXPECT_EQ(p->Chk_DataLabel()->text().toStdString(), "Toon Labels");
    EXPECT_FALSE(p->Chk_DataLabel()->isChecked());
}

TEST_F(CreditsDebitsTest, ARebuildDropsTheValueLabelsWhileTheBoxStaysChecked)
{
    RapportBijAF *p = open(kRows);
    ReportChartView *c = p->ChartView1();
    // The label object is read through the chart on each call, because a rebuild drops it and a
    // later check of the box makes a new one.
    auto expectLabels = [c] {
        ASSERT_NE(c->DataLabel, nullptr);
        EXPECT_EQ(c->DataLabel->TextSize(), 12.0f);
        EXPECT_EQ(c->DataLabel->TextColor, 0x000000u);
        EXPECT_EQ(c->DataLabel->Format, "#.0");
        EXPECT_EQ(c->DataLabel->Position, 5);
        EXPECT_FALSE(c->DataLabel->Shadow);
        EXPECT_FALSE(c->DataLabel->HasBackColor);
    };
    p->Chk_DataLabel()->setChecked(true);
    expectLabels();
    p->PMjaar()->setCurrentText("2023");
    EXPECT_EQ(c->DataLabel, nullptr);
    EXPECT_TRUE(p->Chk_DataLabel()->isChecked());
    // The box must first go off: setChecked(true) on a box that is already checked sends no
    // signal, so the labels would stay away.
    p->Chk_DataLabel()->setChecked(false);
    EXPECT_EQ(c->DataLabel, nullptr);
    p->Chk_DataLabel()->setChecked(true);
    expectLabels();
}

TEST_F(CreditsDebitsTest, AFailingMonthQueryIsReportedAndKeepsTheChart)
{
    {
        testsupport::StatementDbBuilder db(dataFile());
        write(db, kRows);
    }
    RapportBijAF *p = openOnly();
    // The chart of 2024 must stand before the table is damaged, since the last check looks for it
    // again.
    ASSERT_EQ(p->ChartView1()->Series.size(), 2u);
    {
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        // The pop-up is already filled by now, so only the query for the months meets the absent
        // column.
        ASSERT_TRUE(db.Execute("ALTER TABLE Transactions DROP COLUMN AmtDtlsAmt"));
    }
    p->PMjaar()->setCurrentText("2023");
    ASSERT_EQ(shown_.messages.size(), 1u);
    EXPECT_EQ(shown_.messages[0].text, "Fout opgetreden.");
    // The pop-up has moved to 2023, but the chart still shows 2024: a failed query leaves the old
    // series in place.
    expectTotals(p, expectedSums(kRows, "2024"));
}

TEST_F(CreditsDebitsTest, AFailingYearQueryIsReportedOnceAndBuildsNothing)
{
    {
        testsupport::StatementDbBuilder db(dataFile());
        // The database still opens, so it is the query for the years that fails. The single
        // message below shows that no second failure follows for the months.
        ASSERT_TRUE(db.Db().Execute("DROP TABLE Transactions"));
    }
    RapportBijAF *p = openOnly();
    ASSERT_EQ(shown_.messages.size(), 1u);
    EXPECT_EQ(shown_.messages[0].text, "Fout opgetreden.");
    EXPECT_EQ(p->PMjaar()->count(), 0);
    EXPECT_TRUE(p->ChartView1()->Series.empty());
}

TEST_F(CreditsDebitsTest, TheHoverValueIsAWholeNumberWithGrouping)
{
    RapportBijAF *p = open(kRows);
    const auto serie = p->ChartView1()->Series[0];
    // 999.75 rounds to 1,000, thousands are split by commas, and a single digit gets a leading
    // zero, as in "05".
    const struct
    {
        float value;
        const char *text;
    } cases[] = {{999.75f, "1,000"}, {1234567.0f, "1,234,567"}, {5.0f, "05"}};
    for (const auto &c : cases) {
        p->ChartView1_ClosestDataPointChanged(
            std::make_shared<ChartDataPoint>(serie, 10, "nov", c.value));
        EXPECT_EQ(p->LBwaarde()->text().toStdString(), c.text);
    }
    // No point under the mouse leaves the last text standing instead of clearing it.
    p->ChartView1_ClosestDataPointChanged(nullptr);
    EXPECT_EQ(p->LBwaarde()->text().toStdString(), "05");
}

} // namespace
