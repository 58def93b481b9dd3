/*
 * Turns a filter definition into SQL, runs it on the database and returns either a plain list or a
 * pivot as a dataset. Uitvoeren opens the connection and hands the input to a Runner, which checks
 * field names against the table, writes them quoted into the statement and binds the filter values
 * as parameters. SQL text and parameters grow together, so their order must match. Refusals, stops
 * and database errors travel as exceptions, which Uitvoeren turns into a status. The pivot first
 * picks its column values, then lays out the grouped rows in one pass. The value list and the
 * sorting helpers work without a Runner.
 */
#include "filters/FilterQuery.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

#include "filters/FilterMessages.h"
#include "filters/PivotDataset.h"
#include "platform/db.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "statements/CAMTMT940.h"
#include "statements/MainFilter.h"

namespace {

using platform::SqlValue;

enum class Operator { Equal, NotEqual, Greater, Less, Contains, NotContains };
enum class Operation { Sum, Count, Average, Lowest, Highest, None };

// The word is lowercased first, so the keys must be lower case. An unknown word gives nullopt,
// which conditions() turns into a refusal; dropping the condition instead would show too many
// rows.
std::optional<Operator> operatorOf(const std::string &word)
{
    static const std::map<std::string, Operator> ops = {
        {"gelijk aan", Operator::Equal},   {"ongelijk aan", Operator::NotEqual},
        {"groter dan", Operator::Greater}, {"kleiner dan", Operator::Less},
        {"bevat", Operator::Contains},     {"bevat niet", Operator::NotContains},
    };
    auto it = ops.find(platform::Lowercase(word));
    if (it == ops.end())
        return std::nullopt;
    return it->second;
}

// A word outside the five gives the row field alone, as it always did.
Operation operationOf(const std::string &word)
{
    static const std::map<std::string, Operation> ops = {
        {"som", Operation::Sum},           {"aantal", Operation::Count},
        {"gemiddeld", Operation::Average}, {"laagste", Operation::Lowest},
        {"hoogste", Operation::Highest},
    };
    auto it = ops.find(platform::Lowercase(word));
    return it == ops.end() ? Operation::None : it->second;
}

// Joins the parts into one string. The views need to live only until the call returns, so
// temporaries inside the braces will do.
std::string cat(std::initializer_list<std::string_view> parts)
{
    std::string s;
    for (std::string_view p : parts)
        s += p;
    return s;
}

// A statement and its values. prepare() binds by position, so params must hold the values in the
// order in which their question marks stand in sql.
struct Built
{
    std::string sql;
    std::vector<SqlValue> params;
};

// Ends a run because the definition does not fit the table or is incomplete. Its text reaches the
// user as it is, without the prefix that a database error gets.
class Refusal : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Thrown by checkpoint() to leave the nested loops when a stop is requested. It needs no text, as
// the status says enough.
class Cancelled : public std::exception
{
};

// The columns of the chosen table, as PRAGMA table_info gives them.
class Columns
{
  public:
    Columns(platform::Database &db, const std::string &table)
        : table_(table), names_(db.ColumnNames(table))
    {}
    // The quoted identifier of a field, refused when the table lacks it.
    std::string Quoted(const std::string &field) const
    {
        return platform::QuoteIdentifier(Name(field));
    }
    // Matches without regard to case but returns the table's own spelling, which the pivot also
    // shows as the head of its first column.
    std::string Name(const std::string &field) const
    {
        for (const std::string &n : names_)
            if (platform::EqualsCI(n, field))
                return n;
        throw Refusal(FilterMessages::UnknownField(field, table_));
    }

  private:
    std::string table_;
    std::vector<std::string> names_;
};

// The values of a pivot's column field that make its columns: the first
// `limit` in the columns' order of all values offered (SortPivotValues),
// equal keys in the order offered. Holds only what it keeps.
class PivotValueSelection
{
  public:
    explicit PivotValueSelection(size_t limit) : limit_(limit) {}

