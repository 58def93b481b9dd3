// Rows packed in a batch and inserted where they lie, cell by cell, against
// the same rows inserted from a StatementRow.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/db.h"
#include "platform/errors.h"
#include "readers/RowBatch.h"
#include "statements/CAMTMT940.h"
#include "statements/RowInserter.h"
#include "support/EveryText.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;
using Col = StatementSchema::Col;

namespace {

platform::Database freshDatabase(const std::string &name)
{
    const fs::path dir = testsupport::home() / "row-batch" / name;
    fs::remove_all(dir);
    const platform::FolderItem file(dir / "data.sqlite");
    EXPECT_TRUE(CAMTMT940::CreateDatabase(file));
    platform::Database db(file.Path());
    EXPECT_TRUE(db.Connect());
    return db;
}

// Every column of every row, as SQLite quotes it, in rowid order.
std::vector<std::string> stored(platform::Database &db, const RowInserter &table)
{
    std::string sql;
    for (const std::string &column : table.Columns())
        sql += std::string(sql.empty() ? "SELECT " : " || '|' || ") + "quote(" +
               platform::QuoteIdentifier(column) + ")";
    std::vector<std::string> out;
    for (auto rs = db.Select(sql + " AS cells FROM " + table.Table() + " ORDER BY rowid");
         !rs.AtEnd(); rs.MoveNext())
        out.push_back(rs.Field("cells"));
    return out;
}

} // namespace

// Rows that set, change, repeat and leave unset every column in turn, in
// batches of one to eight rows, each written over once its rows are in: a
// cell a row leaves unset goes in as NULL whatever the row before it bound
// there, and a text that repeats the row before goes as a mark but only
// within its batch.
TEST(RowBatch, APackedRowInsertedInPlaceStoresWhatTheRowStores)
{
    platform::Database plain = freshDatabase("plain"), packed = freshDatabase("packed");
    ASSERT_TRUE(plain.Begin());
    ASSERT_TRUE(packed.Begin());
    RowInserter plainOut(plain, "Transactions"), packedOut(packed, "Transactions");
    std::mt19937 random(11);
    const double numbers[] = {0.0, -7.25, 12.5, 1e15};
    // A few texts, some of one length, so that rows repeat and nearly repeat.
    // Some read as numbers in a number column and go there as numbers.
    const std::string texts[] = {"",      "a",  "b",   "NL01BANK", "NL02BANK", "2024-01-02",
                                 "12.50", "-3", "007", "0.5",      "1.234",    "1e3"};
    std::string batch;
    readers::batch::RepeatedTexts last;
    size_t packedBytes = 0, fullBytes = 0;
    int rows = 0;
    while (rows < 600) {
        batch.clear();
        last.ForgetAll();
        const int inBatch = 1 + int(random() % 8);
        for (int k = 0; k < inBatch; ++k, ++rows) {
            StatementRow row;
            for (size_t i = 0; i < StatementSchema::kColumnCount; ++i) {
                const Col c = Col(i);
                if (!plainOut.Has(c))
                    continue;
                // Rounds of none, all text and all numbers, then a mix that
                // mostly keeps a column's kind.
                const int kind = rows < 3 ? rows : int(random() % 5) % 3;
                if (kind == 1)
                    row.Set(c, texts[random() % std::size(texts)]);
                else if (kind == 2)
                    row.SetNumber(c, numbers[random() % std::size(numbers)]);
            }
            plainOut.Insert(row);
            std::string full;
            readers::batch::putRow(full, row);
            fullBytes += full.size();
            const size_t before = batch.size();
            readers::batch::putRow(batch, row, &last);
            packedBytes += batch.size() - before;
        }
        readers::batch::BatchReading in(batch);
        while (in.More())
            packedOut.InsertRow(in.cells());
        std::fill(batch.begin(), batch.end(), '#');
    }
    const std::vector<std::string> want = stored(plain, plainOut);
    ASSERT_EQ(want.size(), size_t(rows));
    EXPECT_EQ(stored(packed, packedOut), want);
    EXPECT_LT(packedBytes, fullBytes) << "the repeated texts went as marks";
}

