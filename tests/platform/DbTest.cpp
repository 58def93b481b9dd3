/*
 * Exercises the database wrapper on real files: keys, statements, record sets, cells,
 * transactions, page sizes, guarded connections and ways to stop a running statement. A test takes
 * a path from freshFile and calls CreateDatabaseFile before it runs SQL; where a file is opened
 * again, an inner block closes the first connection. Failures show in two ways that the tests keep
 * apart: Connect, Execute and ScalarText give false or no value and leave a message, while
 * Prepare, Step and Bind throw DatabaseException.
 */
#include "platform/db.h"
#include "platform/errors.h"
#include "platform/files.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <filesystem>
#include <thread>

using namespace platform;
namespace fs = std::filesystem;

namespace {
// Clears what an earlier run left under this name, side files included, so that CreateDatabaseFile
// starts from nothing. The folder is shared by the tests here, so a name used by two of them at
// once would have one delete the other's file.
fs::path freshFile(const char *name)
{
    fs::path d = testsupport::home() / "db";
    fs::create_directories(d);
    fs::path p = d / name;
    RemoveDatabaseFiles(p);
    return p;
}
} // namespace

TEST(Db, EncryptedDatabaseNeedsItsKey)
{
    fs::path p = freshFile("keyed.sqlite");
    {
        Database db(p, "wqzrt5261%8bbnMP");
        ASSERT_TRUE(db.CreateDatabaseFile()) << db.ErrorMessage();
        ASSERT_TRUE(db.Execute("CREATE TABLE t (v TEXT)"));
        // The value is bound, not pasted into the SQL, so its quotes and its DROP TABLE are stored
        // as plain text and read back unchanged below.
        ASSERT_TRUE(db.Execute("INSERT INTO t VALUES (?)",
                               {std::string("it's \"quoted\"; DROP TABLE t;--")}));
    }
    std::string head = ReadFileHead(p, 16);
    // A plain SQLite file starts with these 15 characters and a zero byte. The length 16 is given
    // because a string made from the literal alone would stop before the zero.
    EXPECT_NE(head, std::string("SQLite format 3\0", 16));

    Database right(p, "wqzrt5261%8bbnMP");
    ASSERT_TRUE(right.Connect()) << right.ErrorMessage();
    EXPECT_EQ(right.ScalarText("SELECT v FROM t"), "it's \"quoted\"; DROP TABLE t;--");

    Database wrong(p, "another-key-0000");
    // SQLCipher accepts a key without testing it and fails only at the first read, so false here
    // means that Connect itself reads from the file.
    EXPECT_FALSE(wrong.Connect());
    EXPECT_FALSE(wrong.ErrorMessage().empty());

    Database none(p);
    EXPECT_FALSE(none.Connect());
}

TEST(Db, PlainDatabaseStatementsAndRecordSets)
{
    fs::path p = freshFile("plain.sqlite");
    Database db(p);
    ASSERT_TRUE(db.CreateDatabaseFile());
    EXPECT_EQ(ReadFileHead(p, 15), "SQLite format 3");
    ASSERT_TRUE(db.Execute("CREATE TABLE t (a TEXT, b REAL, c INTEGER)"));
    {
        Transaction tx(db);
        Statement ins = db.Prepare("INSERT INTO t (a, b, c) VALUES (?, ?, ?)");
        // One prepared statement is bound and run three times, giving the rows (x, 0.0, 0),
        // (empty, 1.5, 1) and (x, 3.0, NULL). The checks below rely on the last one for its NULL
        // and its real number.
        for (int i = 0; i < 3; ++i) {
            ins.Bind(1, std::string_view(i == 1 ? "" : "x"));
            ins.Bind(2, 1.5 * i);
            if (i == 2)
                ins.BindNull(3);
            else
                ins.Bind(3, int64_t(i));
            ASSERT_TRUE(ins.Execute()) << ins.ErrorMessage();
        }
        // Without this call the end of the block would roll the three rows back and the record set
        // would be empty.
        tx.Commit();
    }
    RecordSet rs = db.Select("SELECT a, b, c FROM t ORDER BY rowid");
    ASSERT_EQ(rs.RecordCount(), 3u);
    EXPECT_EQ(rs.Field("A"), "x"); // field names ignore case
    rs.MoveNext();
    rs.MoveNext();
    EXPECT_EQ(rs.Field("c"), ""); // NULL reads as empty text
    EXPECT_TRUE(rs.IsNull("c"));
    // IdxField counts columns from 1, so 2 is column b: 1.5 * 2 is 3, written as 3.0 because the
    // column is REAL.
    EXPECT_EQ(rs.IdxField(2), "3.0");
    rs.MoveNext();
    EXPECT_TRUE(rs.AtEnd());
    EXPECT_EQ(db.ColumnNames("t"), (std::vector<std::string>{"a", "b", "c"}));

    EXPECT_FALSE(db.Execute("SELECT * FROM missing"));
    EXPECT_FALSE(db.ErrorMessage().empty());
    EXPECT_THROW(db.Prepare("NOT SQL"), DatabaseException);
}

