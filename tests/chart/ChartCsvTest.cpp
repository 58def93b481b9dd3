// CSV text in and out: the loader's checks and category kinds, titles, data
// lines and the end of a load; the writer's lines, checked with Python's csv.
#include <gtest/gtest.h>

#include "ChartProbe.h"
#include "PythonCheck.h"
#include "platform/errors.h"

using platform::ChartValue;

namespace {

// Nulls come out as -999 so that a missing value can be told from a real 0; test data must
// therefore not contain -999 itself.
std::vector<double> numbers(const ChartSerie &s)
{
    std::vector<double> out;
    for (const auto &v : s.Values)
        out.push_back(v.IsNull() ? -999 : v.ToDouble());
    return out;
}

TEST(ChartLoadCSV, BadTextIsReportedAndTheChartUntouched)
{
    // The line check compares the index of the last line with the number of fields obtained by
    // splitting the whole text at the separator. Six lines with three separators give 5 against 4
    // and fail; the trailing break adds an empty line, giving 3 against 2.
    struct Case
    {
        const char *name;
        std::string text;
        const char *error;
    } cases[] = {
        {"blank", " \n\r\n \t ", "Empty CSV Data"},
        {"empty", "", "Empty CSV Data"},
        {"no separator", "10\n20\n30",
         "Not valid CSV Data\nThe specified Separator was not found in the Data."},
        {"six lines, three separators", "a;b;c\n1;2\n3\n4\n5\n6",
         "Not valid CSV Data\nToo many lines for too few separators."},
        {"trailing break counts", "a;b\n1\n2\n",
         "Not valid CSV Data\nToo many lines for too few separators."},
    };
    for (const Case &k : cases) {
        auto c = ChartProbe::Opened();
        c->AddSerie(SerieOf({1, 2}, "old"));
        c->Axes[0]->Label = {ChartValue("x")};
        c->Axes[0]->Title = "axis";
        auto axis = c->Axes[0];
        // The arguments after the text are: reset the axes, the separator, accept numeric labels,
        // and no header line. A reset is requested here, so finding the same axis afterwards
        // proves that the checks run before anything is replaced.
        c->LoadFromCSV(k.text, true, ";", false, false);
        EXPECT_EQ(c->LastError, k.error) << k.name;
        ASSERT_EQ(c->Series.size(), 1u);
        EXPECT_EQ(c->Series[0]->Title, "old");
        EXPECT_EQ(c->Series[0]->Count(), 2);
        EXPECT_EQ(c->Axes[0], axis);
        EXPECT_EQ(c->Axes[0]->Label.size(), 1u);
        EXPECT_EQ(c->invalidations, 0);
    }
}

TEST(ChartLoadCSV, LineCheckBoundaries)
{
    auto c = ChartProbe::Opened();
    c->LoadFromCSV("a;b;c\n1;2;3\n4\n5\n6\n7", true, ";", false, false); // 5 fields, last line 5
    EXPECT_EQ(c->LastError, "");
    // Two fields against a last line index of 2: the load is refused only when the index is
    // greater, so this passes.
    c->LoadFromCSV("a;b\n1\n2", true, ";", false, false); // equality passes
    EXPECT_EQ(c->LastError, "");
    // A failed load after an accepted one leaves the message; an accepted one clears it.
    c->LoadFromCSV("", true, ";", false, false);
    EXPECT_EQ(c->LastError, "Empty CSV Data");
    c->LoadFromCSV("a;b\n1;2", true, ";", false, false);
    EXPECT_EQ(c->LastError, "");
}

TEST(ChartLoadCSV, NoHeaderLineLoadsEveryLineAndSkipsTheChecks)
{
    auto c = ChartProbe::Opened();
    c->Title = "kept";
    // The last argument says there is no header line. The same text is refused with a header
    // because it holds no separator; here the checks are skipped and the first line, 10, becomes
    // data.
    c->LoadFromCSV("10\n20\n30", true, ";", false, true);
    EXPECT_EQ(c->LastError, "");
    ASSERT_EQ(c->Series.size(), 1u);
    EXPECT_EQ(numbers(*c->Series[0]), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(c->Series[0]->Title, "");
    EXPECT_TRUE(c->Axes[0]->Label.empty());
    EXPECT_EQ(c->Axes[0]->Title, "");
    EXPECT_EQ(c->Title, "kept");
}

TEST(ChartLoadCSV, MonthAndSales)
{
    auto c = ChartProbe::Opened();
    // The blank cell for Feb loads as null rather than 0, the space after Mar is trimmed, and the
    // final line break adds no row.
    c->LoadFromCSV("Month;Sales\r\nJan;10\r\nFeb; \r\nMar ;7\r\n", true, ";", false, false);
    EXPECT_EQ(c->LastError, "");
    EXPECT_EQ(c->Axes[0]->Title, "Month");
    ASSERT_EQ(c->Axes[0]->Label.size(), 3u);
    EXPECT_EQ(c->Axes[0]->Label[0], ChartValue("Jan"));
    EXPECT_EQ(c->Axes[0]->Label[2], ChartValue("Mar"));
    ASSERT_EQ(c->Series.size(), 1u);
    EXPECT_EQ(c->Series[0]->Title, "Sales");
    EXPECT_EQ(numbers(*c->Series[0]), (std::vector<double>{10, -999, 7}));
    EXPECT_EQ(c->Series[0]->FillColor, 0x3366CCu);
    EXPECT_EQ(c->Series[0]->Type, 100);
    EXPECT_EQ(c->Axes[0]->LabelStyle->Format, "");
    // A whole load asks for one repaint, however many values it brings in.
    EXPECT_EQ(c->invalidations, 1);
    EXPECT_EQ(c->animations, 0);
}

TEST(ChartLoadCSV, HeaderTestAndApostropheTitles)
{
    auto c = ChartProbe::Opened();
    // A number among the header fields means the line does not count as a header, so neither the
    // series nor the axis get a title. The line is still not read as data, hence two values per
    // serie.
    c->LoadFromCSV("Month;2019;2020\nJan;1;2\nFeb;3;4", true, ";", false, false);
    ASSERT_EQ(c->Series.size(), 2u);
    EXPECT_EQ(c->Series[0]->Title, "");
    EXPECT_EQ(c->Axes[0]->Title, "");
    EXPECT_EQ(numbers(*c->Series[1]), (std::vector<double>{2, 4})); // line 0 is still no data
    // A leading apostrophe marks a numeric title as text and is removed once, after trimming:
    // '2019 becomes 2019, while ''2020 keeps its second apostrophe.
    c->LoadFromCSV("Month;'2019; ''2020 \nJan;1;2", true, ";", false, false);
    EXPECT_EQ(c->Series[0]->Title, "2019");
    EXPECT_EQ(c->Series[1]->Title, "'2020");
    EXPECT_EQ(c->Axes[0]->Title, "Month");
    // The axis title is the field untrimmed.
    c->LoadFromCSV(" Month ;Sales\nJan;1", true, ";", false, false);
    EXPECT_EQ(c->Axes[0]->Title, " Month ");
}

TEST(ChartLoadCSV, CategoryKinds)
{
    struct Case
    {
        const char *name;
        std::string text;
        bool numericLabels;
        // If the first column supplies categories, it is taken out of the series, so two columns
        // make one serie; otherwise both columns become series and the axis keeps no labels.
        size_t series;
        ChartValue::Kind labelKind; // Null: no category column
    } cases[] = {
        {"text", "K;V\nJan;1\nFeb;2", false, 1, ChartValue::Kind::Text},
        {"date", "K;V\n2021-03-01;1\n2021-03-02;2", false, 1, ChartValue::Kind::Date},
        {"number, not asked", "K;V\n12;1\n13;2", false, 2, ChartValue::Kind::Null},
        {"double", "K;V\n1.5;1\n2.5;2", true, 1, ChartValue::Kind::Double},
        {"integer", "K;V\n15;1\n16;2", true, 1, ChartValue::Kind::Double},
        {"one line", "K;V", false, 2, ChartValue::Kind::Null},
    };
    for (const Case &k : cases) {
        auto c = ChartProbe::Opened();
        c->LoadFromCSV(k.text, true, ";", k.numericLabels, false);
        EXPECT_EQ(c->LastError, "") << k.name;
        EXPECT_EQ(c->Series.size(), k.series) << k.name;
        if (k.labelKind == ChartValue::Kind::Null) {
            EXPECT_TRUE(c->Axes[0]->Label.empty()) << k.name;
            continue;
        }
        ASSERT_EQ(c->Axes[0]->Label.size(), 2u) << k.name;
        EXPECT_EQ(c->Axes[0]->Label[0].GetKind(), k.labelKind) << k.name;
    }
    auto c = ChartProbe::Opened();
    c->LoadFromCSV("K;V\n12;1\n13;2", true, ";", false, false);
    EXPECT_EQ(numbers(*c->Series[0]), (std::vector<double>{12, 13}));
    EXPECT_EQ(c->Series[0]->Title, "K");
    // The first category is a whole number, yet the second must keep its fraction: the column is
    // not narrowed to integers by its first entry.
    c->LoadFromCSV("K;V\n15;1\n2.5;2", true, ";", true, false);
    EXPECT_EQ(c->Axes[0]->Label[1], ChartValue(2.5));
    EXPECT_EQ(c->Axes[0]->LabelType(), "Double");
    // The first category makes this a date column. The second cannot be read as a date and becomes
    // a null label, which keeps the labels lined up with the values.
    c->LoadFromCSV("K;V\n2021-03-01;1\nnot a date;2", true, ";", false, false);
    EXPECT_EQ(c->Axes[0]->LabelStyle->Format, "SQLDate");
    EXPECT_EQ(c->Axes[0]->Label[0].AsDate().SQLDate(), "2021-03-01");
    EXPECT_TRUE(c->Axes[0]->Label[1].IsNull());
    EXPECT_EQ(c->Axes[0]->LabelType(), "Date");
}

TEST(ChartLoadCSV, ResetAxesOrKeepTheirSettings)
{
    auto c = ChartProbe::Opened();
    c->Axes[0]->LabelStyle->Format = "d/m";
    c->Axes[1]->SetMaximumScale(50);
    // With a category column the load cuts the axes back to two even when no reset is asked for,
    // so this third one must go, while the value axis stays the same object with its maximum of
    // 50.
    c->Axes.push_back(std::make_shared<ChartAxis>());
    auto value = c->Axes[1];
    c->LoadFromCSV("Day;V\n2021-03-01;1", false, ";", false, false);
    ASSERT_EQ(c->Axes.size(), 2u);
    EXPECT_EQ(c->Axes[1], value);
    EXPECT_EQ(value->MaximumScale(), 50);
    EXPECT_EQ(c->Axes[0]->LabelStyle->Format, "d/m");
    EXPECT_EQ(c->Axes[0]->Label.size(), 1u);
    c->LoadFromCSV("Day;V\n2021-03-01;1", true, ";", false, false);
    EXPECT_NE(c->Axes[1], value);
    EXPECT_TRUE(c->Axes[1]->MaximumScaleIsAuto);
    EXPECT_EQ(c->Axes[0]->LabelStyle->Format, "SQLDate");
    // Without a category column a third axis stays.
    c->Axes.push_back(std::make_shared<ChartAxis>());
    c->LoadFromCSV("A;B\n1;2", false, ";", false, false);
    EXPECT_EQ(c->Axes.size(), 3u);
    EXPECT_EQ(c->Axes[2]->Label.size(), 0u);
}

TEST(ChartLoadCSV, ShortAndLongLinesBlankLinesAndSeparators)
{
    auto c = ChartProbe::Opened();
    // Exercises bare carriage returns as line breaks, a separator of two characters and blank
    // lines, which are skipped. The 99 has no column in the header and is dropped; the missing
    // cells of y and z load as nulls, so the series keep equal lengths.
    c->LoadFromCSV("K, A, B\rx, 1, 2, 99\r\r  \ry, 3\rz", true, ", ", false, false);
    EXPECT_EQ(c->LastError, "");
    ASSERT_EQ(c->Series.size(), 2u);
    EXPECT_EQ(c->Series[1]->Title, "B");
    EXPECT_EQ(c->Axes[0]->Label.size(), 3u);
    EXPECT_EQ(numbers(*c->Series[0]), (std::vector<double>{1, 3, -999}));
    EXPECT_EQ(numbers(*c->Series[1]), (std::vector<double>{2, -999, -999}));
    // A cell that holds no number loads as its leading number.
    c->LoadFromCSV("K;A\nx;12abc\ny;abc", true, ";", false, false);
    EXPECT_EQ(numbers(*c->Series[0]), (std::vector<double>{12, 0}));
}

TEST(ChartLoadCSV, SerieTypesFreezeAndAnimation)
{
    auto c = ChartProbe::Opened();
    // Series created by a load take the chart's current type.
    c->SetType(300);
    c->LoadFromCSV("K;A;B\nx;1;2", true, ";", false, false);
    EXPECT_EQ(c->Series[0]->Type, 300);
    EXPECT_EQ(c->Series[1]->Type, 300);
    // Series that already exist keep their own types on a reload, so neither the chart's new type
    // 500 nor the load changes the 300 and the 200.
    c->SetType(500);
    c->Series[1]->Type = 200;
    c->LoadFromCSV("K;A;B\nx;1;2", true, ";", false, false);
    EXPECT_EQ(c->Series[0]->Type, 300);
    EXPECT_EQ(c->Series[1]->Type, 200);

    c->invalidations = 0;
    // Freeze holds back both the repaint and the animation although Animate is on. The data still
    // goes in, and the load leaves the freeze for the caller to lift.
    c->Freeze = true;
    c->Animate = true;
    c->LoadFromCSV("K;A\nx;5", true, ";", false, false);
    EXPECT_EQ(c->Series[0]->Values[0], ChartValue(5.0));
    EXPECT_EQ(c->invalidations, 0);
    EXPECT_EQ(c->animations, 0);
    EXPECT_TRUE(c->Freeze);
    c->Freeze = false;
    c->AnimationType = 3;
    // Once unfrozen, the load starts the animation with the easing already set. The old series
    // hold a copy of the previous value 5, not the 6 just loaded, which gives the animation its
    // starting point.
    c->LoadFromCSV("K;A\nx;6", true, ";", false, false);
    EXPECT_EQ(c->animations, 1);
    EXPECT_EQ(c->AnimationType, 3);
    ASSERT_EQ(c->oldSeries.size(), 1u);
    EXPECT_EQ(c->oldSeries[0]->Values[0], ChartValue(5.0));
}

TEST(ChartLoadCSV, NeedsAnOpenedChart)
{
    // Left unopened on purpose: the axes do not exist until Open, and the load has to fail before
    // it adds any serie.
    ChartProbe c;
    EXPECT_THROW(c.LoadFromCSV("a;b\n1;2", false, ";", false, false), platform::NilObjectException);
    EXPECT_TRUE(c.Series.empty());
}

// ---- Out ----

std::shared_ptr<ChartProbe> twoSeries()
{
    // The values are picked for their text form: a whole number, a fraction, a negative and one
    // large enough to be written with an exponent.
    std::shared_ptr<ChartProbe> c = ChartProbe::Opened();
    c->AddSerie(SerieOf({1, 2.5, -3}, "A"));
    c->AddSerie(SerieOf({1e20, 0.1, 7}, "B"));
    return c;
}

TEST(ChartToCSV, LinesHeaderAndLabelColumn)
{
    auto c = twoSeries();
    EXPECT_EQ(c->ToCSV(";"), "A;B\n1;1e+20\n2.5;0.1\n-3;7");
    c->Axes[0]->Title = "Month";
    // The first label decides whether there is a label column at all; after that, every label is
    // written according to its own kind. A date comes out with its time part.
    c->Axes[0]->Label = {ChartValue(platform::Date(2021, 3, 1)), ChartValue("Jan"),
                         ChartValue(2.5)};
    EXPECT_EQ(c->ToCSV(";"), "Month;A;B\n2021-03-01 00:00:00;1;1e+20\nJan;2.5;0.1\n2.5;-3;7");
    c->Axes[0]->Label[0] = ChartValue(0.5);
    EXPECT_EQ(c->ToCSV(";"), "Month;A;B\n0.5;1;1e+20\nJan;2.5;0.1\n2.5;-3;7");
    // Text and 64-bit integer first labels give no label kind: no label
    // column, and the axis title only decides that there is a header.
    c->Axes[0]->Label[0] = ChartValue("Dec");
    EXPECT_EQ(c->ToCSV(";"), "A;B\n1;1e+20\n2.5;0.1\n-3;7");
    // The first serie's title is emptied next, while the axis still has one; that alone keeps the
    // header line, which then starts with an empty field.
    c->Axes[0]->Label[0] = ChartValue(int64_t(1));
    c->Series[0]->Title = "";
    EXPECT_EQ(c->ToCSV(";"), ";B\n1;1e+20\n2.5;0.1\n-3;7");
    c->Axes[0]->Label.clear();
    c->Axes[0]->Title = "";
    // With both the axis title and the first serie's title empty there is no header line, even
    // though the second serie is still called B.
    c->Series[0]->Title = "";
    EXPECT_EQ(c->ToCSV(";"), "1;1e+20\n2.5;0.1\n-3;7");
    c->Series[0]->Title = "x;y";
    EXPECT_EQ(c->ToCSV(";"), "x;y;B\n1;1e+20\n2.5;0.1\n-3;7");
    EXPECT_EQ(c->ToCSV(""), "x;yB\n11e+20\n2.50.1\n-37");
    // A null value is written as 0, so a gap in the data does not come back as a gap when the text
    // is loaded again.
    c->Series[1]->Values[1] = ChartValue();
    EXPECT_EQ(c->ToCSV(","), "x;y,B\n1,1e+20\n2.5,0\n-3,7");
}

TEST(ChartToCSV, EmptyChartsAndShortSeries)
{
    auto c = ChartProbe::Opened();
    EXPECT_EQ(c->ToCSV(";"), "");
    // A serie without values gives just the header, with no line break after it.
    c->AddSerie(SerieOf({}, "only"));
    EXPECT_EQ(c->ToCSV(";"), "only");
    c->Series[0]->Title = "";
    c->AddSerie(SerieOf({}, "second"));
    EXPECT_EQ(c->ToCSV(";"), ""); // only the first serie's title counts

    auto d = twoSeries();
    // The first serie sets the number of rows, so row 2 reads past the end of the second. ToCSV
    // throws there, while the internal call with true leaves the field empty and finishes the
    // line.
    d->Series[1]->Values.pop_back();
    EXPECT_THROW(d->ToCSV(";"), platform::OutOfBoundsException);
    EXPECT_EQ(d->ToCSV_Internal(";", true), "A;B\n1;1e+20\n2.5;0.1\n-3;");
    auto e = twoSeries();
    // A numeric first label turns the label column on, and then every row needs a label; the
    // second row has none.
    e->Axes[0]->Label = {ChartValue(1.0)};
    EXPECT_THROW(e->ToCSV(";"), platform::OutOfBoundsException);
}

TEST(ChartToCSV, ALoadedCsvComesBackNumericForPythonsCsvReader)
{
    auto c = ChartProbe::Opened();
    // The blank cost line and cell are deliberate: the empty Sales cell for Feb loads as null and
    // is written as 0, the empty line vanishes, -3e2 returns as -300, and 12345678.25 must keep
    // all its digits.
    c->LoadFromCSV("Month;Sales;Cost\nJan;10;1.5\nFeb;;2\n\nMar;7;-3e2\nApr;0.1;12345678.25\n",
                   true, ";", false, false);
    ASSERT_EQ(c->LastError, "");
    const std::string out = c->ToCSV(";");
    // The script turns every data cell into a float, so a cell that is not a number makes Python
    // fail rather than pass unnoticed. Printing JSON gives one exact string to compare.
    const char *script = R"(
import csv, sys, json
rows = list(csv.reader(sys.stdin.read().splitlines(), delimiter=';'))
header, data = rows[0], rows[1:]
print(json.dumps({"header": header, "values": [[float(x) for x in r] for r in data]}))
)";
    std::string result;
    ASSERT_TRUE(charttest::RunPython(script, out, result)) << out;
    // Text categories have no label kind, so the label column stays out.
    EXPECT_EQ(result, "{\"header\": [\"Sales\", \"Cost\"], \"values\": [[10.0, 1.5], [0.0, 2.0], "
                      "[7.0, -300.0], [0.1, 12345678.25]]}\n");
    // Numeric categories come back as a first column.
    c->LoadFromCSV("Year;Sales\n2019;1.25\n2020;-2", true, ";", true, false);
    ASSERT_TRUE(charttest::RunPython(script, c->ToCSV(";"), result));
    EXPECT_EQ(
        result,
        "{\"header\": [\"Year\", \"Sales\"], \"values\": [[2019.0, 1.25], [2020.0, -2.0]]}\n");
}

} // namespace