TEST(RowBatch, APackedRowWithAColumnTheTableLacksIsRefusedAndTheNextGoesInAsItStands)
{
    platform::Database db = freshDatabase("lacks");
    ASSERT_TRUE(db.Execute("CREATE TABLE Old (FileName TEXT, Amt REAL)"));
    RowInserter out(db, "Old");
    std::string batch;
    StatementRow row;
    row.Set(Col::FileName, "a.xml");
    row.SetNumber(Col::Amt, 2);
    readers::batch::putRow(batch, row);
    row.Clear();
    row.Set(Col::FileName, "b.xml");
    row.Set(Col::InstdAmt, "1");
    readers::batch::putRow(batch, row);
    readers::batch::BatchReading in(batch);
    out.InsertRow(in.cells());
    try {
        out.InsertRow(in.cells());
        ADD_FAILURE() << "a column the table lacks went in";
    } catch (const platform::DatabaseException &e) {
        EXPECT_NE(std::string(e.what()).find("No column InstdAmt in table Old"), std::string::npos)
            << e.what();
    }
    // What the refused row had bound does not go in with the next one.
    std::string next;
    row.Clear();
    row.Set(Col::Amt, "3");
    readers::batch::putRow(next, row);
    readers::batch::BatchReading last(next);
    out.InsertRow(last.cells());
    EXPECT_EQ(
        db.ScalarText("SELECT group_concat(quote(FileName) || '/' || quote(Amt), ' ') FROM Old"),
        "'a.xml'/2.0 NULL/3.0");
}

// A mark repeats the row before only where that row came from the same
// batch: after a row bound from elsewhere, the binding it would keep is
// that row's, which may be gone.
TEST(RowBatch, AMarkAfterARowFromElsewhereIsRefused)
{
    platform::Database db = freshDatabase("elsewhere");
    RowInserter out(db, "Transactions");
    StatementRow row;
    row.Set(Col::FileName, "a.xml");
    std::string batch;
    readers::batch::RepeatedTexts last;
    readers::batch::putRow(batch, row, &last);
    readers::batch::putRow(batch, row, &last); // its FileName goes as a mark
    readers::batch::BatchReading in(batch);
    out.InsertRow(in.cells());
    {
        StatementRow other;
        other.Set(Col::FileName, "b.xml");
        out.Insert(other);
    }
    EXPECT_THROW(out.InsertRow(in.cells()), platform::DatabaseException);
    EXPECT_EQ(db.ScalarText("SELECT group_concat(FileName, ' ') FROM Transactions"), "a.xml b.xml");
}

// A row refused halfway has bound only some of its cells: a mark after it
// would keep the binding of the row before it, a text other than the one
// the mark repeats.
TEST(RowBatch, AMarkAfterARowRefusedHalfwayIsRefused)
{
    platform::Database db = freshDatabase("halfway");
    ASSERT_TRUE(db.Execute("CREATE TABLE Old (FileName TEXT, Amt REAL)"));
    RowInserter out(db, "Old");
    std::string batch;
    readers::batch::RepeatedTexts last;
    StatementRow row;
    row.Set(Col::FileName, "a.xml");
    readers::batch::putRow(batch, row, &last);
    row.Set(Col::InstdAmt, "1"); // packed before FileName, and the table lacks it
    row.Set(Col::FileName, "b.xml");
    readers::batch::putRow(batch, row, &last);
    const size_t thirdAt = batch.size();
    row.Unset(Col::InstdAmt);
    readers::batch::putRow(batch, row, &last); // its FileName goes as a mark
    readers::batch::BatchReading in(batch);
    out.InsertRow(in.cells());
    EXPECT_THROW(out.InsertRow(in.cells()), platform::DatabaseException);
    // The reading stands where the refused row broke off: read the third row
    // from a batch of its own bytes.
    readers::batch::BatchReading third(std::string_view(batch).substr(thirdAt));
    EXPECT_THROW(out.InsertRow(third.cells()), platform::DatabaseException);
    EXPECT_EQ(db.ScalarText("SELECT group_concat(FileName, ' ') FROM Old"), "a.xml");
}

