#include "bankjob/RowFacts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
    into.sums.Merge(part.sums);
    if (!part.dated)
        return;
    if (!into.dated || part.firstDate < into.firstDate)
        into.firstDate = part.firstDate;
    if (!into.dated || part.lastDate > into.lastDate)
        into.lastDate = part.lastDate;
    into.dated = true;
}

} // namespace

namespace {

// Cents of 1e36 and more are left out: 128 bits hold about 1.7e38.
constexpr double kMostCents = 1e36;

// A finite amount below kMostCents / 100 as the decimal of its fifteen
// significant digits, the form the amount column gives it back in: whole
// cents and the rest below the cent in AmountSums::kRestPerCent parts, the
// rest from 0 up to one cent.
void Decimal(double amount, Cents &cents, int64_t &rest)
{
    // Nearly every amount is whole cents: the cents give the double back.
    if (std::fabs(amount) < 1e13) {
        const int64_t c = std::llround(amount * 100.0);
        if (double(c) / 100.0 == amount) {
            cents = c;
            rest = 0;
            return;
        }
    }
    char text[40];
    std::snprintf(text, sizeof text, "%.14e", std::fabs(amount));
    // d.dddddddddddddde[+-]x: fifteen digits and the power of ten of the first.
    int64_t digits = 0;
    const char *p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits = digits * 10 + (*p - '0');
    const int power = *p ? std::atoi(p + 1) : 0;
    // The amount is digits x 10^(power - 14), in cents digits x 10^(power - 12).
    const int shift = power - 12;
    Cents whole = digits;
    int64_t below = 0;
    if (shift >= 0) {
        for (int k = 0; k < shift; ++k)
            whole *= 10;
    } else {
        int64_t unit = 1;
        const int places = std::min(-shift, 18);
        for (int k = 0; k < places; ++k)
            unit *= 10;
        whole = places < -shift ? 0 : digits / unit;
        int64_t fraction = places < -shift ? digits : digits % unit;
        // The fraction of a cent in units of 1e-places, as parts of kRestPerCent.
        constexpr int kRestPlaces = 16;
        if (-shift <= kRestPlaces) {
            for (int k = -shift; k < kRestPlaces; ++k)
                fraction *= 10;
        } else {
            for (int k = kRestPlaces; k < -shift && fraction > 0; ++k)
                fraction /= 10;
        }
        below = fraction;
    }
    if (amount < 0) {
        whole = -whole;
        below = -below;
        if (below < 0) {
            below += AmountSums::kRestPerCent;
            whole -= 1;
        }
    }
    cents = whole;
    rest = below;
}

// sum + cents + rest, the rest carried into the cents; false on overflow.
bool addExact(Cents &sum, int64_t &sumRest, Cents cents, int64_t rest)
{
    int64_t r = sumRest + rest;
    if (r >= AmountSums::kRestPerCent) {
        r -= AmountSums::kRestPerCent;
        if (__builtin_add_overflow(cents, Cents(1), &cents))
            return false;
    }
    Cents next;
    if (__builtin_add_overflow(sum, cents, &next))
        return false;
    sum = next;
    sumRest = r;
    return true;
}

} // namespace

void AmountSums::Add(bool isCredit, double amount)
{
    if (!std::isfinite(amount) || std::fabs(amount) * 100.0 >= kMostCents) {
        ++leftOut;
        return;
    }
    Cents cents;
    int64_t rest;
    Decimal(amount, cents, rest);
    Cents &sum = isCredit ? credit : debit;
    if (!addExact(sum, isCredit ? creditRest : debitRest, cents, rest)) {
        ++leftOut;
        return;
    }
    peak = std::max(peak, magnitude(sum));
}

void AmountSums::Merge(const AmountSums &part)
{
    addExact(credit, creditRest, part.credit, part.creditRest);
    addExact(debit, debitRest, part.debit, part.debitRest);
    leftOut += part.leftOut;
    peak = std::max(peak, part.peak);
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
