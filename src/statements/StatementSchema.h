#pragma once
// The tables of the statement database data.sqlite. Files written by an earlier
// version lack the six columns from InstdAmt on, and gain them at the end of
// the table, so users name columns and never address them by position.
#include <array>
#include <string>
#include <string_view>

namespace StatementSchema {

struct Column
{
    std::string_view name;
    std::string_view type;
};

// The 46 columns of a new Transactions table, in their order.
extern const std::array<Column, 46> kTransactions;
// The columns that a file of an earlier version lacks, in the order they are added.
extern const std::array<Column, 6> kLaterColumns;

inline constexpr std::string_view kCreateGeneriek = "CREATE TABLE Generiek (veld TEXT, info TEXT)";
inline constexpr std::string_view kCreateBalansen =
    "CREATE TABLE Balansen (StmtIBAN TEXT, Tp TEXT, Amt REAL, Ccy TEXT, CdtDbtInd TEXT, Dt TEXT, "
    "StmtId TEXT, StmtElctrncSeqNb TEXT, FileName TEXT)";
// "CREATE TABLE Transactions (MsgId TEXT, ..., FileName TEXT)".
const std::string &CreateTransactions();

} // namespace StatementSchema