    // Keeps the smallest values in a heap with the largest at the front, so a new value needs
    // comparing with that one first. With limit 2 and the values 20, 10, 30, 05, the 30 is dropped
    // against 20, then 05 replaces 20, leaving 05 and 10.
    void Offer(std::string_view value)
    {
        const int64_t len = platform::Len(value);
        // Counted before the limit is looked at, so Offered() includes the values that are left
        // out.
        const size_t arrival = size_t(offered_++);
        if (limit_ == 0)
            return;
        if (kept_.size() == limit_) {
            // A later value equal to the largest kept comes after it: left out.
            if (FilterQuery::ComparePivotValues(value, len, kept_.front().text,
                                                kept_.front().len) >= 0)
                return;
            // pop_heap moves the largest to the back, where the new value overwrites it; the
            // push_heap below then restores the heap.
            std::pop_heap(kept_.begin(), kept_.end(), less);
            kept_.back() = Kept{std::string(value), len, arrival};
        } else {
            kept_.push_back(Kept{std::string(value), len, arrival});
        }
        std::push_heap(kept_.begin(), kept_.end(), less);
    }
    int64_t Offered() const { return offered_; }
    // The values kept, in the columns' order.
    std::vector<std::string> Sorted()
    {
        // Turns the heap into ascending order. The values are moved out and kept_ is emptied, so
        // this gives its result once, after the last Offer; Offered() stays valid.
        std::sort_heap(kept_.begin(), kept_.end(), less);
        std::vector<std::string> out;
        out.reserve(kept_.size());
        for (Kept &k : kept_)
            out.push_back(std::move(k.text));
        kept_.clear();
        return out;
    }

  private:
    struct Kept
    {
        std::string text;
        int64_t len;
        size_t arrival;
    };
    static bool less(const Kept &a, const Kept &b)
    {
        const int c = FilterQuery::ComparePivotValues(a.text, a.len, b.text, b.len);
        // Arrival breaks ties, which gives the same order for equal keys as the stable sort in
        // SortPivotValues.
        return c != 0 ? c < 0 : a.arrival < b.arrival;
    }
    size_t limit_;
    int64_t offered_ = 0;
    std::vector<Kept> kept_; // a heap, the largest first
};

class Runner
{
  public:
    Runner(platform::Database &db, const FilterQueryInput &in, FilterQueryProgress &progress)
        : db_(db), in_(in), progress_(progress), columns_(db, in.table)
    {}

    DatasetRef Run(std::string *notice) { return in_.pivot ? pivot(notice) : list(); }

  private:
    // Called for each row read. A stop during a long step, before a row comes, is caught by the
    // progress handler set in Uitvoeren.
    void checkpoint() const
    {
        if (progress_.StopRequested())
            throw Cancelled();
    }

    // " WHERE c1 AND c2", with the values in params.
    void conditions(Built &b)
    {
        // veld sets the number of conditions. A missing operator reads as empty and is refused; a
        // missing value reads as the empty text.
        for (size_t i = 0; i < in_.veld.size(); ++i) {
            const std::string op = i < in_.op.size() ? in_.op[i] : std::string();
            const std::string value = i < in_.waarde.size() ? in_.waarde[i] : std::string();
            const auto kind = operatorOf(op);
            if (!kind)
                throw Refusal(FilterMessages::UnknownOperator(op));
            const std::string f = columns_.Quoted(in_.veld[i]);
            b.sql += i == 0 ? " WHERE " : " AND ";
            switch (*kind) {
            case Operator::Equal:
            case Operator::NotEqual: {
                // One condition may name several values: "A|B" becomes IN (?, ?) with A and B
                // bound.
                const std::vector<std::string> pieces = platform::Split(value, "|");
                const bool hasEmpty =
                    std::find(pieces.begin(), pieces.end(), std::string()) != pieces.end();
                // In SQL, NULL IN (...) and NULL NOT IN (...) are not true even when the list
                // holds the empty text, so NULL rows need their own IS NULL test where they must
                // pass. Where they must not, the plain form already drops them.
                const std::string list = valueList(pieces, b);
                // NULL is the empty text: it is in the list exactly when "" is.
                if (*kind == Operator::Equal)
                    b.sql += hasEmpty ? cat({"(", f, " IN ", list, " OR ", f, " IS NULL)"})
                                      : cat({f, " IN ", list});
                else
                    b.sql += hasEmpty ? cat({f, " NOT IN ", list})
                                      : cat({"(", f, " IS NULL OR ", f, " NOT IN ", list, ")"});
                break;
            }
            case Operator::Contains:
            case Operator::NotContains:
                // LIKE compares text, so IFNULL costs no affinity here.
                b.sql += "IFNULL(" + f + ", '')" +
                         (*kind == Operator::Contains ? " LIKE " : " NOT LIKE ") +
                         "'%' || ? || '%'";
                b.params.emplace_back(value);
                break;
            case Operator::Greater:
            case Operator::Less: {
                const std::string cmp = *kind == Operator::Greater ? " > " : " < ";
                // A NULL field makes the first comparison NULL, so the second one puts the empty
                // text in its place. With "kleiner dan" and value abc, '' < 'abc' holds and NULL
                // rows pass; with "groter dan" they do not. The value stands in the text twice and
                // is therefore bound twice.
                b.sql += cat({"(", f, cmp, "? OR (", f, " IS NULL AND ''", cmp, "?))"});
                b.params.emplace_back(value);
                b.params.emplace_back(value);
                break;
            }
            }
        }
    }

