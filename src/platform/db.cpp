// Opens SQLite files, keyed through SQLCipher where a key is given, runs statements on them and
// hands back rows. The connecting methods and CreateDatabaseFile share one open, which applies
// limits, then the key, then reads the schema to prove that the file is readable. Database mostly
// reports failure through its return value and a stored message; Prepare, Bind and Step throw
// DatabaseException, which Select and the Execute with parameters catch. Statement and Cell look
// into live SQLite memory, while a RecordSet is a copy. The macro makes the SQLCipher header
// declare sqlite3_key.
#define SQLITE_HAS_CODEC 1
#include "platform/db.h"

#include "platform/errors.h"
#include "platform/text.h"

#include <sqlcipher/sqlite3.h>

// Older SQLite carries faults that a crafted database file reaches.
#if SQLITE_VERSION_NUMBER < 3046000
#error "SQLCipher with SQLite 3.46 or newer is needed (Debian 12: bookworm-backports)"
#endif

#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

// The setting is taken only before SQLite initialises itself, so open and WarmUpEngine call this
// ahead of sqlite3_open_v2.
void PrepareSqlite()
{
    static std::once_flag once;
    // Refused (and harmless) once SQLite has started without it.
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

Database::Database(fs::path file, std::string key) : file_(std::move(file)), key_(std::move(key)) {}

Database::~Database()
{
    Close();
}

Database::Database(Database &&o) noexcept
    : file_(std::move(o.file_)), key_(std::move(o.key_)), unsynced_(o.unsynced_), db_(o.db_),
      error_(std::move(o.error_)), progress_(std::move(o.progress_))
{
    // Only one of the two may close the connection. The progress function sits on the heap, so the
    // pointer SQLite holds to it survives the move.
    o.db_ = nullptr;
}

Database &Database::operator=(Database &&o) noexcept
{
    if (this != &o) {
        // The old connection has to go first; once db_ is overwritten nothing could close it.
        Close();
        file_ = std::move(o.file_);
        key_ = std::move(o.key_);
        unsynced_ = o.unsynced_;
        db_ = o.db_;
        error_ = std::move(o.error_);
        progress_ = std::move(o.progress_);
        o.db_ = nullptr;
    }
    return *this;
}

void Database::setError(const std::string &what)
{
    error_ = what;
    if (db_) {
        const char *m = sqlite3_errmsg(db_);
        // SQLite's own message is added only when what does not contain it already, so no text
        // appears twice.
        if (m && *m && what.find(m) == std::string::npos)
            error_ += (error_.empty() ? "" : ": ") + std::string(m);
    }
}

namespace {
// A file from outside holds statement rows of at most a few kilobytes each.
constexpr int kUntrustedSqlBytes = 1 << 20;
// A negative size counts KiB and not pages, so the cache is 8 MiB whatever page size the file
// declares.
constexpr const char *kUntrustedCache = "PRAGMA cache_size = -8192"; // KiB
} // namespace

// Needs an open db_. It runs before the key is set and before the first read, so the limits
// already hold when the file's schema is parsed.
void Database::harden()
{
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // Triggers and views are SQL that comes with the file; a query that names a view of the file
    // now fails instead of running it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 0, nullptr);
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, int(kLongestOutsideRow));
    sqlite3_limit(db_, SQLITE_LIMIT_SQL_LENGTH, kUntrustedSqlBytes);
    sqlite3_limit(db_, SQLITE_LIMIT_EXPR_DEPTH, 100);
    // Leaves room for one database beside the main one; a second ATTACH fails.
    sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, 1);
    // Neither pragma reads the schema, so both hold before it is parsed; the
    // cache size is set per schema when it is read.
    sqlite3_exec(db_, "PRAGMA cell_size_check = ON; PRAGMA mmap_size = 0", nullptr, nullptr,
                 nullptr);
}

