#pragma once
// The one sign rule of the writers and the balance: a row's amount is
// AmtDtlsAmt on a detail row ("true" in Details), else Amt, in whole cents;
// it counts positive only when CdtDbtInd is "CRDT". The SQL form gives the
// same cents as the C++ form, so sums over streamed rows match the queries.
#include <cmath>
#include <cstdint>
#include <string_view>

namespace writers {

inline constexpr std::string_view kCentsSql =
    "CAST(ROUND((CASE WHEN Details='true' THEN AmtDtlsAmt ELSE Amt END) * 100) AS INTEGER)";
inline constexpr std::string_view kSignedCentsSql =
    "(CASE WHEN CdtDbtInd='CRDT' THEN 1 ELSE -1 END * CAST(ROUND((CASE WHEN Details='true' THEN "
    "AmtDtlsAmt ELSE Amt END) * 100) AS INTEGER))";

inline bool IsCredit(std::string_view indicator)
{
    return indicator == "CRDT";
}
inline bool IsDetail(std::string_view details)
{
    return details == "true";
}
// A stored amount in whole cents, rounded half away from zero as SQLite's ROUND.
inline int64_t Cents(double amount)
{
    return std::isfinite(amount) ? int64_t(std::llround(amount * 100.0)) : 0;
}

} // namespace writers
