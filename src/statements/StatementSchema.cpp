/*
 * Derives the column lists and the CREATE TABLE texts from kColumns, so a column is spelled and
 * typed in one place. The SQL is built at the first call and kept.
 */
#include "statements/StatementSchema.h"

namespace StatementSchema {

namespace {

// Copies N neighbouring entries; first + N must stay within kColumnCount.
template <size_t N> std::array<Column, N> columnsFrom(Col first)
{
    std::array<Column, N> out{};
    for (size_t i = 0; i < N; ++i)
        out[i] = kColumns[size_t(first) + i];
    return out;
}

template <class Names> std::string createTable(std::string_view table, const Names &columns)
{
    std::string s = "CREATE TABLE " + std::string(table) + " (";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i)
            s += ", ";
        s += columns[i].name;
        s += ' ';
        s += columns[i].type;
    }
    return s + ")";
}

} // namespace

static_assert(kTransactionsCount == 46);
static_assert(size_t(Col::PrtryAmtTp) + 1 - size_t(Col::InstdAmt) == 6,
              "the later columns stand together, before FileName");

// Filled during static initialisation, so initialisers in other source files cannot count on it;
// CreateTransactions() called that early could keep a wrong text for good.
const std::array<Column, kTransactionsCount> kTransactions =
    columnsFrom<kTransactionsCount>(Col::MsgId);
const std::array<Column, 6> kLaterColumns = columnsFrom<6>(Col::InstdAmt);

Col ColumnOf(std::string_view name)
{
    // The enum and kColumns expand from the same list, so the index found is the Col.
    for (size_t i = 0; i < kColumnCount; ++i)
        if (kColumns[i].name == name)
            return Col(i);
    return Col::Count;
}

const std::string &CreateTransactions()
{
    static const std::string sql = createTable("Transactions", kTransactions);
    return sql;
}

const std::string &CreateBalansen()
{
    static const std::string sql = [] {
        std::array<Column, kBalansen.size()> columns{};
        for (size_t i = 0; i < kBalansen.size(); ++i)
            columns[i] = kColumns[size_t(kBalansen[i])];
        return createTable("Balansen", columns);
    }();
    return sql;
}

} // namespace StatementSchema