    // "(?, ?)" for a short list; a temporary table for a long one, as one
    // statement takes at most 999 parameters.
    std::string valueList(const std::vector<std::string> &pieces, Built &b)
    {
        if (pieces.size() <= FilterQuery::kMaxInlineValues) {
            std::string s = "(";
            for (size_t i = 0; i < pieces.size(); ++i) {
                s += i ? ", ?" : "?";
                b.params.emplace_back(pieces[i]);
            }
            return s + ")";
        }
        // The counter gives each long list in one definition its own table. Temporary tables last
        // as long as the connection, and Uitvoeren opens one for each run. The column has no type,
        // so the affinity of the filtered field decides the comparison.
        const std::string name = "filter_values_" + std::to_string(++tempTables_);
        if (!db_.Execute("CREATE TEMP TABLE " + name + " (v)"))
            throw platform::DatabaseException(db_.ErrorMessage());
        // One transaction around the inserts, as otherwise each of the many values would be
        // committed by itself.
        platform::Transaction tx(db_);
        {
            // The inner block ends the insert statement before the commit.
            platform::Statement ins = db_.Prepare("INSERT INTO temp." + name + " (v) VALUES (?)");
            for (const std::string &p : pieces) {
                ins.BindStatic(1, std::string_view(p));
                if (!ins.Execute())
                    throw platform::DatabaseException(ins.ErrorMessage());
            }
        }
        tx.Commit();
        return "(SELECT v FROM temp." + name + ")";
    }

    platform::Statement prepare(const Built &b)
    {
        platform::Statement st = db_.Prepare(b.sql);
        // SQLite numbers parameters from 1, the vector from 0.
        for (size_t i = 0; i < b.params.size(); ++i)
            st.BindStatic(int(i + 1), b.params[i]);
        return st;
    }

    // Builds the selected fields and the conditions apart, joins them, and copies the rows into
    // one flat vector of cells.
    DatasetRef list()
    {
        if (in_.fields.empty())
            throw Refusal(std::string(FilterMessages::kNoFields));
        Built select;
        select.sql = "SELECT ";
        std::vector<int64_t> types;
        for (size_t i = 0; i < in_.fields.size(); ++i) {
            select.sql += (i ? ", " : "") + columns_.Quoted(in_.fields[i]);
            // types runs in step with the fields, so that the heads below can take theirs by
            // column number.
            types.push_back(FilterQuery::ListColumnType(in_.fields[i]));
        }
        Built from;
        from.sql = " FROM " + platform::QuoteIdentifier(in_.table);
        conditions(from);

        // The select part has no parameters, so those of the conditions keep their positions in
        // the joined text.
        Built main{select.sql + from.sql, from.params};
        platform::Statement st = prepare(main);
        auto ds = std::make_shared<Dataset>();
        const int n = st.ColumnCount();
        for (int c = 0; c < n; ++c)
            ds->AddHead(st.ColumnName(c), types[size_t(c)]);
        // One pass over the rows: their number is known when the last has come.
        progress_.BeginCount(FilterQueryProgress::kUnknownTotal);
        while (st.Step()) {
            for (int c = 0; c < n; ++c)
                ds->sData.push_back(st.ColumnText(c));
            progress_.CountOne();
            checkpoint();
        }
        // Cells lie row after row, so 12 cells in 3 columns are 4 rows. The test on n prevents a
        // division by zero.
        ds->rowcount = n ? int64_t(ds->sData.size()) / n : 0;
        return ds;
    }

