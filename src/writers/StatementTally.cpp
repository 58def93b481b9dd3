/*
 * Sums the rows of a statement and settles its opening and closing balance when it ends. Begin,
 * Add for each row and End must come in that order, and the statements in the main query's order,
 * because balances_ reads forward only. What is kept across a run, above all the row counts in
 * seen_, shows whether a statement holds the start, the end or a middle part of its sequence text.
 */
#include "writers/StatementTally.h"

#include "platform/errors.h"
#include "statements/MainFilter.h"
#include "writers/WriterMessages.h"
#include "writers/WriterText.h"

namespace writers {

StatementTally::StatementTally(platform::Database &db, const MainFilter &filter, bool datesRequired)
    : balances_(db, filter), hasDates_(filter.hasDates), datesRequired_(datesRequired)
{}

bool StatementTally::inRun(const StatementKey &key) const
{
    // A NULL sequence number and the text "0" both have number 0, so the NULL flags have to match
    // as well.
    return runOpen_ && key.accountNull == runAccountNull_ && key.sequenceNull == runNumberNull_ &&
           key.account == runAccount_ && key.number == runNumber_;
}

void StatementTally::Begin(const StatementKey &key, std::string_view currency)
{
    s_ = std::make_shared<ExportStatement>();
    s_->accountNull = key.accountNull;
    s_->sequenceNull = key.sequenceNull;
    s_->account.assign(key.account);
    s_->sequence.assign(key.sequence);
    s_->currency.assign(currency);
    // A run holds several statements only when its sequence texts differ.
    several_ = inRun(key);
    // Within a run seen_ must survive, since End compares its counts with those of the whole text.
    if (several_)
        return;
    runOpen_ = true;
    runAccountNull_ = key.accountNull;
    runNumberNull_ = key.sequenceNull;
    runAccount_.assign(key.account);
    runNumber_ = key.number;
    seen_.clear();
    if (!key.accountNull && !key.sequenceNull)
        balances_.BeginRun(runAccount_, runNumber_);
}

void StatementTally::Add(std::string_view bookingDate, int64_t cents, bool credit,
                         std::string_view currency)
{
    ExportStatement &s = *s_;
    int y, m, d;
    const bool date = ReadDate(bookingDate, y, m, d);
    if (!date && datesRequired_)
        throw platform::RuntimeException(
            messages::NotADate(s.account, s.sequence, std::string(bookingDate)));
    // Rows come in order of booking date, so the first row gives the first day.
    if (s.count == 0)
        s.firstDay = date ? NormalDate(bookingDate) : std::string(bookingDate);
    ++s.count;
    // The movement is signed, while entries keeps unsigned cents: a credit of 500 and a debit of
    // 200 move 300.
    s.movementCents += credit ? cents : -cents;
    s.entries.Add(credit, cents);
    s.lastBookingDate.assign(bookingDate);
    if (s.currency.empty())
        s.currency.assign(currency);
}

std::shared_ptr<ExportStatement> StatementTally::End(const StatementKey *next)
{
    std::shared_ptr<ExportStatement> out = std::move(s_);
    ExportStatement &s = *out;
    ++ended_;
    int y, m, d;
    s.lastDay =
        ReadDate(s.lastBookingDate, y, m, d) ? NormalDate(s.lastBookingDate) : s.lastBookingDate;
    // The first statement of a run can learn only from the next key that others follow.
    const bool several = several_ || (next && inRun(*next));
    s.keyRows = s.entries;
    if (s.accountNull || s.sequenceNull) {
        // Only statements with an account and a sequence number have balances.
        s.closingCents = s.movementCents;
        return out;
    }
    const BalanceSource::Stored stored = balances_.StoredOf(s.sequence);
    s.balanceFault = stored.fault;
    bool starts = true, ends = true;
    if (hasDates_ || several) {
        const BalanceSource::TextRows text = balances_.RowsOf(s.sequence);
        int64_t *before = nullptr;
        for (auto &[sequence, count] : seen_)
            if (sequence == s.sequence)
                before = &count;
        if (!before)
            before = &seen_.emplace_back(s.sequence, 0).second;
        // If a text has 3 kept rows and another text splits them 2 and 1, the first part has 0
        // before it and starts but does not end (2 of 3); the second has 2 before it and only ends
        // (2 + 1 = 3). Rows the date filter leaves out on a side rule that side out too.
        starts = *before == 0 && !text.leftOutBefore;
        ends = *before + s.count == text.kept && !text.leftOutAfter;
        *before += s.count;
        // The totals of the whole text's kept rows, which can exceed this part's own entries.
        s.keyRows = text.keptTotals;
    }
    // Each balance keeps the currency of the stored one it comes from.
    if (starts && stored.hasOpening) {
        s.openingCents = stored.openingCents;
        s.openingCurrency = stored.openingCurrency;
    } else if (starts && ends && stored.hasClosing) {
        // Worked back from the closing, which needs the statement whole: closing 1000 less
        // movement 300 opens at 700.
        s.openingCents = stored.closingCents - s.movementCents;
        s.openingCurrency = stored.closingCurrency;
    } else {
        s.openingCents = balances_.Computed(s.sequence, s.firstDay);
        s.openingCurrency = stored.openingCurrency;
    }
    if (ends && stored.hasClosing) {
        s.closingCents = stored.closingCents;
        s.closingCurrency = stored.closingCurrency;
    } else {
        // Without a usable stored closing the balance is carried forward, so opening plus movement
        // equals closing.
        s.closingCents = s.openingCents + s.movementCents;
        s.closingCurrency = s.openingCurrency;
    }
    if (s.currency.empty())
        s.currency = stored.currency;
    return out;
}

} // namespace writers