// A cell gives what the column calls give, for every kind of value and in
// either order of reading its text and its numbers; it stays what it was
// while the row's other cells are read.
TEST(Db, ACellReadsAsTheColumnCallsRead)
{
    fs::path p = freshFile("cells.sqlite");
    Database db(p);
    ASSERT_TRUE(db.CreateDatabaseFile());
    // The column has no declared type, so SQLite converts nothing on insert: '42'-like texts stay
    // texts and blobs stay blobs.
    ASSERT_TRUE(db.Execute("CREATE TABLE v (x)"));
    ASSERT_TRUE(db.Execute(
        "INSERT INTO v VALUES (NULL), (0), (-9223372036854775807 - 1), (9223372036854775807), "
        "(42), (2.0), (-0.0), (0.1), (1e300), (-2.5e-310), (''), ('x'), ('2024-03-01'), "
        "(' 42 '), ('12abc'), ('-3.75'), ('1e5'), ('9223372036854775808'), "
        "('Jos\xC3\xA9 \xE2\x82\xAC'), "
        "(x''), (x'00414200'), (x'3132')"));
    // Both statements run this query and are stepped together, so the order by rowid keeps them on
    // the same row. The second column is the value as text, or NULL for NULL, and serves as the
    // other cell.
    const char *query = "SELECT x, x || '', typeof(x) FROM v ORDER BY rowid";
    // Asking for a number's text can make SQLite convert the value it holds, so a fault could show
    // in one reading order and not in the other.
    for (bool textFirst : {true, false}) {
        SCOPED_TRACE(textFirst ? "text first" : "numbers first");
        Statement calls = db.Prepare(query), cells = db.Prepare(query);
        int rows = 0;
        while (calls.Step()) {
            ASSERT_TRUE(cells.Step());
            SCOPED_TRACE(rows);
            const Cell cell = cells.ColumnCell(0), other = cells.ColumnCell(1);
            std::string_view text;
            int64_t i = 0;
            double d = 0;
            if (textFirst) {
                text = cell.View();
                i = cell.Int();
                d = cell.Double();
            } else {
                i = cell.Int();
                d = cell.Double();
                text = cell.View();
            }
            const std::string_view otherText = other.View();
            EXPECT_EQ(cell.IsNull(), calls.ColumnIsNull(0));
            EXPECT_EQ(std::string(text), calls.ColumnText(0));
            // NULL and empty text both have length 0, so only the null pointer can tell them
            // apart. The addresses themselves differ between two statements and are not compared.
            EXPECT_EQ(text.data() == nullptr, calls.ColumnView(0).data() == nullptr);
            EXPECT_EQ(i, calls.ColumnInt(0));
            // Comparing the bits is stricter than ==, which takes 0.0 and -0.0 as equal.
            EXPECT_EQ(std::bit_cast<uint64_t>(d), std::bit_cast<uint64_t>(calls.ColumnDouble(0)));
            EXPECT_EQ(std::string(otherText), calls.ColumnText(1));
            // The first text read still stands after the numbers and the other cell.
            EXPECT_EQ(std::string(cell.View()), std::string(text));
            EXPECT_EQ(cells.ColumnText(2), calls.ColumnText(2));
            ++rows;
        }
        EXPECT_FALSE(cells.Step());
        EXPECT_EQ(rows, 22);
    }
}

