#include "writers/ExportFrame.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <stdexcept>
#include <vector>

#include "platform/db.h"
#include "platform/errors.h"
#include "statements/CAMTMT940.h"
#include "statements/MainFilter.h"
#include "writers/StatementAmount.h"
#include "writers/StatementBalance.h"
#include "writers/WriterMessages.h"
#include "writers/WriterText.h"

namespace writers {

bool ExportRow::Credit() const
{
    return IsCredit(indicator);
}

void ExportOutput::Line(std::initializer_list<std::string_view> parts)
{
    for (std::string_view p : parts)
        buf_.append(p);
    buf_.append("\r\n", 2);
    Flow();
}

void ExportOutput::EndLine()
{
    buf_.append("\r\n", 2);
    Flow();
}

void ExportOutput::Bytes(std::string_view bytes)
{
    buf_.append(bytes);
    Flow();
}

void ExportOutput::Flow()
{
    if (buf_.size() >= (1 << 16)) {
        stream_.Write(buf_);
        buf_.clear();
    }
}

void ExportOutput::Flush()
{
    if (!buf_.empty())
        stream_.Write(buf_);
    buf_.clear();
}

namespace {

enum Col {
    kAccount,
    kSequence,
    kNumber,
    kKeyed,
    kCurrency,
    kBooking,
    kIndicator,
    kCents,
    kFirstOptional
};

constexpr size_t kMaxExtras = 24;

struct Layout
{
    int valueDate = -1, partyIBAN = -1, partyName = -1, ustrd = -1, addtl = -1, pmtInf = -1;
    int firstExtra = -1;
    size_t extras = 0;
};

std::string mainQuery(const ExportColumns &c, const std::string &where, Layout &layout)
{
    std::string sql =
        "SELECT StmtIBAN, StmtElctrncSeqNb, CAST(StmtElctrncSeqNb AS INTEGER) AS seqn, "
        "(StmtIBAN IS NOT NULL AND StmtElctrncSeqNb IS NOT NULL), StmtCcy, BookgDt, "
        "CdtDbtInd, " +
        std::string(kCentsSql);
    int next = kFirstOptional;
    auto add = [&](const char *name, int &index) {
        sql += ", ";
        sql += name;
        index = next++;
    };
    if (c.valueDate)
        add("ValDt", layout.valueDate);
    if (c.party) {
        add("PartyIBAN", layout.partyIBAN);
        add("PartyNm", layout.partyName);
        add("Ustrd", layout.ustrd);
    }
    if (c.additionalInfo) {
        add("AddtlNtryInf", layout.addtl);
        add("PmtInfId", layout.pmtInf);
    }
    if (c.extra.size() > kMaxExtras)
        throw std::logic_error("too many export columns");
    layout.firstExtra = next;
    layout.extras = c.extra.size();
    for (const std::string &name : c.extra)
        sql += ", " + name;
    return sql + " FROM Transactions" + where + " ORDER BY StmtIBAN, seqn, BookgDt";
}

// Reads a row's texts into its one buffer, then points the fields at them.
// The buffer is kept on the heap (see newRow), so moving or swapping a row
// keeps its fields valid; it only grows, so a row of the usual size costs one
// copy per text.
void readRow(const platform::Statement &st, const Layout &l, ExportRow &r)
{
    const int columns[] = {kAccount,    kSequence,   kCurrency, kBooking, kIndicator, l.valueDate,
                           l.partyIBAN, l.partyName, l.ustrd,   l.addtl,  l.pmtInf};
    std::string_view *const fields[] = {&r.account,   &r.sequence,     &r.currency,  &r.bookingDate,
                                        &r.indicator, &r.valueDate,    &r.partyIBAN, &r.partyName,
                                        &r.ustrd,     &r.addtlNtryInf, &r.pmtInfId};
    constexpr size_t kFields = sizeof columns / sizeof columns[0];
    std::string_view views[kFields + kMaxExtras];
    size_t total = 0;
    for (size_t k = 0; k < kFields; ++k) {
        views[k] = columns[k] >= 0 ? st.ColumnView(columns[k]) : std::string_view();
        total += views[k].size();
    }
    for (size_t e = 0; e < l.extras; ++e) {
        views[kFields + e] = st.ColumnView(l.firstExtra + int(e));
        total += views[kFields + e].size();
    }
    if (r.store.size() < total)
        r.store.resize(std::max(total, 2 * r.store.size()));
    char *const base = r.store.data();
    size_t at = 0;
    auto place = [&](std::string_view v) {
        if (!v.empty())
            std::memcpy(base + at, v.data(), v.size());
        const std::string_view placed(base + at, v.size());
        at += v.size();
        return placed;
    };
    for (size_t k = 0; k < kFields; ++k)
        *fields[k] = place(views[k]);
    if (r.extra.size() != l.extras)
        r.extra.resize(l.extras);
    for (size_t e = 0; e < l.extras; ++e)
        r.extra[e] = place(views[kFields + e]);
    r.sequenceNumber = st.ColumnInt(kNumber);
    r.keyed = st.ColumnInt(kKeyed) != 0;
    r.cents = st.ColumnInt(kCents);
}

ExportRow newRow()
{
    ExportRow r;
    r.store.resize(256);
    return r;
}

bool sameRun(const ExportRow &a, const ExportRow &b)
{
    return a.keyed == b.keyed && a.sequenceNumber == b.sequenceNumber && a.account == b.account;
}

std::string statementDate(const ExportRow &r)
{
    try {
        return NormalDate(r.bookingDate);
    } catch (const std::invalid_argument &) {
        throw platform::RuntimeException(messages::NotADate(
            std::string(r.account), std::string(r.sequence), std::string(r.bookingDate)));
    }
}

void bind(platform::Statement &st, const SqlFragment &f)
{
    for (size_t i = 0; i < f.values.size(); ++i)
        st.Bind(int(i + 1), f.values[i]);
}

} // namespace

std::string ExportQuery(const ExportColumns &columns, const std::string &where)
{
    Layout layout;
    return mainQuery(columns, where, layout);
}

void RunExport(const platform::FolderItem &database, const std::filesystem::path &target,
               StatementWriter &writer)
{
    using namespace CAMTMT940;
    if (!database.Exists()) {
        AddError(messages::NoDatabase());
        bBANKklaar = true;
        return;
    }
    platform::Database db(database.Path());
    if (!db.Connect()) {
        AddError(messages::DatabaseDoesNotOpen(db.ErrorMessage()));
        bBANKklaar = true;
        return;
    }
    // The sort of a large data set goes to a file, not to memory.
    db.Execute("PRAGMA temp_store=FILE");

    const MainFilter filter = MainFilter::Current();
    const SqlFragment where = filter.Where();
    // The row count for the progress comes from a connection of its own on a
    // second thread, while this one sorts.
    std::future<int64_t> counting = std::async(std::launch::async, [file = database.Path(), where] {
        platform::Database other(file);
        if (!other.Connect())
            throw platform::DatabaseException(other.ErrorMessage());
        platform::Statement count = other.Prepare("SELECT COUNT(*) FROM Transactions" + where.sql);
        bind(count, where);
        return count.Step() ? count.ColumnInt(0) : int64_t(0);
    });

    platform::AtomicFile file(target);
    ExportOutput out(file.Stream());

    Layout layout;
    platform::Statement rows = db.Prepare(mainQuery(writer.Columns(), where.sql, layout));
    bind(rows, where);
    bool have = rows.Step();
    BalanceSource balances(db, filter.accounts, filter.hasDates);

    sBANKstatus.Set("TRAN");
    iBANKtotal = counting.get();
    iBANKcurrent = 0;
    std::vector<ExportRow> held;
    held.push_back(newRow());
    std::vector<BalanceRow> runRows;
    size_t n = 0;
    if (have) {
        readRow(rows, layout, held[0]);
        n = 1;
    }
    writer.First(n > 0 ? &held[0] : nullptr);
    writer.Head(out);

    while (n > 0) {
        // The run of equal account and integer sequence number, and the first row after it.
        while ((have = rows.Step())) {
            if (held.size() <= n)
                held.push_back(newRow());
            readRow(rows, layout, held[n]);
            Checkpoint();
            if (!sameRun(held[0], held[n]))
                break;
            ++n;
        }
        runRows.clear();
        for (size_t k = 0; k < n; ++k)
            runRows.push_back(
                BalanceRow{held[k].sequence, held[k].bookingDate, held[k].SignedCents()});
        balances.BeginRun(held[0].account, held[0].sequenceNumber, held[0].keyed, runRows);

        for (size_t i = 0; i < n;) {
            size_t j = i + 1;
            while (j < n && held[j].sequence == held[i].sequence)
                ++j;
            ExportStatement s;
            s.rows = &held[i];
            s.count = j - i;
            s.firstDay = statementDate(s.First());
            s.lastDay = statementDate(s.Last());
            s.openingCents = held[i].keyed
                                 ? balances.Opening(held[i].sequence, s.firstDay)
                                 : BalanceCentsAt(database.Path(), std::string(held[i].account),
                                                  std::string(held[i].sequence), s.firstDay);
            int y, m, d;
            for (size_t k = i; k < j; ++k) {
                // Every booking date is a date, not only the two the statement lines show.
                if (!ReadDate(held[k].bookingDate, y, m, d))
                    statementDate(held[k]);
                s.movementCents += held[k].SignedCents();
            }
            writer.Statement(out, s);
            Checkpoint();
            i = j;
        }
        if (!have)
            break;
        std::swap(held[0], held[n]);
        n = 1;
    }
    writer.Tail(out);
    out.Flush();
    rows = platform::Statement();
    file.Commit();
    bBANKklaar = true;
}

} // namespace writers
