/*
 * Checks a table kept as one flat list of text cells, filled row by row, with headings and column
 * types beside it. Headings have to be added before cells, because the column count turns a row
 * and column into a list position: (row - 1) * colcount + column, counted from 1. The row count
 * follows from the list's length divided by the columns. Each test builds its own tables, so their
 * order does not matter.
 */
#include "shared/Dataset.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

using platform::OutOfBoundsException;

TEST(Dataset, NewTableIsEmpty)
{
    Dataset d;
    EXPECT_EQ(d.colcount, 0);
    EXPECT_EQ(d.rowcount, 0);
    EXPECT_TRUE(d.sData.empty());
    EXPECT_EQ(d.SearchCol("x"), -1);
    d.AddHead("a", 1);
    // A column without cells gives -1 like any other miss, not an exception.
    EXPECT_EQ(d.SearchRow("x", 1), -1);
}

// With three columns, one cell is 0.33 of a row and counts as none, two are 0.67 and count as one,
// four are 1.33 and still one.
TEST(Dataset, RowCountRoundsHalvesUp)
{
    // Three columns filled in row order: cells -> rows.
    const int expected3[] = {0, 1, 1, 1, 2, 2};
    Dataset d;
    for (int c = 1; c <= 3; ++c)
        d.AddHead("h" + std::to_string(c), 1);
    for (int i = 0; i < 6; ++i) {
        d.AddCell("v", i / 3 + 1, i % 3 + 1);
        EXPECT_EQ(d.rowcount, expected3[i]) << "after " << i + 1 << " cells";
    }
    Dataset two;
    two.AddHead("a", 1);
    two.AddHead("b", 1);
    two.AddCell("x", 1, 1);
    EXPECT_EQ(two.rowcount, 1); // 1/2 rounds up
}

TEST(Dataset, StoringAfterAGapFillsWithEmptyCells)
{
    Dataset d;
    d.AddHead("a", 1);
    d.AddHead("b", 2);
    // Position (3 - 1) * 2 + 2 = 6, so five empty cells are put in front.
    d.AddCell("last", 3, 2);
    ASSERT_EQ(d.sData.size(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d.sData[size_t(i)], "");
    EXPECT_EQ(d.GetCell(3, 2), "last");
    EXPECT_EQ(d.rowcount, 3);
    d.AddCell("again", 3, 2);
    EXPECT_EQ(d.GetCell(3, 2), "again");
    EXPECT_EQ(d.rowcount, 3);
    d.AddCell("early", 1, 1); // within the list: its length does not change
    EXPECT_EQ(d.sData.size(), 6u);
    // A column above colcount lands in the next row.
    d.AddCell("spill", 1, 3);
    // Row 1, column 3 is position 3, the same cell as row 2, column 1.
    EXPECT_EQ(d.GetCell(2, 1), "spill");
}

TEST(Dataset, SearchesIgnoreCaseAndSearchColCountsFromZero)
{
    Dataset d;
    d.AddHead("IBAN", 1);
    d.AddHead("Bedrag", 2);
    d.AddCell("NL91ABNA0417164300", 1, 1);
    d.AddCell("12.00", 1, 2);
    d.AddCell("nl02rabo0123456789", 2, 1);
    d.AddCell("3.50", 2, 2);
    EXPECT_EQ(d.SearchRow("NL02RABO0123456789", 1), 2);
    EXPECT_EQ(d.SearchRow("Ärger", 1), -1);
    EXPECT_EQ(d.SearchCol("iban"), 0);
    EXPECT_EQ(d.SearchCol("bedrag"), 1);
    // SearchCol counts from 0 and GetHead from 1, hence the + 1.
    EXPECT_EQ(d.GetHead(d.SearchCol("BEDRAG") + 1), "Bedrag");
    EXPECT_EQ(d.GetType(2), 2);
}

TEST(Dataset, OutOfRangeRaisesTheIndexError)
{
    Dataset d;
    EXPECT_THROW(d.AddCell("x", 1, 1), OutOfBoundsException); // no columns yet
    d.AddHead("a", 1);
    d.AddHead("b", 1);
    d.AddCell("x", 1, 1);
    EXPECT_EQ(d.rowcount, 1);
    // One cell of two already counts as a row, but position 2 is past the end of the list.
    EXPECT_THROW(d.GetCell(1, 2), OutOfBoundsException); // counted row, missing cell
    EXPECT_THROW(d.GetCell(0, 1), OutOfBoundsException);
    EXPECT_THROW(d.GetHead(3), OutOfBoundsException);
    EXPECT_THROW(d.GetType(0), OutOfBoundsException);
    EXPECT_THROW(d.AddCell("x", 0, 1), OutOfBoundsException);
    // No match is found before the search reaches the missing cell in column 2, so it throws
    // instead of returning -1.
    EXPECT_THROW(d.SearchRow("zz", 2), OutOfBoundsException);
    // The refused stores left the list as it was.
    EXPECT_EQ(d.sData.size(), 1u);
}

TEST(Dataset, ClearReturnsToTheEmptyState)
{
    Dataset d;
    d.AddHead("a", 5);
    d.AddCell("1", 1, 1);
    d.clear();
    EXPECT_EQ(d.colcount, 0);
    EXPECT_EQ(d.rowcount, 0);
    EXPECT_TRUE(d.sHead.empty());
    d.AddHead("b", 3);
    // Type 3, not the 5 from before, shows that the column types are cleared too.
    EXPECT_EQ(d.GetType(1), 3);
}
