#include "filters/FilterQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>

#include "analysis/ResultCommands.h"
#include "filters/PivotDataset.h"
#include "filters/PivotFixture.h"

namespace {

using namespace filtertest;
using Status = FilterQueryResult::Status;
namespace fs = std::filesystem;

class FilterQueryTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir_ = testsupport::UseFreshDataFolder(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        buildPivotSet(data());
        buildOracleCopy(data(), oracle());
    }
    fs::path data() const { return dir_ / "data.sqlite"; }
    fs::path oracle() const { return dir_ / "oracle.sqlite"; }

    FilterQueryResult run(const FilterQueryInput &in)
    {
        Progress p;
        FilterQueryResult r = FilterQuery::Uitvoeren(data(), in, p);
        if (r.status == Status::Done) {
            EXPECT_EQ(p.begun, 1);
            // A list and a pivot are read in one pass: the total is known only at the end.
            EXPECT_EQ(p.total, FilterQueryProgress::kUnknownTotal);
            EXPECT_EQ(p.count, r.data->rowcount);
        }
        return r;
    }
    static FilterQueryInput list(std::vector<std::string> fields,
                                 std::vector<std::string> veld = {},
                                 std::vector<std::string> op = {},
                                 std::vector<std::string> waarde = {})
    {
        FilterQueryInput in;
        in.table = "Transactions";
        in.fields = std::move(fields);
        in.veld = std::move(veld);
        in.op = std::move(op);
        in.waarde = std::move(waarde);
        return in;
    }
    static FilterQueryInput pivot(const std::string &row, const std::string &col,
                                  const std::string &val, const std::string &operation)
    {
        FilterQueryInput in;
        in.table = "Transactions";
        in.pivot = true;
        in.rowField = row;
        in.colField = col;
        in.valueField = val;
        in.operation = operation;
        return in;
    }
    bool balansenStands()
    {
        platform::Database db(data());
        return db.Connect() && db.ColumnNames("Balansen").size() == 9;
    }
    fs::path dir_;
};

// The condition as the literal SQL of its operator, quotes doubled.
std::string literalCondition(const std::string &field, const std::string &op, const std::string &v)
{
    const std::string e = FilterQuery::escapeSQL(v);
    if (op == "gelijk aan")
        return field + " IN (" + FilterQuery::splitwaarde(e) + ")";
    if (op == "ongelijk aan")
        return field + " NOT IN (" + FilterQuery::splitwaarde(e) + ")";
    if (op == "bevat")
        return field + " LIKE '%" + e + "%'";
    if (op == "bevat niet")
        return field + " NOT LIKE '%" + e + "%'";
    if (op == "groter dan")
        return field + " > '" + e + "'";
    return field + " < '" + e + "'";
}

const char *const kOperators[] = {"gelijk aan",  "ongelijk aan", "groter dan",
                                  "kleiner dan", "bevat",        "bevat niet"};

TEST_F(FilterQueryTest, EveryOperatorMatchesItsLiteralSqlWithNullAsEmptyText)
{
    struct Case
    {
        const char *field;
        const char *value;
    };
    const Case cases[] = {
        {"StmtCcy", "EUR"},
        {"StmtCcy", "eur"},
        {"PartyNm", "O'Brien"},
        {"PartyNm", "%"},
        {"PartyNm", "_"},
        {"PartyNm", "a_b"},
        {"StmtCcy", "EUR|USD"},
        {"StmtCcy", "EUR|"},
        {"StmtCcy", ""},
        {"StmtId", "10"},
        {"PartyNm", "Jansen|O'Brien"},
        {"BookgDt", "2024-01-05"},
    };
    for (const char *op : kOperators)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.field) + " " + op + " {" + c.value + "}");
            FilterQueryResult r =
                run(list({"BookgDt", "StmtCcy", "PartyNm"}, {c.field}, {op}, {c.value}));
            ASSERT_EQ(r.status, Status::Done) << r.message;
            const Table expected =
                select(oracle(), "SELECT BookgDt, StmtCcy, PartyNm FROM Transactions WHERE " +
                                     literalCondition(c.field, op, c.value));
            EXPECT_EQ(rowsOf(*r.data), expected);
        }
}

