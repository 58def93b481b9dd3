#pragma once
// The tables of the statement database data.sqlite, and the one list of their
// columns: every reader, the inserter and the benchmarks name a column by
// StatementSchema::Col. Files written by an earlier version lack the six
// columns from InstdAmt on, and gain them at the end of the table, so users
// name columns and never address them by position.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace StatementSchema {

// Every column of Transactions, in the order of a new table, then the columns
// only Balansen has.
#define SALDIVO_STATEMENT_COLUMNS(X)                                                               \
    X(MsgId, TEXT)                                                                                 \
    X(CreDtTm, TEXT)                                                                               \
    X(Nm, TEXT)                                                                                    \
    X(StmtId, TEXT)                                                                                \
    X(StmtElctrncSeqNb, TEXT)                                                                      \
    X(StmtCreDtTm, TEXT)                                                                           \
    X(StmtIBAN, TEXT)                                                                              \
    X(StmtCcy, TEXT)                                                                               \
    X(StmtBIC, TEXT)                                                                               \
    X(NTRYcount, INTEGER)                                                                          \
    X(NtryRef, TEXT)                                                                               \
    X(Amt, REAL)                                                                                   \
    X(CdtDbtInd, TEXT)                                                                             \
    X(BookgDt, TEXT)                                                                               \
    X(ValDt, TEXT)                                                                                 \
    X(DomnCd, TEXT)                                                                                \
    X(FmlyCd, TEXT)                                                                                \
    X(SubFmlyCd, TEXT)                                                                             \
    X(AddtlNtryInf, TEXT)                                                                          \
    X(PrtryCd, TEXT)                                                                               \
    X(PrtryIssr, TEXT)                                                                             \
    X(RefsMsgId, TEXT)                                                                             \
    X(RefsAcctSvcrRef, TEXT)                                                                       \
    X(RefsEndToEndId, TEXT)                                                                        \
    X(RefsMndtId, TEXT)                                                                            \
    X(AmtDtlsAmt, REAL)                                                                            \
    X(PartyType, TEXT)                                                                             \
    X(PartyNm, TEXT)                                                                               \
    X(PartyIBAN, TEXT)                                                                             \
    X(PartyBIC, TEXT)                                                                              \
    X(PartyCtry, TEXT)                                                                             \
    X(PartyAdress, TEXT)                                                                           \
    X(PartyUltmtNm, TEXT)                                                                          \
    X(Ustrd, TEXT)                                                                                 \
    X(Details, TEXT)                                                                               \
    X(InitgPtyNm, TEXT)                                                                            \
    X(PmtInfId, TEXT)                                                                              \
    X(PrtryTp, TEXT)                                                                               \
    X(PrvtId, TEXT)                                                                                \
    X(InstdAmt, REAL)                                                                              \
    X(SrcCcy, TEXT)                                                                                \
    X(TrgtCcy, TEXT)                                                                               \
    X(UnitCcy, TEXT)                                                                               \
    X(XchgRate, REAL)                                                                              \
    X(PrtryAmtTp, TEXT)                                                                            \
    X(FileName, TEXT)                                                                              \
    X(Tp, TEXT)                                                                                    \
    X(Ccy, TEXT)                                                                                   \
    X(Dt, TEXT)

enum class Col : uint8_t {
#define SALDIVO_COLUMN_ENUM(name, type) name,
    SALDIVO_STATEMENT_COLUMNS(SALDIVO_COLUMN_ENUM)
#undef SALDIVO_COLUMN_ENUM
        Count
};
inline constexpr size_t kColumnCount = size_t(Col::Count);

// Columns as bits of one word, a bit a column.
using ColumnSet = uint64_t;
static_assert(kColumnCount < 64, "a column a bit");
constexpr ColumnSet ColumnBit(Col c)
{
    return ColumnSet(1) << size_t(c);
}

struct Column
{
    std::string_view name;
    std::string_view type;
};

// The name and SQL type of every column, indexed by Col.
inline constexpr std::array<Column, kColumnCount> kColumns = {{
#define SALDIVO_COLUMN_ENTRY(name, type) {#name, #type},
    SALDIVO_STATEMENT_COLUMNS(SALDIVO_COLUMN_ENTRY)
#undef SALDIVO_COLUMN_ENTRY
}};

constexpr std::string_view Name(Col c)
{
    return kColumns[size_t(c)].name;
}
// The column of a name in its exact spelling; Col::Count for none.
Col ColumnOf(std::string_view name);

// The 46 columns of a new Transactions table, in their order: the list up to FileName.
inline constexpr size_t kTransactionsCount = size_t(Col::FileName) + 1;
extern const std::array<Column, kTransactionsCount> kTransactions;
// The columns that a file of an earlier version lacks, in the order they are added.
extern const std::array<Column, 6> kLaterColumns;
// The columns of Balansen, in their order.
inline constexpr std::array<Col, 9> kBalansen = {
    Col::StmtIBAN,         Col::Tp,      Col::Amt, Col::Ccy, Col::CdtDbtInd, Col::Dt, Col::StmtId,
    Col::StmtElctrncSeqNb, Col::FileName};

// The page size of a statement database the program makes, in bytes: the
// largest SQLite has, which writes a set's rows in a third less time and reads
// them faster too. A file of another page size (the 4,096 of SQLite's default,
// which every earlier version wrote) reads the same.
inline constexpr int kPageSize = 65536;

inline constexpr std::string_view kCreateGeneriek = "CREATE TABLE Generiek (veld TEXT, info TEXT)";
// "CREATE TABLE Transactions (MsgId TEXT, ..., FileName TEXT)".
const std::string &CreateTransactions();
// "CREATE TABLE Balansen (StmtIBAN TEXT, Tp TEXT, Amt REAL, ..., FileName TEXT)".
const std::string &CreateBalansen();

} // namespace StatementSchema
