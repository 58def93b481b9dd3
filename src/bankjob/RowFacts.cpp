#include "bankjob/RowFacts.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

#include "statements/CAMTMT940.h"
#include "statements/Money.h"

namespace bankjob {

namespace {

// Parts' running sums below this cannot overflow when up to kMostParts of
// them are added up.
constexpr unsigned kMostParts = 8;
constexpr Cents kSafePeak = Cents(1) << 122;

Cents magnitude(Cents c)
{
    return c < 0 ? -c : c;
}

void merge(RowFacts &into, const RowFacts &part)
{
    into.rows += part.rows;
    into.credits += part.credits;
    into.sums.credit += part.sums.credit;
    into.sums.debit += part.sums.debit;
    into.sums.leftOut += part.sums.leftOut;
    into.sums.peak = std::max(into.sums.peak, part.sums.peak);
    if (!part.dated)
        return;
    if (!into.dated || part.firstDate < into.firstDate)
        into.firstDate = part.firstDate;
    if (!into.dated || part.lastDate > into.lastDate)
        into.lastDate = part.lastDate;
    into.dated = true;
}

} // namespace

void AmountSums::Add(bool isCredit, double amount)
{
    const double cents = std::round(amount * 100.0);
    Cents &sum = isCredit ? credit : debit;
    Cents next;
    if (!std::isfinite(cents) || std::fabs(cents) >= 1e36 ||
        __builtin_add_overflow(sum, Cents(cents), &next)) {
        ++leftOut;
        return;
    }
    sum = next;
    peak = std::max(peak, magnitude(sum));
}

RowFacts ScanRowFacts(platform::Database &db, int64_t from, int64_t to)
{
    RowFacts facts;
    platform::Statement st =
        db.Prepare("SELECT BookgDt, " + std::string(Money::kIsCreditSql) +
                   ", CASE WHEN Details='true' THEN AmtDtlsAmt ELSE Amt END FROM Transactions"
                   " WHERE rowid BETWEEN ?1 AND ?2");
    st.Bind(1, from);
    st.Bind(2, to);
    while (st.Step()) {
        const bool credit = st.ColumnInt(1) == 1;
        ++facts.rows;
        facts.credits += credit ? 1 : 0;
        if (!st.ColumnIsNull(2))
            facts.sums.Add(credit, st.ColumnDouble(2));
        if (!st.ColumnIsNull(0)) {
            const std::string_view date = st.ColumnView(0);
            if (!facts.dated || date < facts.firstDate)
                facts.firstDate.assign(date);
            if (!facts.dated || date > facts.lastDate)
                facts.lastDate.assign(date);
            facts.dated = true;
        }
        if (facts.rows % 65536 == 0)
            CAMTMT940::Checkpoint();
    }
    return facts;
}

RowFacts ScanRowFactsInParts(platform::Database &db, unsigned threads, int64_t partsFrom)
{
    const std::filesystem::path file = db.File();
    threads = std::clamp(threads, 1u, kMostParts);
    int64_t first = 0, last = -1;
    if (threads > 1) {
        // Apart, each is one step down the tree; together they scan the table.
        platform::Statement low = db.Prepare("SELECT min(rowid) FROM Transactions");
        platform::Statement high = db.Prepare("SELECT max(rowid) FROM Transactions");
        if (low.Step() && !low.ColumnIsNull(0) && high.Step() && !high.ColumnIsNull(0)) {
            first = low.ColumnInt(0);
            last = high.ColumnInt(0);
        }
    }
    // Rowids of a fresh build lie close together, so their span counts the rows.
    if (threads == 1 || last < first || last - first < partsFrom)
        return ScanRowFacts(db);

    const uint64_t span = uint64_t(last) - uint64_t(first) + 1;
    std::vector<RowFacts> parts(threads);
    std::vector<std::exception_ptr> failures(threads);
    std::vector<std::thread> workers;
    const auto partFrom = [&](unsigned k) {
        return k == 0 ? INT64_MIN : int64_t(uint64_t(first) + span / threads * k);
    };
    for (unsigned k = 1; k < threads; ++k)
        workers.emplace_back([&, k] {
            try {
                platform::Database own(file);
                if (!own.Connect())
                    throw platform::DatabaseException(own.ErrorMessage());
                parts[k] = ScanRowFacts(own, partFrom(k),
                                        k + 1 == threads ? INT64_MAX : partFrom(k + 1) - 1);
            } catch (...) {
                failures[k] = std::current_exception();
            }
        });
    try {
        parts[0] = ScanRowFacts(db, INT64_MIN, partFrom(1) - 1);
    } catch (...) {
        failures[0] = std::current_exception();
    }
    for (std::thread &w : workers)
        w.join();
    // A stop and a failure are those of the single pass, whichever part saw them.
    for (const std::exception_ptr &failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    CAMTMT940::Checkpoint();
    RowFacts facts;
    for (const RowFacts &part : parts)
        merge(facts, part);
    // Whether the single pass would have left an amount out depends on the
    // order of the rows: only that pass can say.
    if (facts.sums.leftOut > 0 || facts.sums.peak >= kSafePeak)
        return ScanRowFacts(db);
    return facts;
}

} // namespace bankjob