    // Works in two queries: one finds the column values, the other groups by row and column value.
    // The groups of a row are collected and written as cells when the next row begins.
    DatasetRef pivot(std::string *notice)
    {
        const Operation op = operationOf(in_.operation);
        // A count needs no value field, and neither does an unknown operation, which shows no
        // cells.
        if (in_.rowField.empty() || in_.colField.empty() ||
            (in_.valueField.empty() && op != Operation::Count && op != Operation::None))
            throw Refusal(std::string(FilterMessages::kNoPivotField));
        const std::string rowName = columns_.Name(in_.rowField);
        const std::string row = platform::QuoteIdentifier(rowName);
        const std::string col = columns_.Quoted(in_.colField);
        std::string val;
        if (op != Operation::Count && op != Operation::None)
            val = columns_.Quoted(in_.valueField);
        const std::string table = platform::QuoteIdentifier(in_.table);

        // The column values, NULL and "" as one, over the whole table. Only
        // the first kMaxPivotColumns in the columns' order are kept, and
        // nothing is padded: a value costs its comparison with the largest kept.
        std::vector<std::string> values;
        bool leftOut = false;
        {
            PivotValueSelection kept(FilterQuery::kMaxPivotColumns);
            platform::Statement st =
                db_.Prepare("SELECT DISTINCT IFNULL(" + col + ", '') FROM " + table);
            while (st.Step()) {
                kept.Offer(st.ColumnView(0));
                checkpoint();
            }
            // With a limit of 255 and 300 different values, the notice reports 255 shown and 45
            // left out.
            if (kept.Offered() > int64_t(FilterQuery::kMaxPivotColumns))
                *notice = FilterMessages::ValuesLeftOut(int64_t(FilterQuery::kMaxPivotColumns),
                                                        kept.Offered() -
                                                            int64_t(FilterQuery::kMaxPivotColumns));
            values = kept.Sorted();
            leftOut = kept.Offered() > int64_t(values.size());
        }
        // Without columns the position map below stays empty, so no group finds a cell and just
        // the row field is left.
        if (op == Operation::None)
            values.clear();
        // The keys are views into values, so values must not change from here until the last row
        // is read.
        std::unordered_map<std::string_view, size_t> position;
        for (size_t i = 0; i < values.size(); ++i)
            position.emplace(values[i], i);

        // One pass over (row, column) groups; the cells are laid out here.
        // When values are left out, the rows of those group under NULL: they
        // count in their row's total only, and the sort never holds them.
        Built b;
        const std::string colText = "IFNULL(" + col + ", '')";
        if (!leftOut) {
            b.sql = "SELECT " + row + ", " + colText + ", COUNT(*)";
        } else if (values.empty()) {
            // A constant NULL puts all rows of a row field value in one group.
            b.sql = "SELECT " + row + ", NULL, COUNT(*)";
        } else {
            const SqlFragment shown = InList(colText, values);
            b.sql = "SELECT " + row + ", CASE WHEN " + shown.sql + " THEN " + colText +
                    " END, COUNT(*)";
            // These placeholders stand in the SELECT list, ahead of the WHERE part, so their
            // values must be in params before conditions() adds its own.
            b.params = shown.values;
        }
        switch (op) {
        case Operation::Sum:
            b.sql += ", SUM(" + val + ")";
            break;
        case Operation::Average:
            b.sql += ", AVG(" + val + ")";
            break;
        case Operation::Lowest:
            b.sql += ", MIN(" + val + ")";
            break;
        case Operation::Highest:
            b.sql += ", MAX(" + val + ")";
            break;
        case Operation::Count:
        case Operation::None:
            // The count is repeated so that the result has a fourth column for every operation;
            // the reading loop relies on that.
            b.sql += ", COUNT(*)";
            break;
        }
        b.sql += " FROM " + table;
        conditions(b);
        // The numbers refer to the first two selected columns, so the CASE expression and its
        // parameters need not be repeated.
        b.sql += " GROUP BY 1, 2";

        // A row's groups come together but in the database's order of the
        // column text: they wait here, at most one a column, until the row ends.
        struct Group
        {
            size_t column;
            // True when the aggregate is NULL, as when none of the group's rows has a value.
            bool null;
            int64_t count;
            std::string text;
        };
        std::vector<std::string> heads{rowName};
        std::vector<int64_t> types{1};
        const int64_t type = op == Operation::Count ? 5 : 2;
        for (const std::string &v : values) {
            // The head loses all but plain letters, digits and blanks: "A-1" becomes "A1", and
            // "--" becomes LEEG. Two values can share a head; their cells stay apart because
            // position goes by the full value.
            std::string alias = FilterQuery::sColnaam(v);
            heads.push_back(alias.empty() ? "LEEG" : alias);
            types.push_back(type);
        }
        // A cell without groups: 0 for a sum or a count, else no value.
        const bool zeroWhenNone = op == Operation::Sum || op == Operation::Count;
        PivotDataset::Builder cells(int64_t(values.size()), zeroWhenNone ? "0" : "");
        std::vector<Group> groups;
        int64_t total = 0;
        auto endRow = [&] {
            std::sort(groups.begin(), groups.end(),
                      [](const Group &a, const Group &b) { return a.column < b.column; });
            for (Group &g : groups) {
                std::string_view cell = g.text;
                if (op == Operation::Sum) {
                    // The other rows of the row count 0; only rows that all
                    // belong to this cell and have no value leave it empty.
                    if (g.null)
                        cell = g.count == total ? std::string_view() : std::string_view("0");
                }
                // A cell equal to the empty one costs nothing.
                if (cell != (zeroWhenNone ? std::string_view("0") : std::string_view()))
                    cells.AddCell(int64_t(g.column) + 1, cell);
            }
            groups.clear();
            total = 0;
            progress_.CountOne();
        };
        progress_.BeginCount(FilterQueryProgress::kUnknownTotal);
        {
            platform::Statement st = prepare(b);
            int lastType = -1;
            std::string lastText;
            while (st.Step()) {
                const bool isNull = st.ColumnIsNull(0);
                const std::string_view rowText = st.ColumnView(0);
                // GROUP BY keeps a row's groups together; NULL and "" are two rows.
                const int rowType = isNull ? 0 : 1;
                // The type is compared as well as the text, since NULL and the empty text can read
                // alike.
                if (cells.Rows() == 0 || rowType != lastType || rowText != lastText) {
                    if (cells.Rows() > 0)
                        endRow();
                    cells.AddRow(rowText);
                    lastType = rowType;
                    // A copy, because the view into the statement's column ends at the next Step.
                    lastText = rowText;
                }
                const int64_t count = st.ColumnInt(2);
                // Includes groups whose column value is left out; endRow compares this total with
                // a single group's count.
                total += count;
                // The NULL test comes first: here NULL marks a left-out value, while the empty
                // text is a column of its own.
                auto it = st.ColumnIsNull(1) ? position.end() : position.find(st.ColumnView(1));
                if (it != position.end())
                    groups.push_back(
                        Group{it->second, st.ColumnIsNull(3), count, st.ColumnText(3)});
                checkpoint();
            }
            // The last row has no successor to close it, so it is closed here, unless nothing was
            // read.
            if (cells.Rows() > 0)
                endRow();
        }
        return cells.Finish(std::move(heads), std::move(types));
    }

