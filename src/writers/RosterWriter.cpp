/*
 * Puts the statements without entries in their place among those of the main query, and checks,
 * writes and counts both kinds through the format's hooks. With a roster they are pulled from it:
 * Begin first writes those that sort before its row, and Tail writes the rest. Without one they
 * are handed in through Quiet. Columns must have run before a quiet row is made, and Statements
 * before First, because both leave their results in members.
 */
#include "writers/RosterWriter.h"

#include "platform/errors.h"
#include "statements/CAMTMT940.h"
#include "statements/MainFilter.h"
#include "writers/ExportChecks.h"
#include "writers/ExportNotes.h"
#include "writers/WriterMessages.h"
#include "writers/WriterText.h"

namespace writers {

bool gQuietFromRoster = false;

RosterWriter::RosterWriter(const platform::FolderItem &database, bool needsCurrency)
    : needsCurrency_(needsCurrency)
{
    MainFilter filter = MainFilter::Current();
    // Whether roster_ is set decides from here on where the quiet statements come from; hasDates
    // is read before the filter is moved away.
    if (filter.hasDates || gQuietFromRoster)
        roster_ = std::make_unique<StatementRoster>(database.Path(), std::move(filter));
}

void RosterWriter::Statements(int64_t withBalances, const QuietStatement *first)
{
    withBalances_ = withBalances;
    if (first)
        firstQuiet_ = *first;
}

ExportColumns RosterWriter::Columns() const
{
    ExportColumns c = Wanted();
    extras_ = c.extra.size();
    return c;
}

ExportRow RosterWriter::quietRow(const ExportStatement &s, int64_t number) const
{
    ExportRow r;
    r.account = s.account;
    r.sequence = s.sequence;
    r.currency = s.currency;
    r.bookingDate = s.firstDay;
    r.valueDate = s.firstDay;
    r.sequenceNumber = number;
    r.extra.resize(extras_);
    return r;
}

void RosterWriter::First(const ExportRow *first)
{
    if (roster_)
        roster_->Wait();
    CAMTMT940::iBANKfileCount = roster_ ? roster_->Statements() : withBalances_;
    CAMTMT940::iBANKfileCurrent = 0;
    // Peek takes nothing out, so the statement used here for Start is still there for writeQuiet
    // to write.
    const QuietStatement *quiet = first         ? nullptr
                                  : roster_     ? roster_->Peek()
                                  : firstQuiet_ ? &*firstQuiet_
                                                : nullptr;
    if (!quiet) {
        Start(first);
        return;
    }
    const ExportStatement statement = quiet->Statement();
    const ExportRow row = quietRow(statement, quiet->number);
    // The row is a local, so Start has to copy whatever it wants to keep of it.
    Start(&row);
}

std::string RosterWriter::check(const ExportStatement &s) const
{
    // A bad currency throws at once, while a bad balance goes back as text, so that Begin can hold
    // it until the rows have been checked. An amount of exactly kLargestCents still passes.
    if (needsCurrency_) {
        RequireCurrency(s);
        if (!IsCurrencyCode(s.currency))
            throw platform::RuntimeException(
                messages::BadCurrency(s.account, s.sequence, s.currency));
    }
    if (!s.balanceFault.empty())
        return StoredAmountRefusal(s.account, s.sequence, s.balanceFault, true);
    // The stored ones are in reach: one out of it is the export's own sum.
    for (const bool closing : {false, true}) {
        const int64_t cents = closing ? s.closingCents : s.openingCents;
        if (cents > kLargestCents || cents < -kLargestCents)
            return ComputedBalanceRefusal(s.account, s.sequence, cents, closing);
    }
    return {};
}

void RosterWriter::ended(const ExportStatement &s)
{
    // Opening 10000, entries -2500 and closing 7400 give 7400 - 7500 = -100, which is noted but
    // does not stop the export.
    const int64_t difference = s.closingCents - (s.openingCents + s.movementCents);
    if (difference != 0)
        ExportNotes::NoteUnbalanced({s.account, s.sequence, difference});
    // The total counts statements with balances, so one without any can push the current number
    // past it; the total then follows.
    if (++CAMTMT940::iBANKfileCurrent > CAMTMT940::iBANKfileCount)
        CAMTMT940::iBANKfileCount = CAMTMT940::iBANKfileCurrent.load();
}

void RosterWriter::writeQuiet(ExportOutput &out, const ExportRow *before)
{
    for (const QuietStatement *next; (next = roster_->Peek()); roster_->Pop()) {
        const QuietStatement &q = *next;
        // Returning here skips the Pop, so this statement stays at the head of the roster for the
        // next call.
        if (before && !StatementRoster::Before(q, *before))
            return;
        if (q.unlessWritten && written(q))
            continue;
        writeOne(out, q);
        CAMTMT940::Checkpoint();
    }
}

void RosterWriter::writeOne(ExportOutput &out, const QuietStatement &q)
{
    if (q.undated) {
        ExportNotes::Note(NoteKind::LeftOutStatement, q.account, q.sequence, {});
        // The total drops with the statement left out, but not below the number already written.
        if (CAMTMT940::iBANKfileCount > CAMTMT940::iBANKfileCurrent)
            --CAMTMT940::iBANKfileCount;
        return;
    }
    // Both refusals come before Open, so the format writes nothing of a refused statement.
    if (!q.refusal.empty())
        throw platform::RuntimeException(q.refusal);
    const ExportStatement statement = q.Statement();
    if (const std::string bad = check(statement); !bad.empty())
        throw platform::RuntimeException(bad);
    const ExportRow row = quietRow(statement, q.number);
    Open(out, statement, row);
    Close(out, statement);
    ended(statement);
}

void RosterWriter::Quiet(ExportOutput &out, const QuietStatement &q)
{
    writeOne(out, q);
}

bool RosterWriter::written(const QuietStatement &q) const
{
    // Texts such as "5" and "05" share the number 5, so within the run the sequence text decides.
    if (!runOpen_ || runNull_ || q.account != runAccount_ || q.number != runNumber_)
        return false;
    for (const std::string &sequence : runSequences_)
        if (sequence == q.sequence)
            return true;
    return false;
}

void RosterWriter::Begin(ExportOutput &out, const ExportStatement &s, const ExportRow &first)
{
    // The run tells the roster's listed statements written; the frame hands
    // over only those without entries.
    if (roster_) {
        // This must come before the run is changed: a listed statement equal to an earlier row is
        // recognised by the run still held here.
        writeQuiet(out, &first);
        const bool null = first.accountNull || first.sequenceNull;
        if (!runOpen_ || null != runNull_ || first.account != runAccount_ ||
            first.sequenceNumber != runNumber_) {
            runOpen_ = true;
            runNull_ = null;
            runAccount_.assign(first.account);
            runNumber_ = first.sequenceNumber;
            runSequences_.clear();
        }
        runSequences_.push_back(s.sequence);
    }
    // A balance out of reach may come of an amount out of reach: that one is
    // named first, by its row.
    badBalance_ = check(s);
    if (badBalance_.empty())
        Open(out, s, first);
}

void RosterWriter::Row(ExportOutput &out, const ExportStatement &s, const ExportRow &r,
                       int64_t number)
{
    // Entries are held back once a balance is bad, yet each row's amount is still checked, so its
    // refusal wins over the one End throws.
    if (!r.amountFault.empty())
        throw platform::RuntimeException(
            StoredAmountRefusal(s.account, s.sequence, r.amountFault, false));
    if (badBalance_.empty())
        Entry(out, s, r, number);
}

void RosterWriter::End(ExportOutput &out, const ExportStatement &s)
{
    if (!badBalance_.empty())
        throw platform::RuntimeException(badBalance_);
    Close(out, s);
    ended(s);
}

void RosterWriter::Tail(ExportOutput &out)
{
    if (roster_)
        writeQuiet(out, nullptr);
    Finish(out);
}

} // namespace writers
