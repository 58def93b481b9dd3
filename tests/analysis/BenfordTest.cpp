/*
 * Checks the chi-square routines and the leading-digit analysis that uses them. The Chisquare
 * tests compare tail probabilities with scipy and with closed forms. The Benford tests fill the
 * database with amounts of known leading digits, run DSbenfordLaw and compare its nine rows, and
 * then the verdict it leaves in DECLenFUNCT::sExtraInfo. The expected text is rebuilt here from
 * the counts, with the p value taken from Chisquare::Pvalue, so the numeric tests are what vouch
 * for that figure. One test also ties the counts to the drill-down list of Fendrix::DSanalyse(8).
 */
#include "analysis/Chisquare.h"
#include "analysis/Fendrix.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "analysis/AnalysisFixture.h"
#include "analysis/AnalysisMessages.h"
#include "platform/text.h"
#include "statements/CAMTMT940.h"

using namespace analysistest;

namespace {

// The text stops before the digit; a test appends the digit with the largest deviation and a full
// stop. It is compared literally, so spacing counts: kAccept starts with a space and therefore
// follows the statistics after two spaces, while this text follows after one.
const std::string kRejectPrefix = "Op basis van 95% betrouwbaarheid zal de nulhypothese dat deze "
                                  "administratie samenhangt met de Benfordlaw "
                                  "verdeling moeten worden verworpen. Er kunnen valide redenen "
                                  "zijn dat de nulhypothese wordt verworpen. "
                                  "Bijvoorbeeld omdat er vasteprijzen zijn etc. Dit zal nader "
                                  "onderzocht moeten worden. De grootste afwijking "
                                  "zit bij getal: ";
const std::string kAccept =
    " Op basis van 95% betrouwbaarheid kan de nulhypothese dat er samenhang is tussen de "
    "verdeling van de administratie en de Benfordlaw verdeling worden geaccepteerd.";

// The expected share of leading digit d is log10(1 + 1/d): about 0.301 for 1 and 0.046 for 9.
// Writing 1.0 / d keeps the division out of integers, which would give 0 for d above 1.
double benford(int d)
{
    return std::log(1.0 + 1.0 / d) / std::log(10.0);
}

// Reference values of scipy.stats.chi2.sf, one line per statistic.
std::vector<double> scipyTail(int degrees, const std::vector<double> &statistics)
{
    // All statistics go to one Python process, as a list whose trailing comma Python accepts.
    std::ostringstream list;
    for (double s : statistics)
        list << platform::NumberText(s) << ",";
    // Debian's interpreter, where python3-scipy is installed.
    const std::string python =
        std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    // The newline after the import is needed because a Python for statement cannot follow another
    // statement on the same line. Error output is dropped, so without scipy no lines arrive and
    // the caller sees a vector of the wrong size.
    const std::string cmd = python + " -c \"from scipy.stats import chi2\nfor x in [" + list.str() +
                            "]: print(repr(float(chi2.sf(x, " + std::to_string(degrees) +
                            "))))\" 2>/dev/null";
    std::vector<double> out;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char line[128];
    while (fgets(line, sizeof line, p)) {
        // A line that does not parse leaves -1 in place, so results stay aligned with the
        // statistics and the comparison fails at that entry.
        double v = -1; // read without the locale: the tests also run under a decimal comma
        std::from_chars(line, line + std::strlen(line), v);
        out.push_back(v);
    }
    pclose(p);
    return out;
}

TEST(ChisquareTest, PvalueMatchesScipyFromZeroTo400)
{
    std::vector<double> statistics;
    // 0.25 is exact in binary, so the loop reaches 400 itself and yields 1601 values without
    // accumulated rounding.
    for (double x = 0; x <= 400; x += 0.25)
        statistics.push_back(x);
    for (double x : {1e-9, 0.01, 0.0284, 15.51, 68.34, 123.456})
        statistics.push_back(x);
    for (int degrees : {2, 8, 5, 1, 17}) {
        SCOPED_TRACE(degrees);
        const std::vector<double> expected = scipyTail(degrees, statistics);
        // The size check must come before expected[i] is read. The skip leaves the whole test,
        // including the remaining degrees of freedom.
        if (expected.size() != statistics.size())
            GTEST_SKIP() << "python3-scipy is not installed (scripts/setup installs it)";
        for (size_t i = 0; i < statistics.size(); ++i) {
            const double p = Chisquare::Pvalue(degrees, statistics[i]);
            ASSERT_FALSE(std::isnan(p)) << statistics[i];
            ASSERT_GT(p, 0) << statistics[i];
            // The tolerance is relative. A fixed one would accept almost anything far in the tail,
            // where the probabilities themselves are tiny.
            ASSERT_NEAR(p, expected[i], expected[i] * 1e-9) << "statistic " << statistics[i];
        }
    }
}

TEST(ChisquareTest, EdgesOfPvalueAndTheSeriesRoutines)
{
    EXPECT_EQ(Chisquare::Pvalue(8, 0), 1.0);
    EXPECT_NEAR(Chisquare::Pvalue(8, 1e-6), 1.0, 1e-15);
    EXPECT_NEAR(Chisquare::Pvalue(8, 15.51), 0.04996, 1e-5);
    EXPECT_NEAR(Chisquare::Pvalue(8, 10), 0.2650, 1e-4);
    EXPECT_NEAR(Chisquare::Pvalue(8, 1), 0.99825, 1e-5);
    // With two degrees of freedom the tail is exactly exp(-x/2), so 3 gives exp(-1.5).
    EXPECT_DOUBLE_EQ(Chisquare::Pvalue(2, 3), std::exp(-1.5));
    // A negative statistic, negative degrees and NaN all give 0, not NaN.
    EXPECT_EQ(Chisquare::Pvalue(8, -1), 0);
    EXPECT_EQ(Chisquare::Pvalue(-2, 5), 0);
    EXPECT_EQ(Chisquare::Pvalue(8, std::nan("")), 0);
    // Far in the tail the result must stay above zero; computing it as 1 minus the lower part
    // would round to 0 here.
    const double huge = Chisquare::Pvalue(8, 1000);
    EXPECT_GT(huge, 0);
    EXPECT_LT(huge, 1e-200);
    EXPECT_NEAR(Chisquare::gamma(4), 6, 1e-12);
    // igf is the unnormalised lower part. Degrees and statistic are both halved, so 8 and 4 become
    // igf(4, 2), and dividing by gamma(4) = 6 gives the complement of Pvalue(8, 4).
    EXPECT_NEAR(Chisquare::igf(4, 2) / Chisquare::gamma(4), 1 - Chisquare::Pvalue(8, 4), 1e-12);
    EXPECT_EQ(Chisquare::igf(4, -1), 0);
    EXPECT_FALSE(Chisquare::bIsNumber(std::nan("")));
    EXPECT_TRUE(Chisquare::bIsNumber(INFINITY));
}

class BenfordTest : public AnalysisTest
{
  protected:
    // Replaces the statement database by one whose amounts begin with digit d counts[d-1] times.
    void amountsWithCounts(const std::array<int, 9> &counts)
    {
        // The amounts vary over the scales 0.1, 1, 10 and 100 with 0 to 2 cents added, which never
        // changes the leading digit. For d = 3 and i = 5 the scale is 1 and the addition 0.02,
        // giving 3.02 as a credit.
        testsupport::Rows rows;
        for (int d = 1; d <= 9; ++d)
            for (int i = 0; i < counts[size_t(d - 1)]; ++i)
                rows.push_back(
                    {kA, platform::NumberText(d * std::pow(10.0, i % 4 - 1) + 0.01 * (i % 3)),
                     i % 2 ? "CRDT" : "DBIT", "2024-01-02"});
        testsupport::StatementDbBuilder(dataFile())
            .Transactions({"StmtIBAN", "Amt", "CdtDbtInd", "BookgDt"}, rows);
    }
    static std::string chiText(const std::array<int, 9> &counts)
    {
        // Sums (count - expected)² / expected over the nine digits, which leaves 8 degrees of
        // freedom. The printed statistic is rounded to two decimals, but the p value comes from
        // the unrounded one. to_chars keeps the decimal point whatever the locale.
        double n = 0, chi2 = 0;
        for (int c : counts)
            n += c;
        for (int d = 1; d <= 9; ++d) {
            const double e = n * benford(d);
            chi2 += (counts[size_t(d - 1)] - e) * (counts[size_t(d - 1)] - e) / e;
        }
        char buf[64];
        const auto end =
            std::to_chars(buf, buf + sizeof buf, chi2, std::chars_format::fixed, 2).ptr;
        return "Chi-kwadraat: de waarde hiervan is " + std::string(buf, end) +
               " en de p value hierbij is " + platform::NumberText(Chisquare::Pvalue(8, chi2)) +
               ". ";
    }
};

TEST_F(BenfordTest, BenfordExactCountsAreAccepted)
{
    // These are the Benford shares of 1000 amounts, rounded: 301.03 becomes 301 and 45.76 becomes
    // 46. They add up to 1000 again, so observed and expected columns are equal and each
    // percentage is the count divided by 10.
    const std::array<int, 9> counts = {301, 176, 125, 97, 79, 67, 58, 51, 46};
    amountsWithCounts(counts);
    DatasetRef ds = Fendrix::DSbenfordLaw(false, false);
    EXPECT_EQ(ds->sHead,
              (std::vector<std::string>{"Getal", "Freq. IST", "Freq. SOLL", "% IST", "% SOLL"}));
    EXPECT_EQ(ds->stype, (std::vector<int64_t>{4, 5, 5, 2, 2}));
    ASSERT_EQ(ds->rowcount, 9);
    for (int d = 1; d <= 9; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(ds->GetCell(d, 1), std::to_string(d));
        EXPECT_EQ(ds->GetCell(d, 2), std::to_string(counts[size_t(d - 1)]));
        EXPECT_EQ(ds->GetCell(d, 3), std::to_string(counts[size_t(d - 1)])); // rounded expectation
        EXPECT_NEAR(platform::Val(ds->GetCell(d, 4)), counts[size_t(d - 1)] / 10.0, 1e-9);
        EXPECT_NEAR(platform::Val(ds->GetCell(d, 5)), benford(d) * 100, 1e-12);
    }
    EXPECT_EQ(DECLenFUNCT::sExtraInfo, chiText(counts) + kAccept);
    // The label searched for is 19 characters long, so the number starts at + 19.
    const size_t at = DECLenFUNCT::sExtraInfo.find("p value hierbij is ");
    EXPECT_GT(platform::Val(DECLenFUNCT::sExtraInfo.substr(at + 19)), 0.999);
}

TEST_F(BenfordTest, UniformDigitsAreRejectedAtDigitOne)
{
    std::array<int, 9> counts;
    // Of 900 amounts, 270.93 should begin with 1, shown as 271. Digit 1 is thus about 171 short,
    // while digit 9 is only about 59 over, which makes 1 the digit named in the text.
    counts.fill(100);
    amountsWithCounts(counts);
    DatasetRef ds = Fendrix::DSbenfordLaw(false, false);
    EXPECT_EQ(ds->GetCell(1, 3), "271");
    EXPECT_EQ(DECLenFUNCT::sExtraInfo, chiText(counts) + kRejectPrefix + "1.");
}

TEST_F(BenfordTest, FixtureCountsSkipZerosAndSubCentAmountsAndUseDetailAmounts)
{
    struct Case
    {
        const char *name;
        std::string filter;
        std::array<int, 9> counts;
    };
    // The batch total 30 must not appear: the zero under digit 3 shows that the detail amounts
    // 12.5 and 17.5 take its place.
    const Case cases[] = {
        // 12.5 three times (once as a detail amount), 1234.5, 1e6 and 17.5; 45.67 under 4.
        {"no filter", "", {6, 0, 0, 1, 0, 0, 0, 0, 0}},
        {"accounts", kFilterA, {2, 0, 0, 1, 0, 0, 0, 0, 0}},
        {"accounts and dates", kFilterAB, {3, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DECLenFUNCT::sMainFilter = c.filter;
        DatasetRef ds = Fendrix::DSbenfordLaw(false, false);
        for (int d = 1; d <= 9; ++d)
            EXPECT_EQ(ds->GetCell(d, 2), std::to_string(c.counts[size_t(d - 1)])) << d;
        // Only the statistics at the front are compared; the verdict after them is left open for
        // these small samples.
        EXPECT_EQ(DECLenFUNCT::sExtraInfo.substr(0, chiText(c.counts).size()), chiText(c.counts));
    }
}

TEST_F(BenfordTest, DigitIsTheFirstCharacterOfTheEnginesTextAsInTheDrillDown)
{
    struct Case
    {
        const char *amount; // as bound into the REAL column
        int digit;          // 0: counted under no digit
    };
    // The digit is the first character of the amount times 100 as text. Anything from one cent up
    // therefore starts with its own leading digit, while 0.009 becomes "0.9" and falls under no
    // digit.
    const Case cases[] = {
        {"1e20", 1},   // written "1.0e+22"
        {"3e300", 3},  // written "3.0e+302"
        {"7", 7},      // a whole amount, written "700.0"
        {"0.0999", 9}, // below a euro, above a cent
        {"0.009", 0},  // "0.9"
        {"0.0025", 0}, // "0.25"
        {"5.55", 5},   {"5.55", 5},
    };
    testsupport::Rows rows;
    // Slot 0 collects the amounts that belong to no digit; the loop over 1 to 9 never reads it.
    std::array<int, 10> expected{};
    for (const Case &c : cases) {
        rows.push_back({kA, c.amount});
        ++expected[size_t(c.digit)];
    }
    rows.push_back({kA, testsupport::Cell()}); // no amount at all
    testsupport::StatementDbBuilder(dataFile()).Transactions({"StmtIBAN", "Amt"}, rows);
    DatasetRef ds = Fendrix::DSbenfordLaw(false, false);
    ASSERT_EQ(ds->rowcount, 9);
    for (int d = 1; d <= 9; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(ds->GetCell(d, 2), std::to_string(expected[size_t(d)]));
        // The drill-down from this digit lists exactly the amounts counted under it.
        CAMTMT940::getal = d;
        // Mode 8 takes its digit from the static CAMTMT940::getal, not from an argument.
        DatasetRef listed = Fendrix::DSanalyse(8);
        int64_t lines = 0;
        // Equal amounts share one listed row, so the counts are added up instead of the rows: 5.55
        // is one row with count 2.
        for (const std::string &count : column(*listed, 2))
            lines += std::stoll(count);
        EXPECT_EQ(lines, expected[size_t(d)]);
    }
}

TEST_F(BenfordTest, NoAmountGivesZerosAndAPlainText)
{
    // The first pass filters on an account that does not occur. The second has no filter, but its
    // new database holds just 0 and 0.001, which count under no digit. With a total of 0 the
    // frequencies and observed percentages must be "0", with no trace of a division by zero.
    for (const std::string &filter : {std::string("StmtIBAN IN ('NL99NOBODY')|"), std::string()}) {
        SCOPED_TRACE(filter);
        if (filter.empty()) // an empty statement database
            testsupport::StatementDbBuilder(dataFile())
                .Transactions({"StmtIBAN", "Amt"}, {{kA, "0"}, {kA, "0.001"}});
        DECLenFUNCT::sMainFilter = filter;
        // The old text makes it visible if the call fails to replace it.
        DECLenFUNCT::sExtraInfo = "old";
        DatasetRef ds = Fendrix::DSbenfordLaw(false, false);
        ASSERT_EQ(ds->rowcount, 9);
        for (int d = 1; d <= 9; ++d) {
            EXPECT_EQ(ds->GetCell(d, 2), "0");
            EXPECT_EQ(ds->GetCell(d, 3), "0");
            EXPECT_EQ(ds->GetCell(d, 4), "0");
            EXPECT_NEAR(platform::Val(ds->GetCell(d, 5)), benford(d) * 100, 1e-12);
        }
        EXPECT_EQ(DECLenFUNCT::sExtraInfo, AnalysisMessages::kNoAmounts);
    }
}

} // namespace
