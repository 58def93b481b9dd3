#pragma once
// Which columns of the statement tables each kind of input fills: the floor
// measured by `limit` inserts rows of the same shape into the same tables.
#include <initializer_list>
#include <string>
#include <vector>

#include "statements/StatementSchema.h"

namespace bench {

using Col = StatementSchema::Col;

// The names of columns, for SQL and sample values.
inline std::vector<std::string> Names(std::initializer_list<Col> cols)
{
    std::vector<std::string> v;
    for (Col c : cols)
        v.emplace_back(StatementSchema::Name(c));
    return v;
}

// The columns the import fills in Balansen.
inline const std::vector<std::string> &BalanceColumns()
{
    static const std::vector<std::string> cols =
        Names({Col::StmtIBAN, Col::Tp, Col::Amt, Col::CdtDbtInd, Col::Dt, Col::StmtId,
               Col::StmtElctrncSeqNb, Col::FileName});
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
    const std::vector<std::string> line =
        Names({Col::NTRYcount, Col::StmtId, Col::StmtElctrncSeqNb, Col::StmtIBAN, Col::StmtCcy,
               Col::StmtCreDtTm, Col::Details, Col::FileName, Col::BookgDt, Col::ValDt,
               Col::CdtDbtInd, Col::Amt});
    auto with = [&](std::initializer_list<Col> more) {
        std::vector<std::string> v = line;
        for (const std::string &name : Names(more))
            v.push_back(name);
        return v;
    };
    switch (k) {
    case Kind::Camt: {
        std::vector<std::string> v;
        for (const auto &c : StatementSchema::kTransactions)
            if (c.name != StatementSchema::Name(Col::PmtInfId))
                v.emplace_back(c.name);
        return v;
    }
    case Kind::Mt940Ing:
        return with({Col::RefsEndToEndId, Col::RefsMndtId, Col::PartyIBAN, Col::PartyBIC,
                     Col::PartyNm, Col::PartyAdress, Col::PartyType, Col::PrtryCd, Col::PrtryIssr,
                     Col::Ustrd, Col::AddtlNtryInf});
    case Kind::Mt940Rabobank:
        return with({Col::PartyIBAN, Col::RefsEndToEndId, Col::RefsMndtId, Col::PrvtId,
                     Col::PrtryTp, Col::PartyNm, Col::PartyType, Col::InitgPtyNm, Col::Ustrd,
                     Col::AddtlNtryInf});
    case Kind::Mt940Other:
        return with({Col::Ustrd, Col::AddtlNtryInf});
    case Kind::Coda:
        return with({Col::Nm, Col::StmtBIC, Col::PartyType, Col::Ustrd, Col::PartyBIC,
                     Col::PartyIBAN, Col::PartyNm});
    case Kind::Ofx:
        return with(
            {Col::Nm, Col::StmtBIC, Col::PartyType, Col::NtryRef, Col::PartyNm, Col::Ustrd});
    default:
        return line;
    }
}

} // namespace bench
