/*
 * Derives a statement from its stored balance rows alone: opening and closing balance, the days it
 * covers, its currency and a refusal if a chosen amount is faulty. QuietStatementOf first
 * normalises the dates, then picks the rows in one pass, then applies the date filter; Statement
 * turns the result into the form for export. Separately, CountStatementsWithBalances counts
 * distinct pairs of account and sequence number.
 */
#include "writers/QuietStatement.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <tuple>
#include <utility>

#include "statements/MainFilter.h"
#include "writers/ExportChecks.h"
#include "writers/ExportFrame.h"
#include "writers/StatementBalance.h"
#include "writers/WriterText.h"

namespace writers {

namespace {

// A value of a key column as GROUP BY tells values apart: its kind (a real
// with an integer's value is that integer) and its bytes, each part with its
// length, so no two keys read alike.
void appendKeyPart(std::string &key, const platform::Statement &st, int col)
{
    using Type = platform::Statement::Type;
    const Type type = st.ColumnType(col);
    int64_t integer = 0;
    bool isInteger = type == Type::Integer;
    if (isInteger) {
        integer = st.ColumnInt(col);
    } else if (type == Type::Real) {
        const double d = st.ColumnDouble(col);
        // 2^63: the first real past every int64.
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && double(int64_t(d)) == d) {
            integer = int64_t(d);
            isInteger = true;
        } else {
            key += 'r';
            key.append(reinterpret_cast<const char *>(&d), sizeof d);
            return;
        }
    }
    if (isInteger) {
        key += 'i';
        key.append(reinterpret_cast<const char *>(&integer), sizeof integer);
        return;
    }
    const std::string_view bytes = st.ColumnView(col);
    // Without the length, the pairs ab, c and a, bc would give the same bytes.
    const uint64_t length = bytes.size();
    key += type == Type::Blob ? 'b' : 't';
    key.append(reinterpret_cast<const char *>(&length), sizeof length);
    key.append(bytes);
}

} // namespace

ExportStatement QuietStatement::Statement() const
{
    ExportStatement s;
    s.account = account;
    s.sequence = sequence;
    s.currency = currency;
    s.firstDay = firstDay;
    s.lastDay = lastDay;
    s.lastBookingDate = lastDay;
    s.openingCents = openingCents;
    s.closingCents = closingCents;
    s.openingCurrency = openingCurrency;
    s.closingCurrency = closingCurrency;
    return s;
}

// Changes the dates in rows in place and keeps pointers into them while it works; the result holds
// copies. Returns nothing when the date filter leaves the statement out.
std::optional<QuietStatement> QuietStatementOf(std::string account, std::string sequence,
                                               int64_t number, std::span<StoredBalance> rows,
                                               const MainFilter &filter)
{
    QuietStatement q;
    q.account = std::move(account);
    q.sequence = std::move(sequence);
    q.number = number;
    q.unlessWritten = !filter.hasDates;
    const StoredBalance *opening = nullptr, *closing = nullptr;
    const std::string *firstDate = nullptr, *lastDate = nullptr, *currency = nullptr;
    // This pass must finish first: the next one compares dates as text, which needs them all in
    // one form.
    for (StoredBalance &b : rows) {
        int y, m, d;
        b.dated = ReadDate(b.date, y, m, d);
        if (b.dated)
            b.date = NormalDate(b.date);
    }
    for (const StoredBalance &b : rows) {
        if (b.dated) {
            if (!firstDate || b.date < *firstDate)
                firstDate = &b.date;
            if (!lastDate || b.date > *lastDate)
                lastDate = &b.date;
        }
        // Takes the first currency that is not empty; if all are empty, the result is empty too.
        if (!currency || currency->empty())
            currency = &b.currency;
        // False sorts before true, so another type comes before OPBD, then undated before dated,
        // then the earliest date and the lowest rowid. A PRCD row of 3 March thus wins from an
        // OPBD row of 1 March.
        const auto order = [](const StoredBalance &r) {
            return std::make_tuple(r.tp == "OPBD", r.dated, std::string_view(r.date), r.rowid);
        };
        if (b.tp == "CLBD") {
            // The reverse choice for the closing: dated beats undated, then the latest date and
            // the highest rowid win.
            if (!closing || std::tie(b.dated, b.date, b.rowid) >=
                                std::tie(closing->dated, closing->date, closing->rowid))
                closing = &b;
        } else if (!opening || order(b) < order(*opening)) {
            opening = &b;
        }
    }
    // Also the way out for no rows at all. Past this point there is a row, so currency is set and
    // at least one of opening and closing is.
    if (!firstDate) {
        // Without a day, no date filter holds it.
        if (filter.hasDates)
            return std::nullopt;
        q.undated = true;
        return q;
    }
    q.lastDay = closing && closing->dated ? closing->date : *lastDate;
    // The opening stands at the end of the day before the statement's first day.
    q.firstDay =
        opening && opening->dated ? std::min(DayAfter(opening->date), q.lastDay) : q.lastDay;
    // Any overlap is enough, boundary days included.
    if (filter.hasDates && (q.lastDay < filter.startDate || q.firstDay > filter.endDate))
        return std::nullopt;
    // The opening is looked at first, and its refusal is kept if both rows have a fault.
    for (const StoredBalance *b : {opening, closing})
        if (b && !b->fault.empty() && q.refusal.empty())
            q.refusal = StoredAmountRefusal(q.account, q.sequence, b->fault, true);
    // A missing balance takes the amount and currency of the other, so such a statement opens and
    // closes on the same amount.
    q.openingCents = opening ? opening->cents : closing->cents;
    q.closingCents = closing ? closing->cents : opening->cents;
    q.openingCurrency = (opening ? opening : closing)->currency;
    q.closingCurrency = (closing ? closing : opening)->currency;
    q.currency = *currency;
    return q;
}

int64_t CountStatementsWithBalances(platform::Database &db,
                                    const std::vector<std::string> &accounts)
{
    platform::Statement st = db.Prepare(
        "SELECT StmtIBAN, StmtElctrncSeqNb FROM Balansen WHERE Tp IN ('PRCD','OPBD','CLBD') AND "
        "StmtIBAN IS NOT NULL AND StmtElctrncSeqNb IS NOT NULL" +
        AccountCondition(accounts));
    // Must get the same accounts as the condition in the query text.
    BindAccounts(st, accounts);
    std::vector<uint64_t> hashes;
    std::string key;
    while (st.Step()) {
        key.clear();
        appendKeyPart(key, st, 0);
        appendKeyPart(key, st, 1);
        hashes.push_back(std::hash<std::string_view>{}(key));
    }
    // unique drops only neighbours, so the sort is needed: 7, 3, 7 becomes 3, 7, 7 and counts as
    // 2.
    std::sort(hashes.begin(), hashes.end());
    return int64_t(std::unique(hashes.begin(), hashes.end()) - hashes.begin());
}

} // namespace writers
