#pragma once
// RAII over SQLCipher's sqlite3 API: a connection with an optional key,
// prepared statements with bound parameters, record sets and transactions.
// A connection belongs to the thread that made it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace platform {

using SqlValue = std::variant<std::monostate, int64_t, double, std::string>;

// The longest text or blob a database from outside may hold in one value.
inline constexpr size_t kLongestOutsideValue = size_t(16) << 20;
// The longest row a guarded connection takes: SQLite applies its length limit
// to a whole row as well, and a row of the program's own may hold a value at
// kLongestOutsideValue in every one of up to kWidestOutsideRow columns.
inline constexpr size_t kWidestOutsideRow = 48;
inline constexpr size_t kLongestOutsideRow = (kWidestOutsideRow + 1) * kLongestOutsideValue;

class Statement;
class RecordSet;

// One column of a statement's current row, looked up once: what the
// statement's ColumnIsNull, ColumnView, ColumnInt and ColumnDouble give for
// it, without the look-up and the checks each of those calls makes again. For
// passes over many rows on the connection's own thread; valid until the next
// Step or Reset.
class Cell
{
  public:
    bool IsNull() const;
    std::string_view View() const;
    int64_t Int() const;
    double Double() const;

  private:
    friend class Statement;
    explicit Cell(sqlite3_value *value) : value_(value) {}
    sqlite3_value *value_;
};

// Library-wide settings of SQLite, made once before its first connection:
// no count of the memory it holds (nothing reads it), so its allocations
// take no global lock. Every open calls it.
void PrepareSqlite();

class Database
{
  public:
    Database() = default;
    explicit Database(std::filesystem::path file, std::string key = {});
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;
    Database(Database &&other) noexcept;
    Database &operator=(Database &&other) noexcept;

    void SetFile(std::filesystem::path file) { file_ = std::move(file); }
    void SetKey(std::string key) { key_ = std::move(key); }
    // Commits that do not wait for the disk (synchronous OFF), for a file
    // that is synced as a whole before it is used; set before connecting.
    void SetUnsynced(bool unsynced) { unsynced_ = unsynced; }
    const std::filesystem::path &File() const { return file_; }

    // Opens an existing file. With a key, the key is set and verified by a
    // first read, so a wrong key or a foreign file fails here.
    bool Connect();
    // Opens an existing file from outside read-only, guarded before its schema
    // is first read (see Harden).
    bool ConnectUntrusted();
    // Opens an existing file of our own, guarded the same way, for a connection
    // that attaches a file from outside (URI names on, so an ATTACH can ask
    // for mode=ro).
    bool ConnectGuarded();
    // Creates the file (it must not exist) and opens it; with a key it is encrypted.
    // A page size in bytes (a power of two from 512 to 65536) is fixed before
    // the file's first page is written; 0 keeps SQLite's default. It applies to
    // a file without a key only: SQLCipher sizes an encrypted file's pages.
    bool CreateDatabaseFile(int pageSize = 0);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }

    // Last error of this connection, and whether the last call failed.
    const std::string &ErrorMessage() const { return error_; }
    bool Error() const { return !error_.empty(); }

    // Runs one or more statements without results; false on failure (see
    // ErrorMessage). Like Statement::Execute it reports and never throws.
    bool Execute(std::string_view sql);
    bool Execute(std::string_view sql, const std::vector<SqlValue> &params);
    // Runs a query with bound parameters; on failure an empty set and ErrorMessage.
    RecordSet Select(std::string_view sql, const std::vector<SqlValue> &params = {});
    // First column of the first row, or nullopt.
    std::optional<std::string> ScalarText(std::string_view sql,
                                          const std::vector<SqlValue> &params = {});
    // Prepares a statement for repeated use; throws DatabaseException on failure.
    Statement Prepare(std::string_view sql);

    int64_t LastRowID() const;
    int64_t Changes() const;
    bool Begin() { return Execute("BEGIN TRANSACTION"); }
    bool Commit() { return Execute("COMMIT"); }
    bool Rollback() { return Execute("ROLLBACK"); }
    bool InTransaction() const;

    // Names of the tables in the schema.
    std::vector<std::string> TableNames();
    // Column names of a table as PRAGMA table_info reports them.
    std::vector<std::string> ColumnNames(std::string_view table);

    // Asks stop about every `instructions` steps of a running statement; when
    // it answers true the statement ends as interrupted (Step throws, Execute
    // and Select report it). An empty stop removes the handler. Needs an open
    // connection; it stays with the connection when the Database is moved.
    void SetProgressHandler(int instructions, std::function<bool()> stop);
    // Ends the statement this connection is running as interrupted. The one
    // call that may come from another thread, while the connection is open.
    void Interrupt();

    sqlite3 *Handle() const { return db_; }

  private:
    bool open(int flags, bool guarded = false);
    // Defensive mode, untrusted schema, no triggers, views or extensions, cell
    // size checks, and bounds on a value's length and on the page cache.
    void harden();
    void setError(const std::string &what);
    std::filesystem::path file_;
    std::string key_;
    bool unsynced_ = false;
    sqlite3 *db_ = nullptr;
    std::string error_;
    // Kept on the heap: SQLite holds its address across a move.
    std::unique_ptr<std::function<bool()>> progress_;
};