TEST_F(FilterQueryTest, ConditionsJoinWithAndAndNoneMeansEveryRow)
{
    FilterQueryResult all = run(list({"BookgDt"}));
    ASSERT_EQ(all.status, Status::Done);
    EXPECT_EQ(all.data->rowcount, 11);
    FilterQueryResult two = run(
        list({"BookgDt"}, {"StmtCcy", "PartyNm"}, {"gelijk aan", "bevat niet"}, {"EUR|USD", "j"}));
    ASSERT_EQ(two.status, Status::Done);
    EXPECT_EQ(rowsOf(*two.data),
              select(oracle(), "SELECT BookgDt FROM Transactions WHERE StmtCcy IN ('EUR', 'USD') "
                               "AND PartyNm NOT LIKE '%j%'"));
}

TEST_F(FilterQueryTest, AmountsCompareAsNumbersAndAnEmptyAmountAsEmptyText)
{
    auto amounts = [&](const std::string &op, const std::string &value) {
        FilterQueryResult r = run(list({"Amt"}, {"Amt"}, {op}, {value}));
        EXPECT_EQ(r.status, Status::Done) << r.message;
        std::vector<std::string> v;
        for (auto &row : rowsOf(*r.data))
            v.push_back(row[0]);
        return v;
    };
    // Text order would put 10, 100 and 12.5 below 9.
    EXPECT_EQ(amounts("groter dan", "9"),
              (std::vector<std::string>{"10.0", "20.5", "100.0", "12.5"}));
    // "" sorts below every other text, so an empty amount is below 9.
    EXPECT_EQ(amounts("kleiner dan", "9"),
              (std::vector<std::string>{"5.0", "7.0", "1.25", "-3.0", "", "", "0.1"}));
    EXPECT_EQ(amounts("gelijk aan", "100|12.5"), (std::vector<std::string>{"100.0", "12.5"}));
    EXPECT_EQ(amounts("gelijk aan", ""), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(amounts("ongelijk aan", "100|12.5").size(), 9u);
}

TEST_F(FilterQueryTest, ShownColumnsKeepTheirOrderAndTypeCodes)
{
    FilterQueryResult r = run(list({"amt", "AmtDtlsAmt", "CreDtTm", "BookgDt", "ValDt",
                                    "StmtCreDtTm", "InstdAmt", "PartyNm"}));
    ASSERT_EQ(r.status, Status::Done);
    EXPECT_EQ(r.data->sHead,
              (std::vector<std::string>{"Amt", "AmtDtlsAmt", "CreDtTm", "BookgDt", "ValDt",
                                        "StmtCreDtTm", "InstdAmt", "PartyNm"}));
    EXPECT_EQ(r.data->stype, (std::vector<int64_t>{2, 2, 3, 3, 3, 4, 4, 4}));
    FilterQueryInput balances = list({"Dt", "Amt"});
    balances.table = "Balansen";
    r = run(balances);
    ASSERT_EQ(r.status, Status::Done);
    EXPECT_EQ(r.data->stype, (std::vector<int64_t>{4, 2}));
    EXPECT_EQ(rowsOf(*r.data), (Table{{"2024-01-01", "100.0"}, {"2024-01-31", "50.5"}}));
}

// The pivot's value list of the oracle: the values bubble-sorted by their
// blank-padded keys, compared ignoring case.
std::vector<std::string> oracleValues(const fs::path &oracle, const std::string &col)
{
    std::vector<std::string> values;
    for (auto &row : select(oracle, "SELECT DISTINCT " + col + " FROM Transactions"))
        values.push_back(row[0]);
    size_t longest = 0;
    for (auto &v : values)
        longest = std::max(longest, v.size());
    std::vector<std::string> keys;
    for (auto &v : values)
        keys.push_back(std::string(longest - v.size(), ' ') + v);
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t j = 0; j + 1 < keys.size(); ++j)
            if (platform::CompareCI(keys[j], keys[j + 1]) > 0) {
                std::swap(keys[j], keys[j + 1]);
                std::swap(values[j], values[j + 1]);
                swapped = true;
            }
    }
    return values;
}

