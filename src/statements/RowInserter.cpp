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
    bound_.assign(columns_.size(), 0);
    at_.fill(-1);
    colOf_.assign(columns_.size(), Col::Count);
    for (size_t i = 0; i < columns_.size(); ++i) {
        Col c = StatementSchema::ColumnOf(columns_[i]);
        for (size_t k = 0; c == Col::Count && k < StatementSchema::kColumnCount; ++k)
            if (platform::EqualsCI(columns_[i], StatementSchema::kColumns[k].name))
                c = Col(k);
        if (c != Col::Count && at_[size_t(c)] < 0) {
            colOf_[i] = c;
            at_[size_t(c)] = int(i);
        }
    }
    for (size_t k = 0; k < StatementSchema::kColumnCount; ++k)
        if (at_[k] < 0)
            missing_.push_back(Col(k));
}

void RowInserter::Insert(const StatementRow &row)
{
    for (Col c : missing_)
        if (row.IsSet(c))
            throw platform::DatabaseException("No column " + std::string(StatementSchema::Name(c)) +
                                              " in table " + table_);
    // The row stays untouched until the step is done, and every set column
    // is bound again before the next one: the texts need no copy. A binding
    // outlives the step, so an unset column needs a NULL only when it held a
    // value the last time.
    for (size_t i = 0; i < colOf_.size(); ++i) {
        const Col c = colOf_[i];
        const auto state = c == Col::Count ? StatementRow::State::Unset : row.StateOf(c);
        if (state == StatementRow::State::Text) {
            stmt_.BindStatic(int(i) + 1, std::string_view(row.Text(c)));
            bound_[i] = 1;
        } else if (state == StatementRow::State::Number) {
            stmt_.Bind(int(i) + 1, row.Number(c));
            bound_[i] = 1;
        } else if (bound_[i]) {
            stmt_.BindNull(int(i) + 1);
            bound_[i] = 0;
        }
    }
    if (!stmt_.Execute())
        throw platform::DatabaseException(stmt_.ErrorMessage(), stmt_.ErrorCode());
}
