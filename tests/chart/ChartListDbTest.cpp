// Loading from a list's model and from a query's record set.
#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <filesystem>

#include "ChartProbe.h"
#include "chart/ChartRecordSetSource.h"
#include "chart_ui/ChartItemModelSource.h"
#include "platform/db.h"
#include "support/TestEnv.h"

using platform::ChartValue;

namespace {

// A model with the given heading and rows of cells.
std::unique_ptr<QStandardItemModel> model(const std::vector<std::string> &heading,
                                          const std::vector<std::vector<std::string>> &rows)
{
    // The size is fixed first, so a model without rows still has its columns. The model owns the
    // items put into it, which is why they are never deleted here.
    auto m = std::make_unique<QStandardItemModel>(int(rows.size()), int(heading.size()));
    for (size_t c = 0; c < heading.size(); ++c)
        m->setHorizontalHeaderItem(int(c), new QStandardItem(QString::fromStdString(heading[c])));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            m->setItem(int(r), int(c), new QStandardItem(QString::fromStdString(rows[r][c])));
    return m;
}

// Turns a serie into plain numbers that can be compared in one go. A null shows as -999, so no
// test may use that number as a real value.
std::vector<double> numbers(const ChartSerie &s)
{
    std::vector<double> out;
    for (const auto &v : s.Values)
        out.push_back(v.IsNull() ? -999 : v.ToDouble());
    return out;
}

// One model has columns but no rows, the other has neither. Both must set the error and leave the
// old serie and the screen as they were.
TEST(ChartLoadList, EmptyListsAreReported)
{
    auto noRows = model({"A", "B"}, {});
    QStandardItemModel noColumns;
    // The casts give both pointers one type, which the braced list needs for its element type to
    // be deduced.
    for (const QAbstractItemModel *m : {static_cast<QAbstractItemModel *>(noRows.get()),
                                        static_cast<QAbstractItemModel *>(&noColumns)}) {
        auto c = ChartProbe::Opened();
        c->AddSerie(SerieOf({1}, "old"));
        c->LoadFromListbox(ChartItemModelSource(*m, true), true, false);
        EXPECT_EQ(c->LastError, "Empty Listbox");
        ASSERT_EQ(c->Series.size(), 1u);
        EXPECT_EQ(c->Series[0]->Title, "old");
        EXPECT_EQ(c->invalidations, 0);
    }
}

// The flag on the source decides whether the model's headings are used. The cells must load the
// same either way.
TEST(ChartLoadList, WithAndWithoutHeadingRow)
{
    auto m = model({" Month ", " Sales ", "Cost"}, {{"Jan", "10", "1"}, {" Feb ", " ", " 2.5"}});
    for (bool heading : {false, true}) {
        auto c = ChartProbe::Opened();
        // A leftover error, to show that a successful load clears it.
        c->LastError = "old";
        c->LoadFromListbox(ChartItemModelSource(*m, heading), true, false);
        EXPECT_EQ(c->LastError, "");
        ASSERT_EQ(c->Series.size(), 2u);
        // The heading of the category column is taken as it stands, blanks included, while those
        // of the value columns are trimmed.
        EXPECT_EQ(c->Axes[0]->Title, heading ? " Month " : "");
        EXPECT_EQ(c->Series[0]->Title, heading ? "Sales" : "");
        EXPECT_EQ(c->Series[1]->Title, heading ? "Cost" : "");
        ASSERT_EQ(c->Axes[0]->Label.size(), 2u);
        EXPECT_EQ(c->Axes[0]->Label[1], ChartValue(" Feb ")); // untrimmed
        // A cell of blanks only is a gap and not zero; " 2.5" below is read in spite of its
        // leading blank.
        EXPECT_EQ(numbers(*c->Series[0]), (std::vector<double>{10, -999}));
        EXPECT_EQ(numbers(*c->Series[1]), (std::vector<double>{1, 2.5}));
        // One repaint is requested for the whole load, not one per serie.
        EXPECT_EQ(c->invalidations, 1);
    }
}

TEST(ChartLoadList, NumericFirstCellsBlankRowsAndDates)
{
    auto years = model({"Year", "V"}, {{"2021", "1"}, {"2022", "2"}});
    auto c = ChartProbe::Opened();
    // With the last argument false, a numeric first column is data: Year becomes a serie and the
    // axis gets no labels.
    c->LoadFromListbox(ChartItemModelSource(*years, true), true, false);
    EXPECT_EQ(c->Series.size(), 2u);
    EXPECT_TRUE(c->Axes[0]->Label.empty());
    // With true the same column becomes the categories, as numbers and not as text.
    c->LoadFromListbox(ChartItemModelSource(*years, true), true, true);
    ASSERT_EQ(c->Series.size(), 1u);
    EXPECT_EQ(c->Axes[0]->Label[1], ChartValue(2022.0));

    // A blank row in the middle keeps its place, with an empty label and a gap, so that "c" still
    // belongs to 3.
    auto blank = model({"K", "V"}, {{"a", "1"}, {"", ""}, {"c", "3"}});
    c->LoadFromListbox(ChartItemModelSource(*blank, true), true, false);
    ASSERT_EQ(c->Axes[0]->Label.size(), 3u);
    EXPECT_EQ(c->Axes[0]->Label[1], ChartValue(""));
    EXPECT_EQ(numbers(*c->Series[0]), (std::vector<double>{1, -999, 3}));

    // The blank cell does not stop the column from being read as dates. Its label is null here,
    // where a text column gives an empty string.
    auto days = model({"Day", "V"}, {{"2021-03-01", "1"}, {"", ""}, {" 2021-03-03 ", "3"}});
    c->LoadFromListbox(ChartItemModelSource(*days, true), true, false);
    ASSERT_EQ(c->Axes[0]->Label.size(), 3u);
    EXPECT_EQ(c->Axes[0]->Label[0].AsDate().SQLDate(), "2021-03-01");
    EXPECT_TRUE(c->Axes[0]->Label[1].IsNull());
    EXPECT_EQ(c->Axes[0]->Label[2].AsDate().SQLDate(), "2021-03-03");
    // The list load sets this format itself when the categories are dates.
    EXPECT_EQ(c->Axes[0]->LabelStyle->Format, "SQLDate");
}

// Each load is compared with what the chart already holds, and the animation count shows whether a
// difference was found.
TEST(ChartLoadList, AnIdenticalSecondLoadDoesNotAnimate)
{
    auto m = model({"K", "A"}, {{"x", "1"}, {"y", "2"}});
    auto c = ChartProbe::Opened();
    c->Animate = true;
    c->LoadFromListbox(ChartItemModelSource(*m, true), true, false);
    EXPECT_EQ(c->animations, 1);
    c->LoadFromListbox(ChartItemModelSource(*m, true), true, false);
    EXPECT_EQ(c->animations, 1);
    // With Animate on, neither the first load nor the identical one requests a plain repaint.
    EXPECT_EQ(c->invalidations, 0);
    // One changed cell, from 2 to 3, is enough to animate again.
    m->setItem(1, 1, new QStandardItem("3"));
    c->LoadFromListbox(ChartItemModelSource(*m, true), true, false);
    EXPECT_EQ(c->animations, 2);
    // Series of unequal length before a load do not break the comparison.
    c->Series[0]->Values.pop_back();
    // The chart now holds one serie of one value and one of three, against two rows in the model.
    c->AddSerie(SerieOf({1, 2, 3}));
    c->LoadFromListbox(ChartItemModelSource(*m, true), true, false);
    EXPECT_EQ(c->animations, 3);
}

// Gives each test a new database file with one table. Each of the columns name, day and amount has
// a null in a different row, and n numbers the rows so that queries can fix their order.
class ChartLoadDB : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        file_ = testsupport::home() / "chart-loaddb.sqlite";
        // Removes what an interrupted earlier run may have left, since CREATE TABLE would fail on
        // an existing table.
        platform::RemoveDatabaseFiles(file_);
        db_.SetFile(file_);
        // A fatal failure in SetUp keeps the test body from running on a database that is not
        // there.
        ASSERT_TRUE(db_.CreateDatabaseFile()) << db_.ErrorMessage();
        ASSERT_TRUE(db_.Execute("CREATE TABLE t (name TEXT, day DATE, amount REAL, n INTEGER);"
                                "INSERT INTO t VALUES ('a', '2021-03-01', 1.5, 1);"
                                "INSERT INTO t VALUES (NULL, '2021-03-02', NULL, 2);"
                                "INSERT INTO t VALUES ('c', NULL, -2, 3);"))
            << db_.ErrorMessage();
    }
    void TearDown() override
    {
        // The connection is closed before its files are removed.
        db_.Close();
        platform::RemoveDatabaseFiles(file_);
    }
    std::filesystem::path file_;
    platform::Database db_;
};

