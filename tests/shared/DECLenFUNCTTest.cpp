#include "shared/DECLenFUNCT.h"

#include <gtest/gtest.h>

TEST(DECLenFUNCT, InitialValues)
{
    // Values a run leaves behind must not survive the reset.
    DECLenFUNCT::sTaal = "EN";
    DECLenFUNCT::sTeksten.assign(5, "x");
    DECLenFUNCT::sInstruct = "2";
    DECLenFUNCT::sExtraInfo = "uitleg";
    DECLenFUNCT::sSHARE = "a";
    DECLenFUNCT::sVALUE = "b";
    DECLenFUNCT::iTaskprogressBar = 2;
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
    for (const std::string *v :
         {&DECLenFUNCT::sInstruct, &DECLenFUNCT::sWindowName, &DECLenFUNCT::sExtraInfo,
          &DECLenFUNCT::sSHARE, &DECLenFUNCT::sVALUE, &DECLenFUNCT::sMainFilter,
          &DECLenFUNCT::sStartDATE, &DECLenFUNCT::sEndDATE, &DECLenFUNCT::sUpdate})
        EXPECT_EQ(*v, "");
    EXPECT_EQ(DECLenFUNCT::iTaskprogressBar, 0);
    EXPECT_TRUE(DECLenFUNCT::sFILTERoptionsIBAN.empty());
    EXPECT_FALSE(DECLenFUNCT::bUpdate.load());
    EXPECT_TRUE(DECLenFUNCT::Fshare.IsNil());
    EXPECT_TRUE(DECLenFUNCT::DBfolderALG.IsNil());
    EXPECT_TRUE(DECLenFUNCT::fSWAPfolder.IsNil());
    for (const std::string &t : DECLenFUNCT::sTeksten)
        EXPECT_EQ(t, "");
    EXPECT_EQ(DECLenFUNCT::iBankSELECTED.load(), 99);
    EXPECT_EQ(DECLenFUNCT::ISplitSET, 500000);
    EXPECT_EQ(DECLenFUNCT::sFilteroptionDATE, "false||");
    ASSERT_EQ(DECLenFUNCT::sTeksten.size(), 301u);
    EXPECT_EQ(DECLenFUNCT::Tekst(300), "");
    EXPECT_EQ(DECLenFUNCT::Tekst(301), ""); // out of range is empty, never an error
    EXPECT_FALSE(DECLenFUNCT::bODS);
    EXPECT_FALSE(DECLenFUNCT::DsInput);
    EXPECT_FALSE(DECLenFUNCT::Dshare);
    EXPECT_TRUE(DECLenFUNCT::fappDATA.IsNil());
    EXPECT_FALSE(DECLenFUNCT::bUpdateklaar.load());
}
