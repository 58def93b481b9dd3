/*
 * Fills a chart's category axis and series from CSV text, a list control or a query's records.
 * Each loader checks its input, resets the chart, decides from the first column whether it holds
 * labels, creates the series and then appends row by row. A column of labels goes to the first
 * axis, and the remaining columns go to one serie each. Absent cells become nulls, so labels and
 * values stay aligned by row.
 */
#include "chart/ChartTableLoader.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "chart/ChartCore.h"
#include "chart/ChartRecordSource.h"
#include "chart/ChartTableSource.h"
#include "platform/errors.h"
#include "platform/text.h"

using platform::ChartValue;

namespace {

bool isWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimWhite(std::string_view s)
{
    size_t a = 0, b = s.size();
    while (a < b && isWhite(s[a]))
        ++a;
    // The lower bound is a, not 0, so a text of nothing but white space ends as an empty view.
    while (b > a && isWhite(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// Lines split at CR LF, CR or LF; a final line break gives a last, empty line.
std::vector<std::string_view> splitLines(std::string_view text)
{
    // The views point into the text passed in, which must outlive them. "a", CR LF, "b", LF gives
    // "a", "b" and an empty line.
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Fields of a line; a line without the separator is one field.
void splitFields(std::string_view line, std::string_view sep, std::vector<std::string_view> &out)
{
    out.clear();
    // An empty separator is found at every position without advancing, so the loop below would
    // never end.
    if (sep.empty()) {
        out.push_back(line);
        return;
    }
    size_t start = 0;
    for (;;) {
        size_t p = line.find(sep, start);
        if (p == std::string_view::npos) {
            out.push_back(line.substr(start));
            return;
        }
        out.push_back(line.substr(start, p - start));
        // Adjacent separators yield an empty field: "a,,b" has three fields.
        start = p + sep.size();
    }
}

size_t countOccurrences(std::string_view text, std::string_view sep)
{
    if (sep.empty())
        return 0;
    size_t n = 0;
    for (size_t p = text.find(sep); p != std::string_view::npos; p = text.find(sep, p + sep.size()))
        ++n;
    return n;
}

// A cell's number as platform::Val reads it; plain decimal numbers, the
// common case, are read at once.
double cellNumber(std::string_view cell)
{
    if (!cell.empty()) {
        const char c0 = cell[0];
        // Only a digit, or a minus followed by a digit, takes the fast path; this keeps words such
        // as "inf" and "nan", which from_chars accepts, out of it.
        if ((c0 >= '0' && c0 <= '9') ||
            (c0 == '-' && cell.size() > 1 && cell[1] >= '0' && cell[1] <= '9')) {
            double v = 0;
            auto r = std::from_chars(cell.data(), cell.data() + cell.size(), v);
            // The whole cell must be consumed: "12 kg" stops after "12" and goes to Val instead,
            // as does a number out of range.
            if (r.ec == std::errc() && r.ptr == cell.data() + cell.size())
                return v;
        }
    }
    return platform::Val(cell);
}

// A title from a header field: trimmed, one leading apostrophe removed.
std::string csvTitle(std::string_view field)
{
    std::string_view t = trimWhite(field);
    if (!t.empty() && t.front() == '\'')
        t.remove_prefix(1);
    return std::string(t);
}

} // namespace

// Decides the role of the first column from a single cell. None means that the column holds values
// and becomes a serie; the other kinds make it the labels. With numericLabels set, "12" gives
// Integer and "12.5" gives Double, and the loaders read both through Val.
ChartTableLoader::Kind ChartTableLoader::kindOfCell(const std::string &cell,
                                                    bool numericLabels) const
{
    if (platform::IsNumericText(cell)) {
        if (!numericLabels)
            return Kind::None;
        return cell.find('.') != std::string::npos ? Kind::Double : Kind::Integer;
    }
    return chart_.mTestDate(cell) ? Kind::Date : Kind::String;
}

// Called after the input checks but before anything is reset, so the exception leaves the chart's
// data as it was.
void ChartTableLoader::requireAxes() const
{
    // The loaders fill the category axis: the control must have opened.
    if (chart_.Axes.size() < 2)
        throw platform::NilObjectException("The chart has no axes: it has not been opened");
}

void ChartTableLoader::reset(bool resetAxes)
{
    if (resetAxes)
        chart_.Init(false, false, false);
    else
        for (auto &axis : chart_.Axes)
            axis->Init(true);
}

void ChartTableLoader::makeSeries(Kind kind, int64_t columnCount)
{
    // InitSeries is given the highest serie index the loaders will use. Four columns with labels
    // leave three series, indexes 0 to 2, hence 4 - 2; without labels the index goes up to 3.
    if (kind != Kind::None) {
        if (chart_.Axes.size() > 2)
            chart_.Axes.resize(2);
        chart_.InitSeries(columnCount - 2);
    } else {
        chart_.InitSeries(columnCount - 1);
    }
    // For chart type 500 the series keep the Type they have; for other types each takes the
    // chart's.
    if (chart_.Type() != 500)
        for (auto &s : chart_.Series)
            s->Type = chart_.Type();
}

void ChartTableLoader::finish()
{
    if (chart_.Freeze)
        return;
    if (!chart_.Animate)
        chart_.Redisplay();
    else
        chart_.StartAnimation(false, chart_.AnimationType);
}

// The first line fixes the number of columns, whether or not it is a header, and the second line
// fixes the kind of the first column. Refused data only sets LastError and returns before the
// reset, so the chart keeps what it showed.
void ChartTableLoader::LoadCSV(const std::string &CSVData, bool ResetAxes,
                               const std::string &Separator, bool NumericLabels, bool NoHeaderLine)
{
    ChartCore &c = chart_;
    if (trimWhite(CSVData).empty()) {
        c.LastError = "Empty CSV Data";
        return;
    }
    // Without a header line, a missing separator is accepted and the data loads as a single
    // column.
    if ((Separator.empty() || CSVData.find(Separator) == std::string::npos) && !NoHeaderLine) {
        c.LastError = "Not valid CSV Data\nThe specified Separator was not found in the Data.";
        return;
    }
    const std::vector<std::string_view> lines = splitLines(CSVData);
    // A rough plausibility test. Five lines with two separators are refused, since 2 + 1 is less
    // than 4; three lines with one separator pass, since 2 is not less than 2.
    if (!NoHeaderLine && countOccurrences(CSVData, Separator) + 1 < lines.size() - 1) {
        c.LastError = "Not valid CSV Data\nToo many lines for too few separators.";
        return;
    }
    requireAxes();
    c.LastError.clear();
    std::vector<std::string_view> fields;
    splitFields(lines[0], Separator, fields);
    // Copied because fields is reused for every later line.
    const std::vector<std::string_view> header = fields;
    const int64_t headerFields = int64_t(header.size());

    reset(ResetAxes);
    Kind kind = Kind::None;
    if (lines.size() > 1) {
        splitFields(lines[1], Separator, fields);
        kind = kindOfCell(std::string(fields[0]), NumericLabels);
    }
    // The last field decides whether the first line supplies titles: "Month,Sales" does,
    // "Month,2000" does not. Whether that line is also loaded as data depends on NoHeaderLine
    // alone.
    const bool isHeader = !platform::IsNumericText(header.back());
    makeSeries(kind, headerFields);
    // The distance between a column and its serie: with labels, column 1 feeds serie 0.
    const size_t firstValue = kind != Kind::None ? 1 : 0;
    auto &axis = *c.Axes[0];
    if (isHeader) {
        if (kind != Kind::None)
            axis.Title = std::string(header[0]);
        for (size_t f = firstValue; f < header.size(); ++f)
            c.Series[f - firstValue]->Title = csvTitle(header[f]);
    }

    // These pointers stay valid because Series is not changed while the rows are read.
    std::vector<std::vector<ChartValue> *> targets;
    for (auto &s : c.Series) {
        s->Values.reserve(lines.size());
        targets.push_back(&s->Values);
    }
    for (size_t l = NoHeaderLine ? 0 : 1; l < lines.size(); ++l) {
        // Blank lines add no row, so a final line break does no harm.
        if (trimWhite(lines[l]).empty())
            continue;
        splitFields(lines[l], Separator, fields);
        for (size_t f = 0; f < size_t(headerFields); ++f) {
            // A row shorter than the first line is padded with empty cells, and surplus fields are
            // ignored.
            std::string_view cell = f < fields.size() ? trimWhite(fields[f]) : std::string_view();
            if (f == 0 && kind != Kind::None) {
                switch (kind) {
                case Kind::String:
                    axis.Label.emplace_back(cell);
                    break;
                case Kind::Date: {
                    // The label format is replaced only on a full reset; otherwise the loader
                    // leaves it alone.
                    if (ResetAxes)
                        axis.LabelStyle->Format = "SQLDate";
                    auto d = c.mTestDate(std::string(cell));
                    // An unreadable date still adds a null label, or later labels would slip
                    // against their values.
                    axis.Label.push_back(d ? ChartValue(*d) : ChartValue());
                    break;
                }
                default:
                    axis.Label.emplace_back(platform::Val(cell));
                    break;
                }
                continue;
            }
            auto &values = *targets[f - firstValue];
            // An empty cell is a gap, not a zero.
            if (cell.empty())
                values.emplace_back();
            else
                values.emplace_back(cellNumber(cell));
        }
    }
    finish();
}

void ChartTableLoader::LoadList(const ChartTableSource &List, bool ResetAxes, bool NumericLabels)
{
    ChartCore &c = chart_;
    if (List.ColumnCount() <= 0 || List.RowCount() <= 0) {
        c.LastError = "Empty Listbox";
        return;
    }
    requireAxes();
    c.LastError.clear();
    // Taken before the reset, so that the end of the load can tell whether the data changed.
    const std::string before = c.ToCSV_Internal(", ", true);
    const int64_t columns = List.ColumnCount();
    reset(ResetAxes);
    // The top left cell alone decides the kind of the whole first column.
    const Kind kind = kindOfCell(List.Cell(0, 0), NumericLabels);
    makeSeries(kind, columns);
    const int64_t firstValue = kind != Kind::None ? 1 : 0;
    auto &axis = *c.Axes[0];
    if (List.HasHeading()) {
        if (kind != Kind::None)
            axis.Title = List.Heading(0);
        for (int64_t col = firstValue; col < columns; ++col)
            c.Series[size_t(col - firstValue)]->Title = platform::Trim(List.Heading(col));
    }
    for (int64_t row = 0; row < List.RowCount(); ++row) {
        for (int64_t col = 0; col < columns; ++col) {
            const std::string cell = List.Cell(row, col);
            if (col == 0 && kind != Kind::None) {
                switch (kind) {
                case Kind::String:
                    axis.Label.emplace_back(cell);
                    break;
                case Kind::Date: {
                    if (ResetAxes)
                        axis.LabelStyle->Format = "SQLDate";
                    auto d = c.mTestDate(std::string(trimWhite(cell)));
                    axis.Label.push_back(d ? ChartValue(*d) : ChartValue());
                    break;
                }
                default:
                    axis.Label.emplace_back(platform::Val(cell));
                    break;
                }
                continue;
            }
            auto &values = c.Series[size_t(col - firstValue)]->Values;
            // Trimming serves only this test; Val receives the cell as it is.
            if (trimWhite(cell).empty())
                values.emplace_back();
            else
                values.emplace_back(platform::Val(cell));
        }
    }
    if (c.Freeze)
        return;
    // With Animate on, a load that leaves the same data starts no animation.
    if (!c.Animate)
        c.Redisplay();
    else if (c.ToCSV_Internal(", ", true) != before)
        c.StartAnimation(false, c.AnimationType);
}

void ChartTableLoader::LoadRecords(ChartRecordSource &Records, bool ResetAxes)
{
    ChartCore &c = chart_;
    // A source that cannot tell its count is refused without setting LastError, while a count of 0
    // goes on and empties into series without rows.
    if (Records.RecordCount() < 0)
        return;
    requireAxes();
    const int64_t fields = Records.FieldCount();
    reset(ResetAxes);
    Kind kind = Kind::None;
    // Here the declared type decides, not the contents, so a numeric first column becomes a serie.
    // Column types count from 0 but fields from 1, so ColumnType(0) describes field 1.
    switch (fields > 0 ? Records.ColumnType(0) : ChartRecordSource::TypeUnknown) {
    case ChartRecordSource::TypeChar:
    case ChartRecordSource::TypeText:
    case ChartRecordSource::TypeLongText:
    case ChartRecordSource::TypeString:
        kind = Kind::String;
        break;
    case ChartRecordSource::TypeDate:
    case ChartRecordSource::TypeTime:
    case ChartRecordSource::TypeTimeStamp:
        kind = Kind::Date;
        break;
    default:
        break;
    }
    makeSeries(kind, fields);
    // With labels and three fields, fields 2 and 3 feed series 0 and 1.
    const int64_t firstValue = kind != Kind::None ? 2 : 1;
    auto &axis = *c.Axes[0];
    if (kind != Kind::None)
        axis.Title = Records.FieldName(1);
    for (int64_t f = firstValue; f <= fields; ++f)
        c.Series[size_t(f - firstValue)]->Title = Records.FieldName(f);
    // Reading starts at the current record with no rewind, so records already passed are not
    // loaded.
    for (; !Records.AtEnd(); Records.MoveNext()) {
        for (int64_t f = 1; f <= fields; ++f) {
            if (f == 1 && kind == Kind::String) {
                axis.Label.emplace_back(Records.FieldText(1));
                continue;
            }
            if (f == 1 && kind == Kind::Date) {
                auto d = Records.FieldDate(1);
                axis.Label.push_back(d ? ChartValue(*d) : ChartValue());
                continue;
            }
            auto &values = c.Series[size_t(f - firstValue)]->Values;
            // The null test comes first so that a null stays a gap instead of being read as a
            // number.
            if (Records.FieldIsNull(f))
                values.emplace_back();
            else
                values.emplace_back(Records.FieldDouble(f));
        }
    }
    c.Redisplay();
}
