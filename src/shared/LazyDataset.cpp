/*
 * Serves a table's cells from the database on demand, keeping the rowids of its rows in memory and
 * looking up cells by rowid in cached blocks. Background threads fill the rowid array on their own
 * connections and publish how much is written through an atomic count; readers wait on one mutex
 * and condition variable for the part they need. Passes over many rows open a separate connection
 * on the calling thread, and filters and sorts yield new tables that share the query. A stop flag
 * ends the threads, which the destructor joins before the members they use go away.
 */
#include "shared/LazyDataset.h"

#include <algorithm>
#include <chrono>

#include "platform/errors.h"

namespace {

// Raised before a reading thread is started and lowered as that thread's last act, so a thread not
// yet scheduled already counts and the number cannot dip below zero.
std::atomic<int> openCursors{0};
std::atomic<bool> orderHeld{false};

// Cells are handed out by reference, so the empty answer needs an object that outlives the call.
const std::string kEmpty;
// How a query's order begins.
constexpr std::string_view kOrderBy = " ORDER BY ";

// SQL parameters count from 1 and the vector from 0, so values[0] goes to the first '?'. A caller
// that adds parameters of its own goes on from values.size() + 1.
void bindAll(platform::Statement &st, const std::vector<platform::SqlValue> &values)
{
    for (size_t i = 0; i < values.size(); ++i)
        st.Bind(int(i + 1), values[i]);
}

// The cells of the row the look-up by rowid stands on, or empty texts when
// it found none (a row the data set lost).
bool readRow(platform::Statement &lookup, int64_t rowid, std::string *cells, size_t cols)
{
    // The same statement serves row after row, so it is taken back to its start before the next
    // rowid is bound.
    lookup.Reset();
    lookup.Bind(1, rowid);
    const bool found = lookup.Step();
    for (size_t c = 0; c < cols; ++c) {
        if (found)
            cells[c].assign(lookup.ColumnView(int(c)));
        else
            cells[c].clear();
    }
    return found;
}

// A connection for one pass, on the calling thread; a large sort goes to a file.
void openPass(platform::Database &db, const std::filesystem::path &file)
{
    db.SetFile(file);
    if (!db.Connect())
        throw platform::DatabaseException(db.ErrorMessage());
    // The setting belongs to the connection, so each pass sets it again, after connecting and
    // before it prepares a sort.
    db.Execute("PRAGMA temp_store=FILE");
}

} // namespace

LazyDataset::LazyDataset(std::shared_ptr<const Query> query)
    : query_(std::move(query)), whole_(true), threaded_(true)
{
    // Searching backwards from position 0 tests for a prefix. Later sorts cut exactly this prefix
    // off the order to append its terms to their own, so a query without it does not qualify.
    queryRows_ = query_->order.rfind(kOrderBy, 0) == 0;
}

// The rowids are complete from the start, so the read count and the done flag are set here and no
// wait on this table ever blocks. sortedOn_ and queryRows_ keep their defaults; Sorted sets them
// afterwards, Filtered leaves them.
LazyDataset::LazyDataset(const LazyDataset &parent, std::vector<int64_t> rowids)
    : query_(parent.query_), whole_(false), threaded_(false), rowids_(std::move(rowids))
{
    sHead = parent.sHead;
    stype = parent.stype;
    colcount = parent.colcount;
    rowcount = int64_t(rowids_.size());
    read_.store(rowcount);
    done_.store(true);
}

// Starts no thread: the caller first sets the remaining fields and then launches the readers,
// which use order_ and capacity_ as made here.
LazyDataset::LazyDataset(const LazyDataset &parent, int64_t capacity)
    : query_(parent.query_), whole_(false), threaded_(true), capacity_(capacity)
{
    sHead = parent.sHead;
    stype = parent.stype;
    colcount = parent.colcount;
    following_.store(true);
    // Not cleared: the threads touch the pages they fill.
    order_.reset(new int64_t[size_t(std::max<int64_t>(capacity_, 1))]);
}