// The one CASE per value and row, each cell over its own rows only where it
// is not a sum or a count.
std::string oracleSql(const fs::path &oracle, const std::string &row, const std::string &col,
                      const std::string &val, const std::string &operation,
                      const std::string &where)
{
    std::string sql = "SELECT " + row;
    const std::string op = platform::Lowercase(operation);
    for (const std::string &v : oracleValues(oracle, col)) {
        std::string alias = FilterQuery::sColnaam(v);
        if (alias.empty())
            alias = "LEEG";
        const std::string when =
            " (CASE WHEN " + col + " = '" + FilterQuery::escapeSQL(v) + "' THEN ";
        if (op == "som")
            sql += ", SUM" + when + val + " ELSE 0 END)";
        else if (op == "aantal")
            sql += ", SUM" + when + "1 ELSE 0 END)";
        else
            sql += std::string(", ") +
                   (op == "gemiddeld" ? "AVG"
                    : op == "laagste" ? "MIN"
                                      : "MAX") +
                   when + val + " END)";
        sql += " AS \"" + alias + "\"";
    }
    return sql + " FROM Transactions" + where + " GROUP BY " + row;
}

TEST_F(FilterQueryTest, EveryPivotOperationMatchesTheCaseForm)
{
    struct Case
    {
        const char *col;
        const char *where;
        const char *veld;
        const char *op;
        const char *waarde;
    };
    const Case cases[] = {
        {"StmtCcy", "", nullptr, nullptr, nullptr},
        {"PartyNm", "", nullptr, nullptr, nullptr},
        {"StmtId", "", nullptr, nullptr, nullptr},
        // Values that the condition removes keep their columns.
        {"StmtCcy", " WHERE CdtDbtInd IN ('CRDT')", "CdtDbtInd", "gelijk aan", "CRDT"},
        {"StmtId", " WHERE StmtCcy NOT IN ('EUR')", "StmtCcy", "ongelijk aan", "EUR"},
    };
    for (const char *operation : {"Som", "Aantal", "Gemiddeld", "Laagste", "Hoogste"})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(operation) + " of Amt by StmtIBAN x " + c.col + c.where);
            FilterQueryInput in = pivot("StmtIBAN", c.col, "Amt", operation);
            if (c.veld) {
                in.veld = {c.veld};
                in.op = {c.op};
                in.waarde = {c.waarde};
            }
            FilterQueryResult r = run(in);
            ASSERT_EQ(r.status, Status::Done) << r.message;
            std::vector<std::string> heads;
            const Table expected =
                select(oracle(), oracleSql(oracle(), "StmtIBAN", c.col, "Amt", operation, c.where),
                       &heads);
            EXPECT_EQ(r.data->sHead, heads);
            EXPECT_EQ(rowsOf(*r.data), expected);
            const int64_t cellType = std::string(operation) == "Aantal" ? 5 : 2;
            EXPECT_EQ(r.data->stype.front(), 1);
            EXPECT_EQ(r.data->stype.back(), cellType);
        }
}

TEST_F(FilterQueryTest, PivotColumnsGoShortBeforeLongAndNullJoinsTheEmptyText)
{
    FilterQueryResult r = run(pivot("StmtIBAN", "StmtId", "Amt", "Aantal"));
    ASSERT_EQ(r.status, Status::Done);
    EXPECT_EQ(r.data->sHead, (std::vector<std::string>{"StmtIBAN", "LEEG", "9", "10", "100"}));
    // E's one row has a NULL id and counts under LEEG.
    EXPECT_EQ(rowsOf(*r.data).back(), (std::vector<std::string>{"E", "1", "0", "0", "0"}));

    r = run(pivot("StmtIBAN", "PartyNm", "Amt", "Som"));
    ASSERT_EQ(r.status, Status::Done);
    EXPECT_EQ(r.data->sHead, (std::vector<std::string>{"StmtIBAN", "LEEG", "b", "A1", "aa", "A1",
                                                       "ab", "100", "Jansen", "OBrien"}));
    // C's only row has no amount: its sum stays empty; E's NULL name and
    // amount leave LEEG empty, its other cells 0.
    const Table rows = rowsOf(*r.data);
    EXPECT_EQ(rows[2][8], "");
    EXPECT_EQ(rows[2][1], "0");
    EXPECT_EQ(rows[4][0], "E");
    EXPECT_EQ(rows[4][1], "");
    EXPECT_EQ(rows[4][2], "0");

    r = run(pivot("StmtIBAN", "StmtCcy", "Amt", "Laagste"));
    ASSERT_EQ(r.status, Status::Done);
    // A cell takes only its own rows: no 0 from the others, nothing without rows.
    EXPECT_EQ(rowsOf(*r.data)[0], (std::vector<std::string>{"A", "5.0", "10.0", "20.5"}));
    EXPECT_EQ(rowsOf(*r.data)[3], (std::vector<std::string>{"D", "", "0.1", ""}));
}