    platform::Database &db_;
    const FilterQueryInput &in_;
    FilterQueryProgress &progress_;
    Columns columns_;
    int tempTables_ = 0;
};

} // namespace

// Gathers the shared definition into one input, so that the Runner works from this object and not
// from the global fields.
FilterQueryInput FilterQueryInput::FromDefinition(const std::string &table)
{
    FilterQueryInput in;
    in.table = table;
    in.pivot = CAMTMT940::filterDRAAIaan;
    in.fields = CAMTMT940::filterveldenAAN;
    in.veld = CAMTMT940::filterVELD;
    in.op = CAMTMT940::filterOPERATOR;
    in.waarde = CAMTMT940::filterWAARDE;
    in.rowField = CAMTMT940::filterDRAAIrowField;
    in.colField = CAMTMT940::filterDRAAIcolField;
    in.valueField = CAMTMT940::filterDRAAIvalueField;
    in.operation = CAMTMT940::filterDRAAIbewerkingField;
    return in;
}

FilterQueryResult FilterQuery::Uitvoeren(const std::filesystem::path &database,
                                         const FilterQueryInput &input,
                                         FilterQueryProgress &progress)
{
    FilterQueryResult result;
    std::error_code ec;
    if (!std::filesystem::exists(database, ec))
        return result;
    // Compared exactly, case included, and before the database is opened. Only these two tables
    // can be queried.
    if (input.table != "Transactions" && input.table != "Balansen") {
        result.status = FilterQueryResult::Status::Refused;
        result.message = FilterMessages::kNoTable;
        return result;
    }
    platform::Database db(database);
    if (!db.Connect()) {
        result.status = FilterQueryResult::Status::Failed;
        result.message = std::string(FilterMessages::kQueryFailed) + db.ErrorMessage();
        return result;
    }
    // Grouping a million rows must not hold its sort in memory.
    db.Execute("PRAGMA temp_store=FILE");
    // A stop ends even a statement that is still running.
    db.SetProgressHandler(1000, [&progress] { return progress.StopRequested(); });
    // The Runner is built inside the try because its constructor already reads the column names.
    // Cancelled and Refusal derive from std::exception, so their handlers must come before the
    // general one.
    try {
        Runner runner(db, input, progress);
        result.data = runner.Run(&result.notice);
        result.status = FilterQueryResult::Status::Done;
    } catch (const Cancelled &) {
        result.status = FilterQueryResult::Status::Cancelled;
    } catch (const Refusal &e) {
        result.status = FilterQueryResult::Status::Refused;
        result.message = e.what();
    } catch (const std::exception &e) {
        // A statement ended by the progress handler fails like any other database error; the stop
        // request tells the two apart.
        result.status = progress.StopRequested() ? FilterQueryResult::Status::Cancelled
                                                 : FilterQueryResult::Status::Failed;
        if (result.status == FilterQueryResult::Status::Failed)
            result.message = std::string(FilterMessages::kQueryFailed) + e.what();
    }
    // A pivot can set its notice before a later step fails, so everything but status and message
    // is cleared here.
    if (result.status != FilterQueryResult::Status::Done) {
        result.data.reset();
        result.notice.clear();
    }
    db.SetProgressHandler(0, {});
    return result;
}

