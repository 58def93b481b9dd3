/*
 * Prepares the INSERT that the row templates in the header bind and run, and builds the maps they
 * use between table positions and schema columns.
 */
#include "statements/RowInserter.h"

#include "platform/errors.h"
#include "platform/text.h"

RowInserter::RowInserter(platform::Database &db, std::string_view table)
    : table_(table), columns_(db.ColumnNames(table))
{
    // An unknown table shows up as an empty column list, caught here before any SQL is built from
    // it.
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
    at_.fill(-1);
    colOf_.assign(columns_.size(), Col::Count);
    for (size_t i = 0; i < columns_.size(); ++i) {
        Col c = StatementSchema::ColumnOf(columns_[i]);
        // Runs only where ColumnOf finds nothing, and stops at the first match.
        for (size_t k = 0; c == Col::Count && k < StatementSchema::kColumnCount; ++k)
            if (platform::EqualsCI(columns_[i], StatementSchema::kColumns[k].name))
                c = Col(k);
        // The first table column to match takes the schema column; a second one keeps Count, is
        // never bound and so goes in as NULL.
        if (c != Col::Count && at_[size_t(c)] < 0) {
            colOf_[i] = c;
            at_[size_t(c)] = int(i);
        }
    }
    for (size_t k = 0; k < StatementSchema::kColumnCount; ++k)
        if (at_[k] < 0)
            missing_.push_back(Col(k));
}

void RowInserter::noColumn(Col c) const
{
    throw platform::DatabaseException("No column " + std::string(StatementSchema::Name(c)) +
                                      " in table " + table_);
}