TEST_F(FilterQueryTest, AnUnknownOperationGivesTheRowFieldAlone)
{
    FilterQueryResult r = run(pivot("StmtIBAN", "StmtCcy", "", "Mediaan"));
    ASSERT_EQ(r.status, Status::Done);
    EXPECT_EQ(r.data->sHead, std::vector<std::string>{"StmtIBAN"});
    EXPECT_EQ(rowsOf(*r.data), (Table{{"A"}, {"B"}, {"C"}, {"D"}, {"E"}}));
}

TEST_F(FilterQueryTest, MoreThan255ColumnValuesKeepTheFirst255InOrderAndSaySo)
{
    testsupport::StatementDbBuilder db(data());
    testsupport::Rows rows;
    for (int i = 299; i >= 0; --i)
        rows.push_back({"NL01", "r" + std::to_string(i), "1"});
    db.Transactions({"StmtIBAN", "NtryRef", "Amt"}, rows);
    FilterQueryResult r = run(pivot("StmtIBAN", "NtryRef", "Amt", "Som"));
    ASSERT_EQ(r.status, Status::Done);
    ASSERT_EQ(r.data->colcount, 256);
    EXPECT_EQ(r.data->sHead[1], "r0");
    EXPECT_EQ(r.data->sHead[10], "r9");
    EXPECT_EQ(r.data->sHead[11], "r10");
    EXPECT_EQ(r.data->sHead[255], "r254");
    EXPECT_NE(r.notice.find("45"), std::string::npos) << r.notice;
    EXPECT_NE(r.notice.find("255"), std::string::npos) << r.notice;
    EXPECT_EQ(run(pivot("StmtIBAN", "StmtCcy", "Amt", "Som")).notice, "");
}

TEST_F(FilterQueryTest, HostileNamesAreRefusedAndHostileValuesAreInert)
{
    const std::string drop = "Amt; DROP TABLE Balansen";
    const std::string value = "'); DROP TABLE Balansen;--";
    struct Case
    {
        FilterQueryInput in;
        Status status;
    };
    std::vector<Case> cases = {
        {list({drop}), Status::Refused},
        {list({"Amt"}, {drop}, {"gelijk aan"}, {"x"}), Status::Refused},
        {list({"Amt"}, {"Amt"}, {"gelijk aan; DROP TABLE Balansen"}, {"x"}), Status::Refused},
        {pivot(drop, "StmtCcy", "Amt", "Som"), Status::Refused},
        {pivot("StmtIBAN", drop, "Amt", "Som"), Status::Refused},
        {pivot("StmtIBAN", "StmtCcy", drop, "Som"), Status::Refused},
        {pivot("StmtIBAN", "StmtCcy", "", "Som"), Status::Refused},
    };
    FilterQueryInput table = list({"Amt"});
    table.table = "Balansen; DROP TABLE Balansen";
    cases.push_back({table, Status::Refused});
    for (const char *op : kOperators)
        cases.push_back({list({"Amt"}, {"PartyNm"}, {op}, {value}), Status::Done});
    for (const Case &c : cases) {
        FilterQueryResult r = run(c.in);
        EXPECT_EQ(r.status, c.status) << r.message;
        if (c.status == Status::Refused) {
            EXPECT_FALSE(r.message.empty());
        }
        EXPECT_TRUE(balansenStands());
    }
    EXPECT_NE(run(list({drop})).message.find(drop), std::string::npos);
    EXPECT_TRUE(FilterQuery::DistinctValues(data(), "Transactions", drop, 30000).empty());
    EXPECT_TRUE(balansenStands());
}

