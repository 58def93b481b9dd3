#include "statements/RowInserter.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/text.h"

RowInserter::RowInserter(platform::Database &db, std::string_view table)
    : table_(table), columns_(db.ColumnNames(table))
{
    if (columns_.empty())
        throw platform::DatabaseException("No table " + table_ + " in the statement database");
    std::string sql = "INSERT INTO " + platform::QuoteIdentifier(table) + " (";
    std::string marks;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (i) {
            sql += ", ";
            marks += ", ";
        }
        sql += platform::QuoteIdentifier(columns_[i]);
        marks += "?";
    }
    sql += ") VALUES (" + marks + ")";
    stmt_ = db.Prepare(sql);
    values_.resize(columns_.size());
    set_.assign(columns_.size(), 0);
    bound_.assign(columns_.size(), 0);
    views_.resize(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i)
        exact_.emplace(columns_[i], int(i));
}

int RowInserter::indexOf(std::string_view column) const
{
    // Readers set the same few names for every row: try the exact spelling first.
    if (auto it = exact_.find(column); it != exact_.end())
        return it->second;
    for (size_t i = 0; i < columns_.size(); ++i)
        if (platform::EqualsCI(columns_[i], column))
            return int(i);
    return -1;
}

int RowInserter::require(std::string_view column) const
{
    int i = indexOf(column);
    if (i < 0)
        throw platform::DatabaseException("No column " + std::string(column) + " in table " +
                                          table_);
    return i;
}

platform::SqlValue &RowInserter::slot(int column)
{
    auto &v = values_.at(size_t(column));
    set_[size_t(column)] = 1;
    return v;
}

void RowInserter::SetAt(int column, std::string_view value)
{
    auto &v = slot(column);
    if (auto s = std::get_if<std::string>(&v))
        s->assign(value);
    else
        v = std::string(value);
}

void RowInserter::SetViewAt(int column, std::string_view value)
{
    values_.at(size_t(column));
    views_[size_t(column)] = value;
    set_[size_t(column)] = kView;
}

void RowInserter::AppendAt(int column, std::string_view value)
{
    if (set_.at(size_t(column)) == kView)
        SetAt(column, std::string(views_[size_t(column)]));
    const bool wasSet = set_[size_t(column)] != 0;
    auto &v = slot(column);
    auto s = std::get_if<std::string>(&v);
    if (!s) {
        // A number set before becomes its text, as Get() shows it.
        std::string before = wasSet ? Get(columns_[size_t(column)]) : std::string();
        v = std::move(before);
        s = std::get_if<std::string>(&v);
    } else if (!wasSet) {
        s->clear();
    }
    s->append(value);
}

void RowInserter::SetAt(int column, double value)
{
    slot(column) = value;
}

void RowInserter::SetAt(int column, int64_t value)
{
    slot(column) = value;
}

void RowInserter::SetNullAt(int column)
{
    values_.at(size_t(column));
    set_[size_t(column)] = 0;
}

std::string_view RowInserter::TextAt(int column) const
{
    if (!set_.at(size_t(column)))
        return {};
    if (set_[size_t(column)] == kView)
        return views_[size_t(column)];
    if (auto s = std::get_if<std::string>(&values_[size_t(column)]))
        return *s;
    return {};
}

void RowInserter::Set(std::string_view column, std::string_view value)
{
    SetAt(require(column), value);
}

void RowInserter::Set(std::string_view column, double value)
{
    SetAt(require(column), value);
}

void RowInserter::Set(std::string_view column, int64_t value)
{
    SetAt(require(column), value);
}

void RowInserter::SetNull(std::string_view column)
{
    SetNullAt(require(column));
}

bool RowInserter::IsSet(std::string_view column) const
{
    int i = indexOf(column);
    return i >= 0 && set_[size_t(i)];
}

std::string RowInserter::Get(std::string_view column) const
{
    int i = indexOf(column);
    if (i < 0 || !set_[size_t(i)])
        return {};
    if (set_[size_t(i)] == kView)
        return std::string(views_[size_t(i)]);
    const auto &v = values_[size_t(i)];
    if (auto s = std::get_if<std::string>(&v))
        return *s;
    if (auto n = std::get_if<int64_t>(&v))
        return platform::IntText(*n);
    if (auto d = std::get_if<double>(&v))
        return platform::NumberText(*d);
    return {};
}

void RowInserter::Insert()
{
    // The values stay untouched until the step is done, and every set column
    // is bound again before the next one: the texts need no copy. A binding
    // outlives the step, so an unset column needs a NULL only when it held a
    // value the last time.
    for (size_t i = 0; i < values_.size(); ++i) {
        if (set_[i] == kView) {
            stmt_.BindStatic(int(i) + 1, views_[i]);
            bound_[i] = 1;
        } else if (set_[i]) {
            stmt_.BindStatic(int(i) + 1, values_[i]);
            bound_[i] = 1;
        } else if (bound_[i]) {
            stmt_.BindNull(int(i) + 1);
            bound_[i] = 0;
        }
    }
    if (!stmt_.Execute())
        throw platform::DatabaseException(stmt_.ErrorMessage(), stmt_.ErrorCode());
}

void RowInserter::Clear()
{
    std::fill(set_.begin(), set_.end(), char(0));
}