// A text the packer sends as a number must be stored as SQLite stores the
// text itself, in a REAL and in an INTEGER column: the same type and the
// same number, bit for bit. Checked on every short text of digits and
// marks, every amount below 100,000 in each of its forms, and every count of
// digits up to the fifteen taken.
TEST(RowBatch, ATextSentAsItsNumberIsStoredAsSQLiteStoresTheText)
{
    platform::Database db = freshDatabase("numbers");
    ASSERT_TRUE(db.Execute("CREATE TABLE AsText (R REAL, I INTEGER, T TEXT)"));
    ASSERT_TRUE(db.Execute("CREATE TABLE AsNumber (R REAL, I INTEGER)"));
    ASSERT_TRUE(db.Begin());
    platform::Statement asText = db.Prepare("INSERT INTO AsText VALUES (?1, ?1, ?1)");
    platform::Statement asNumber = db.Prepare("INSERT INTO AsNumber VALUES (?1, ?1)");
    size_t taken = 0, declined = 0;
    const auto check = [&](const std::string &text) {
        const std::optional<double> number = readers::batch::StoredNumber(text);
        if (!number) {
            ++declined;
            return;
        }
        ++taken;
        asText.BindStatic(1, std::string_view(text));
        ASSERT_TRUE(asText.Execute()) << text;
        asNumber.Bind(1, *number);
        ASSERT_TRUE(asNumber.Execute()) << text;
    };
    testsupport::ForEveryText("0159.-e", 6, check);
    for (int decimals = 0; decimals <= 2; ++decimals)
        for (int value = 0; value < 100000; ++value) {
            std::string text = std::to_string(value);
            if (decimals) {
                text.insert(0, size_t(std::max(0, decimals + 1 - int(text.size()))), '0');
                text.insert(text.size() - size_t(decimals), ".");
            }
            check(text);
            check("-" + text);
        }
    std::mt19937_64 random(5);
    for (size_t digits = 1; digits <= 16; ++digits)
        for (int round = 0; round < 3000; ++round) {
            std::string text;
            for (size_t k = 0; k < digits; ++k)
                text += char('0' + (round == 0 ? 9 : round == 1 ? (k ? 0 : 1) : random() % 10));
            for (size_t decimals : {0, 1, 2})
                if (decimals < digits) {
                    std::string written = text;
                    if (decimals)
                        written.insert(digits - decimals, ".");
                    check(written);
                }
        }
    ASSERT_TRUE(db.Commit());
    EXPECT_GT(taken, size_t(700000));
    EXPECT_GT(declined, size_t(100000));
    EXPECT_EQ(db.ScalarText("SELECT count(*) FROM AsText"), std::to_string(taken));
    EXPECT_EQ(db.ScalarText("SELECT count(*) FROM AsText t JOIN AsNumber n ON n.rowid = t.rowid "
                            "WHERE typeof(t.R) = typeof(n.R) AND t.R IS n.R "
                            "AND typeof(t.I) = typeof(n.I) AND t.I IS n.I"),
              std::to_string(taken));
    EXPECT_EQ(
        db.ScalarText("SELECT group_concat(T, ' ') FROM (SELECT T FROM AsText t JOIN "
                      "AsNumber n ON n.rowid = t.rowid WHERE typeof(t.R) != typeof(n.R) OR t.R IS "
                      "NOT n.R OR typeof(t.I) != typeof(n.I) OR t.I IS NOT n.I LIMIT 10)")
            .value_or(""),
        "");
}

TEST(RowBatch, TheFormsSentAsNumbers)
{
    struct Case
    {
        const char *text;
        std::optional<double> number;
    };
    const Case cases[] = {
        {"12.50", 12.5},
        {"-3", -3.0},
        {"0.07", 0.07},
        {"007", 7.0},
        {"999999999999999", 999999999999999.0},
        {"9999999999999.99", 9999999999999.99},
        {"1234567890123456", std::nullopt}, // past fifteen digits a double may round
        {"1.234", std::nullopt},            // exchange rates and the like stay texts
        {"12.", std::nullopt},
        {".5", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1e3", std::nullopt},
        {"12,50", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readers::batch::StoredNumber(c.text), c.number) << c.text;
}
