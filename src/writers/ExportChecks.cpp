#include "writers/ExportChecks.h"

#include "platform/text.h"
#include "writers/WriterText.h"

namespace writers {

std::string AmountProblemSql()
{
    const std::string chosen = "(CASE WHEN Details='true' THEN AmtDtlsAmt ELSE Amt END)";
    return "CASE WHEN " + chosen + " IS NULL OR (typeof(" + chosen +
           ") IN ('integer','real') AND " + chosen + " BETWEEN " + std::string(kLargestAmountSql) +
           ") THEN '' ELSE CAST(" + chosen + " AS TEXT) END";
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

} // namespace writers
