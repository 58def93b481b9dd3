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
    const std::string texts[] = {"", "a", "b", "NL01BANK", "NL02BANK", "2024-01-02"};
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