// Lists values in database order, at most limit of them. An unknown table or field, a missing
// database or a failed connection gives an empty list instead of an error.
std::vector<std::string> FilterQuery::DistinctValues(const std::filesystem::path &database,
                                                     const std::string &table,
                                                     const std::string &field, int64_t limit)
{
    std::vector<std::string> out;
    std::error_code ec;
    if ((table != "Transactions" && table != "Balansen") || field.empty() ||
        !std::filesystem::exists(database, ec))
        return out;
    platform::Database db(database);
    if (!db.Connect())
        return out;
    try {
        const std::string f = Columns(db, table).Quoted(field);
        platform::Statement st =
            db.Prepare("SELECT DISTINCT " + f + " FROM " + platform::QuoteIdentifier(table) +
                       " ORDER BY " + f + " ASC LIMIT ?");
        // One more, as NULL and "" become one row.
        st.Bind(1, limit + 1);
        bool hadEmpty = false;
        while (int64_t(out.size()) < limit && st.Step()) {
            std::string v = st.ColumnText(0);
            // NULL sorts first and reads as "", which a stored "" repeats.
            if (v.empty()) {
                if (hadEmpty)
                    continue;
                hadEmpty = true;
            }
            out.push_back(std::move(v));
        }
    } catch (const std::exception &) {
        // What was read before a failure stays listed.
    }
    return out;
}

