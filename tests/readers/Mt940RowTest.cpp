/*
 * Checks MT940Row, a row of fixed columns that behaves like a map from column name to text: a
 * column is unset or holds a text, and can be reached by enum value or by name.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "readers/MT940Row.h"

TEST(Mt940Row, SetEmptyIsNotUnsetAndClearUnsetsEverything)
{
    MT940Row row;
    EXPECT_EQ(row, MT940Row{});
    row[MT940Col::Ustrd] = "";
    EXPECT_NE(row, MT940Row{}); // an empty text is a value, not NULL
    EXPECT_EQ(row, (MT940Row{{"Ustrd", ""}}));
    row[MT940Col::PartyNm] = "a long party name that does not fit a short string";
    EXPECT_EQ(row.at("PartyNm"), "a long party name that does not fit a short string");
    row.Clear();
    EXPECT_EQ(row, MT940Row{});
    EXPECT_EQ(row.count("PartyNm"), 0u);
    // MT940Field gives an empty text for an unset column, where at() throws.
    EXPECT_EQ(MT940Field(row, MT940Col::PartyNm), "");
    EXPECT_THROW(row.at("PartyNm"), std::out_of_range);
    row.Set(MT940Col::PartyNm, "x");
    EXPECT_EQ(row, (MT940Row{{"PartyNm", "x"}}));
}

TEST(Mt940Row, NamesAreTheDatabaseColumns)
{
    for (size_t i = 0; i < kMT940Columns; ++i)
        EXPECT_EQ(MT940ColumnOf(MT940ColumnName(MT940Col(i))), MT940Col(i));
    // Exact spelling, as the map it replaces.
    EXPECT_THROW(MT940ColumnOf("ustrd"), std::out_of_range);
    EXPECT_THROW(MT940ColumnOf("NoSuchColumn"), std::out_of_range);
    std::ostringstream out;
    // Printing follows the order of the columns, not the order of filling: Tp comes before Amt
    // here.
    out << MT940Row{{"Amt", "1.00"}, {"Tp", "PRCD"}};
    EXPECT_EQ(out.str(), "{\"Tp\": \"PRCD\", \"Amt\": \"1.00\"}");
}
