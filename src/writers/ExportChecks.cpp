#include "writers/ExportChecks.h"

#include "platform/text.h"
#include "writers/WriterMessages.h"
#include "writers/WriterText.h"

namespace writers {

std::string AmountInReachSql(std::string_view amount)
{
    // The unary plus takes the column's affinity away, so a text is never
    // compared as a number or a number as a text, whatever the column's type.
    return "+(" + std::string(amount) + ") BETWEEN 0 AND " + std::string(kLargestAmountText);
}

std::string StoredAmountFaultSql(std::string_view amount, bool nullIsZero)
{
    const std::string a = "(" + std::string(amount) + ")";
    // The usual amount is decided by the first test alone.
    return "CASE WHEN " + AmountInReachSql(amount) + " THEN '' WHEN " + a + " IS NULL THEN " +
           (nullIsZero ? "''" : "'n'") + " WHEN typeof(" + a +
           ") NOT IN ('integer','real') THEN 'n' || CAST(" + a + " AS TEXT) WHEN " + a +
           " < 0 THEN '-' || CAST(" + a + " AS TEXT) WHEN " + a + " > " +
           std::string(kLargestAmountText) + " THEN 'g' || CAST(" + a + " AS TEXT) ELSE '' END";
}

std::string AmountProblemSql()
{
    return StoredAmountFaultSql(kChosenAmountSql, true);
}

bool CentsInReach(int64_t amount, int64_t &cents)
{
    if (amount < 0 || amount > kLargestCents / 100)
        return false;
    cents = amount * 100;
    return true;
}

bool CentsInReach(double amount, int64_t &cents)
{
    // Short of the largest amount by more than a rounding of its text, so
    // that SQL, which reads that text itself, takes it as in reach too.
    constexpr double kBelowLargest = 9999999999999.98;
    if (!(amount >= 0 && amount <= kBelowLargest))
        return false;
    // The product rounded to a double on its own, as SQL computes it, never
    // fused with the addition; then ROUND's half away from zero.
    volatile double product = amount * 100.0;
    cents = int64_t(product + 0.5);
    return true;
}

std::string StoredAmountRefusal(const std::string &account, const std::string &sequence,
                                std::string_view fault, bool balance)
{
    const std::string value(fault.empty() ? fault : fault.substr(1));
    switch (fault.empty() ? 'n' : fault[0]) {
    case 'g':
        return messages::TooLarge(account, sequence, value, balance,
                                  std::string(kLargestAmountText));
    case '-':
        return messages::BelowZero(account, sequence, value, balance);
    default:
        return balance ? messages::BadBalance(account, sequence, value)
                       : messages::BadAmount(account, sequence, value);
    }
}

std::string ComputedBalanceRefusal(const std::string &account, const std::string &sequence,
                                   int64_t cents, bool closing)
{
    return messages::ComputedBalanceTooLarge(account, sequence, CentsText(cents), closing,
                                             std::string(kLargestAmountText));
}

bool IsCurrencyCode(std::string_view code)
{
    if (code.size() != 3)
        return false;
    for (char c : code)
        if (c < 'A' || c > 'Z')
            return false;
    return true;
}

std::string DayBeforeOrSame(std::string_view date)
{
    int y, m, d;
    if (ReadDate(date, y, m, d) && y == 1 && m == 1 && d == 1)
        return NormalDate(date);
    return sMinusOnedayDATA(date);
}

std::string CutToCharacters(std::string_view text, size_t limit)
{
    if (text.size() <= limit)
        return std::string(text);
    return platform::Left(RepairUTF8(text), int64_t(limit));
}

int YearOf(std::string_view date)
{
    int y, m, d;
    return ReadDate(date, y, m, d) ? y : -1;
}

bool YearOfDateOutside(std::string_view date, int first, int last)
{
    const int year = YearOf(date);
    return year >= 0 && (year < first || year > last);
}

} // namespace writers
