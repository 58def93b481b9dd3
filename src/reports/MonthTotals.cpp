/*
 * Reads the booking years and the monthly credit and debit sums from the Transactions table. Years
 * follows the main filter, while Sums covers every account for one year; SQL does the grouping and
 * adding, and Sums files each returned row under its month.
 */
#include "reports/MonthTotals.h"

namespace MonthTotals {

std::vector<std::string> Years(platform::Database &db, const MainFilter &filter)
{
    const SqlFragment where = filter.Where();
    platform::Statement st =
        db.Prepare("select distinct strftime('%Y',BookgDt) AS JAAR FROM Transactions " + where.sql +
                   " ORDER BY JAAR");
    for (size_t i = 0; i < where.values.size(); ++i)
        st.Bind(int(i + 1), where.values[i]);
    std::vector<std::string> years;
    while (st.Step())
        if (!st.ColumnIsNull(0)) // a booking date that is no date has no year
            years.push_back(st.ColumnText(0));
    return years;
}

std::string SumsSql()
{
    // Details that is NULL or anything other than 'true' falls to the ELSE branch and counts Amt.
    return "SELECT strftime('%m',BookgDt) AS MAAND, "
           "SUM(CASE WHEN Details = 'true' THEN (CASE WHEN CdtDbtInd = 'CRDT' THEN AmtDtlsAmt  "
           "ELSE 0 END) ELSE (CASE WHEN CdtDbtInd = 'CRDT' THEN Amt ELSE 0 END)END) AS Bij, "
           "SUM(CASE WHEN Details = 'true' THEN (CASE WHEN CdtDbtInd = 'DBIT' THEN AmtDtlsAmt "
           "ELSE 0 END) ELSE (CASE WHEN CdtDbtInd = 'DBIT' THEN Amt ELSE 0 END)END) AS Af "
           "FROM Transactions WHERE strftime('%Y', BookgDt) = ? GROUP BY MAAND ORDER BY MAAND";
}

Totals Sums(platform::Database &db, const std::string &year)
{
    platform::Statement st = db.Prepare(SumsSql());
    st.Bind(1, std::string_view(year));
    // All months start at 0, so a month without bookings, for which the query returns no row,
    // stays 0.
    Totals t;
    while (st.Step()) {
        const std::string_view month = st.ColumnView(0);
        if (month.size() != 2 || month[0] < '0' || month[0] > '1' || month[1] < '0' ||
            month[1] > '9')
            continue;
        const int m = (month[0] - '0') * 10 + (month[1] - '0');
        // The digit test still lets "00" and "13" to "19" through; this one keeps the index within
        // 0 to 11.
        if (m < 1 || m > 12)
            continue;
        t.credits[size_t(m - 1)] = st.ColumnDouble(1);
        t.debits[size_t(m - 1)] = st.ColumnDouble(2);
    }
    return t;
}

} // namespace MonthTotals
