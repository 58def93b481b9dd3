/*
 * Checks StatementRow, where a column is unset, a text or a number, and the mapping between
 * StatementSchema's columns and their database names. Rows are filled by column, by name or from a
 * list, then compared as a whole, so a difference in state counts as much as one in value.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "statements/StatementRow.h"

using Col = StatementSchema::Col;

TEST(StatementRow, SetEmptyIsNotUnsetAndClearUnsetsEverything)
{
    StatementRow row;
    EXPECT_EQ(row, StatementRow{});
    row[Col::Ustrd] = "";
    EXPECT_NE(row, StatementRow{}); // an empty text is a value, not NULL
    EXPECT_EQ(row, (StatementRow{{"Ustrd", ""}}));
    row[Col::PartyNm] = "a long party name that does not fit a short string";
    EXPECT_EQ(row.at("PartyNm"), "a long party name that does not fit a short string");
    // The text is long enough to lie outside the string object, so this address identifies its
    // allocated buffer.
    const char *memory = row.Text(Col::PartyNm).data();
    row.Clear();
    EXPECT_EQ(row, StatementRow{});
    EXPECT_EQ(row.count("PartyNm"), 0u);
    EXPECT_EQ(row.Text(Col::PartyNm), "");
    EXPECT_THROW(row.at("PartyNm"), std::out_of_range);
    row.Set(Col::PartyNm, "x");
    EXPECT_EQ(row, (StatementRow{{"PartyNm", "x"}}));
    // The slot refilled after a clear uses the memory it had.
    row.Set(Col::PartyNm, "another long party name that does not fit either");
    // The first text had 50 characters and this one has 48, so it fits the kept buffer without a
    // new allocation.
    EXPECT_EQ(row.Text(Col::PartyNm).data(), memory);
}

TEST(StatementRow, ANumberAndATextReplaceEachOther)
{
    StatementRow row;
    row.SetNumber(Col::AmtDtlsAmt, 12.5);
    EXPECT_EQ(row.StateOf(Col::AmtDtlsAmt), StatementRow::State::Number);
    EXPECT_EQ(row.Text(Col::AmtDtlsAmt), "");
    EXPECT_NE(row, (StatementRow{{"AmtDtlsAmt", "12.5"}}));
    // Appending to a number starts from an empty text: the result is "7", not "12.57".
    row[Col::AmtDtlsAmt] += "7";
    EXPECT_EQ(row, (StatementRow{{"AmtDtlsAmt", "7"}}));
    row.Unset(Col::AmtDtlsAmt);
    EXPECT_FALSE(row.IsSet(Col::AmtDtlsAmt));
}

TEST(StatementRow, NamesAreTheDatabaseColumns)
{
    for (size_t i = 0; i < StatementSchema::kColumnCount; ++i)
        EXPECT_EQ(StatementSchema::ColumnOf(StatementSchema::Name(Col(i))), Col(i));
    // Exact spelling.
    EXPECT_EQ(StatementSchema::ColumnOf("ustrd"), Col::Count);
    // The extra parentheses keep the comma inside the braces from splitting the macro's argument.
    EXPECT_THROW((StatementRow{{"ustrd", "x"}}), std::out_of_range);
    EXPECT_THROW((StatementRow{{"NoSuchColumn", "x"}}), std::out_of_range);
    std::ostringstream out;
    StatementRow row{{"Tp", "PRCD"}, {"Amt", "1.00"}};
    row.SetNumber(Col::XchgRate, 0.5);
    out << row;
    // Columns print in schema order, not in the order they were set: Tp was given first and comes
    // last. Numbers appear without quotes.
    EXPECT_EQ(out.str(), "{\"Amt\": \"1.00\", \"XchgRate\": 0.5, \"Tp\": \"PRCD\"}");
}