TEST_F(FilterQueryTest, ThirtyThousandValuesGoThroughATemporaryTable)
{
    std::string many;
    for (int i = 0; i < 29998; ++i)
        many += "v" + std::to_string(i) + "|";
    const std::string names = many + "Jansen|O'Brien";
    FilterQueryResult r = run(list({"BookgDt"}, {"PartyNm"}, {"gelijk aan"}, {names}));
    ASSERT_EQ(r.status, Status::Done) << r.message;
    EXPECT_EQ(rowsOf(*r.data), (Table{{"2024-01-01"}, {"2024-01-02"}, {"2024-01-09"}}));
    r = run(list({"BookgDt"}, {"PartyNm"}, {"ongelijk aan"}, {names}));
    ASSERT_EQ(r.status, Status::Done) << r.message;
    // The row without a name stays: it is "", which the list lacks.
    EXPECT_EQ(r.data->rowcount, 8);
    r = run(list({"Amt"}, {"Amt"}, {"gelijk aan"}, {many + "100|12.5|"}));
    ASSERT_EQ(r.status, Status::Done) << r.message;
    EXPECT_EQ(rowsOf(*r.data), (Table{{"100.0"}, {"12.5"}, {""}, {""}}));
}

TEST_F(FilterQueryTest, AQueryTheDatabaseRefusesReportsItsMessage)
{
    testsupport::StatementDbBuilder db(data());
    db.Transactions({"StmtIBAN", "StmtCcy", "NTRYcount"},
                    {{"A", "EUR", "9223372036854775807"}, {"A", "EUR", "9223372036854775807"}});
    FilterQueryResult r = run(pivot("StmtIBAN", "StmtCcy", "NTRYcount", "Som"));
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_FALSE(r.data);
    EXPECT_NE(r.message.find("integer overflow"), std::string::npos) << r.message;
}

TEST_F(FilterQueryTest, NothingRunsWithoutADatabaseOrTable)
{
    Progress p;
    EXPECT_EQ(FilterQuery::Uitvoeren(dir_ / "missing.sqlite", list({"Amt"}), p).status,
              Status::NoData);
    FilterQueryInput none = list({"Amt"});
    none.table.clear();
    FilterQueryResult r = run(none);
    EXPECT_EQ(r.status, Status::Refused);
    EXPECT_FALSE(fs::exists(dir_ / "missing.sqlite"));
    EXPECT_EQ(run(list({})).status, Status::Refused);
}

TEST_F(FilterQueryTest, TheChooserListsDistinctValuesNullFirstAsOneEmptyText)
{
    EXPECT_EQ(FilterQuery::DistinctValues(data(), "Transactions", "stmtccy", 30000),
              (std::vector<std::string>{"", "EUR", "USD"}));
    EXPECT_EQ(FilterQuery::DistinctValues(data(), "Transactions", "StmtId", 2),
              (std::vector<std::string>{"", "10"}));
    EXPECT_TRUE(FilterQuery::DistinctValues(data(), "", "StmtId", 10).empty());
}

TEST_F(FilterQueryTest, TextHelpers)
{
    EXPECT_EQ(FilterQuery::escapeSQL("O'Brien''"), "O''Brien''''");
    EXPECT_EQ(FilterQuery::splitwaarde("EUR|USD"), "'EUR', 'USD'");
    EXPECT_EQ(FilterQuery::splitwaarde(" a |"), "' a ', ''");
    EXPECT_EQ(FilterQuery::sColnaam("12.5 A-1 é_x"), "125 A1 x");
    EXPECT_EQ(FilterQuery::Repeat(" ", 3), "   ");
    EXPECT_EQ(FilterQuery::Repeat(" ", -1), "");
    std::vector<std::string> v = {"aa", "b", "100", "10", "9", "B", "Aa"};
    FilterQuery::SortPivotValues(v);
    EXPECT_EQ(v, (std::vector<std::string>{"9", "b", "B", "10", "aa", "Aa", "100"}));
}

