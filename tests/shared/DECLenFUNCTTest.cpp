#include "shared/DECLenFUNCT.h"

#include <gtest/gtest.h>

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
