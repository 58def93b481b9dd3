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
// Cents without their sign, with two decimals: -123456 gives "1234.56".
std::string AbsoluteText(int64_t cents);
// A number without its sign, rounded to cents: 1234.5 gives "1234.50", 1.005
// gives "1.01" (as written, not as stored); not a finite number gives "0.00".
std::string AbsoluteAmountText(double value);

// The columns of a Transactions row that decide its signed amount, as text.
struct AmountColumns
{
    std::string_view Amt, CdtDbtInd, Details, AmtDtlsAmt;
};
// The signed amount of a row: AmtDtlsAmt when Details is "true", else Amt;
// positive when CdtDbtInd is "CRDT", negative otherwise. An amount that is
// not a number counts as 0.
int64_t SignedCents(const AmountColumns &row);
// The chosen amount of the same rule in SQL over the columns of Transactions,
// in whole cents, for queries that sum in the database; the sign is the
// query's to give.
inline constexpr std::string_view kChosenCentsSql =
    "CAST(ROUND((CASE WHEN Details='true' THEN AmtDtlsAmt ELSE Amt END) * 100) AS INTEGER)";

} // namespace Money
