#pragma once
// Amounts in integer cents: reading them from text, writing them with "." as
// the decimal mark whatever the user's locale, and the signed amount of a
// Transactions row, so that sums that decide a sign or are written out never
// carry a binary fraction.
#include <cstdint>
#include <string>
#include <string_view>

namespace Money {

// Reads a decimal amount whose separator may be "." or "," into cents,
// rounded half away from zero: with both marks the last is the decimal one
// ("1.234,56", "1,234.56"), a mark that occurs once is the decimal one, a
// repeated mark groups digits. False when the text does not begin with a number.
bool ParseCents(std::string_view text, int64_t &cents);

// Cents with two decimals, "-" in front when negative: -123 gives "-1.23".
std::string SignedText(int64_t cents);
// The same for a sum of many rows, which 64 bits may not hold.
std::string WideSignedText(__int128 cents);
// Cents without their sign, with two decimals: -123456 gives "1234.56".
std::string AbsoluteText(int64_t cents);
// A number without its sign, rounded to cents: 1234.5 gives "1234.50", 1.005
// gives "1.01" (as written, not as stored); not a finite number gives "0.00".
std::string AbsoluteAmountText(double value);

// The one sign rule of the program, for every writer, balance and summary:
// a row's amount is AmtDtlsAmt on a detail row ("true" in Details), else
// Amt; it counts positive only when CdtDbtInd is "CRDT", exactly as the
// readers store it, so "crdt", an empty or a missing indicator is a debit.
// The SQL forms below give the same cents as the C++ forms, so sums over
// streamed rows match the queries.
inline bool IsCredit(std::string_view indicator)
{
    return indicator == "CRDT";
}
inline bool IsDetail(std::string_view details)
{
    return details == "true";
}
// The indicator a file writes for a row or a balance: "CRDT" or "DBIT", never another text.
inline std::string_view IndicatorText(bool credit)
{
    return credit ? "CRDT" : "DBIT";
}
// A stored amount in whole cents, rounded half away from zero as SQLite's ROUND.
int64_t Cents(double amount);

// IsCredit in SQL over the columns of Transactions or Balansen.
inline constexpr std::string_view kIsCreditSql = "CdtDbtInd='CRDT'";
// The chosen amount in SQL, in whole cents, for queries that sum in the
// database; the sign is the query's to give.
inline constexpr std::string_view kChosenCentsSql =
    "CAST(ROUND((CASE WHEN Details='true' THEN AmtDtlsAmt ELSE Amt END) * 100) AS INTEGER)";
// The signed amount in SQL, in whole cents.
inline constexpr std::string_view kSignedCentsSql =
    "(CASE WHEN CdtDbtInd='CRDT' THEN 1 ELSE -1 END * CAST(ROUND((CASE WHEN Details='true' THEN "
    "AmtDtlsAmt ELSE Amt END) * 100) AS INTEGER))";

// The columns of a Transactions row that decide its signed amount, as text.
struct AmountColumns
{
    std::string_view Amt, CdtDbtInd, Details, AmtDtlsAmt;
};
// The signed amount of a row by the rule above. An amount that is not a
// number counts as 0.
int64_t SignedCents(const AmountColumns &row);

} // namespace Money