// Each failure closes the connection but keeps error_, so after false db_ is null and the message
// is still there.
bool Database::open(int flags, bool guarded)
{
    Close();
    error_.clear();
    PrepareSqlite();
    // A connection never crosses threads, so it needs no mutex of its own.
    int rc = sqlite3_open_v2(file_.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and must be
        // closed, so the message is read first.
        setError("Cannot open database " + file_.string());
        Close();
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    // A statement that meets another connection's lock retries for up to 5 seconds before it fails
    // as busy.
    sqlite3_busy_timeout(db_, 5000);
    if (guarded)
        harden();
    // The key must be in place before any page is read. Setting it does not test it, so success
    // here says nothing about whether it fits the file.
    if (!key_.empty()) {
        if (sqlite3_key(db_, key_.data(), int(key_.size())) != SQLITE_OK) {
            setError("Cannot set the database key");
            Close();
            return false;
        }
    }
    // The first read decrypts the first page: a wrong key or a foreign file fails here.
    char *err = nullptr;
    rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &err);
    // Each further step runs only while rc is still good, so err belongs to the first step that
    // failed.
    if (rc == SQLITE_OK && guarded)
        rc = sqlite3_exec(db_, kUntrustedCache, nullptr, nullptr, &err);
    if (rc == SQLITE_OK && unsynced_)
        rc = sqlite3_exec(db_, "PRAGMA synchronous = OFF", nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        error_ = err ? err : "file is not a database";
        sqlite3_free(err);
        Close();
        return false;
    }
    return true;
}

bool Database::ConnectUntrusted()
{
    std::error_code ec;
    // Stricter than the existence test in Connect: a folder, pipe or device is refused too, with
    // the same message as a missing file.
    if (!fs::is_regular_file(file_, ec)) {
        error_ = "Database file does not exist: " + file_.string();
        return false;
    }
    return open(SQLITE_OPEN_READONLY, true);
}

bool Database::ConnectGuarded()
{
    std::error_code ec;
    if (!fs::exists(file_, ec)) {
        error_ = "Database file does not exist: " + file_.string();
        return false;
    }
    // SQLITE_OPEN_URI lets an ATTACH on this connection take a file: URI such as FileUri builds,
    // so the attached database can have options of its own.
    return open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, true);
}

bool Database::Connect()
{
    std::error_code ec;
    if (!fs::exists(file_, ec)) {
        error_ = "Database file does not exist: " + file_.string();
        return false;
    }
    return open(SQLITE_OPEN_READWRITE);
}

// A pageSize of 0 keeps SQLite's default; with a key the size is checked but not applied.
bool Database::CreateDatabaseFile(int pageSize)
{
    std::error_code ec;
    // SQLITE_OPEN_CREATE would quietly open a file that is already there, so it is refused
    // beforehand.
    if (fs::exists(file_, ec)) {
        error_ = "Database file already exists: " + file_.string();
        return false;
    }
    // The last test finds powers of two, which share no bit with the number below them: 4096 &
    // 4095 is 0, but 1000 & 999 is 992, so 1000 is refused.
    if (pageSize != 0 && (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)))) {
        error_ = "Not a page size: " + std::to_string(pageSize);
        return false;
    }
    if (!open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE))
        return false;
    // Only an empty file takes a page size: it must precede the first write.
    if (pageSize != 0 && key_.empty() && !Execute("PRAGMA page_size = " + std::to_string(pageSize)))
        return false;
    // Write the header now so the file exists (encrypted when keyed).
    return Execute("PRAGMA user_version = 0");
}