TEST(Db, TransactionRollsBackUnlessCommitted)
{
    fs::path p = freshFile("tx.sqlite");
    Database db(p);
    ASSERT_TRUE(db.CreateDatabaseFile());
    ASSERT_TRUE(db.Execute("CREATE TABLE t (v)"));
    {
        // Commit is never called, so leaving the block must undo the insert and end the
        // transaction; otherwise the count would be 1.
        Transaction tx(db);
        db.Execute("INSERT INTO t VALUES (1)");
    }
    EXPECT_EQ(db.ScalarText("SELECT count(*) FROM t"), "0");
    EXPECT_FALSE(db.InTransaction());
}

TEST(Db, RemovingADatabaseRemovesItsSideFiles)
{
    fs::path p = freshFile("side.sqlite");
    // One byte is no valid database, so removal has to go by name and not by content. A journal or
    // log left behind matters because SQLite could apply it to a new database of the same name.
    WriteFileBytes(p, "x");
    for (const char *s : {"-journal", "-wal", "-shm"})
        WriteFileBytes(p.string() + s, "x");
    EXPECT_TRUE(RemoveDatabaseFiles(p));
    for (const char *s : {"", "-journal", "-wal", "-shm"})
        EXPECT_FALSE(fs::exists(p.string() + s)) << s;
}

// A page size holds only when it comes before the file's first page: asked
// for at the creation it is the file's for good, and one that SQLite cannot
// take is refused before any file is made.
TEST(Db, ANewFileKeepsThePageSizeItWasCreatedWith)
{
    // Each pair is the size asked for and the size the file must get; 0 asks for the default,
    // 4096.
    const std::pair<int, int> taken[] = {{0, 4096}, {512, 512}, {16384, 16384}, {65536, 65536}};
    for (const auto &[asked, pages] : taken) {
        SCOPED_TRACE(asked);
        fs::path p = freshFile("pages.sqlite");
        {
            Database db(p);
            ASSERT_TRUE(db.CreateDatabaseFile(asked)) << db.ErrorMessage();
            ASSERT_TRUE(db.Execute("CREATE TABLE t (v TEXT)"));
            // 2000 rows of 300 characters are about 600,000 bytes, so the table spans several
            // pages even at 65536 bytes a page.
            ASSERT_TRUE(db.Execute("WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM "
                                   "k WHERE x < 2000) INSERT INTO t SELECT printf('%0300d', x) "
                                   "FROM k"));
        }
        EXPECT_EQ(fs::file_size(p) % uintmax_t(pages), 0u);
        Database db(p);
        ASSERT_TRUE(db.Connect());
        EXPECT_EQ(db.ScalarText("PRAGMA page_size").value_or(""), std::to_string(pages));
        EXPECT_EQ(db.ScalarText("SELECT count(*) FROM t").value_or(""), "2000");
        EXPECT_EQ(db.ScalarText("PRAGMA integrity_check").value_or(""), "ok");
        // The page caches are bounded in KiB (a negative count), not in pages
        // that would hold sixteen times the memory at 64 KiB.
        EXPECT_EQ(db.ScalarText("PRAGMA cache_size").value_or(""), "-2000");
        Database outside(p);
        ASSERT_TRUE(outside.ConnectUntrusted());
        EXPECT_EQ(outside.ScalarText("PRAGMA cache_size").value_or(""), "-8192");
    }
    // SQLite takes powers of two from 512 to 65536. These are negative, too small, not a power of
    // two (1000 and 12288) and too large.
    for (const int refused : {-4096, 256, 1000, 3 << 12, 131072}) {
        fs::path p = freshFile("refused.sqlite");
        Database db(p);
        EXPECT_FALSE(db.CreateDatabaseFile(refused)) << refused;
        EXPECT_NE(db.ErrorMessage(), "") << refused;
        EXPECT_FALSE(fs::exists(p)) << refused;
    }
    // An encrypted file keeps SQLCipher's pages and its key.
    fs::path p = freshFile("keyed-pages.sqlite");
    {
        Database db(p, "k3y");
        // The size asked for is not applied to a keyed file: it succeeds, yet the pages stay at
        // 4096, as checked at the end, so that a later Connect with just the key can read them.
        ASSERT_TRUE(db.CreateDatabaseFile(65536)) << db.ErrorMessage();
        ASSERT_TRUE(db.Execute("CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('x')"));
    }
    Database keyed(p, "k3y");
    ASSERT_TRUE(keyed.Connect()) << keyed.ErrorMessage();
    EXPECT_EQ(keyed.ScalarText("SELECT v FROM t").value_or(""), "x");
    EXPECT_EQ(keyed.ScalarText("PRAGMA cipher_page_size").value_or(""), "4096");
}