LazyDataset::~LazyDataset()
{
    // The flag must be set before the joins. It ends the row loops, the hold, and through the
    // progress handler a statement still busy inside one step; without it the joins would wait for
    // the whole order.
    stop_.store(true);
    if (reader_.joinable())
        reader_.join();
    if (firstReader_.joinable())
        firstReader_.join();
}

int LazyDataset::OpenCursors()
{
    return openCursors.load();
}

std::shared_ptr<LazyDataset> LazyDataset::Open(Query q, std::string *error, bool follow)
{
    std::shared_ptr<LazyDataset> ds(new LazyDataset(std::make_shared<const Query>(std::move(q))));
    const Query &query = *ds->query_;
    try {
        // A failed connection is turned into an exception so that it leaves by the same path as a
        // failing statement, with its message.
        if (!ds->connect())
            throw platform::DatabaseException(ds->failure_);
        bool counted = false;
        if (follow && !query.table.empty()) {
            // The rowid's bounds come from the table's tree at once (one
            // min or max a statement), where a count reads all of it.
            platform::Statement least = ds->db_->Prepare("SELECT min(rowid) FROM " + query.table);
            platform::Statement most = ds->db_->Prepare("SELECT max(rowid) FROM " + query.table);
            // min over no rows is null, so the table is empty: the count is known to be 0 and no
            // following is needed.
            if (least.Step() && least.ColumnIsNull(0)) {
                ds->rowcount = 0;
                counted = true;
            } else if (least.ColumnInt(0) >= 1 && most.Step() &&
                       most.ColumnInt(0) <= kMaxFollowRows) {
                // Rowids are distinct integers, so when all are at least 1 the largest one bounds
                // the number of rows. Rowids 3, 7 and 10 give room for 10 though there are three
                // rows, and a where clause can only make them fewer.
                ds->capacity_ = most.ColumnInt(0);
                ds->following_.store(true);
                counted = true;
            }
        }
        // Reached without follow, without a table name, or when the rowids are below 1 or too
        // large to serve as a bound.
        if (!counted) {
            platform::Statement count =
                ds->db_->Prepare("SELECT COUNT(*)" + query.from + query.where);
            bindAll(count, query.values);
            ds->rowcount = count.Step() ? count.ColumnInt(0) : 0;
        }
        // The look-up selects the same columns that the cells come from, so its heads match them
        // without a row being read. A column with no type given gets 1.
        const int n = ds->lookup_.ColumnCount();
        for (int c = 0; c < n; ++c)
            ds->AddHead(ds->lookup_.ColumnName(c),
                        size_t(c) < query.types.size() ? query.types[size_t(c)] : 1);
    } catch (const platform::DatabaseException &e) {
        if (error)
            *error = e.what();
        return nullptr;
    }
    // The thread that reads the cells connects anew: a connection never
    // passes from one thread to another.
    ds->lookup_ = {};
    ds->db_.reset();
    if (!ds->Following())
        ds->capacity_ = ds->rowcount;
    // Not cleared: the reading thread touches the pages it fills.
    ds->order_.reset(new int64_t[size_t(std::max<int64_t>(ds->capacity_, 1))]);
    openCursors.fetch_add(1);
    // The thread holds a plain pointer, not a share of ownership: a shared one would keep the
    // table alive and put off the destructor that stops the thread.
    ds->reader_ = std::thread([raw = ds.get()] { raw->readOrder(); });
    return ds;
}

void LazyDataset::HoldOrderReading(bool hold)
{
    orderHeld.store(hold, std::memory_order_release);
}

