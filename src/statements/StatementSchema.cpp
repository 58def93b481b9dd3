#include "statements/StatementSchema.h"

namespace StatementSchema {

const std::array<Column, 46> kTransactions = {{
    {"MsgId", "TEXT"},        {"CreDtTm", "TEXT"},          {"Nm", "TEXT"},
    {"StmtId", "TEXT"},       {"StmtElctrncSeqNb", "TEXT"}, {"StmtCreDtTm", "TEXT"},
    {"StmtIBAN", "TEXT"},     {"StmtCcy", "TEXT"},          {"StmtBIC", "TEXT"},
    {"NTRYcount", "INTEGER"}, {"NtryRef", "TEXT"},          {"Amt", "REAL"},
    {"CdtDbtInd", "TEXT"},    {"BookgDt", "TEXT"},          {"ValDt", "TEXT"},
    {"DomnCd", "TEXT"},       {"FmlyCd", "TEXT"},           {"SubFmlyCd", "TEXT"},
    {"AddtlNtryInf", "TEXT"}, {"PrtryCd", "TEXT"},          {"PrtryIssr", "TEXT"},
    {"RefsMsgId", "TEXT"},    {"RefsAcctSvcrRef", "TEXT"},  {"RefsEndToEndId", "TEXT"},
    {"RefsMndtId", "TEXT"},   {"AmtDtlsAmt", "REAL"},       {"PartyType", "TEXT"},
    {"PartyNm", "TEXT"},      {"PartyIBAN", "TEXT"},        {"PartyBIC", "TEXT"},
    {"PartyCtry", "TEXT"},    {"PartyAdress", "TEXT"},      {"PartyUltmtNm", "TEXT"},
    {"Ustrd", "TEXT"},        {"Details", "TEXT"},          {"InitgPtyNm", "TEXT"},
    {"PmtInfId", "TEXT"},     {"PrtryTp", "TEXT"},          {"PrvtId", "TEXT"},
    {"InstdAmt", "REAL"},     {"SrcCcy", "TEXT"},           {"TrgtCcy", "TEXT"},
    {"UnitCcy", "TEXT"},      {"XchgRate", "REAL"},         {"PrtryAmtTp", "TEXT"},
    {"FileName", "TEXT"},
}};

const std::array<Column, 6> kLaterColumns = {{
    {"InstdAmt", "REAL"},
    {"SrcCcy", "TEXT"},
    {"TrgtCcy", "TEXT"},
    {"UnitCcy", "TEXT"},
    {"XchgRate", "REAL"},
    {"PrtryAmtTp", "TEXT"},
}};

const std::string &CreateTransactions()
{
    static const std::string sql = [] {
        std::string s = "CREATE TABLE Transactions (";
        for (size_t i = 0; i < kTransactions.size(); ++i) {
            if (i)
                s += ", ";
            s += kTransactions[i].name;
            s += ' ';
            s += kTransactions[i].type;
        }
        return s + ")";
    }();
    return sql;
}

} // namespace StatementSchema