TEST(PivotOrder, ComparingWithoutPaddingIsComparingThePaddedKeysForEveryCodePoint)
{
    // The plain form: both keys padded with blanks to the longer one.
    auto padded = [](const std::string &a, const std::string &b) {
        const int64_t la = platform::Len(a), lb = platform::Len(b), n = std::max(la, lb);
        const int c = platform::CompareCI(std::string(size_t(n - la), ' ') + a,
                                          std::string(size_t(n - lb), ' ') + b);
        return c < 0 ? -1 : c > 0;
    };
    auto fast = [](const std::string &a, const std::string &b) {
        const int c = FilterQuery::ComparePivotValues(a, platform::Len(a), b, platform::Len(b));
        return c < 0 ? -1 : c > 0;
    };
    const std::vector<std::string> others = {"", " ", "a", "  B", "\t1"};
    for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        std::string one;
        platform::AppendUTF8(one, cp);
        for (const std::string &o : others) {
            ASSERT_EQ(fast(one, o), padded(one, o)) << "U+" << std::hex << cp << " / " << o;
            ASSERT_EQ(fast(o, one), padded(o, one)) << "U+" << std::hex << cp << " / " << o;
        }
    }
}

TEST_F(FilterQueryTest, ThePivotKeepsThe255FirstInColumnOrderOfAllItsValues)
{
    // Values of every length, blanks in front, letters of either case and
    // beyond ASCII, more than a pivot shows, in no order.
    testsupport::StatementDbBuilder db(data());
    testsupport::Rows rows;
    std::mt19937 rng(255);
    const std::string letters[] = {"a", "B", " ", "9", "\xC3\xA9", "\xC3\x89", "z", "0"};
    for (int i = 0; i < 900; ++i) {
        std::string v;
        for (size_t n = 1 + rng() % 5; n > 0; --n)
            v += letters[rng() % std::size(letters)];
        rows.push_back({"NL01", v, "1"});
    }
    db.Transactions({"StmtIBAN", "NtryRef", "Amt"}, rows);
    // The whole list sorted, in the order the database gives the values.
    std::vector<std::string> all;
    {
        platform::Statement st =
            db.Db().Prepare("SELECT DISTINCT IFNULL(\"NtryRef\", '') FROM \"Transactions\"");
        while (st.Step())
            all.push_back(st.ColumnText(0));
    }
    ASSERT_GT(all.size(), 300u);
    FilterQuery::SortPivotValues(all);
    FilterQueryResult r = run(pivot("StmtIBAN", "NtryRef", "Amt", "Aantal"));
    ASSERT_EQ(r.status, Status::Done);
    ASSERT_EQ(r.data->colcount, 256);
    platform::Statement count =
        db.Db().Prepare("SELECT COUNT(*) FROM Transactions WHERE IFNULL(NtryRef, '') = ?");
    ASSERT_EQ(r.data->rowcount, 1);
    for (size_t i = 0; i < 255; ++i) {
        const std::string alias = FilterQuery::sColnaam(all[i]);
        EXPECT_EQ(r.data->sHead[i + 1], alias.empty() ? "LEEG" : alias) << i;
        // Each shown column counts its own rows, the rows left out no column's.
        count.Reset();
        count.Bind(1, std::string_view(all[i]));
        ASSERT_TRUE(count.Step());
        EXPECT_EQ(r.data->GetCell(1, int64_t(i) + 2), count.ColumnText(0)) << i;
    }
}

