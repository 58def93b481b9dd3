#pragma once
// What every statement export checks before it writes a value: a currency
// code, an amount the formats can hold exactly, a text cut to its element.
#include <cstdint>
#include <string>
#include <string_view>

namespace writers {

// The largest amount in cents an export writes, the one the readers store:
// what a double and every sum in cents hold exactly to the cent.
inline constexpr int64_t kLargestCents = 999999999999999;
inline constexpr std::string_view kLargestAmountText = "9999999999999.99";

// The amount of a Transactions row in SQL: AmtDtlsAmt on a detail row, else Amt.
inline constexpr std::string_view kChosenAmountSql =
    "(CASE WHEN Details='true' THEN AmtDtlsAmt ELSE Amt END)";

// Over a stored amount or balance (an SQL expression): '' when it is a
// number from 0 to the largest amount, else a fault letter and the value as
// stored ("Inf", "1.0e+300", "abc", "-5.0"): 'n' no number (NULL too unless
// nullIsZero), 'g' larger than the largest amount, '-' below zero (amounts
// are stored without their sign, so the sign would be written twice or not).
std::string StoredAmountFaultSql(std::string_view amount, bool nullIsZero);
// True in SQL exactly where StoredAmountFaultSql gives '' for a value that
// is not NULL: an integer or a real from 0 to the largest amount.
std::string AmountInReachSql(std::string_view amount);
// The same over a Transactions row's chosen amount; a missing amount (NULL)
// counts as 0, as it always has.
std::string AmountProblemSql();
// The cents of a stored amount well in reach, as CAST(ROUND(amount * 100) AS
// INTEGER) gives them: an integer from 0 to the largest amount, a real from
// 0 to a little below it. False for any other value: its cents and its fault
// are SQL's to tell.
bool CentsInReach(int64_t amount, int64_t &cents);
bool CentsInReach(double amount, int64_t &cents);
// The refusal of every export for a fault of StoredAmountFaultSql, naming
// the statement and the value as stored; balance: the fault is a balance's.
std::string StoredAmountRefusal(const std::string &account, const std::string &sequence,
                                std::string_view fault, bool balance);
// The refusal of a balance the export computed (an opening from the
// closing, a closing from the opening and the entries) that is out of reach.
std::string ComputedBalanceRefusal(const std::string &account, const std::string &sequence,
                                   int64_t cents, bool closing);

// Three capital letters, as every format's currency code.
bool IsCurrencyCode(std::string_view code);
// The day before a date "yyyy-mm-dd"; 0001-01-01 stays itself, as no
// format holds a year 0. Throws std::invalid_argument on a text that is not a date.
std::string DayBeforeOrSame(std::string_view date);
// UTF-8 text (bytes that are not UTF-8 read as Windows-1252) of at most
// limit characters, cut at a whole character.
std::string CutToCharacters(std::string_view text, size_t limit);
// The year of a date "yyyy-mm-dd"; -1 for a text that is not a date.
int YearOf(std::string_view date);
// Whether date is a date whose year lies outside first to last; a text that
// is not a date has no year to refuse. Run for every entry: a date's year is
// its first four digits, and one within the range is enough, whatever follows.
bool YearOfDateOutside(std::string_view date, int first, int last);
inline bool YearOutside(std::string_view date, int first, int last)
{
    if (date.size() >= 4) {
        const unsigned a = unsigned(date[0]) - '0', b = unsigned(date[1]) - '0',
                       c = unsigned(date[2]) - '0', d = unsigned(date[3]) - '0';
        const int year = int(a * 1000 + b * 100 + c * 10 + d);
        if (a <= 9 && b <= 9 && c <= 9 && d <= 9 && year >= first && year <= last)
            return false;
    }
    return YearOfDateOutside(date, first, last);
}

} // namespace writers
