/*
 * Checks that a statement database can be copied out, put in the place of a loaded one and
 * removed, and that a refused or stopped replacement leaves the loaded file alone. The tests work
 * on real files in one folder, emptied before each of them, in which data is the path of the
 * loaded set. Files that must stay untouched are compared byte by byte, and restored sets by their
 * rows, because a restore writes the file anew. After most operations the folder is searched for
 * left-over temporary or side files. The larger tests make the round trip, CopyOut followed by
 * ReplaceWith, over several page sizes and with texts up to the length limit.
 */
#include "statements/DatabaseTransfer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iostream>

#include "platform/db.h"
#include "platform/files.h"
#include "statements/StatementSchema.h"
#include "support/DataFolder.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;
using DatabaseTransfer::Result;

namespace {

// Gives each test an empty folder and the path of the loaded set. No database is made here, so a
// test that needs one builds it first.
class DatabaseTransferTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir = testsupport::home() / "transfer";
        // Cleaning is done before a test and not after it, so the files of the last test stay on
        // disk until the next one starts.
        fs::remove_all(dir);
        fs::create_directories(dir);
        data = dir / "data.sqlite";
    }
    void write(const fs::path &p, const std::string &bytes) { platform::WriteFileBytes(p, bytes); }
    std::string read(const fs::path &p) { return platform::ReadFileBytes(p); }
    // Names in dir other than the expected ones (left-over temporary files).
    std::vector<std::string> strays(const std::vector<std::string> &expected)
    {
        // Works one way only: with data.sqlite expected, a data.sqlite-wal beside it is returned,
        // but an expected name that is absent is not reported. The folder's order is not fixed, so
        // the result is best compared with an empty list.
        std::vector<std::string> out;
        for (const auto &e : fs::directory_iterator(dir)) {
            std::string n = e.path().filename().string();
            if (std::find(expected.begin(), expected.end(), n) == expected.end())
                out.push_back(n);
        }
        return out;
    }
    fs::path dir, data;
};

} // namespace

TEST_F(DatabaseTransferTest, CopyOutIsAByteCopyAndReportsFailure)
{
    fs::path target = dir / "export.ZRV";
    // SetUp made no database, so there is nothing to copy, and the target must not appear as an
    // empty file either.
    Result r = DatabaseTransfer::CopyOut(data, target);
    EXPECT_EQ(r.status, Result::NoDatabase);
    EXPECT_FALSE(fs::exists(target));

    testsupport::MakeStatementDatabase(data, {{"IBAN", "NL01"}}, 3);
    // An export may already exist under the chosen name; the byte comparison below shows that
    // nothing of it remains.
    write(target, "old export");
    r = DatabaseTransfer::CopyOut(data, target);
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(read(target), read(data));

    r = DatabaseTransfer::CopyOut(data, dir / "missing-folder" / "x.ZRV");
    EXPECT_EQ(r.status, Result::CopyFailed);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(strays({"data.sqlite", "export.ZRV"}), std::vector<std::string>{});
}