// DeclaredType counts columns from 1, ColumnType from 0: "day" is column 2 in the first and 1 in
// the second.
TEST_F(ChartLoadDB, RecordSetKnowsDeclaredTypes)
{
    platform::RecordSet rs = db_.Select("SELECT name, day, amount, n, n + 1 AS m FROM t");
    EXPECT_EQ(rs.DeclaredType(1), "TEXT");
    EXPECT_EQ(rs.DeclaredType(2), "DATE");
    EXPECT_EQ(rs.DeclaredType(3), "REAL");
    // Column 5 is the expression n + 1, which has no declared type, and column 6 lies past the
    // end. Both give an empty text, and the source reports the expression as unknown.
    EXPECT_EQ(rs.DeclaredType(5), "");
    EXPECT_EQ(rs.DeclaredType(6), "");
    ChartRecordSetSource src(rs);
    EXPECT_EQ(src.ColumnType(0), ChartRecordSource::TypeText);
    EXPECT_EQ(src.ColumnType(1), ChartRecordSource::TypeDate);
    EXPECT_EQ(src.ColumnType(2), ChartRecordSource::TypeDouble);
    EXPECT_EQ(src.ColumnType(3), ChartRecordSource::TypeInteger);
    EXPECT_EQ(src.ColumnType(4), ChartRecordSource::TypeUnknown);
    // The lookup ignores letter case and the length in parentheses.
    EXPECT_EQ(ChartRecordSetSource::TypeCodeOf("varchar(20)"), ChartRecordSource::TypeChar);
    EXPECT_EQ(ChartRecordSetSource::TypeCodeOf("DATETIME"), ChartRecordSource::TypeTimeStamp);
    // Declared types are known even when no row comes back.
    platform::RecordSet none = db_.Select("SELECT day FROM t WHERE 0");
    EXPECT_EQ(none.DeclaredType(1), "DATE");
}

