#pragma once
// A result table that reads its rows from the statement database when they
// are asked for, so a list of a million rows costs the rows on screen, not
// the rows of the data set. The order of the rows (their rowids, 8 bytes a
// row) is read by a thread of the table's own, on its own connection, from
// the moment the table opens; the cells of the rows shown are looked up by
// rowid, a block at a time; a pass over all rows (filter, search, sums,
// copy, save) steps the query itself. A sort for the window reads its first
// screen apart from its whole order, so that it can be shown first.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/db.h"
#include "shared/Dataset.h"

class LazyDataset : public Dataset
{
  public:
    // One query over one table. Its order must end in rowid, so that every
    // read of it gives the rows in one and the same order.
    struct Query
    {
        std::filesystem::path file;
        std::string columns; // "a, b AS c"
        std::string from;    // " FROM Transactions"
        std::string where;   // " WHERE ..." with '?' placeholders, or ""
        std::vector<platform::SqlValue> values;
        std::string order;          // " ORDER BY ..., rowid"
        std::vector<int64_t> types; // type code per column
        // The table of from, and per column the expression on its columns
        // that orders the column as the list shows it ("" where none does).
        std::string table;
        std::vector<std::string> sortKeys;
    };

    // Counts the rows, takes the heads from the statement and starts reading
    // the order; reads no cell. nullptr with *error (the database's message)
    // when a statement fails or the file does not open.
    // With follow, the rows are not counted first (the table's rowids must be
    // positive and within kMaxFollowRows, else they are): rowcount stays 0
    // while the order is read, KnownRows() and Reached() tell how many rows
    // are read so far, and Complete() ends the following. A pass over all
    // rows waits for the order.
    static std::shared_ptr<LazyDataset> Open(Query query, std::string *error = nullptr,
                                             bool follow = false);
    static constexpr int64_t kMaxFollowRows = int64_t(1) << 26;
    ~LazyDataset() override;

    // ds as a table of this kind, or nullptr: other tables read their cells
    // when asked for too (Lazy() alone does not tell them apart).
    static const LazyDataset *Of(const Dataset *ds)
    {
        return dynamic_cast<const LazyDataset *>(ds);
    }
    static LazyDataset *Of(Dataset *ds) { return dynamic_cast<LazyDataset *>(ds); }

    // How many reads of a table's order (each holding a read lock) run now.
    static int OpenCursors();
    // While held, every table's reading of its order stops after its first
    // rows (a screen's worth) until let go or the table is dropped: tests
    // see a wait that a fast machine would end before it could be looked at.
    static void HoldOrderReading(bool hold);
    // Rows looked up together when one of them is shown.
    static constexpr int64_t kBlockRows = 128;

    bool Lazy() const override { return true; }
    // On the first thread that reads a cell (the table may be opened or made
    // on another); the text is valid until the next read.
    const std::string &Cell(int64_t row, int64_t col) const override;
    const std::string &GetCell(int64_t row, int64_t col) const override;
    void VisitRows(int64_t first, int64_t count, const RowVisitor &fn) const override;
    bool VisitAllRows(const RowVisitor &fn, const std::function<bool()> &stop) const override;
    DatasetRef Filtered(const RowTest &keep) const override;
    DatasetRef ReadAll(const std::function<bool()> &stop = {}) const override;

    // The same rows ordered on column (from 0) by its sort key, descending or
    // not, and where keys tie in this table's order; read on the calling
    // thread's own connection, a large sort going to a file. nullptr when the
    // column has no sort key or stop answered true; a failing statement throws
    // DatabaseException. The cells of the result are read on the first thread
    // that asks for one.
    std::shared_ptr<LazyDataset> Sorted(int64_t column, bool descending,
                                        const std::function<bool()> &stop = {}) const;
    // The rows of Sorted(column, descending), in its order, read by two
    // threads of the table's own, each on its own connection: the first
    // `first` rows by a query that stops at them, and every row by the
    // whole sort, both with the same key and the same ties (for a table of
    // all the query's rows, sorted or not, its order in SQL terms; for one
    // of fixed rows, its place in a temporary table of them, as Sorted
    // does). The table follows its order (see Open) until Complete;
    // OrderFailure tells why the sort failed. nullptr when the column has
    // no sort key. rows is kept until both threads have their statements.
    static std::shared_ptr<LazyDataset> SortedAhead(std::shared_ptr<const LazyDataset> rows,
                                                    int64_t column, bool descending, int64_t first);
    // The first rows are read: those of SortedAhead's first query, or (of
    // another table) the first kBlockRows; or the whole order is, or it failed.
    bool FirstRead() const;
    // Waits for FirstRead while stop (when given) answers false; false when
    // stop answered true.
    bool ReachFirst(const std::function<bool()> &stop = {}) const;

