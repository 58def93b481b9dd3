// A main filter of 40,000 ticked accounts, more than a statement takes
// parameters: every analysis and every export reads what the filter of the
// accounts that hold rows reads, and none fails.
#include <gtest/gtest.h>

#include "analysis/AnalysisFixture.h"
#include "analysis/Fendrix.h"
#include "platform/db.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "statements/MainFilter.h"
#include "support/WriterTestSupport.h"

namespace {

class ManyAccountsTest : public writertest::WriterTest
{
};

// Runs the same reads under two filters that differ only in 40,000 made-up accounts. Those add no
// rows, so both runs must give equal results.
TEST_F(ManyAccountsTest, FortyThousandAccountsThroughTheAnalysesAndTheExports)
{
    writertest::BuildExportData(dataFile());
    MainFilter few;
    {
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        platform::RecordSet rs =
            db.Select("SELECT DISTINCT StmtIBAN FROM Transactions ORDER BY 1 DESC LIMIT 2");
        for (; !rs.AtEnd(); rs.MoveNext())
            few.accounts.push_back(rs.IdxField(1));
    }
    // Fewer than two accounts in the data would make the comparison weaker, so the test stops
    // here.
    ASSERT_EQ(few.accounts.size(), 2u);
    few.hasDates = true;
    few.startDate = "2000-01-01";
    few.endDate = "2099-12-31";
    MainFilter many = few;
    // Yields NL10000000BANK up to NL10039999BANK, after the two real accounts: 40,002 in total.
    for (int i = 0; i < 40000; ++i)
        many.accounts.push_back("NL" + std::to_string(10000000 + i) + "BANK");

    struct Read
    {
        std::vector<analysistest::Table> analyses;
        std::vector<std::string> exports, errors;
    };
    auto readAll = [&](const MainFilter &f) {
        // The calls below get no filter argument; it is passed through this shared value, which
        // must be set first.
        DECLenFUNCT::sMainFilter = f.ToText();
        Read r;
        std::string error;
        // The list is built in full, left to right, before the first table is read, and all six
        // calls share one error string.
        for (const DatasetRef &ds :
             {Fendrix::DSanalyse(1, {}, &error), Fendrix::TransactionList({}, &error),
              Fendrix::DSanalyse(2, {}, &error), Fendrix::DSanalyse(4, {}, &error),
              Fendrix::DSdayoftheweek(&error), Fendrix::DSbenfordLaw(false, false, &error)})
            r.analyses.push_back(analysistest::rowsOf(*ds));
        r.errors.push_back(error);
        for (const char *code : {"96", "11", "20", "10"}) {
            r.exports.push_back(ExportBytes(code, 1));
            r.errors.push_back(CAMTMT940::sERROR.Get());
        }
        // Only the error of this export is kept; its bytes are not compared.
        ExportBytes("95", 1);
        r.errors.push_back(CAMTMT940::sERROR.Get());
        return r;
    };
    const Read a = readAll(few), b = readAll(many);
    for (const std::string &e : b.errors)
        EXPECT_EQ(e, "");
    ASSERT_EQ(a.analyses.size(), b.analyses.size());
    // Two empty tables would also be equal, so the first analysis must hold rows for the
    // comparison to mean something.
    EXPECT_FALSE(a.analyses[0].empty());
    for (size_t i = 0; i < a.analyses.size(); ++i)
        EXPECT_EQ(b.analyses[i], a.analyses[i]) << i;
    for (size_t i = 0; i < a.exports.size(); ++i) {
        EXPECT_FALSE(a.exports[i].empty()) << i;
        EXPECT_EQ(b.exports[i], a.exports[i]) << i;
    }
}

} // namespace
