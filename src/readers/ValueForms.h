#pragma once
// What a reader may store as an amount or a date. A value of the file that is
// neither makes the reader refuse the whole file with a ValueError that names
// the value and its line: stored, "12,5x" would count as 12 in every sum and
// "2014-AB-25" would break every date range.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace readers {

// A value of the file that cannot be stored; the message names it and its
// place, in the wording of the readers' other failures.
class ValueError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Digits with at most one decimal mark and digits after it ("12", "12.5",
// "100.", ".5"): at least one digit, at most 15 before the mark (what a sum in
// cents holds) and 10 after it. No sign, no blanks, no exponent.
bool IsDecimalText(std::string_view text, char mark = '.');

// A decimal text (IsDecimalText) that the REAL amount columns give back as
// it stands: at most 15 significant digits, and no non-zero value below
// 0.0001, which the column gives back in exponent form ("1.0e-05") that every
// sum would read as 1.00. A 16th digit is lost: 99999999999999.99 comes back
// as ...98 and 999999999999999.99 as 1e15.
bool FitsAmountColumn(std::string_view decimal);

// The largest amount a reader stores, the one every export writes: what is
// held exactly to the cent.
inline constexpr std::string_view kLargestAmount = "9999999999999.99";
// A decimal text (IsDecimalText, any number of digits before the mark)
// larger than kLargestAmount.
bool ExceedsLargestAmount(std::string_view decimal, char mark = '.');

// "yyyy-mm-dd" of a day that exists (years 0001 to 9999).
bool IsDateText(std::string_view text);

// The failure of an amount or a date on a line (1-based) of the file; the
// context, when given, shows where on the line, in brackets after the message.
// An amount of digits with more before its mark than an amount has is named
// as larger than kLargestAmount.
ValueError BadAmount(std::string_view value, int64_t line, std::string_view context = {});
ValueError BadDate(std::string_view value, int64_t line, std::string_view context = {});
// An amount that is a number but does not fit the amount column, or is
// larger than kLargestAmount.
ValueError AmountNotExact(std::string_view value, int64_t line, std::string_view context = {});
// A currency that is no code of three letters.
ValueError BadCurrency(std::string_view value, int64_t line, std::string_view context = {});
// A credit or debit mark that is none of the marks the format knows; allowed
// names them ("CRDT of DBIT").
ValueError BadMark(std::string_view value, std::string_view allowed, int64_t line,
                   std::string_view context = {});
// An element that gives no credit or debit mark at all; where names it
// ("bij de boeking") and line is the line it starts on.
ValueError MissingMark(std::string_view where, int64_t line, std::string_view context = {});

// The text without the white space around it: blanks, tabs and line ends (a
// value of an XML element may stand on a line of its own).
std::string_view TrimWhiteSpace(std::string_view text);

// The text as it stands when it is an amount (IsDecimalText after trimming
// its white space, a leading "+" left out) that fits the amount column;
// throws BadAmount or AmountNotExact otherwise.
std::string CheckedAmount(std::string_view text, int64_t line, std::string_view context = {});
// The same for a rate, which is no amount: any decimal text.
std::string CheckedRate(std::string_view text, int64_t line, std::string_view context = {});
// Throws AmountNotExact when the stored form of an amount (a decimal text)
// does not fit the amount column or is larger than kLargestAmount; asWritten
// is the file's own value.
void CheckFitsAmountColumn(std::string_view stored, std::string_view asWritten, int64_t line,
                           std::string_view context = {});

// The currency to store for a currency text of the file: a code of three
// letters in capitals. Only what is unambiguous is mapped: white space around
// it is left out, lower-case letters are raised ("eur" gives "EUR") and the
// euro sign gives "EUR". An empty text gives "" (no currency given); any other
// text ("EURO", "E", "$") throws BadCurrency.
std::string CheckedCurrency(std::string_view text, int64_t line, std::string_view context = {});

// The mark as it stands when it is "CRDT" or "DBIT"; throws BadMark
// otherwise ("crdt", " CRDT ", "", "XYZ"): every sum would count it as a debit.
std::string_view CheckedCreditMark(std::string_view text, int64_t line,
                                   std::string_view context = {});
// The date text when it is a day that exists; throws BadDate with the file's
// own value otherwise.
const std::string &CheckedDate(const std::string &date, std::string_view asWritten, int64_t line,
                               std::string_view context = {});

} // namespace readers