// A prepared statement. Parameters are 1-based, as in SQLite.
class Statement
{
  public:
    Statement() = default;
    Statement(sqlite3 *db, sqlite3_stmt *stmt) : db_(db), stmt_(stmt) {}
    ~Statement();
    Statement(Statement &&o) noexcept;
    Statement &operator=(Statement &&o) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void BindNull(int index);
    void Bind(int index, int64_t value);
    void Bind(int index, double value);
    void Bind(int index, std::string_view value);
    void Bind(int index, const SqlValue &value);
    // Binds a text without copying it: it must stay unchanged until the
    // statement has been stepped and its parameters are bound again.
    void BindStatic(int index, std::string_view value);
    void BindStatic(int index, const SqlValue &value);
    void ClearBindings();
    // Runs the statement to completion and resets it; false on failure, with
    // the reason in ErrorMessage. Never throws, like Database::Execute; binding
    // and Step throw.
    [[nodiscard]] bool Execute();
    const std::string &ErrorMessage() const { return error_; }
    int ErrorCode() const { return errorCode_; }
    // Steps once: true when a row is available.
    bool Step();
    void Reset();
    int ParameterCount() const;
    // Column access after Step() returned true.
    std::string ColumnText(int col) const; // 0-based; NULL reads as empty
    // The text without a copy; valid until the next Step, Reset or column call.
    std::string_view ColumnView(int col) const;
    bool ColumnIsNull(int col) const;
    // The storage class of a column's value, as SQLite's typeof() names it.
    enum class Type { Integer, Real, Text, Blob, Null };
    Type ColumnType(int col) const;
    int64_t ColumnInt(int col) const;
    double ColumnDouble(int col) const;
    Cell ColumnCell(int col) const;
    int ColumnCount() const;
    std::string ColumnName(int col) const;
    // Declared type of a result column taken straight from a table column
    // ("TEXT", "DATE", "REAL"); empty for an expression.
    std::string ColumnDeclType(int col) const;

  private:
    void check(int rc, const char *what) const;
    sqlite3 *db_ = nullptr;
    sqlite3_stmt *stmt_ = nullptr;
    std::string error_;
    int errorCode_ = 0;
};

// The rows of a query, read into memory. Fields by name ignore case.
class RecordSet
{
  public:
    RecordSet() = default;
    bool AtEnd() const { return row_ >= rows_.size(); }
    void MoveNext() { ++row_; }
    void MoveFirst() { row_ = 0; }
    size_t RecordCount() const { return rows_.size(); }
    int FieldCount() const { return int(names_.size()); }
    std::string ColumnName(int i) const; // 1-based
    // Field of the current row: by name (ignoring case) or 1-based index;
    // NULL and a missing field read as empty text.
    std::string Field(std::string_view name) const;
    std::string IdxField(int index) const;
    bool IsNull(std::string_view name) const;
    bool IdxIsNull(int index) const; // 1-based; a missing field counts as NULL
    // Declared type of a column as the table declares it (1-based); empty for
    // an expression or when the set was not made by a query.
    std::string DeclaredType(int index) const;

    void setNames(std::vector<std::string> names) { names_ = std::move(names); }
    void setDeclaredTypes(std::vector<std::string> types) { declTypes_ = std::move(types); }
    void addRow(std::vector<std::optional<std::string>> row) { rows_.push_back(std::move(row)); }

  private:
    int indexOf(std::string_view name) const;
    std::vector<std::string> names_;
    std::vector<std::string> declTypes_;
    std::vector<std::vector<std::optional<std::string>>> rows_;
    size_t row_ = 0;
};

// Rolls back on destruction unless committed.
class Transaction
{
  public:
    explicit Transaction(Database &db);
    ~Transaction();
    void Commit();

  private:
    Database &db_;
    bool active_ = false;
};

// Quotes an identifier for SQL ("name" with inner quotes doubled).
std::string QuoteIdentifier(std::string_view name);

// What SQLite keeps beside a database file, by the name of the file.
inline constexpr const char *kDatabaseSideSuffixes[] = {"-journal", "-wal", "-shm"};

// Removes a database file and its -journal, -wal and -shm side files.
// True when none of them is left.
bool RemoveDatabaseFiles(const std::filesystem::path &file);

// A file path as an SQLite URI ("file:" and the path, percent-encoded) with
// the given query, e.g. "mode=ro".
std::string FileUri(const std::filesystem::path &file, std::string_view query);

// Runs SQLite once on a database in memory that nothing else sees: its set-up
// and the code of its parser, machine and tree are then ready for the first
// real connection (the start-up does this on a thread of its own).
void WarmUpEngine();

} // namespace platform