TEST(Db, TheEngineIsSqlCipher4WithSqlite346OrNewer)
{
    Database db(freshFile("version.sqlite"));
    ASSERT_TRUE(db.CreateDatabaseFile());
    std::string v = db.ScalarText("SELECT sqlite_version()").value_or("");
    int major = 0, minor = 0;
    ASSERT_EQ(std::sscanf(v.c_str(), "%d.%d", &major, &minor), 2) << v;
    EXPECT_TRUE(major > 3 || (major == 3 && minor >= 46)) << v;
    EXPECT_EQ(db.ScalarText("PRAGMA cipher_version").value_or("").substr(0, 2), "4.");
    // What 3.46 allows and the program may use: window functions, RETURNING, UPSERT.
    ASSERT_TRUE(db.Execute("CREATE TABLE t (k TEXT PRIMARY KEY, n INTEGER)"));
    ASSERT_TRUE(db.Execute("INSERT INTO t VALUES ('a', 1), ('b', 2) ON CONFLICT (k) DO UPDATE "
                           "SET n = n + excluded.n"));
    // The key 'a' exists with 1, so the conflict branch adds the new 5 and returns 6.
    EXPECT_EQ(db.ScalarText("INSERT INTO t VALUES ('a', 5) ON CONFLICT (k) DO UPDATE SET n = n + "
                            "excluded.n RETURNING n")
                  .value_or(""),
              "6");
    // The running sum in key order gives 6 for a, then 6 + 2 = 8 for b.
    EXPECT_EQ(db.ScalarText("SELECT group_concat(s, ',') FROM (SELECT sum(n) OVER (ORDER BY k) "
                            "AS s FROM t)")
                  .value_or(""),
              "6,8");
}

