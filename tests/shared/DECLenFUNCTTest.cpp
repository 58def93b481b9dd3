#include "shared/DECLenFUNCT.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DECLenFUNCT, InitialValues)
{
    // Values a run leaves behind must not survive the reset.
    DECLenFUNCT::sTaal = "EN";
    DECLenFUNCT::sTeksten.assign(5, "x");
    DECLenFUNCT::sMainFilter = "1|NL01";
    DECLenFUNCT::sFILTERoptionsIBAN = {"1|NL01"};
    DECLenFUNCT::sStartDATE = "2024-01-01";
    DECLenFUNCT::iBankSELECTED = 3;
    DECLenFUNCT::bUpdate = true;
    DECLenFUNCT::sUpdate = "notes";
    DECLenFUNCT::ResetToInitialValues();
    EXPECT_EQ(DECLenFUNCT::sProgvers, "");
    EXPECT_EQ(DECLenFUNCT::sALGkey, "");
    EXPECT_EQ(DECLenFUNCT::sTaal, "");
    for (const std::string *v : {&DECLenFUNCT::sMainFilter, &DECLenFUNCT::sStartDATE,
                                 &DECLenFUNCT::sEndDATE, &DECLenFUNCT::sUpdate})
        EXPECT_EQ(*v, "");
    EXPECT_TRUE(DECLenFUNCT::sFILTERoptionsIBAN.empty());
    EXPECT_FALSE(DECLenFUNCT::bUpdate.load());
    EXPECT_TRUE(DECLenFUNCT::DBfolderALG.IsNil());
    EXPECT_TRUE(DECLenFUNCT::fSWAPfolder.IsNil());
    for (const std::string &t : DECLenFUNCT::sTeksten)
        EXPECT_EQ(t, "");
    EXPECT_EQ(DECLenFUNCT::iBankSELECTED.load(), 99);
    ASSERT_EQ(DECLenFUNCT::sTeksten.size(), 301u);
    EXPECT_EQ(DECLenFUNCT::Tekst(300), "");
    EXPECT_EQ(DECLenFUNCT::Tekst(301), ""); // out of range is empty, never an error
    EXPECT_TRUE(DECLenFUNCT::fappDATA.IsNil());
    EXPECT_FALSE(DECLenFUNCT::bUpdateklaar.load());
}

// The values go where the language's text puts them, each once: a value that
// holds a mark is not filled in again, a mark without a value stays.
TEST(DECLenFUNCT, ANumberedTextTakesItsValuesWhereTheLanguagePutsThem)
{
    DECLenFUNCT::ResetToInitialValues();
    const DECLenFUNCT::NumberedText text{7, "Afschrift %1 van rekening %2"};
    struct Case
    {
        const char *own; // the language's text; empty: none loaded
        std::vector<std::string> values;
        const char *expected;
    };
    const Case cases[] = {
        {"", {"3", "NL01"}, "Afschrift 3 van rekening NL01"},
        {"Konto %2, Auszug %1", {"3", "NL01"}, "Konto NL01, Auszug 3"},
        {"%1 %2", {"%2", "x"}, "%2 x"},
        {"%2%1%%1", {"a", "b"}, "ba%a"},
        {"%1 %3 %", {"a", "b"}, "a %3 %"},
        {"%0 %10", {"a"}, "%0 a0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.own);
        DECLenFUNCT::sTeksten[7] = c.own;
        EXPECT_EQ(DECLenFUNCT::TextOf(text, {c.values[0], c.values.size() > 1 ? c.values[1] : ""}),
                  c.expected);
    }
    DECLenFUNCT::ResetToInitialValues();
}