// A pivot of many rows by 255 columns with few groups a row holds its groups,
// not rows times columns, and every way of reading it gives the same cells:
// the cell by cell look-up, the row visit, the copy that holds them all and a
// filtered table; the sums add up to the table's own sum.
TEST_F(FilterQueryTest, AManyRowPivotHoldsItsGroupsAndReadsAlikeEveryWay)
{
    testsupport::StatementDbBuilder db(data());
    testsupport::Rows rows;
    const int kEntries = 4000, kRows = 2000, kColumns = 255;
    for (int i = 0; i < kEntries; ++i) {
        char row[16], col[16];
        std::snprintf(row, sizeof row, "R%04d", i % kRows);
        std::snprintf(col, sizeof col, "C%03d", i % kColumns);
        rows.push_back({row, col, i % 11 == 0 ? testsupport::Cell() : std::to_string(i % 7 - 3)});
    }
    db.Transactions({"PartyNm", "StmtId", "Amt"}, rows);
    for (const char *operation : {"Som", "Aantal", "Gemiddeld", "Hoogste"}) {
        SCOPED_TRACE(operation);
        FilterQueryResult r = run(pivot("PartyNm", "StmtId", "Amt", operation));
        ASSERT_EQ(r.status, Status::Done);
        const Dataset &ds = *r.data;
        ASSERT_EQ(ds.rowcount, kRows);
        ASSERT_EQ(ds.colcount, kColumns + 1);
        EXPECT_TRUE(ds.Lazy());
        EXPECT_TRUE(ds.sData.empty());
        const auto *held = dynamic_cast<const PivotDataset *>(&ds);
        ASSERT_NE(held, nullptr);
        EXPECT_LE(held->HeldCells(), kEntries) << "one cell at most a group";

        const Table visited = rowsOf(ds);
        ASSERT_EQ(visited.size(), size_t(kRows));
        const DatasetRef copy = ds.ReadAll();
        ASSERT_TRUE(copy);
        ASSERT_EQ(copy->sData.size(), size_t(kRows) * size_t(kColumns + 1));
        int64_t cents = 0, cellsChecked = 0;
        for (int64_t row = 0; row < kRows; ++row)
            for (int64_t col = 0; col <= kColumns; ++col) {
                const std::string &v = visited[size_t(row)][size_t(col)];
                ASSERT_EQ(ds.Cell(row, col), v) << row << "," << col;
                ASSERT_EQ(ds.GetCell(row + 1, col + 1), v);
                ASSERT_EQ(copy->sData[size_t(row * (kColumns + 1) + col)], v);
                if (col > 0)
                    cents += std::llround(platform::Val(v) * 100);
                ++cellsChecked;
            }
        EXPECT_EQ(cellsChecked, int64_t(kRows) * (kColumns + 1));
        EXPECT_EQ(ds.Cell(kRows, 0), "");
        EXPECT_THROW(ds.GetCell(kRows + 1, 1), platform::OutOfBoundsException);
        const std::string aggregate = std::string(operation) == "Som" ? "SUM(Amt)" : "COUNT(*)";
        if (std::string(operation) == "Som" || std::string(operation) == "Aantal") {
            const Table total = select(data(), "SELECT " + aggregate + " FROM Transactions");
            EXPECT_EQ(cents, std::llround(platform::Val(total[0][0]) * 100));
        }

        // The rows whose name ends in 7, as a table of their own.
        const DatasetRef some =
            ds.Filtered([](const std::string *cells) { return cells[0].back() == '7'; });
        Table expected;
        for (const auto &row : visited)
            if (row[0].back() == '7')
                expected.push_back(row);
        EXPECT_TRUE(some->Lazy());
        EXPECT_EQ(some->rowcount, int64_t(expected.size()));
        EXPECT_EQ(rowsOf(*some), expected);
        for (int64_t row = 0; row < some->rowcount; ++row)
            ASSERT_EQ(some->Cell(row, 3), expected[size_t(row)][3]);
    }
}