TEST_F(DatabaseTransferTest, ReplaceWithRefusesWhatIsNotAStatementDatabase)
{
    testsupport::MakeStatementDatabase(data, {{"IBAN", "NL01OLD"}}, 2);
    // Every refused source below is tried against this same loaded set, without building it again,
    // so one that changed the file would show at once.
    const std::string before = read(data);

    fs::path plain = dir / "plain.sqlite";
    {
        // The inner scope closes the connection, so the file is complete on disk before it is
        // offered as a source.
        platform::Database db(plain);
        ASSERT_TRUE(db.CreateDatabaseFile());
        db.Execute("CREATE TABLE Other (a TEXT)");
    }
    fs::path trigger = dir / "trigger.sqlite";
    testsupport::MakeStatementDatabase(trigger, {{"IBAN", "NL02"}});
    {
        platform::Database db(trigger);
        ASSERT_TRUE(db.Connect());
        // All the statement tables are there, so only the trigger can be the reason to refuse this
        // file. Once installed it would empty Transactions at the next insert into Generiek.
        ASSERT_TRUE(db.Execute("CREATE TRIGGER t AFTER INSERT ON Generiek BEGIN DELETE FROM "
                               "Transactions; END"));
    }
    fs::path keyed = dir / "keyed.sqlite";
    {
        // Made with a password, while ReplaceWith is given none to open it with.
        platform::Database db(keyed, "secret");
        ASSERT_TRUE(db.CreateDatabaseFile());
        db.Execute("CREATE TABLE Generiek (veld TEXT, info TEXT)");
    }
    fs::path cut = dir / "cut.sqlite";
    testsupport::MakeStatementDatabase(cut, {{"IBAN", "NL03"}}, 200);
    std::string cutBytes = read(cut);
    // Keeps the first third of the bytes: the file still begins as a database, but the pages after
    // that are gone.
    write(cut, cutBytes.substr(0, cutBytes.size() / 3));
    fs::path text = dir / "notes.ZRV";
    write(text, "Dit is gewoon een tekstbestand.\n");
    fs::path empty = dir / "empty.ZRV";
    write(empty, "");

    const std::pair<const char *, fs::path> cases[] = {
        {"text file", text},           {"empty file", empty}, {"other tables", plain},
        {"with a trigger", trigger},   {"encrypted", keyed},  {"cut short", cut},
        {"missing", dir / "nope.ZRV"}, {"a folder", dir},
    };
    for (const auto &[name, source] : cases) {
        // Both the status and a text for the user are required, also for a path that does not
        // exist and for a folder.
        Result r = DatabaseTransfer::ReplaceWith(source, data);
        EXPECT_FALSE(r.Ok()) << name;
        EXPECT_FALSE(r.error.empty()) << name;
        EXPECT_EQ(read(data), before) << name << ": the loaded data set must stay";
    }
    EXPECT_EQ(strays({"data.sqlite", "plain.sqlite", "trigger.sqlite", "keyed.sqlite", "cut.sqlite",
                      "notes.ZRV", "empty.ZRV"}),
              std::vector<std::string>{});
}

TEST_F(DatabaseTransferTest, ReplaceWithInstallsACheckedCopyAndDropsOldSideFiles)
{
    testsupport::MakeStatementDatabase(data, {{"IBAN", "NL01OLD"}});
    // SQLite takes a journal or wal with this name as belonging to the database beside it. Left in
    // place, the old ones could be applied to the newly installed file.
    write(dir / "data.sqlite-journal", "stale journal of the old file");
    write(dir / "data.sqlite-wal", "stale wal");
    fs::path source = dir / "import.ZRV";
    testsupport::MakeStatementDatabase(source, {{"IBAN", "NL02NEW"}}, 5);

    Result r = DatabaseTransfer::ReplaceWith(source, data);
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(testsupport::FactOf(data, "IBAN"), "NL02NEW");
    {
        // Counting through a fresh connection shows that the installed file opens and holds the
        // new rows. The scope closes it before the folder is searched for strays.
        platform::Database db(data);
        ASSERT_TRUE(db.Connect());
        EXPECT_EQ(db.ScalarText("SELECT count(*) FROM Transactions").value_or(""), "5");
    }
    EXPECT_TRUE(fs::exists(source)) << "the chosen file stays where it was";
    EXPECT_EQ(strays({"data.sqlite", "import.ZRV"}), std::vector<std::string>{});

    // With no loaded data set the copy simply arrives.
    fs::remove(data);
    r = DatabaseTransfer::ReplaceWith(source, data);
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(testsupport::FactOf(data, "IBAN"), "NL02NEW");
}

