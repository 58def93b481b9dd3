#pragma once
// The statement tables as the import writes them, and which columns each kind
// of input fills: the floor measured by `limit` inserts rows of the same shape.
#include <string>
#include <vector>

#include "statements/StatementSchema.h"

namespace bench {

// The columns of a new Transactions table, in their order.
inline const std::vector<std::string> &TransactionColumns()
{
    static const std::vector<std::string> cols = [] {
        std::vector<std::string> v;
        for (const auto &c : StatementSchema::kTransactions)
            v.emplace_back(c.name);
        return v;
    }();
    return cols;
}

inline std::string TransactionsSchema()
{
    std::string sql = "CREATE TABLE Transactions (";
    for (const std::string &c : TransactionColumns()) {
        bool real = c == "Amt" || c == "AmtDtlsAmt" || c == "InstdAmt" || c == "XchgRate";
        sql += c + (c == "NTRYcount" ? " INTEGER" : real ? " REAL" : " TEXT") + ",";
    }
    sql.back() = ')';
    return sql;
}

inline const char *BalansenSchema()
{
    return "CREATE TABLE Balansen (StmtIBAN TEXT, Tp TEXT, Amt REAL, Ccy TEXT, CdtDbtInd TEXT, "
           "Dt TEXT, StmtId TEXT, StmtElctrncSeqNb TEXT, FileName TEXT)";
}

inline const std::vector<std::string> &BalanceColumns()
{
    static const std::vector<std::string> cols = {
        "StmtIBAN", "Tp", "Amt", "CdtDbtInd", "Dt", "StmtId", "StmtElctrncSeqNb", "FileName"};
    return cols;
}

enum class Kind { Camt, Mt940Ing, Mt940Rabobank, Mt940Other, Coda, Ofx, Unknown };

inline const char *KindName(Kind k)
{
    switch (k) {
    case Kind::Camt:
        return "camt";
    case Kind::Mt940Ing:
        return "mt940-ing";
    case Kind::Mt940Rabobank:
        return "mt940-rabobank";
    case Kind::Mt940Other:
        return "mt940";
    case Kind::Coda:
        return "coda";
    case Kind::Ofx:
        return "ofx";
    default:
        return "unknown";
    }
}

// The columns a reader fills for the rows of one kind of input.
inline std::vector<std::string> FilledColumns(Kind k)
{
    const std::vector<std::string> line = {
        "NTRYcount", "StmtId",   "StmtElctrncSeqNb", "StmtIBAN", "StmtCcy",   "StmtCreDtTm",
        "Details",   "FileName", "BookgDt",          "ValDt",    "CdtDbtInd", "Amt"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> v = line;
        v.insert(v.end(), more.begin(), more.end());
        return v;
    };
    switch (k) {
    case Kind::Camt: {
        std::vector<std::string> v;
        for (const std::string &c : TransactionColumns())
            if (c != "PmtInfId")
                v.push_back(c);
        return v;
    }
    case Kind::Mt940Ing:
        return with({"RefsEndToEndId", "RefsMndtId", "PartyIBAN", "PartyBIC", "PartyNm",
                     "PartyAdress", "PartyType", "PrtryCd", "PrtryIssr", "Ustrd", "AddtlNtryInf"});
    case Kind::Mt940Rabobank:
        return with({"PartyIBAN", "RefsEndToEndId", "RefsMndtId", "PrvtId", "PrtryTp", "PartyNm",
                     "PartyType", "InitgPtyNm", "Ustrd", "AddtlNtryInf"});
    case Kind::Mt940Other:
        return with({"Ustrd", "AddtlNtryInf"});
    case Kind::Coda:
        return with({"Nm", "StmtBIC", "PartyType", "Ustrd", "PartyBIC", "PartyIBAN", "PartyNm"});
    case Kind::Ofx:
        return with({"Nm", "StmtBIC", "PartyType", "NtryRef", "PartyNm", "Ustrd"});
    default:
        return line;
    }
}

} // namespace bench