TEST_F(ChartLoadDB, TextCategoriesNullsAndTheSourceAtItsEnd)
{
    platform::RecordSet rs = db_.Select("SELECT name, amount, n FROM t ORDER BY n");
    ChartRecordSetSource src(rs);
    auto c = ChartProbe::Opened();
    // Unlike the list load, this one leaves an earlier error text alone.
    c->LastError = "kept";
    c->LoadFromDB(src, true);
    EXPECT_EQ(c->LastError, "kept");
    EXPECT_EQ(c->Axes[0]->Title, "name");
    ASSERT_EQ(c->Series.size(), 2u);
    EXPECT_EQ(c->Series[0]->Title, "amount");
    EXPECT_EQ(c->Series[1]->Title, "n");
    ASSERT_EQ(c->Axes[0]->Label.size(), 3u);
    // A NULL in a text category column becomes an empty label, while a NULL amount becomes a gap.
    EXPECT_EQ(c->Axes[0]->Label[1], ChartValue(""));
    EXPECT_EQ(numbers(*c->Series[0]), (std::vector<double>{1.5, -999, -2}));
    EXPECT_EQ(numbers(*c->Series[1]), (std::vector<double>{1, 2, 3}));
    // The load reads to the end and does not rewind. The second load below therefore finds the
    // columns but no rows: two series without values and no labels.
    EXPECT_TRUE(rs.AtEnd());
    EXPECT_EQ(c->invalidations, 1);
    c->LoadFromDB(src, true);
    EXPECT_EQ(c->Series.size(), 2u);
    EXPECT_EQ(c->Series[0]->Count(), 0);
    EXPECT_TRUE(c->Axes[0]->Label.empty());
}

