#include "statements/RowInserter.h"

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

void RowInserter::Set(std::string_view column, std::string_view value)
{
    values_[require(column)] = std::string(value);
}

void RowInserter::Set(std::string_view column, double value)
{
    values_[require(column)] = value;
}

void RowInserter::Set(std::string_view column, int64_t value)
{
    values_[require(column)] = value;
}

void RowInserter::SetNull(std::string_view column)
{
    values_[require(column)] = std::monostate{};
}

bool RowInserter::IsSet(std::string_view column) const
{
    int i = indexOf(column);
    return i >= 0 && !std::holds_alternative<std::monostate>(values_[i]);
}

std::string RowInserter::Get(std::string_view column) const
{
    int i = indexOf(column);
    if (i < 0)
        return {};
    const auto &v = values_[i];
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
    // The values stay untouched until the step is done, and every column is
    // bound again before the next one: the texts need no copy.
    for (size_t i = 0; i < values_.size(); ++i)
        stmt_.BindStatic(int(i) + 1, values_[i]);
    stmt_.Execute();
}

void RowInserter::Clear()
{
    for (auto &v : values_)
        v = std::monostate{};
}