// Polls rather than waits on the condition, so letting go needs no notification. The stop flag is
// tested too, else dropping a held table would hang in its join.
void LazyDataset::holdOrder() const
{
    while (orderHeld.load(std::memory_order_acquire) && !stop_.load(std::memory_order_relaxed))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void LazyDataset::readOrder()
{
    try {
        platform::Database db;
        openPass(db, query_->file);
        // The first step of a sorted query may do the whole sort, and the loop below cannot look
        // at the flag during it; the handler can.
        db.SetProgressHandler(1000, [this] { return stop_.load(std::memory_order_relaxed); });
        platform::Statement st =
            db.Prepare("SELECT rowid" + query_->from + query_->where + query_->order);
        bindAll(st, query_->values);
        int64_t n = 0;
        // The capacity is tested before stepping, so rows added to the table since it was counted
        // cannot run past the end of order_.
        while (n < capacity_ && !stop_.load(std::memory_order_relaxed) && st.Step()) {
            order_[size_t(n++)] = st.ColumnInt(0);
            // Rows become visible in batches: 2500 rows are published at 1024, at 2048 and, after
            // the loop, at 2500. The release store makes the rowids written before it visible to
            // whoever loads the count with acquire. Taking the mutex keeps a waiter from missing
            // the wake-up between its test and its sleep.
            if (n % 1024 == 0) {
                {
                    std::lock_guard<std::mutex> g(readMutex_);
                    read_.store(n, std::memory_order_release);
                }
                readMore_.notify_all();
                holdOrder();
            }
        }
        std::lock_guard<std::mutex> g(readMutex_);
        read_.store(n, std::memory_order_release);
    } catch (const std::exception &e) {
        // The published count stays at the last full batch, so rows already shown remain readable
        // after a failure.
        std::lock_guard<std::mutex> g(readMutex_);
        orderFailure_ = e.what();
        failed_.store(true);
    }
    // The read lock went with the connection, before the table says it is done.
    {
        std::lock_guard<std::mutex> g(readMutex_);
        // Set on success, failure and stop alike, since waiters sleep until either their rows or
        // this flag arrive.
        done_.store(true, std::memory_order_release);
    }
    readMore_.notify_all();
    openCursors.fetch_sub(1);
}

bool LazyDataset::connect() const
{
    // A failed attempt leaves db_ set and is not repeated; the reason stays in failure_. The one
    // '?' of the look-up tells that it was prepared.
    if (db_)
        return lookup_.ParameterCount() == 1;
    db_ = std::make_unique<platform::Database>(query_->file);
    if (!db_->Connect()) {
        failure_ = db_->ErrorMessage();
        return false;
    }
    try {
        lookup_ = db_->Prepare("SELECT " + query_->columns + query_->from + " WHERE rowid = ?");
    } catch (const platform::DatabaseException &e) {
        failure_ = e.what();
        return false;
    }
    return true;
}

// After a failed read this is the number of rows published before the failure, not an error.
int64_t LazyDataset::total() const
{
    if (!Following())
        return rowcount;
    Reach(capacity_);
    return Reached();
}

int64_t LazyDataset::Complete()
{
    if (Following()) {
        Reach(capacity_);
        // rowcount is written before the flag is cleared with release, so a thread that sees the
        // following ended also sees the final count. From then on bound() gives this count and no
        // longer the room made.
        rowcount = Reached();
        following_.store(false, std::memory_order_release);
    }
    return rowcount;
}

// True does not mean that row n exists. With room for 10 and an order that ends well after 3 rows,
// Reach(10) waits for the end and answers true, so callers compare with Reached() afterwards.
// False means the order failed before n rows.
bool LazyDataset::Reach(int64_t n) const
{
    n = std::min(n, bound());
    if (read_.load(std::memory_order_acquire) < n) {
        std::unique_lock<std::mutex> lock(readMutex_);
        readMore_.wait(lock, [&] {
            return read_.load(std::memory_order_acquire) >= n ||
                   done_.load(std::memory_order_acquire);
        });
    }
    return read_.load(std::memory_order_acquire) >= n || !failed_.load();
}

bool LazyDataset::Reach(int64_t n, const std::function<bool()> &stop) const
{
    if (!stop)
        return Reach(n);
    n = std::min(n, bound());
    std::unique_lock<std::mutex> lock(readMutex_);
    while (read_.load(std::memory_order_acquire) < n && !done_.load(std::memory_order_acquire)) {
        // Called with readMutex_ held, so stop must not call anything on this table that takes
        // that lock, such as OrderFailure.
        if (stop())
            return false;
        // The reader wakes the wait as it goes; the stop is looked at between.
        readMore_.wait_for(lock, std::chrono::milliseconds(20));
    }
    return read_.load(std::memory_order_acquire) >= n || !failed_.load();
}

std::string LazyDataset::OrderFailure() const
{
    std::lock_guard<std::mutex> g(readMutex_);
    return orderFailure_;
}

const std::string &LazyDataset::ReadFailure() const
{
    // failure_ has no lock; it is written by the thread that reads cells, and the owner test keeps
    // other threads from touching it.
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id() ? failure_ : kEmpty;
}

void LazyDataset::fetchBlock(int64_t firstRow) const
{
    const size_t cols = size_t(colcount);
    const int64_t end = std::min<int64_t>(firstRow + kBlockRows, Reached());
    cache_.resize(size_t(kBlockRows) * cols);
    cacheFirst_ = firstRow;
    try {
        // One read transaction for the block, not one per row.
        platform::Transaction read(*db_);
        for (int64_t r = firstRow; r < end; ++r)
            readRow(lookup_, rowidAt(r), &cache_[size_t(r - firstRow) * cols], cols);
        // Ends the last look-up before the commit, so that it does not hold the read open past the
        // block.
        lookup_.Reset();
        read.Commit();
        failure_.clear();
    } catch (const platform::RuntimeException &e) {
        // Not kept as the block's cells: they are read again when next asked
        // for, and the failure tells the list why they are empty meanwhile.
        failure_ = e.what();
        // Blocks start at 0 or above, so -1 matches none and the next request fetches again.
        cacheFirst_ = -1;
        for (int64_t r = firstRow; r < end; ++r)
            for (size_t c = 0; c < cols; ++c)
                cache_[size_t(r - firstRow) * cols + c].clear();
    }
}

const std::string &LazyDataset::Cell(int64_t row, int64_t col) const
{
    if (row < 0 || col < 0 || col >= colcount || row >= bound())
        return kEmpty;
    const std::thread::id me = std::this_thread::get_id();
    // The first caller claims the cells by swapping its id in for the empty one. A caller that
    // loses that race gets the winner's id back in owner, fails the next test and receives an
    // empty text. The cache, the look-up and the connection need no lock because of this.
    std::thread::id owner = owner_.load(std::memory_order_relaxed);
    if (owner == std::thread::id() && owner_.compare_exchange_strong(owner, me))
        owner = me;
    if (owner != me)
        return kEmpty;
    // The count is looked at again after the wait, because Reach also answers true when the order
    // ended well before this row.
    if (row >= Reached() && (!Reach(row + 1) || row >= Reached()))
        return kEmpty;
    if (!connect())
        return kEmpty;
    // Rounds down to the block's first row: with blocks of 128, row 300 is in the block from 256,
    // and its cells start at (300 - 256) * colcount in the cache.
    const int64_t block = row / kBlockRows * kBlockRows;
    if (cacheFirst_ != block)
        fetchBlock(block);
    return cache_[size_t(row - block) * size_t(colcount) + size_t(col)];
}

const std::string &LazyDataset::GetCell(int64_t row, int64_t col) const
{
    // Rows and columns count from 1 here and from 0 in Cell. While following, the limit is the
    // room made, so a row within it that turns out not to exist gives an empty text instead of an
    // exception.
    if (row < 1 || row > bound() || col < 1 || col > colcount)
        throw platform::OutOfBoundsException("Dataset cell out of range");
    return Cell(row - 1, col - 1);
}

// Rows of the plain query come from running it again with a limit and an offset; other tables look
// up each rowid in turn. The visitor gets one buffer that is reused for every row, so it must copy
// what it keeps. A return after stop looks like a normal end, which is why callers ask stop once
// more.
void LazyDataset::scan(int64_t first, int64_t count, const RowidVisitor &fn,
                       const std::function<bool()> &stop) const
{
    first = std::max<int64_t>(first, 0);
    // Cuts the range to the rows there are: 50 rows from row 90 of 100 become 10. A start past the
    // end gives a negative count and the pass ends below.
    count = std::min(count, total() - first);
    if (count <= 0 || colcount <= 0)
        return;
    const size_t cols = size_t(colcount);
    std::vector<std::string> cells(cols);
    platform::Database db;
    openPass(db, query_->file);
    if (stop)
        db.SetProgressHandler(1000, stop);
    if (whole_) {
        platform::Statement st = db.Prepare("SELECT rowid, " + query_->columns + query_->from +
                                            query_->where + query_->order + " LIMIT ? OFFSET ?");
        bindAll(st, query_->values);
        // The limit and offset follow the query's own parameters: with two values they are numbers
        // 3 and 4.
        st.Bind(int(query_->values.size() + 1), count);
        st.Bind(int(query_->values.size() + 2), first);
        while (st.Step()) {
            for (size_t c = 0; c < cols; ++c)
                cells[c].assign(st.ColumnView(int(c + 1)));
            // Column 0 of this statement is the rowid, which is why the cells above are taken from
            // c + 1.
            if (!fn(st.ColumnInt(0), cells.data()))
                return;
        }
        return;
    }
    platform::Statement st =
        db.Prepare("SELECT " + query_->columns + query_->from + " WHERE rowid = ?");
    // One read transaction spans all the look-ups, so they see the same state of the database and
    // do not each open their own.
    platform::Transaction read(db);
    for (int64_t r = first; r < first + count; ++r) {
        if (stop && r % 256 == 0 && stop())
            return;
        const int64_t rowid = rowidAt(r);
        readRow(st, rowid, cells.data(), cols);
        if (!fn(rowid, cells.data()))
            return;
    }
}

void LazyDataset::VisitRows(int64_t first, int64_t count, const RowVisitor &fn) const
{
    // Clamped as scan clamps it, so the numbers given to fn match the rows visited.
    int64_t row = std::max<int64_t>(first, 0);
    scan(first, count, [&](int64_t, const std::string *cells) { return fn(row++, cells); });
}

bool LazyDataset::VisitAllRows(const RowVisitor &fn, const std::function<bool()> &stop) const
{
    int64_t row = 0;
    bool whole = true;
    try {
        scan(
            0, total(),
            [&](int64_t, const std::string *cells) {
                // Records whether the last row visited asked to go on. A refusal by fn and a stop
                // both leave it false, and the result is then false.
                whole = !(stop && row % 256 == 0 && stop()) && fn(row, cells);
                ++row;
                return whole;
            },
            stop);
    } catch (const platform::DatabaseException &) {
        // The stop request interrupts the query itself.
        if (!(stop && stop()))
            throw;
        return false;
    }
    return whole && !(stop && stop());
}

// The kept rowids stay in this table's order. The result does not count as all the query's rows,
// so sorting it later works from its own list instead of the query, which would bring the dropped
// rows back.
DatasetRef LazyDataset::Filtered(const RowTest &keep) const
{
    std::vector<int64_t> kept;
    scan(0, total(), [&](int64_t rowid, const std::string *cells) {
        if (keep(cells))
            kept.push_back(rowid);
        return true;
    });
    return std::shared_ptr<LazyDataset>(new LazyDataset(*this, std::move(kept)));
}

DatasetRef LazyDataset::ReadAll(const std::function<bool()> &stop) const
{
    DatasetRef out = sameHeads();
    const size_t cols = size_t(std::max<int64_t>(colcount, 0));
    const int64_t rows = total();
    out->sData.reserve(size_t(rows) * cols);
    int64_t n = 0;
    bool stopped = false;
    try {
        scan(
            0, rows,
            [&](int64_t, const std::string *cells) {
                // Cells lie row after row, so cell (r, c) ends up at r * cols + c.
                out->sData.insert(out->sData.end(), cells, cells + cols);
                if (stop && ++n % 256 == 0 && stop()) {
                    stopped = true;
                    return false;
                }
                return true;
            },
            stop);
    } catch (const platform::DatabaseException &) {
        if (!(stop && stop()))
            throw;
        stopped = true;
    }
    if (stopped || (stop && stop()))
        return nullptr;
    // Counted from the cells that arrived, not from rows, since the pass reads the database again
    // and may meet another number of rows.
    out->rowcount = cols ? int64_t(out->sData.size() / cols) : 0;
    return out;
}

std::string LazyDataset::sortKey(int64_t column, bool descending) const
{
    const Query &q = *query_;
    // The order must begin with ORDER BY and the table must be named, because the two forms of the
    // sort statement rely on one or the other.
    if (column < 0 || column >= colcount || size_t(column) >= q.sortKeys.size() ||
        q.sortKeys[size_t(column)].empty() || q.order.rfind(kOrderBy, 0) != 0 || q.table.empty())
        return {};
    return q.sortKeys[size_t(column)] + (descending ? " DESC" : " ASC");
}

std::vector<std::pair<int64_t, bool>> LazyDataset::sortsAfter(int64_t column, bool descending) const
{
    // A later key on a column sorted on before never breaks a tie the earlier one left.
    std::vector<std::pair<int64_t, bool>> sorts{{column, descending}};
    for (const auto &s : sortedOn_)
        if (s.first != column)
            sorts.push_back(s);
    return sorts;
}

platform::Statement LazyDataset::sortStatement(platform::Database &db, const std::string &key,
                                               const std::function<bool()> &stop, bool inTerms,
                                               int64_t limit) const
{
    const Query &q = *query_;
    const std::string limited = limit >= 0 ? " LIMIT " + std::to_string(limit) : "";
    // A table straight from the query has no earlier sorts, so its ties fall to the query's order
    // alone. Sorted passes inTerms as false and so takes the temporary table for any other table;
    // SortedAhead's threads pass true.
    if (whole_ || (queryRows_ && inTerms)) {
        // The ties in this table's order, as the query's own terms: the sorts
        // it comes from, then the query's order, which ends in rowid.
        std::string ties;
        for (const auto &[column, descending] : sortedOn_)
            ties += sortKey(column, descending) + ", ";
        // For key k2 ascending on a table sorted by k0 descending, with the query's order " ORDER
        // BY a, rowid", this ends in " ORDER BY k2 ASC, k0 DESC, a, rowid". The closing rowid
        // leaves no ties, so two separate runs agree row by row.
        platform::Statement st =
            db.Prepare("SELECT rowid" + q.from + q.where + std::string(kOrderBy) + key + ", " +
                       ties + q.order.substr(kOrderBy.size()) + limited);
        bindAll(st, q.values);
        return st;
    }
    // A table of fixed rows orders its ties by its place in them.
    if (!db.Execute("CREATE TEMP TABLE ListRows (listPlace INTEGER PRIMARY KEY, listRowid "
                    "INTEGER)"))
        throw platform::DatabaseException(db.ErrorMessage());
    platform::Transaction fill(db);
    platform::Statement add = db.Prepare("INSERT INTO ListRows VALUES (?, ?)");
    // Rows still being read are waited for while stop answers false.
    if (Following() && !Reach(capacity_, stop))
        return {};
    const int64_t rows = Following() ? Reached() : rowcount;
    for (int64_t r = 0; r < rows; ++r) {
        if (stop && r % 4096 == 0 && stop())
            return {};
        add.Bind(1, r);
        add.Bind(2, rowidAt(r));
        add.Step();
        add.Reset();
    }
    add = {};
    fill.Commit();
    // In SQLite, CROSS JOIN keeps the tables in the written order: the list is walked and each row
    // is found by its rowid, instead of the whole data set being scanned. A rowid the data set has
    // lost matches nothing and drops out, so the sorted table can be shorter than its source.
    return db.Prepare("SELECT listRowid FROM ListRows CROSS JOIN " + q.table + " ON " + q.table +
                      ".rowid = listRowid ORDER BY " + key + ", listPlace" + limited);
}

bool LazyDataset::sortOrder(const std::string &key, const std::function<bool()> &stop,
                            std::vector<int64_t> &order) const
{
    platform::Database db;
    openPass(db, query_->file);
    // The sort may use a few cores: the user waits for all of it.
    db.Execute("PRAGMA threads=4");
    if (stop)
        db.SetProgressHandler(1000, stop);
    order.reserve(size_t(std::max<int64_t>(rowcount, 0)));
    platform::Statement st = sortStatement(db, key, stop, false);
    // Asked before the first step because a stopped sortStatement returns an empty statement.
    if (stop && stop())
        return false;
    while (st.Step())
        order.push_back(st.ColumnInt(0));
    st = {};
    return !(stop && stop());
}

std::shared_ptr<LazyDataset> LazyDataset::Sorted(int64_t column, bool descending,
                                                 const std::function<bool()> &stop) const
{
    const std::string key = sortKey(column, descending);
    if (key.empty())
        return nullptr;
    std::vector<int64_t> order;
    try {
        if (!sortOrder(key, stop, order))
            return nullptr;
    } catch (const platform::DatabaseException &) {
        // A statement interrupted by the stop.
        if (stop && stop())
            return nullptr;
        throw;
    }
    std::shared_ptr<LazyDataset> sorted(new LazyDataset(*this, std::move(order)));
    // Carried over with the list of sorts, so that a later SortedAhead on the result can still
    // state the order in the query's terms.
    sorted->queryRows_ = queryRows_;
    sorted->sortedOn_ = sortsAfter(column, descending);
    return sorted;
}

std::shared_ptr<LazyDataset> LazyDataset::SortedAhead(std::shared_ptr<const LazyDataset> rows,
                                                      int64_t column, bool descending,
                                                      int64_t first)
{
    std::string key = rows ? rows->sortKey(column, descending) : std::string();
    if (key.empty())
        return nullptr;
    // As many rows as there can be in rows; counted once the sort is read.
    std::shared_ptr<LazyDataset> ds(new LazyDataset(*rows, rows->bound()));
    ds->queryRows_ = rows->queryRows_;
    ds->sortedOn_ = rows->sortsAfter(column, descending);
    ds->first_ = std::max<int64_t>(first, 0);
    // Both threads are counted before either starts, one for each that lowers the count at its
    // end.
    openCursors.fetch_add(2);
    LazyDataset *raw = ds.get();
    // This thread gets copies of rows and key, and the next one takes the originals by move, so
    // the two must be started in this order.
    ds->reader_ = std::thread(&LazyDataset::readSorted, raw, rows, key);
    ds->firstReader_ =
        std::thread(&LazyDataset::readFirst, raw, std::move(rows), std::move(key), ds->first_);
    return ds;
}

void LazyDataset::readSorted(std::shared_ptr<const LazyDataset> rows, const std::string &key)
{
    const auto stop = [this] { return stop_.load(std::memory_order_relaxed); };
    int64_t n = 0;
    try {
        platform::Database db;
        openPass(db, query_->file);
        db.Execute("PRAGMA threads=4");
        db.SetProgressHandler(1000, stop);
        // Held before it begins: the first rows come from the first query.
        holdOrder();
        platform::Statement st = rows->sortStatement(db, key, stop, true);
        // The statement no longer needs the source table, so this thread's share of it is let go
        // before the long read.
        rows.reset();
        // The rows the first query gave stay as they are: the sort gives the same.
        int64_t given = -1;
        while (!stop() && n < capacity_ && st.Step()) {
            // Taken at the sort's first row, under the lock: from here the first query writes
            // nothing, and given is fixed at the number of rows it published, or 0 if it was late.
            if (given < 0) {
                std::lock_guard<std::mutex> g(readMutex_);
                sortTookOver_ = true;
                given = read_.load(std::memory_order_relaxed);
            }
            // Published rowids may be read without a lock at this moment, so they are counted but
            // not written again. With 50 given, writing begins at index 50.
            if (n >= given)
                order_[size_t(n)] = st.ColumnInt(0);
            // Passing given first keeps the published count from going back: with 3000 rows given,
            // the batches at 1024 and 2048 are silent and 3072 is the first announced.
            if (++n % 1024 == 0 && n > given) {
                {
                    std::lock_guard<std::mutex> g(readMutex_);
                    read_.store(n, std::memory_order_release);
                }
                readMore_.notify_all();
                holdOrder();
            }
        }
    } catch (const std::exception &e) {
        std::lock_guard<std::mutex> g(readMutex_);
        orderFailure_ = e.what();
        failed_.store(true);
    }
    {
        std::lock_guard<std::mutex> g(readMutex_);
        // Set here too for a sort that gave no row or failed, so that a late first query cannot
        // change the table after it is done.
        sortTookOver_ = true;
        // A stop can end the loop before n reaches the rows already given, hence the larger of the
        // two. After a failure the count stays at what was last published.
        if (!failed_.load())
            read_.store(std::max(n, read_.load(std::memory_order_relaxed)),
                        std::memory_order_release);
        done_.store(true, std::memory_order_release);
    }
    readMore_.notify_all();
    openCursors.fetch_sub(1);
}

void LazyDataset::readFirst(std::shared_ptr<const LazyDataset> rows, const std::string &key,
                            int64_t first)
{
    const auto stop = [this] { return stop_.load(std::memory_order_relaxed); };
    try {
        platform::Database db;
        openPass(db, query_->file);
        db.SetProgressHandler(1000, stop);
        platform::Statement st = rows->sortStatement(db, key, stop, true, first);
        rows.reset();
        // Collected apart from order_, which the whole sort may be filling at the same time; they
        // are copied over only under the lock.
        std::vector<int64_t> ids;
        while (!stop() && int64_t(ids.size()) < std::min(first, capacity_) && st.Step())
            ids.push_back(st.ColumnInt(0));
        st = {};
        if (!stop()) {
            {
                // Once the sort has taken over, its own rows come at once.
                std::lock_guard<std::mutex> g(readMutex_);
                // The two threads race, and the first to take the lock decides: either this whole
                // screen is published at once or all of it is discarded.
                if (!sortTookOver_) {
                    std::copy(ids.begin(), ids.end(), order_.get());
                    read_.store(int64_t(ids.size()), std::memory_order_release);
                    firstDone_.store(true, std::memory_order_release);
                }
            }
            readMore_.notify_all();
        }
    } catch (const std::exception &) {
        // The whole sort meets what failed here, and says it.
    }
    openCursors.fetch_sub(1);
}

bool LazyDataset::FirstRead() const
{
    // Reads nothing but atomics, since ReachFirst calls it with readMutex_ held. The bound covers
    // short tables: with 40 rows and the default of 128, 40 are enough.
    return firstDone_.load(std::memory_order_acquire) || done_.load(std::memory_order_acquire) ||
           read_.load(std::memory_order_acquire) >= std::min(first_, bound());
}

bool LazyDataset::ReachFirst(const std::function<bool()> &stop) const
{
    std::unique_lock<std::mutex> lock(readMutex_);
    while (!FirstRead()) {
        if (stop && stop())
            return false;
        // The threads wake the wait as they go; the stop is looked at between.
        readMore_.wait_for(lock, std::chrono::milliseconds(stop ? 20 : 1000));
    }
    return true;
}