void Database::Close()
{
    if (db_) {
        // The v2 form accepts statements that are still open: the connection lingers until the
        // last of them is finalised.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

namespace {
// SQLite calls this during a statement with the pointer that SetProgressHandler registered; 1 ends
// the statement as interrupted, so a stop function that throws counts as a request to stop.
int askStop(void *stop)
{
    try {
        return (*static_cast<std::function<bool()> *>(stop))() ? 1 : 0;
    } catch (...) {
        return 1; // nothing may unwind through SQLite
    }
}
} // namespace

// The handler belongs to the connection, so it has to be set after opening and again after each
// reopening. A missing function or a count below 1 takes it off.
void Database::SetProgressHandler(int instructions, std::function<bool()> stop)
{
    if (!db_ || !stop || instructions <= 0) {
        if (db_)
            sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        progress_.reset();
        return;
    }
    auto handler = std::make_unique<std::function<bool()>>(std::move(stop));
    // The new function is registered before the assignment below frees the old one, so SQLite does
    // not keep a pointer to a destroyed function.
    sqlite3_progress_handler(db_, instructions, askStop, handler.get());
    progress_ = std::move(handler);
}

void Database::Interrupt()
{
    if (db_)
        sqlite3_interrupt(db_);
}

bool Database::Execute(std::string_view sql)
{
    error_.clear();
    if (!db_) {
        error_ = "Database is not open";
        return false;
    }
    // sqlite3_exec needs a NUL at the end, which a string_view does not promise. It runs all
    // statements in the text in turn and drops their rows.
    std::string s(sql);
    char *err = nullptr;
    int rc = sqlite3_exec(db_, s.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        error_ = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        return false;
    }
    return true;
}

// Unlike the overload without parameters this runs just the first statement of sql. The vector's
// element 0 goes to parameter 1, and parameters without a value stay NULL.
bool Database::Execute(std::string_view sql, const std::vector<SqlValue> &params)
{
    error_.clear();
    try {
        Statement st = Prepare(sql);
        for (size_t i = 0; i < params.size(); ++i)
            st.Bind(int(i + 1), params[i]);
        if (st.Execute())
            return true;
        error_ = st.ErrorMessage();
        return false;
    } catch (const DatabaseException &e) {
        error_ = e.what();
        return false;
    }
}

namespace {
std::vector<std::string> columnNames(const Statement &st)
{
    std::vector<std::string> names;
    names.reserve(size_t(st.ColumnCount()));
    for (int c = 0; c < st.ColumnCount(); ++c)
        names.push_back(st.ColumnName(c));
    return names;
}
} // namespace

RecordSet Database::Select(std::string_view sql, const std::vector<SqlValue> &params)
{
    error_.clear();
    RecordSet rs;
    try {
        Statement st = Prepare(sql);
        for (size_t i = 0; i < params.size(); ++i)
            st.Bind(int(i + 1), params[i]);
        std::vector<std::string> declTypes;
        declTypes.reserve(size_t(st.ColumnCount()));
        for (int c = 0; c < st.ColumnCount(); ++c)
            declTypes.push_back(st.ColumnDeclType(c));
        rs.setDeclaredTypes(std::move(declTypes));
        bool first = true;
        while (st.Step()) {
            int n = st.ColumnCount();
            // Names are read after the first step because that step may recompile the statement
            // after a schema change, which can alter the columns of a SELECT *.
            if (first) {
                rs.setNames(columnNames(st));
                first = false;
            }
            std::vector<std::optional<std::string>> row;
            row.reserve(size_t(n));
            for (int c = 0; c < n; ++c) {
                if (st.ColumnIsNull(c))
                    row.emplace_back(std::nullopt);
                else
                    row.emplace_back(st.ColumnText(c));
            }
            rs.addRow(std::move(row));
        }
        // No row came, but the result still gets its column names.
        if (first)
            rs.setNames(columnNames(st));
    } catch (const DatabaseException &e) {
        error_ = e.what();
        // Rows gathered before the error are dropped, so a partial result cannot pass for a whole
        // one; error_ tells a failure from an empty result.
        return RecordSet();
    }
    return rs;
}

// No row and a failed query both give nullopt, while an SQL NULL in the first column gives an
// empty string.
std::optional<std::string> Database::ScalarText(std::string_view sql,
                                                const std::vector<SqlValue> &params)
{
    RecordSet rs = Select(sql, params);
    if (rs.AtEnd() || rs.FieldCount() == 0)
        return std::nullopt;
    return rs.IdxField(1);
}

Statement Database::Prepare(std::string_view sql)
{
    if (!db_)
        throw DatabaseException("Database is not open");
    sqlite3_stmt *st = nullptr;
    // The length is passed, so sql needs no NUL at its end. Only the first statement is compiled,
    // and the text after it is ignored.
    int rc = sqlite3_prepare_v2(db_, sql.data(), int(sql.size()), &st, nullptr);
    if (rc != SQLITE_OK) {
        std::string m = sqlite3_errmsg(db_);
        sqlite3_finalize(st);
        throw DatabaseException(m, rc);
    }
    return Statement(db_, st);
}

int64_t Database::LastRowID() const
{
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}
int64_t Database::Changes() const
{
    return db_ ? sqlite3_changes(db_) : 0;
}
// SQLite switches autocommit back on when it rolls back by itself after a serious error, so this
// gives the real state and not merely what was begun.
bool Database::InTransaction() const
{
    return db_ && !sqlite3_get_autocommit(db_);
}

std::vector<std::string> Database::TableNames()
{
    std::vector<std::string> out;
    RecordSet rs = Select("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    for (; !rs.AtEnd(); rs.MoveNext())
        out.push_back(rs.IdxField(1));
    return out;
}

std::vector<std::string> Database::ColumnNames(std::string_view table)
{
    std::vector<std::string> out;
    RecordSet rs = Select("PRAGMA table_info(" + QuoteIdentifier(table) + ")");
    for (; !rs.AtEnd(); rs.MoveNext())
        out.push_back(rs.Field("name"));
    return out;
}

Statement::~Statement()
{
    if (stmt_)
        sqlite3_finalize(stmt_);
}

Statement::Statement(Statement &&o) noexcept
    : db_(o.db_), stmt_(o.stmt_), error_(std::move(o.error_)), errorCode_(o.errorCode_)
{
    o.stmt_ = nullptr;
}

Statement &Statement::operator=(Statement &&o) noexcept
{
    if (this != &o) {
        if (stmt_)
            sqlite3_finalize(stmt_);
        db_ = o.db_;
        stmt_ = o.stmt_;
        error_ = std::move(o.error_);
        errorCode_ = o.errorCode_;
        o.stmt_ = nullptr;
    }
    return *this;
}

// The message is that of the connection's latest call, so check must directly follow the call
// whose rc it gets.
void Statement::check(int rc, const char *what) const
{
    if (rc != SQLITE_OK)
        throw DatabaseException(std::string(what) + ": " + sqlite3_errmsg(db_), rc);
}

void Statement::BindNull(int i)
{
    check(sqlite3_bind_null(stmt_, i), "bind");
}
void Statement::Bind(int i, int64_t v)
{
    check(sqlite3_bind_int64(stmt_, i, v), "bind");
}
void Statement::Bind(int i, double v)
{
    check(sqlite3_bind_double(stmt_, i, v), "bind");
}
void Statement::Bind(int i, std::string_view v)
{
    // The 64-bit length: a text past 2 GiB is refused as too big, never cut or
    // read up to a NUL byte.
    check(sqlite3_bind_text64(stmt_, i, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8), "bind");
}
void Statement::Bind(int i, const SqlValue &v)
{
    if (std::holds_alternative<std::monostate>(v))
        BindNull(i);
    else if (auto p = std::get_if<int64_t>(&v))
        Bind(i, *p);
    else if (auto d = std::get_if<double>(&v))
        Bind(i, *d);
    else
        Bind(i, std::string_view(std::get<std::string>(v)));
}
// SQLITE_STATIC makes SQLite keep the pointer without copying: the bytes must stay alive and
// unchanged until the parameter is bound anew or cleared, or the statement is finalised.
void Statement::BindStatic(int i, std::string_view v)
{
    check(sqlite3_bind_text64(stmt_, i, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8), "bind");
}
// Only text goes in uncopied, and then the string inside v must outlive the binding, so v must not
// be a temporary; numbers and NULL take the ordinary path.
void Statement::BindStatic(int i, const SqlValue &v)
{
    if (auto s = std::get_if<std::string>(&v))
        BindStatic(i, std::string_view(*s));
    else
        Bind(i, v);
}
// A reset keeps the bound values; this sets them all to NULL.
void Statement::ClearBindings()
{
    sqlite3_clear_bindings(stmt_);
}

// Rows are stepped over and dropped. The statement is reset on success and on failure, so it can
// be bound and run again at once.
bool Statement::Execute()
{
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
    }
    if (rc == SQLITE_DONE) {
        sqlite3_reset(stmt_);
        error_.clear();
        errorCode_ = 0;
        return true;
    }
    error_ = sqlite3_errmsg(db_); // before the reset, which may replace it
    errorCode_ = rc;
    sqlite3_reset(stmt_);
    return false;
}

// The end of the rows does not reset the statement; call Reset before binding new values.
bool Statement::Step()
{
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    std::string m = sqlite3_errmsg(db_);
    sqlite3_reset(stmt_);
    throw DatabaseException(m, rc);
}

void Statement::Reset()
{
    sqlite3_reset(stmt_);
}
int Statement::ParameterCount() const
{
    return sqlite3_bind_parameter_count(stmt_);
}

std::string Statement::ColumnText(int col) const
{
    // The text is fetched before the length, since fetching may convert the value: the integer 42
    // becomes 2 bytes. Using that length also keeps NUL bytes inside a text.
    const unsigned char *t = sqlite3_column_text(stmt_, col);
    int n = sqlite3_column_bytes(stmt_, col);
    return t ? std::string(reinterpret_cast<const char *>(t), size_t(n)) : std::string();
}
// The view points into SQLite's memory and ends with the next step, reset or finalise; ColumnText
// gives a copy that lasts.
std::string_view Statement::ColumnView(int col) const
{
    const unsigned char *t = sqlite3_column_text(stmt_, col);
    int n = sqlite3_column_bytes(stmt_, col);
    return t ? std::string_view(reinterpret_cast<const char *>(t), size_t(n)) : std::string_view();
}
bool Statement::ColumnIsNull(int col) const
{
    return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}
// Ask for the type before fetching the value as text, because a conversion leaves the reported
// type undefined.
Statement::Type Statement::ColumnType(int col) const
{
    switch (sqlite3_column_type(stmt_, col)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Real;
    case SQLITE_TEXT:
        return Type::Text;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Null;
    }
}
int64_t Statement::ColumnInt(int col) const
{
    return sqlite3_column_int64(stmt_, col);
}
double Statement::ColumnDouble(int col) const
{
    return sqlite3_column_double(stmt_, col);
}

// The cell refers to the current row's value without copying it, so it must not be used after the
// next step, reset or finalise.
Cell Statement::ColumnCell(int col) const
{
    return Cell(sqlite3_column_value(stmt_, col));
}

bool Cell::IsNull() const
{
    return sqlite3_value_type(value_) == SQLITE_NULL;
}
std::string_view Cell::View() const
{
    const unsigned char *t = sqlite3_value_text(value_);
    int n = sqlite3_value_bytes(value_);
    return t ? std::string_view(reinterpret_cast<const char *>(t), size_t(n)) : std::string_view();
}
int64_t Cell::Int() const
{
    return sqlite3_value_int64(value_);
}
double Cell::Double() const
{
    return sqlite3_value_double(value_);
}

int Statement::ColumnCount() const
{
    return sqlite3_column_count(stmt_);
}
std::string Statement::ColumnName(int col) const
{
    const char *n = sqlite3_column_name(stmt_, col);
    return n ? n : "";
}

// Only a plain table column has a declared type; an expression such as count(*) gives an empty
// string.
std::string Statement::ColumnDeclType(int col) const
{
    const char *t = sqlite3_column_decltype(stmt_, col);
    return t ? t : "";
}

// RecordSet counts columns from 1, whereas Statement counts from 0; an index outside the range
// gives an empty string.
std::string RecordSet::ColumnName(int i) const
{
    if (i < 1 || i > int(names_.size()))
        return {};
    return names_[size_t(i - 1)];
}

// Returns a position from 0, or -1. Case is ignored and the first match wins, so the second of two
// equally named columns of a join is reached only by index.
int RecordSet::indexOf(std::string_view name) const
{
    for (size_t i = 0; i < names_.size(); ++i)
        if (EqualsCI(names_[i], name))
            return int(i);
    return -1;
}

// An unknown column, a position past the last row and a NULL all read as empty text; IsNull tells
// a NULL from a text that is really empty.
std::string RecordSet::Field(std::string_view name) const
{
    int i = indexOf(name);
    if (i < 0 || AtEnd())
        return {};
    const auto &v = rows_[row_][size_t(i)];
    return v ? *v : std::string();
}

std::string RecordSet::IdxField(int index) const
{
    if (index < 1 || index > int(names_.size()) || AtEnd())
        return {};
    const auto &v = rows_[row_][size_t(index - 1)];
    return v ? *v : std::string();
}

bool RecordSet::IsNull(std::string_view name) const
{
    int i = indexOf(name);
    if (i < 0 || AtEnd())
        return true;
    return !rows_[row_][size_t(i)].has_value();
}

bool RecordSet::IdxIsNull(int index) const
{
    if (index < 1 || index > int(names_.size()) || AtEnd())
        return true;
    return !rows_[row_][size_t(index - 1)].has_value();
}

std::string RecordSet::DeclaredType(int index) const
{
    if (index < 1 || index > int(declTypes_.size()))
        return {};
    return declTypes_[size_t(index - 1)];
}

Transaction::Transaction(Database &db) : db_(db)
{
    // When this throws, the destructor does not run, so a transaction that was not begun here is
    // not rolled back here either.
    if (!db_.Begin())
        throw DatabaseException("Cannot begin a transaction: " + db_.ErrorMessage());
    active_ = true;
}

Transaction::~Transaction()
{
    if (active_)
        db_.Rollback();
}

void Transaction::Commit()
{
    if (!active_)
        return;
    // After a failed commit active_ stays true, so the caller may try again and otherwise the
    // destructor rolls back.
    if (!db_.Commit())
        throw DatabaseException("Cannot commit: " + db_.ErrorMessage());
    active_ = false;
}

std::string QuoteIdentifier(std::string_view name)
{
    // Quotes inside the name are doubled, so they cannot end the identifier early: a"b becomes
    // "a""b".
    return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

bool RemoveDatabaseFiles(const fs::path &file)
{
    bool ok = true;
    const auto remove = [&ok](const fs::path &p) {
        std::error_code ec;
        fs::remove(p, ec);
        // The link itself is looked at, so a dangling link that could not be removed still counts
        // as left. A file that was never there counts as removed.
        if (fs::exists(fs::symlink_status(p, ec)))
            ok = false;
    };
    remove(file);
    // The side files go too, since SQLite could take up a leftover journal for a new database of
    // the same name.
    for (const char *suffix : kDatabaseSideSuffixes)
        remove(file.string() + suffix);
    return ok;
}

std::string FileUri(const fs::path &file, std::string_view query)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "file:";
    // Unsigned, so a UTF-8 byte above 127 still gives two indexes from 0 to 15 into hex.
    for (unsigned char c : file.string()) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            out += char(c);
        } else {
            // A space, 0x20, becomes %20 and a question mark %3F, so a character of the path
            // cannot start the query part. The query itself is added as it is and must already be
            // escaped.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (!query.empty())
        out += "?" + std::string(query);
    return out;
}

// Runs a small insert and lookup in memory, so that SQLite's start-up work is done before a real
// database is opened. Errors are ignored, as nothing depends on the result.
void WarmUpEngine()
{
    sqlite3 *db = nullptr;
    PrepareSqlite();
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
        SQLITE_OK)
        sqlite3_exec(db,
                     "CREATE TABLE t (a TEXT PRIMARY KEY, b TEXT); INSERT INTO t VALUES ('a', 'b');"
                     "SELECT b FROM t WHERE a = 'a';",
                     nullptr, nullptr, nullptr);
    // Also reached when opening failed, because a handle may exist even then; closing a null one
    // does nothing.
    sqlite3_close(db);
}

} // namespace platform
