/*
 * Gives the analysis tests a common starting point: an SQLite file with known rows, account and
 * filter constants, and helpers that turn a Dataset into plain string vectors. Before each test
 * the fixture resets the static state of DECLenFUNCT and CAMTMT940, takes a fresh folder and
 * writes the database there. A test then sets the statics it needs, such as the main filter, calls
 * the analysis code and compares the result. Expected values in the tests follow from the rows
 * below, so changing a row shifts counts, sums and weekdays elsewhere.
 */
#pragma once
// The statement database the analysis tests read: two accounts, three files,
// a batch with detail rows, awkward counter-party accounts, a party under
// names that differ in case, a booking on every weekday, the amounts 0,
// 0.005, 12.5, 1234.5 and 1e6, and balances of every pairing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/DECLenFUNCT.h"
#include "shared/Dataset.h"
#include "statements/CAMTMT940.h"
#include "support/DataFolder.h"
#include "support/StatementDbBuilder.h"

namespace analysistest {

inline const std::string kA = "NL01BANK0000000001";
inline const std::string kB = "NL02BANK0000000002";
inline const std::string kParty = "NL10PARTY0000000010";
// The apostrophe would end an SQL string literal early, so this account shows whether a condition
// binds its value instead of pasting it into the statement.
inline const std::string kQuoted = "IE29AIBK'9311";
inline const std::string kBatch = "NL20PARTY0000000020";

using Table = std::vector<std::vector<std::string>>;

// The rows of a data set, as stored (or as a lazy one reads them).
inline Table rowsOf(const Dataset &ds)
{
    Table t;
    // Each visit hands over a pointer to colcount cells; the range constructor copies them into a
    // row of their own.
    ds.VisitRows(0, ds.rowcount, [&](int64_t, const std::string *cells) {
        t.emplace_back(cells, cells + ds.colcount);
        return true;
    });
    return t;
}

inline std::vector<std::string> column(const Dataset &ds, int64_t c)
{
    // GetCell counts rows and columns from 1, hence the loop up to and including rowcount.
    std::vector<std::string> v;
    for (int64_t r = 1; r <= ds.rowcount; ++r)
        v.push_back(ds.GetCell(r, c));
    return v;
}

inline void buildStatementDatabase(const std::filesystem::path &file)
{
    using testsupport::Cell;
    // A default Cell stands for NULL. PartyIBAN holds both NULL and the empty string below, so
    // that tests can show the two treated alike.
    const Cell null;
    // Amounts are stored without a sign and CdtDbtInd gives the direction. The two batch rows
    // repeat the entry total 30 and split it into details of 12.5 and 17.5, which are the amounts
    // the tests expect.
    testsupport::StatementDbBuilder db(file);
    // 2024-01-01 is a Monday.
    db.Transactions({"StmtIBAN", "StmtId", "BookgDt", "ValDt", "Amt", "CdtDbtInd", "Details",
                     "AmtDtlsAmt", "Ustrd", "PartyNm", "PartyIBAN", "AddtlNtryInf", "FileName"},
                    {
                        {kA, "1", "2024-01-01", "2024-01-02", "12.5", "CRDT", null, null, "huur",
                         "Jansen", kParty, "i1", "a.xml"},
                        {kA, "1", "2024-01-02", "2024-01-02", "1234.5", "DBIT", null, null, "auto",
                         "JANSEN", kParty, "i2", "a.xml"},
                        {kA, "1", "2024-01-03", "2024-01-04", "0", "CRDT", null, null, "nul", "Nul",
                         "", "i3", "a.xml"},
                        {kA, "1", "2024-01-04", "2024-01-04", "0.005", "DBIT", null, null, "klein",
                         "Klein", null, "i4", "a.xml"},
                        {kB, "7", "2024-01-05", "2024-01-05", "1000000", "CRDT", null, null,
                         "erfenis", "O'Brien", kQuoted, "i5", "b.sta"},
                        {kB, "7", "2024-01-06", "2024-01-08", "30", "DBIT", "true", "12.5",
                         "deel 1", "Batch", kBatch, "i6", "b.sta"},
                        {kB, "7", "2024-01-06", "2024-01-08", "30", "DBIT", "true", "17.5",
                         "deel 2", "batch", kBatch, "i7", "b.sta"},
                        {kB, "7", "2024-01-07", "2024-01-07", "12.5", "DBIT", null, null, "huur",
                         "Jansen BV", kParty, "i8", "c.cod"},
                        {kA, "2", "2024-02-10", "2024-02-12", "45.67", "CRDT", null, null, "rente",
                         "Bank", "NL30PARTY0000000030", "i9", "c.cod"},
                    });
    db.Balances({"StmtIBAN", "Tp", "Amt", "Ccy", "CdtDbtInd", "Dt", "StmtId", "FileName"},
                {
                    // A paired statement.
                    {kA, "PRCD", "100", "EUR", "CRDT", "2024-01-01", "1", "a.xml"},
                    {kA, "CLBD", "50.5", "EUR", "DBIT", "2024-01-31", "1", "a.xml"},
                    // A closing balance alone.
                    {kA, "CLBD", "70", "EUR", "CRDT", "2024-02-29", "2", "c.cod"},
                    // Two statements of one file sharing statement id 7, then an opening alone.
                    {kB, "PRCD", "10", "EUR", "CRDT", "2024-01-05", "7", "b.sta"},
                    {kB, "CLBD", "20", "EUR", "CRDT", "2024-01-06", "7", "b.sta"},
                    {kB, "PRCD", "20", "EUR", "CRDT", "2024-01-06", "7", "b.sta"},
                    {kB, "CLBD", "5", "EUR", "DBIT", "2024-01-07", "7", "b.sta"},
                    {kB, "PRCD", "5", "EUR", "DBIT", "2024-01-08", "8", "b.sta"},
                });
    db.Summarize();
    // Files are numbered from 000, and the last part of each fact equals the file's rows above: 4,
    // 3 and 2.
    db.Fact("FileCount", "3");
    db.Fact("FILE000", "a.xml|CAMT.053|4");
    db.Fact("FILE001", "b.sta|MT940|3");
    db.Fact("FILE002", "c.cod|CODA|2");
}

// A fresh data folder with the statement database above.
class AnalysisTest : public ::testing::Test
{
  protected:
    // The resets clear static values left by an earlier test in the same process. folder_ must be
    // set before dataFile() is called, because the path is built from it.
    void SetUp() override
    {
        DECLenFUNCT::ResetToInitialValues();
        CAMTMT940::ResetToInitialValues();
        folder_ = testsupport::UseFreshDataFolder(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        buildStatementDatabase(dataFile());
    }
    void TearDown() override
    {
        DECLenFUNCT::ResetToInitialValues();
        CAMTMT940::ResetToInitialValues();
    }
    std::filesystem::path dataFile() const { return folder_ / "data.sqlite"; }
    std::filesystem::path folder_;
};

// A filter is an account condition, a bar and a date condition; the bar stays when there is no
// date part.
inline const std::string kFilterA = "StmtIBAN IN ('" + kA + "')|";
inline const std::string kFilterAB =
    "StmtIBAN IN ('" + kA + "','" + kB + "')|(BookgDt BETWEEN '2024-01-01' AND '2024-01-05')";

} // namespace analysistest
