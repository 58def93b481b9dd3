#pragma once
// The statement database of the smart-filter tests: currencies EUR, USD,
// NULL and "", amounts of both signs and NULL, statement ids 9, 10 and 100,
// names b and aa, A-1 and A1, O'Brien, "100%" and "a_b". Its oracle copy
// holds "" where a text column holds NULL, so the plain SQL of a condition
// or a pivot cell, run there, gives what NULL-as-empty-text means.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "filters/FilterQuery.h"
#include "platform/db.h"
#include "platform/text.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "support/DataFolder.h"
#include "support/StatementDbBuilder.h"

namespace filtertest {

using Table = std::vector<std::vector<std::string>>;

inline Table rowsOf(const Dataset &ds)
{
    Table t;
    ds.VisitRows(0, ds.rowcount, [&](int64_t, const std::string *cells) {
        t.emplace_back(cells, cells + ds.colcount);
        return true;
    });
    return t;
}

inline void buildPivotSet(const std::filesystem::path &file)
{
    using testsupport::Cell;
    const Cell null;
    testsupport::StatementDbBuilder db(file);
    db.Transactions(
        {"StmtIBAN", "StmtCcy", "Amt", "CdtDbtInd", "PartyNm", "StmtId", "BookgDt", "AmtDtlsAmt"},
        {
            {"A", "EUR", "10", "CRDT", "Jansen", "9", "2024-01-01", null},
            {"A", "USD", "20.5", "DBIT", "O'Brien", "10", "2024-01-02", null},
            {"A", null, "5", "CRDT", "b", "100", "2024-01-03", null},
            {"A", "", "7", "DBIT", "aa", "9", "2024-01-04", null},
            {"B", "EUR", "1.25", "CRDT", "A-1", "10", "2024-01-05", null},
            {"B", "EUR", "100", "DBIT", "A1", "100", "2024-01-06", "2.5"},
            {"B", "USD", "-3", "CRDT", "100%", "9", "2024-01-07", null},
            {"B", null, "12.5", "DBIT", "a_b", "10", "2024-01-08", null},
            {"C", "USD", null, "CRDT", "Jansen", "9", "2024-01-09", null},
            {"E", null, null, "DBIT", null, null, "2024-01-10", null},
            {"D", "EUR", "0.1", "CRDT", "", "10", "2024-01-11", null},
        });
    db.Balances({"StmtIBAN", "Tp", "Amt", "Ccy", "CdtDbtInd", "Dt", "StmtId"},
                {{"A", "PRCD", "100", "EUR", "CRDT", "2024-01-01", "9"},
                 {"A", "CLBD", "50.5", "EUR", "DBIT", "2024-01-31", "9"}});
    db.Summarize();
}

// A copy of file with every NULL of a TEXT column made "".
inline void buildOracleCopy(const std::filesystem::path &from, const std::filesystem::path &to)
{
    std::filesystem::remove(to);
    std::filesystem::copy_file(from, to);
    platform::Database db(to);
    ASSERT_TRUE(db.Connect());
    for (const char *table : {"Transactions", "Balansen"}) {
        platform::RecordSet rs = db.Select(std::string("PRAGMA table_info(") + table + ")");
        for (; !rs.AtEnd(); rs.MoveNext())
            if (platform::EqualsCI(rs.Field("type"), "TEXT")) {
                const std::string c = platform::QuoteIdentifier(rs.Field("name"));
                ASSERT_TRUE(db.Execute(std::string("UPDATE ") + table + " SET " + c +
                                       " = '' WHERE " + c + " IS NULL"));
            }
    }
}

inline Table select(const std::filesystem::path &file, const std::string &sql,
                    std::vector<std::string> *heads = nullptr)
{
    platform::Database db(file);
    EXPECT_TRUE(db.Connect());
    platform::RecordSet rs = db.Select(sql);
    EXPECT_FALSE(db.Error()) << sql << ": " << db.ErrorMessage();
    if (heads)
        for (int i = 1; i <= rs.FieldCount(); ++i)
            heads->push_back(rs.ColumnName(i));
    Table t;
    for (; !rs.AtEnd(); rs.MoveNext()) {
        std::vector<std::string> row;
        for (int i = 1; i <= rs.FieldCount(); ++i)
            row.push_back(rs.IdxField(i));
        t.push_back(row);
    }
    return t;
}

// The task protocol, recorded.
class Progress : public FilterQueryProgress
{
  public:
    void BeginCount(int64_t t) override
    {
        total = t;
        count = 0;
        ++begun;
    }
    void CountOne() override { ++count; }
    bool StopRequested() const override { return stop.load(); }
    int64_t total = -1;
    int64_t count = 0;
    int begun = 0;
    std::atomic<bool> stop{false};
};

} // namespace filtertest