TEST(Db, AGuardedConnectionRunsNoTriggerAndReadsAFileFromOutsideReadOnly)
{
    fs::path outside = freshFile("outside.sqlite");
    {
        Database db(outside);
        ASSERT_TRUE(db.CreateDatabaseFile());
        // This ordinary connection does run the trigger, so Log starts with one row. That row is
        // the count expected again after the guarded insert below.
        ASSERT_TRUE(
            db.Execute("CREATE TABLE Generiek (veld TEXT, info TEXT); CREATE TABLE Log (n "
                       "INTEGER); CREATE TRIGGER tr AFTER INSERT ON Generiek BEGIN INSERT "
                       "INTO Log VALUES (1); END; INSERT INTO Generiek VALUES ('IBAN', 'x')"));
    }
    Database ro(outside);
    ASSERT_TRUE(ro.ConnectUntrusted()) << ro.ErrorMessage();
    EXPECT_EQ(ro.ScalarText("SELECT info FROM Generiek").value_or(""), "x");
    EXPECT_FALSE(ro.Execute("INSERT INTO Generiek VALUES ('a', 'b')")) << "read-only";
    // Opening the schema table for writing must not get round the read-only connection either.
    EXPECT_FALSE(ro.Execute("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = 'x'"));
    ro.Close();

    // A file of our own that attaches one from outside: its triggers stay off,
    // even where the attached file is written.
    fs::path own = freshFile("own  #1?.sqlite");
    {
        // The name holds spaces, # and ?, which a URI would read as the start of a fragment or a
        // query unless they were escaped.
        Database db(own);
        ASSERT_TRUE(db.CreateDatabaseFile());
    }
    Database g(own);
    // Unlike ConnectUntrusted, this connection may write, also to an attached file.
    ASSERT_TRUE(g.ConnectGuarded()) << g.ErrorMessage();
    ASSERT_TRUE(g.Execute("ATTACH DATABASE ? AS old", {FileUri(outside, "")})) << g.ErrorMessage();
    ASSERT_TRUE(g.Execute("INSERT INTO old.Generiek VALUES ('a', 'b')")) << g.ErrorMessage();
    EXPECT_EQ(g.ScalarText("SELECT count(*) FROM old.Log").value_or(""), "1")
        << "only the insert made when the file was written ran the trigger";
    ASSERT_TRUE(g.Execute("DETACH DATABASE old"));
    // Attached again with mode=ro, the same file refuses the insert that it took a moment ago, so
    // the read-only state comes from the URI and not from the connection.
    ASSERT_TRUE(g.Execute("ATTACH DATABASE ? AS old", {FileUri(outside, "mode=ro")}));
    EXPECT_FALSE(g.Execute("INSERT INTO old.Generiek VALUES ('c', 'd')"));
    // A value past the bound is refused, not built in memory; the bound is
    // that of a row of the longest values in every column.
    const std::string past = std::to_string(kLongestOutsideRow + 1);
    EXPECT_FALSE(g.ScalarText("SELECT length(zeroblob(" + past + "))").has_value());
    EXPECT_NE(g.ErrorMessage(), "");
    const std::string row = std::to_string(kLongestOutsideRow);
    // The bound itself is still accepted; only one byte more is refused.
    EXPECT_EQ(g.ScalarText("SELECT length(zeroblob(" + row + "))").value_or(""), row);
    // The slashes stay as separators, while a space, %, # and ? become %20, %25, %23 and %3F. The
    // percent sign must be escaped too, or a name that contains one would be decoded into another
    // name.
    EXPECT_EQ(FileUri("/a b/c%#?.db", "mode=ro"), "file:/a%20b/c%25%23%3F.db?mode=ro");
    EXPECT_EQ(QuoteIdentifier("a\"b"), "\"a\"\"b\"");
}

TEST(Db, BothExecutesReportAFailureWithoutThrowing)
{
    Database db(freshFile("execute.sqlite"));
    ASSERT_TRUE(db.CreateDatabaseFile());
    ASSERT_TRUE(db.Execute("CREATE TABLE t (k TEXT UNIQUE)"));
    EXPECT_FALSE(db.Execute("INSERT INTO nope VALUES (1)"));
    EXPECT_NE(db.ErrorMessage(), "");
    Statement ins = db.Prepare("INSERT INTO t VALUES (?)");
    ins.Bind(1, std::string_view("a"));
    EXPECT_TRUE(ins.Execute());
    bool ok = true;
    // The value a is still bound from the first run, so running again breaks the UNIQUE rule. The
    // flag starts as true, so the false checked next can only come from Execute.
    EXPECT_NO_THROW(ok = ins.Execute());
    EXPECT_FALSE(ok);
    EXPECT_NE(ins.ErrorMessage().find("UNIQUE"), std::string::npos) << ins.ErrorMessage();
    EXPECT_NE(ins.ErrorCode(), 0);
    // SQLite refuses to bind on a statement that has not been reset, so this works only if the
    // failed Execute left it reset. The success must also clear the old message.
    ins.Bind(1, std::string_view("b"));
    EXPECT_TRUE(ins.Execute()) << "usable again after a failure";
    EXPECT_EQ(ins.ErrorMessage(), "");
    EXPECT_EQ(db.ScalarText("SELECT count(*) FROM t").value_or(""), "2");
}

TEST(Db, ATextPastTheLengthLimitIsRefusedNotCut)
{
    fs::path p = freshFile("big.sqlite");
    Database db(p);
    ASSERT_TRUE(db.CreateDatabaseFile());
    ASSERT_TRUE(db.Execute("CREATE TABLE t (v TEXT)"));
    Statement st = db.Prepare("INSERT INTO t VALUES (?)");
    // A length of 2^32 + 3 would become 3 (or negative) as an int; SQLite
    // refuses it by its length before it reads a byte.
    const char small[] = "abc";
    // The view claims far more bytes than the array has, so code that read or copied the text
    // before checking its length would run past the end.
    const std::string_view huge(small, (size_t(1) << 32) + 3);
    EXPECT_THROW(st.Bind(1, huge), DatabaseException);
    EXPECT_THROW(st.BindStatic(1, huge), DatabaseException);
    EXPECT_EQ(db.ScalarText("SELECT count(*) FROM t"), "0");
}