    // Waits until the order of the first n rows is read, so that they can be
    // shown; false when reading it failed.
    bool Reach(int64_t n) const;
    // Waits as Reach does, but only while stop (when given) answers false;
    // false when stop answered true or reading the order failed.
    bool Reach(int64_t n, const std::function<bool()> &stop) const;
    // Why reading the order failed (the database's message); empty while it has not.
    std::string OrderFailure() const;
    // Why the cells last asked for could not be read (the database's message:
    // the look-up could not be made or the read of their block failed), empty
    // after a block read well; such cells show empty and are read again when
    // next asked for. Empty on any other thread than the one that reads the cells.
    const std::string &ReadFailure() const;
    // The rows whose order is read so far.
    int64_t Reached() const { return read_.load(std::memory_order_acquire); }
    // True while rowcount waits for the order to be read (see Open).
    bool Following() const { return following_.load(std::memory_order_acquire); }
    // The order is read to its end (or failed).
    bool OrderRead() const { return done_.load(std::memory_order_acquire); }
    // rowcount, or while following the rows read so far.
    int64_t KnownRows() const { return Following() ? Reached() : rowcount; }
    // Waits for the order, sets rowcount and ends the following; returns
    // rowcount. On the thread that holds the table, before it hands the
    // table to another.
    int64_t Complete();

  private:
    explicit LazyDataset(std::shared_ptr<const Query> query);
    // The rows of parent's query with these rowids, in this order.
    LazyDataset(const LazyDataset &parent, std::vector<int64_t> rowids);
    // Room for capacity rows of parent's query, in an order that this
    // table's threads read; rowcount follows it.
    LazyDataset(const LazyDataset &parent, int64_t capacity);
    // Every row from first on, with its rowid; fn answers false to stop.
    using RowidVisitor = std::function<bool(int64_t rowid, const std::string *cells)>;
    void scan(int64_t first, int64_t count, const RowidVisitor &fn,
              const std::function<bool()> &stop = {}) const;
    bool connect() const;
    // The rows there can be: rowcount, or while following the room made.
    int64_t bound() const { return Following() ? capacity_ : rowcount; }
    // All rows, waiting for the order while following.
    int64_t total() const;
    int64_t rowidAt(int64_t row) const
    {
        return threaded_ ? order_[size_t(row)] : rowids_[size_t(row)];
    }
    // The ORDER BY term of column's sort key, or "" when it has none.
    std::string sortKey(int64_t column, bool descending) const;
    // The sorts this table's order comes from, newest first, each column once.
    std::vector<std::pair<int64_t, bool>> sortsAfter(int64_t column, bool descending) const;
    // On db, the statement that gives the rowids in the order of key, then
    // this table's, the first limit of them (all when below 0): in the
    // query's own terms for the query's rows in its order, and with inTerms
    // for all of the query's rows in the order of earlier sorts; else by the
    // place of each row in a temporary table of the rows. Empty when stop
    // answered true.
    platform::Statement sortStatement(platform::Database &db, const std::string &key,
                                      const std::function<bool()> &stop, bool inTerms,
                                      int64_t limit = -1) const;
    // The rowids in the order of key, then this table's; false when stopped.
    bool sortOrder(const std::string &key, const std::function<bool()> &stop,
                   std::vector<int64_t> &order) const;
    void fetchBlock(int64_t firstRow) const;
    // The reading thread's body: the rowids in the query's order.
    void readOrder();
    // SortedAhead's threads: the whole sort, and the first rows.
    void readSorted(std::shared_ptr<const LazyDataset> rows, const std::string &key);
    void readFirst(std::shared_ptr<const LazyDataset> rows, const std::string &key, int64_t first);
    // Waits while HoldOrderReading holds the order and the table is not dropped.
    void holdOrder() const;

    std::shared_ptr<const Query> query_;
    bool whole_; // the rows are the query's, read by the thread; else rowids_ is fixed
    // The rowids are in order_, written by the table's threads (else in rowids_).
    bool threaded_;
    // The rows are all the query's (none filtered out), ordered by sortedOn_
    // (column, descending; newest first), then by the query's order.
    bool queryRows_ = false;
    std::vector<std::pair<int64_t, bool>> sortedOn_;
    // The rows SortedAhead's first query reads.
    int64_t first_ = kBlockRows;
    // The thread that reads cells: the first that asks for one.
    mutable std::atomic<std::thread::id> owner_{};
    // The rowids of a table of fixed rows.
    std::vector<int64_t> rowids_;
    // The query's rowids, capacity_ of them; the first read_ of them are
    // written and stay as they are.
    std::unique_ptr<int64_t[]> order_;
    int64_t capacity_ = 0;
    std::atomic<bool> following_{false};
    std::atomic<int64_t> read_{0};
    std::atomic<bool> done_{false}, failed_{false}, stop_{false};
    // SortedAhead's first rows are read; the whole sort has taken over order_
    // (its first row or its end), after which the first query writes nothing.
    // Both under readMutex_.
    std::atomic<bool> firstDone_{false};
    bool sortTookOver_ = false;
    mutable std::mutex readMutex_;
    mutable std::condition_variable readMore_;
    std::thread reader_;
    std::thread firstReader_; // SortedAhead's first query
    mutable std::unique_ptr<platform::Database> db_;
    mutable platform::Statement lookup_; // the cells of one row by rowid
    mutable std::string failure_;        // why the connection or the look-up failed
    std::string orderFailure_;           // why reading the order failed, under readMutex_
    mutable int64_t cacheFirst_ = -1;
    mutable std::vector<std::string> cache_;
};