// Doubles single quotes for use inside an SQL text literal: O'Neil becomes O''Neil.
std::string FilterQuery::escapeSQL(const std::string &value)
{
    return platform::ReplaceAll(value, "'", "''");
}

// Turns "a|b" into 'a', 'b', without brackets around the list.
std::string FilterQuery::splitwaarde(const std::string &value)
{
    std::string out;
    const std::vector<std::string> pieces = platform::Split(value, "|");
    for (size_t i = 0; i < pieces.size(); ++i)
        out += (i ? ", '" : "'") + pieces[i] + "'";
    return out;
}

// Works byte by byte, so accented letters vanish altogether: "Café 1" gives "Caf 1". The result
// can be empty, which pivot() replaces with LEEG.
std::string FilterQuery::sColnaam(const std::string &value)
{
    std::string out;
    for (char ch : value)
        if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
            ch == ' ')
            out += ch;
    return out;
}

// A count of zero or less gives the empty text.
std::string FilterQuery::Repeat(const std::string &text, int64_t count)
{
    std::string out;
    for (int64_t i = 0; i < count; ++i)
        out += text;
    return out;
}

// Orders two values as if the shorter were filled with blanks on the left, without building the
// filled text. Thus 9 comes before 10: the blank before the 9 is compared with the 1. The lengths
// are those platform::Len gives.
int FilterQuery::ComparePivotValues(std::string_view a, int64_t aLen, std::string_view b,
                                    int64_t bLen)
{
    // Swapping the arguments and the sign leaves one case to handle, a no longer than b, so the
    // call nests once at most.
    if (aLen > bLen)
        return -ComparePivotValues(b, bLen, a, aLen);
    // a's key has bLen - aLen blanks where b has its first characters.
    const std::string_view head = platform::MidView(b, 1, bLen - aLen);
    const size_t other = head.find_first_not_of(' ');
    // The first non-blank in that part decides, as it faces a blank in a. MidView takes the whole
    // character, not its first byte.
    if (other != std::string_view::npos)
        return platform::CompareCI(" ", platform::MidView(head.substr(other), 1, 1));
    // The extra part of b is all blanks, so the rest decides: " 9" and "9" are equal. head.size()
    // is in bytes, as substr needs.
    return platform::CompareCI(a, b.substr(head.size()));
}

void FilterQuery::SortPivotValues(std::vector<std::string> &values)
{
    std::vector<std::pair<int64_t, std::string>> sized;
    sized.reserve(values.size());
    // std::move is just a cast here, so Len still reads the full text before emplace_back builds
    // the pair. Measuring once saves counting at each comparison.
    for (std::string &v : values)
        sized.emplace_back(platform::Len(v), std::move(v));
    std::stable_sort(sized.begin(), sized.end(), [](const auto &a, const auto &b) {
        return ComparePivotValues(a.second, a.first, b.second, b.first) < 0;
    });
    for (size_t i = 0; i < sized.size(); ++i)
        values[i] = std::move(sized[i].second);
}

// Picks the column type from the field name, without regard to case. Amounts get 2, the type
// pivot() gives its cells except for counts; dates get 3 and the rest 4.
int64_t FilterQuery::ListColumnType(const std::string &name)
{
    for (const char *amount : {"amnt", "AmtDtlsAmt", "amt"})
        if (platform::EqualsCI(name, amount))
            return 2;
    for (const char *date : {"CreDtTm", "BookgDt", "ValDt"})
        if (platform::EqualsCI(name, date))
            return 3;
    return 4;
}