TEST_F(ChartLoadDB, DateCategoriesSetNoFormatAndNumbersAreNeverCategories)
{
    platform::RecordSet rs = db_.Select("SELECT day, amount FROM t ORDER BY n");
    ChartRecordSetSource src(rs);
    auto c = ChartProbe::Opened();
    // A format set beforehand. The load with false keeps it, the one with true empties it, and
    // neither puts in "SQLDate" as the list load does.
    c->Axes[0]->LabelStyle->Format = "d/m";
    c->LoadFromDB(src, false);
    EXPECT_EQ(c->Axes[0]->LabelStyle->Format, "d/m");
    ASSERT_EQ(c->Axes[0]->Label.size(), 3u);
    EXPECT_EQ(c->Axes[0]->Label[0], ChartValue(platform::Date(2021, 3, 1)));
    // A NULL day stays null and does not change the label type of the axis.
    EXPECT_TRUE(c->Axes[0]->Label[2].IsNull());
    EXPECT_EQ(c->Axes[0]->LabelType(), "Date");
    // The first load left the record set at its end; without this step the second would see no
    // rows.
    rs.MoveFirst();
    c->LoadFromDB(src, true);
    EXPECT_EQ(c->Axes[0]->LabelStyle->Format, "");

    platform::RecordSet numeric = db_.Select("SELECT n, amount FROM t ORDER BY n");
    ChartRecordSetSource nsrc(numeric);
    c->Freeze = true;
    // The loads above may have counted repaints, so the count starts again for the frozen load.
    c->invalidations = 0;
    c->Animate = true;
    c->LoadFromDB(nsrc, true);
    ASSERT_EQ(c->Series.size(), 2u);
    // The first column is numeric, so it becomes a serie and gives the axis neither labels nor a
    // title.
    EXPECT_EQ(c->Series[0]->Title, "n");
    EXPECT_TRUE(c->Axes[0]->Label.empty());
    EXPECT_EQ(c->Axes[0]->Title, "");
    EXPECT_EQ(c->invalidations, 0); // frozen: the repaint is only marked
    // Freeze holds back the animation too, although Animate is on.
    EXPECT_EQ(c->animations, 0);
}

// A source with a count of -1 that never reaches its end. A load that only watched AtEnd would
// loop forever, so it has to stop on the count before it reads a row.
class UncountedSource : public ChartRecordSource
{
  public:
    int64_t RecordCount() const override { return -1; }
    int64_t FieldCount() const override { return 1; }
    int64_t ColumnType(int64_t) const override { return TypeText; }
    std::string FieldName(int64_t) const override { return "x"; }
    std::string FieldText(int64_t) const override { return "x"; }
    std::optional<platform::Date> FieldDate(int64_t) const override { return std::nullopt; }
    double FieldDouble(int64_t) const override { return 0; }
    bool FieldIsNull(int64_t) const override { return false; }
    bool AtEnd() const override { return false; }
    void MoveNext() override {}
};

TEST(ChartLoadDBCount, ASourceThatCannotCountChangesNothing)
{
    auto c = ChartProbe::Opened();
    c->AddSerie(SerieOf({1}, "old"));
    UncountedSource src;
    c->LoadFromDB(src, true);
    ASSERT_EQ(c->Series.size(), 1u);
    EXPECT_EQ(c->Series[0]->Title, "old");
    EXPECT_EQ(c->invalidations, 0);
}

} // namespace