namespace {
// Counts to n in SQL: enough virtual-machine steps for a handler to see.
std::string countTo(const char *n)
{
    // The recursion adds x + 1 while x is below n, so c holds 1 to n and the count equals n: for 3
    // the rows are 1, 2 and 3. The text of n goes into the SQL as it is, so it must be a plain
    // number.
    return std::string(
               "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ") +
           n + ") SELECT count(*) FROM c";
}
} // namespace

TEST(Db, AProgressHandlerStopsEveryKindOfCallAndCanBeRemoved)
{
    Database db(freshFile("progress.sqlite"));
    ASSERT_TRUE(db.CreateDatabaseFile());
    int calls = 0;
    bool stop = false;
    // The handler is asked about every 100 virtual-machine steps, and true ends the statement. It
    // holds references to calls and stop, so it must be removed before they go out of scope.
    db.SetProgressHandler(100, [&] {
        ++calls;
        return stop;
    });
    EXPECT_EQ(db.ScalarText(countTo("100000")).value_or(""), "100000");
    EXPECT_GT(calls, 10) << "asked while the statement runs";

    stop = true;
    EXPECT_FALSE(db.ScalarText(countTo("100000")).has_value());
    EXPECT_NE(db.ErrorMessage().find("interrupt"), std::string::npos) << db.ErrorMessage();
    EXPECT_FALSE(db.Execute(countTo("100000")));
    Statement st = db.Prepare(countTo("100000"));
    EXPECT_THROW(st.Step(), DatabaseException);

    // The handler moves with the connection (SQLite keeps pointing at it).
    Database moved(std::move(db));
    // The flag is still true, so the statement must fail, and the count restarted at 0 shows that
    // it was this handler that was asked after the move.
    calls = 0;
    EXPECT_FALSE(moved.ScalarText(countTo("100000")).has_value());
    EXPECT_GT(calls, 0);

    // A handler that throws stops the statement instead of unwinding through SQLite.
    moved.SetProgressHandler(100, []() -> bool { throw std::runtime_error("stop"); });
    EXPECT_FALSE(moved.ScalarText(countTo("100000")).has_value());

    // The old flag is still true, so a full count here shows that no handler is left.
    moved.SetProgressHandler(0, {});
    EXPECT_EQ(moved.ScalarText(countTo("100000")).value_or(""), "100000");
}

TEST(Db, AnInterruptFromAnotherThreadEndsTheRunningStatement)
{
    Database db(freshFile("interrupt.sqlite"));
    ASSERT_TRUE(db.CreateDatabaseFile());
    std::atomic<bool> running{false};
    std::atomic<int64_t> calls{0};
    // Without the interrupt the count would run for hours; the handler only
    // says that the statement runs, and ends it should the interrupt be lost.
    db.SetProgressHandler(100, [&] {
        running = true;
        return ++calls > 2'000'000;
    });
    // An interrupt sent before the statement runs would have no effect on it, so the thread waits
    // until the handler has been called once. Both variables are atomic because two threads use
    // them.
    std::thread other([&] {
        while (!running)
            std::this_thread::yield();
        db.Interrupt();
    });
    EXPECT_FALSE(db.ScalarText(countTo("1000000000000")).has_value());
    other.join();
    EXPECT_NE(db.ErrorMessage().find("interrupt"), std::string::npos) << db.ErrorMessage();
    // Should the interrupt be lost, the handler ends the statement after 2,000,000 calls with the
    // same kind of error, so the message alone would not tell the two apart.
    EXPECT_LT(calls.load(), 2'000'000) << "ended by the interrupt, not by the handler";
    // The handler refers to locals that are destroyed before db, so it is taken off first.
    db.SetProgressHandler(0, {});
    EXPECT_EQ(db.ScalarText("SELECT 40 + 2").value_or(""), "42") << "usable again";
}
