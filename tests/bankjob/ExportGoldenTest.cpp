// The exports of the test data set, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "statements/CAMTMT940.h"
#include "support/WriterTestSupport.h"

namespace {

// A test writes one export of the common data set and compares it with its golden file.
// expectFinished then reads the state that job left in CAMTMT940, so it has to follow ExportBytes.
class ExportGolden : public writertest::WriterTest
{
  protected:
    void SetUp() override
    {
        WriterTest::SetUp();
        writertest::BuildExportData(dataFile());
    }
    // The data set has 14 rows. The current count has to reach the total, so a job that stops
    // reporting progress before its last row fails here.
    void expectFinished()
    {
        EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        EXPECT_TRUE(CAMTMT940::bBANKklaar.load());
        EXPECT_TRUE(CAMTMT940::bJOBsucceeded.load());
        EXPECT_EQ(CAMTMT940::sBANKstatus.Get(), "TRAN");
        EXPECT_EQ(CAMTMT940::iBANKtotal.load(), 14);
        EXPECT_EQ(CAMTMT940::iBANKcurrent.load(), 14);
    }
};

TEST_F(ExportGolden, HtmlUnderTheCLocale)
{
    writertest::ExpectGolden("report-C.htm", ExportBytes("96"));
    expectFinished();
}

TEST_F(ExportGolden, HtmlUnderADutchLocale)
{
    UseLocale("nl_NL.UTF-8");
    writertest::ExpectGolden("report-nl_NL.htm", ExportBytes("96"));
    expectFinished();
}

TEST_F(ExportGolden, Ofx)
{
    writertest::ExpectGolden("statements.ofx", ExportBytes("11"));
    expectFinished();
}

// The parameter is the bank number passed to the export and also part of the golden file's name:
// 99 is compared with mt940-99.txt.
class ExportGoldenMT940 : public ExportGolden, public ::testing::WithParamInterface<int>
{
};

TEST_P(ExportGoldenMT940, Dialect)
{
    writertest::ExpectGolden("mt940-" + std::to_string(GetParam()) + ".txt",
                             ExportBytes("20", GetParam()));
    expectFinished();
}

INSTANTIATE_TEST_SUITE_P(Banks, ExportGoldenMT940, ::testing::Values(1, 2, 3, 4, 99));

} // namespace