// A stop at any step and any moment within it leaves the loaded data set as
// it was and nothing beside it; each step is told in order.
TEST_F(DatabaseTransferTest, ReplaceWithStoppedAnywhereLeavesTheDataSetAsItWas)
{
    testsupport::MakeStatementDatabase(data, {{"IBAN", "NL01OLD"}}, 3);
    const std::string loaded = read(data);
    const fs::path source = dir / "copy.swap";
    testsupport::MakeStatementDatabase(source, {{"IBAN", "NL02NEW"}}, 2000);
    // How often each step asks when left to run.
    std::vector<int> asked(DatabaseTransfer::kSteps + 1, 0);
    int last = 0;
    // A first run that is never stopped: returning false means go on. It counts the asks of each
    // step and checks that the step numbers never go back. The counters have one place more than
    // there are steps, because steps are numbered from 1.
    ASSERT_TRUE(DatabaseTransfer::ReplaceWith(source, data, [&](int step) {
                    EXPECT_GE(step, last);
                    last = step;
                    ++asked[size_t(step)];
                    return false;
                }).Ok());
    // A step that never asks could not be stopped by the user.
    for (int step = 1; step <= DatabaseTransfer::kSteps; ++step)
        EXPECT_GT(asked[size_t(step)], 0) << step;
    // Each step is stopped at its first, second and last ask; with 50 asks that is at 1, 2 and 50.
    // Because the second ask is among them, every step must ask at least twice, or the run
    // completes and is not Cancelled.
    for (int step = 1; step <= DatabaseTransfer::kSteps; ++step)
        for (const int at : {1, 2, asked[size_t(step)]}) {
            SCOPED_TRACE("step " + std::to_string(step) + ", ask " + std::to_string(at));
            // The unstopped run replaced the loaded set, so it is put back before each attempt.
            write(data, loaded);
            // Counts only the asks of the step under test, as the callback below tests the step
            // number first. From the chosen ask on it keeps answering stop.
            int n = 0;
            const Result r = DatabaseTransfer::ReplaceWith(
                source, data, [&](int now) { return now == step && ++n >= at; });
            EXPECT_EQ(r.status, Result::Cancelled) << r.error;
            EXPECT_EQ(read(data), loaded);
            EXPECT_EQ(strays({"data.sqlite", "copy.swap"}), std::vector<std::string>{});
        }
}