// A pivot ordered on any of its columns, either way, gives the rows its copy
// that holds every cell gives, and stays a table of groups.
TEST_F(FilterQueryTest, APivotSortsAsItsHeldCopyOnEveryColumn)
{
    testsupport::StatementDbBuilder db(data());
    testsupport::Rows rows;
    for (int i = 0; i < 600; ++i) {
        char row[16], col[16];
        std::snprintf(row, sizeof row, "%s%03d", i % 3 ? "r" : "R", (i * 37) % 200);
        std::snprintf(col, sizeof col, "C%d", i % 5);
        rows.push_back({row, col, i % 13 == 0 ? testsupport::Cell() : std::to_string(i % 9 - 4)});
    }
    db.Transactions({"PartyNm", "StmtId", "Amt"}, rows);
    for (const char *operation : {"Som", "Hoogste"}) {
        SCOPED_TRACE(operation);
        FilterQueryResult r = run(pivot("PartyNm", "StmtId", "Amt", operation));
        ASSERT_EQ(r.status, Status::Done);
        const Dataset &ds = *r.data;
        ASSERT_TRUE(dynamic_cast<const PivotDataset *>(&ds));
        ASSERT_GT(ds.rowcount, 100);
        const DatasetRef held = ds.ReadAll();
        ASSERT_TRUE(held);
        for (int64_t column = 0; column < ds.colcount; ++column)
            for (bool descending : {false, true}) {
                SCOPED_TRACE(std::to_string(column) + (descending ? " descending" : ""));
                const DatasetRef sorted = ResultCommands::Sorted(ds, column, descending);
                const DatasetRef expected = ResultCommands::Sorted(*held, column, descending);
                ASSERT_TRUE(sorted && expected);
                EXPECT_TRUE(dynamic_cast<const PivotDataset *>(sorted.get()));
                EXPECT_EQ(sorted->rowcount, ds.rowcount);
                EXPECT_EQ(sorted->sHead, ds.sHead);
                EXPECT_EQ(rowsOf(*sorted), rowsOf(*expected));
            }
    }
}

TEST_F(FilterQueryTest, AStopIsSeenAtTheNextCheckOfAPivot)
{
    // Counts the checks of a whole run, then stops at each of several.
    class Stopping : public Progress
    {
      public:
        bool StopRequested() const override
        {
            ++checks;
            if (stopAt >= 0 && checks > stopAt)
                ++afterStop;
            return stopAt >= 0 && checks > stopAt;
        }
        int64_t stopAt = -1;
        mutable int64_t checks = 0, afterStop = 0;
    };
    const FilterQueryInput in = pivot("StmtIBAN", "PartyNm", "Amt", "Som");
    Stopping whole;
    ASSERT_EQ(FilterQuery::Uitvoeren(data(), in, whole).status, Status::Done);
    ASSERT_GT(whole.checks, 10);
    for (int64_t k : {int64_t(0), int64_t(1), whole.checks / 2, whole.checks - 1}) {
        SCOPED_TRACE(k);
        Stopping p;
        p.stopAt = k;
        FilterQueryResult r = FilterQuery::Uitvoeren(data(), in, p);
        EXPECT_EQ(r.status, Status::Cancelled);
        EXPECT_FALSE(r.data);
        // The check that sees the stop ends the run; the last answer is the end's own.
        EXPECT_LE(p.afterStop, 2);
    }
}

TEST_F(FilterQueryTest, AStopEndsALongQueryAtOnceWithNothingToShow)
{
    {
        platform::Database db(data());
        ASSERT_TRUE(db.Connect());
        ASSERT_TRUE(db.Execute(
            "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1500000) "
            "INSERT INTO Transactions (StmtIBAN, PartyNm, Amt) "
            "SELECT 'NL' || (x % 97), 'P' || (x % 1999), x * 0.01 FROM n"));
    }
    for (FilterQueryInput in : {pivot("PartyNm", "StmtIBAN", "Amt", "Som"),
                                list({"PartyNm"}, {"Amt"}, {"groter dan"}, {"0"})}) {
        // Counts the checks that see the stop.
        class Watched : public Progress
        {
          public:
            bool StopRequested() const override
            {
                const bool stopped = Progress::StopRequested();
                if (stopped)
                    ++afterStop;
                return stopped;
            }
            mutable std::atomic<int64_t> afterStop{0};
        } p;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            p.stop = true;
        });
        FilterQueryResult r = FilterQuery::Uitvoeren(data(), in, p);
        stopper.join();
        EXPECT_EQ(r.status, Status::Cancelled);
        EXPECT_FALSE(r.data);
        // At once: the query ends at the first check that sees the stop (the
        // last answer is the end's own), not at the end of its statement.
        EXPECT_GE(p.afterStop, 1);
        EXPECT_LE(p.afterStop, 2);
    }
}

} // namespace
