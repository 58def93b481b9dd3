#include "platform/db.h"
#include "platform/errors.h"
#include "platform/files.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;
namespace fs = std::filesystem;

namespace {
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
        ASSERT_TRUE(db.Execute("INSERT INTO t VALUES (?)",
                               {std::string("it's \"quoted\"; DROP TABLE t;--")}));
    }
    std::string head = ReadFileHead(p, 16);
    EXPECT_NE(head, std::string("SQLite format 3\0", 16));

    Database right(p, "wqzrt5261%8bbnMP");
    ASSERT_TRUE(right.Connect()) << right.ErrorMessage();
    EXPECT_EQ(right.ScalarText("SELECT v FROM t"), "it's \"quoted\"; DROP TABLE t;--");

    Database wrong(p, "another-key-0000");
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
        for (int i = 0; i < 3; ++i) {
            ins.Bind(1, std::string_view(i == 1 ? "" : "x"));
            ins.Bind(2, 1.5 * i);
            if (i == 2)
                ins.BindNull(3);
            else
                ins.Bind(3, int64_t(i));
            ins.Execute();
        }
        tx.Commit();
    }
    RecordSet rs = db.Select("SELECT a, b, c FROM t ORDER BY rowid");
    ASSERT_EQ(rs.RecordCount(), 3u);
    EXPECT_EQ(rs.Field("A"), "x"); // field names ignore case
    rs.MoveNext();
    rs.MoveNext();
    EXPECT_EQ(rs.Field("c"), ""); // NULL reads as empty text
    EXPECT_TRUE(rs.IsNull("c"));
    EXPECT_EQ(rs.IdxField(2), "3.0");
    rs.MoveNext();
    EXPECT_TRUE(rs.AtEnd());
    EXPECT_EQ(db.ColumnNames("t"), (std::vector<std::string>{"a", "b", "c"}));

    EXPECT_FALSE(db.Execute("SELECT * FROM missing"));
    EXPECT_FALSE(db.ErrorMessage().empty());
    EXPECT_THROW(db.Prepare("NOT SQL"), DatabaseException);
}

TEST(Db, TransactionRollsBackUnlessCommitted)
{
    fs::path p = freshFile("tx.sqlite");
    Database db(p);
    ASSERT_TRUE(db.CreateDatabaseFile());
    ASSERT_TRUE(db.Execute("CREATE TABLE t (v)"));
    {
        Transaction tx(db);
        db.Execute("INSERT INTO t VALUES (1)");
    }
    EXPECT_EQ(db.ScalarText("SELECT count(*) FROM t"), "0");
    EXPECT_FALSE(db.InTransaction());
}

TEST(Db, RemovingADatabaseRemovesItsSideFiles)
{
    fs::path p = freshFile("side.sqlite");
    WriteFileBytes(p, "x");
    for (const char *s : {"-journal", "-wal", "-shm"})
        WriteFileBytes(p.string() + s, "x");
    EXPECT_TRUE(RemoveDatabaseFiles(p));
    for (const char *s : {"", "-journal", "-wal", "-shm"})
        EXPECT_FALSE(fs::exists(p.string() + s)) << s;
}

TEST(Db, CheckDatabaseFileRefusesWhatIsNotAStatementDatabase)
{
    fs::path good = freshFile("good.sqlite");
    {
        Database db(good);
        ASSERT_TRUE(db.CreateDatabaseFile());
        db.Execute("CREATE TABLE Generiek (veld TEXT, info TEXT)");
    }
    std::string why;
    EXPECT_TRUE(CheckDatabaseFile(good, {"Generiek"}, &why)) << why;
    EXPECT_FALSE(CheckDatabaseFile(good, {"Generiek", "Transactions"}, &why));

    fs::path text = freshFile("text.sqlite");
    WriteFileBytes(text, "just some text, not a database");
    EXPECT_FALSE(CheckDatabaseFile(text, {}, &why));

    fs::path trig = freshFile("trigger.sqlite");
    {
        Database db(trig);
        ASSERT_TRUE(db.CreateDatabaseFile());
        db.Execute("CREATE TABLE Generiek (veld TEXT, info TEXT)");
        db.Execute("CREATE TRIGGER tr AFTER INSERT ON Generiek BEGIN DELETE FROM Generiek; END");
    }
    EXPECT_FALSE(CheckDatabaseFile(trig, {"Generiek"}, &why));
    EXPECT_EQ(QuoteIdentifier("a\"b"), "\"a\"\"b\"");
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
    const std::string_view huge(small, (size_t(1) << 32) + 3);
    EXPECT_THROW(st.Bind(1, huge), DatabaseException);
    EXPECT_THROW(st.BindStatic(1, huge), DatabaseException);
    EXPECT_EQ(db.ScalarText("SELECT count(*) FROM t"), "0");
}