namespace {
// Every value of the statement tables with its type, in row order.
std::string contents(const fs::path &file)
{
    // EXPECT is used because an ASSERT cannot leave a function that returns a value.
    platform::Database db(file);
    EXPECT_TRUE(db.Connect()) << db.ErrorMessage();
    std::string out;
    // The table's name opens every line, so equal values in different tables stay apart. The order
    // by rowid makes two files with the same rows give the same string.
    for (const char *table : {"Generiek", "Transactions", "Balansen"}) {
        platform::Statement st =
            db.Prepare(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
        while (st.Step()) {
            out += table;
            // A NULL is written as a word, which keeps it apart from an empty text.
            for (int c = 0; c < st.ColumnCount(); ++c)
                out += "|" + (st.ColumnIsNull(c) ? std::string("NULL") : st.ColumnText(c));
            out += "\n";
        }
    }
    return out;
}

// Gives the size as text, to be compared with std::to_string(). A failed query gives an empty
// string, which matches no size.
std::string pageSize(const fs::path &file)
{
    platform::Database db(file);
    EXPECT_TRUE(db.Connect()) << db.ErrorMessage();
    return db.ScalarText("PRAGMA page_size").value_or("");
}
} // namespace

// A set of any page size goes out as itself and comes back over a loaded set
// of any other: the copy attaches the one to the other.
TEST_F(DatabaseTransferTest, SetsOfAnyPageSizeGoOutAndComeBackOverEachOther)
{
    // Each pair is the page size of the loaded set, then that of the chosen one, so the first case
    // reads "65536 over 4096". 512 and 65536 are the smallest and largest sizes SQLite allows.
    const std::pair<int, int> cases[] = {
        {4096, 65536}, {65536, 4096}, {512, 65536}, {65536, 65536}, {16384, 512}};
    const fs::path source = dir / "source.sqlite", copy = dir / "copy.swap";
    for (const auto &[loaded, chosen] : cases) {
        SCOPED_TRACE(std::to_string(chosen) + " over " + std::to_string(loaded));
        // A page size is settled when a database is first written, so each case needs new files
        // and not those of the case before.
        for (const fs::path &p : {data, source, copy})
            platform::RemoveDatabaseFiles(p);
        testsupport::MakeStatementDatabase(data, {{"IBAN", "NL01OLD"}}, 3, "NL01OLD", loaded);
        testsupport::MakeStatementDatabase(source, {{"IBAN", "NL02NEW"}}, 3000, "NL02NEW", chosen);
        {
            // Values that need overflow pages at every size.
            platform::Database db(source);
            ASSERT_TRUE(db.Connect());
            // Fills every hundredth row with rowid times 37 letters: row 100 gets 3,700, too long
            // for a page of 512, and row 3000 gets 111,000, too long even for one of 65536.
            ASSERT_TRUE(db.Execute("UPDATE Transactions SET Ustrd = printf('%.*c', rowid * 37, "
                                   "'u') WHERE rowid % 100 = 0"));
            ASSERT_TRUE(db.Execute("INSERT INTO Balansen (StmtIBAN, Tp, Amt) VALUES ('NL02NEW', "
                                   "'CLBD', 12.5)"));
        }
        ASSERT_EQ(pageSize(source), std::to_string(chosen));
        const std::string expected = contents(source);

        ASSERT_TRUE(DatabaseTransfer::CopyOut(source, copy).Ok());
        // Going out changes nothing, not even the page size; only coming back rewrites the set.
        EXPECT_EQ(read(copy), read(source));
        const Result r = DatabaseTransfer::ReplaceWith(copy, data);
        ASSERT_TRUE(r.Ok()) << r.error;
        EXPECT_EQ(contents(data), expected);
        EXPECT_EQ(pageSize(data), std::to_string(StatementSchema::kPageSize))
            << "the restored set is written as the program writes its sets";
        platform::Database db(data);
        ASSERT_TRUE(db.Connect());
        EXPECT_EQ(db.ScalarText("PRAGMA integrity_check").value_or(""), "ok");
    }
}

TEST_F(DatabaseTransferTest, RemoveTakesTheSideFilesAlong)
{
    testsupport::MakeStatementDatabase(data, {});
    // These are the endings SQLite gives its side files. Any that Remove leaves behind is listed
    // by strays() below.
    for (const char *side : {"-journal", "-wal", "-shm"})
        write(dir / (std::string("data.sqlite") + side), "x");
    write(dir / "keep.swap", "other file");
    EXPECT_TRUE(DatabaseTransfer::Remove(data));
    EXPECT_EQ(strays({"keep.swap"}), std::vector<std::string>{});
    EXPECT_TRUE(DatabaseTransfer::Remove(data)) << "nothing to remove is no failure";
}

// What the readers keep (a text of up to the longest value in any column) goes
// out as a copy and comes back with equal rows; one byte more is refused.
TEST_F(DatabaseTransferTest, SetsAtTheReadersLimitsGoOutAndComeBackEqual)
{
    constexpr int64_t kMax = int64_t(platform::kLongestOutsideValue);
    using Filler = std::function<void(platform::Database &)>;
    // Sets the named columns of table's only row to texts of length bytes,
    // each of its own letter so that a swapped column shows.
    auto fill = [](const std::string &table, std::vector<std::string> columns, int64_t length) {
        // Captures by copy, because the filler runs later, when the arguments of fill are gone.
        return [=](platform::Database &db) {
            std::string set;
            char letter = 'a';
            for (const std::string &c : columns) {
                // All columns share the one bound length. Two columns give "Ustrd = printf('%.*c',
                // ?1, 'a'), AddtlNtryInf = printf('%.*c', ?1, 'b')".
                set += (set.empty() ? "" : ", ") + c + " = printf('%.*c', ?1, '" + letter + "')";
                // Starts again at a after z, so two columns 26 places apart get the same letter.
                letter = letter == 'z' ? 'a' : char(letter + 1);
            }
            ASSERT_TRUE(db.Execute("UPDATE " + table + " SET " + set, {length}))
                << db.ErrorMessage();
        };
    };
    // Takes any list of Col values and keeps the names of the TEXT columns, using each value as an
    // index into kColumns.
    auto textColumns = [](auto columns) {
        std::vector<std::string> out;
        for (const auto &c : columns)
            if (StatementSchema::kColumns[size_t(c)].type == "TEXT")
                out.emplace_back(StatementSchema::kColumns[size_t(c)].name);
        return out;
    };
    std::vector<StatementSchema::Col> transactionCols;
    // Relies on the Transactions columns standing together in Col, starting at MsgId. A column of
    // another table placed among them would end up in the UPDATE and make it fail.
    for (size_t i = 0; i < StatementSchema::kTransactionsCount; ++i)
        transactionCols.push_back(StatementSchema::Col(size_t(StatementSchema::Col::MsgId) + i));
    struct Case
    {
        const char *name;
        std::vector<Filler> fills;
        bool comesBack;
    } cases[] = {
        {"one text at the limit", {fill("Transactions", {"Ustrd"}, kMax)}, true},
        {"two texts of 9 MiB in one entry",
         {fill("Transactions", {"Ustrd", "AddtlNtryInf"}, int64_t(9) << 20)},
         true},
        {"every text column of an entry at the limit",
         {fill("Transactions", textColumns(transactionCols), kMax)},
         true},
        {"a summary value and every text of a balance at the limit",
         {fill("Generiek", {"info"}, kMax),
          fill("Balansen", textColumns(StatementSchema::kBalansen), kMax)},
         true},
        {"one text a byte past the limit", {fill("Transactions", {"Ustrd"}, kMax + 1)}, false},
    };
    // The restore goes into back and not over data, so the original remains to be compared with.
    const fs::path copy = dir / "copy.swap", back = dir / "back.sqlite";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const fs::path &p : {data, copy, back})
            fs::remove(p);
        testsupport::MakeStatementDatabase(data, {{"IBAN", "NL01"}}, 1);
        {
            platform::Database db(data);
            ASSERT_TRUE(db.Connect());
            // With one row in Transactions and one in Balansen, the fillers can update without a
            // WHERE.
            ASSERT_TRUE(db.Execute("INSERT INTO Balansen (StmtIBAN) VALUES ('NL01')"));
            for (const Filler &f : c.fills)
                f(db);
        }
        // Copying out must succeed in every case, also for the text that is too long; the limit is
        // tested on the way back.
        ASSERT_TRUE(DatabaseTransfer::CopyOut(data, copy).Ok());
        testsupport::MakeStatementDatabase(back, {{"IBAN", "OTHER"}});
        Result r = DatabaseTransfer::ReplaceWith(copy, back);
        std::cout << "[ restore ] " << c.name << ": "
                  << (r.Ok() ? "came back" : "refused (" + r.error + ")") << "\n";
        if (!c.comesBack) {
            EXPECT_EQ(r.status, Result::NotAStatementDatabase) << r.error;
            EXPECT_EQ(testsupport::FactOf(back, "IBAN"), "OTHER") << "the loaded set stays";
            continue;
        }
        ASSERT_TRUE(r.Ok()) << r.error;
        platform::Database db(back);
        ASSERT_TRUE(db.Connect());
        // The original is attached beside the restored set, so one query can compare the two.
        ASSERT_TRUE(db.Execute("ATTACH DATABASE ? AS sent", {data.string()}));
        for (const char *table : {"Generiek", "Transactions", "Balansen"}) {
            std::string same;
            platform::RecordSet cols = db.Select("SELECT name FROM pragma_table_info(?)", {table});
            // Builds the join condition over all columns, such as "a.veld IS b.veld AND a.info IS
            // b.info". IS counts two NULLs as equal, where = would drop every row that holds one.
            for (; !cols.AtEnd(); cols.MoveNext())
                same += (same.empty() ? "" : " AND ") + std::string("a.") + cols.Field("name") +
                        " IS b." + cols.Field("name");
            const std::string t(table);
            // The two fallbacks differ on purpose of the comparison: if both queries fail, "?" and
            // "!" still do not match.
            EXPECT_EQ(db.ScalarText("SELECT count(*) FROM main." + t).value_or("?"),
                      db.ScalarText("SELECT count(*) FROM sent." + t).value_or("!"))
                << table;
            // Each row must find its equal in the other set. The count holds only while the rows
            // of a table differ from each other, as two identical rows would join to four.
            EXPECT_EQ(db.ScalarText("SELECT count(*) FROM main." + t + " a JOIN sent." + t +
                                    " b ON " + same)
                          .value_or("?"),
                      db.ScalarText("SELECT count(*) FROM sent." + t).value_or("!"))
                << table << ": every row comes back equal";
        }
    }
}
