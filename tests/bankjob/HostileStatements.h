#pragma once
// One statement of texts that used to forge an entry, end a message, break a
// reader or lose the description in an MT940 export, with the signed amounts
// its entries carry and its opening balance.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/StatementDbBuilder.h"

namespace hostile {

inline const std::vector<std::string> kAmounts = {"-1.00", "2.00", "-3.00", "4.00",
                                                  "-5.00", "6.00", "-7.00"};
inline constexpr int64_t kOpeningCents = 10000;
inline constexpr int64_t kMovementCents = -400;

inline void BuildMT940Texts(const std::filesystem::path &file)
{
    using testsupport::Rows;
    const std::string A = "NL02BANK0000000002";
    testsupport::StatementDbBuilder db(file);
    db.Transactions(
        {"StmtIBAN", "StmtElctrncSeqNb", "StmtCcy", "BookgDt", "ValDt", "CdtDbtInd", "Details",
         "Amt", "PartyIBAN", "PartyNm", "Ustrd", "AddtlNtryInf"},
        Rows{
            // An account line that reads as a booked credit of 999.00.
            {A, "4", "EUR", "2024-01-02", "2024-01-02", "DBIT", "false", "1.00",
             ":61:2401020102C999,00N127NONREF", "", "Huur", ""},
            // A block start where a folded line begins, and the end of a message.
            {A, "4", "EUR", "2024-01-02", "2024-01-02", "CRDT", "false", "2.00", "NL01",
             "Jansen -}", std::string(45, 'x') + "{4:-}" + std::string(30, 'y'), ""},
            {A, "4", "EUR", "2024-01-03", "2024-01-03", "DBIT", "false", "3.00", "", "",
             ":86:Huur januari", ""},
            {A, "4", "EUR", "2024-01-03", "2024-01-03", "CRDT", "false", "4.00", "NL01", "Jansen",
             "", "Omschrijving alleen hier"},
            {A, "4", "EUR", "2024-01-04", "2024-01-04", "DBIT", "false", "5.00", "", "",
             "a\r\n:62F:C240104EUR5,00\r\n-}\r\n{1:F01", ""},
            {A, "4", "EUR", "2024-01-04", "2024-01-04", "CRDT", "false", "6.00", "NL01",
             "\xC5\x81\xC3\xB3"
             "d\xC5\xBA \xC4\x8D\xC4\x8A\xC4\xBC\xC4\xBE",
             "Stra\xC3\x9F"
             "e caf\xC3\xA9 Jan\xC2\xADsen \xEF\xBF\xBF",
             ""},
            {A, "4", "EUR", "2024-01-05", "2024-01-05", "DBIT", "false", "7.00", "-}", "", "", ""},
        });
    db.Balances({"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt", "Amt", "CdtDbtInd"},
                Rows{{A, "4", "PRCD", "2024-01-01", "100.00", "CRDT"}});
    db.Summarize();
}

} // namespace hostile
