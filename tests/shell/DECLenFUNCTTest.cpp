/*
 * Resets the program's static state and checks the values it then holds; the reset comes first
 * because statics keep whatever an earlier test in the same process left in them.
 */
#include "shell/DECLenFUNCT.h"

#include <gtest/gtest.h>

TEST(DECLenFUNCT, InitialValues)
{
    DECLenFUNCT::ResetToInitialValues();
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
