// The checks every statement export runs per value, against the plain forms
// they stand for: the fault of a stored amount in SQL, the year of a date,
// the length of an MT940 amount.
#include "writers/ExportChecks.h"
#include "platform/db.h"
#include "statements/Money.h"
#include "support/TestEnv.h"
#include "writers/MT940Lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace writers;
namespace fs = std::filesystem;

namespace {

// A database file of that name that does not exist yet.
fs::path freshFile(const std::string &name)
{
    // The folder is shared by the tests of this file, so each passes its own file name. Removing a
    // file that is not there is no error for std::filesystem, while a file left by an earlier run
    // would make CREATE TABLE fail.
    const fs::path dir = testsupport::home() / "export-checks";
    fs::create_directories(dir);
    fs::remove(dir / name);
    return dir / name;
}

// The fault of an amount as one CASE, every test in turn.
std::string plainFaultSql(const std::string &amount, bool nullIsZero)
{
    // The brackets keep a compound expression, such as the CASE that chooses an amount, whole
    // inside each comparison and cast.
    const std::string a = "(" + amount + ")";
    // The order of the tests matters. NULL comes first because comparing it yields NULL, and the
    // type comes before the range because SQLite sorts text and blobs above every number: 'abc'
    // must give "nabc", not "gabc". The value follows the mark, so -1 gives "--1" and
    // 10000000000000 gives "g10000000000000".
    return "CASE WHEN " + a + " IS NULL THEN " + (nullIsZero ? "''" : "'n'") + " WHEN typeof(" + a +
           ") NOT IN ('integer','real') THEN 'n' || CAST(" + a + " AS TEXT) WHEN " + a +
           " < 0 THEN '-' || CAST(" + a + " AS TEXT) WHEN " + a +
           " > 9999999999999.99 THEN 'g' || CAST(" + a + " AS TEXT) ELSE '' END";
}

// A value as SQL: a literal, or a number bound to the insert.
struct Value
{
    std::string literal; // used when not empty
    // Tells which of the members counts; bindValue and the insert go by this and leave the others
    // at their defaults.
    enum Kind { Literal, Real, Integer, Text } kind = Literal;
    double real = 0;
    int64_t integer = 0;
    std::string text;
};

Value literal(std::string sql)
{
    Value v;
    v.literal = std::move(sql);
    return v;
}
Value real(double d)
{
    Value v;
    v.kind = Value::Real;
    v.real = d;
    return v;
}
Value integer(int64_t i)
{
    Value v;
    v.kind = Value::Integer;
    v.integer = i;
    return v;
}
Value text(std::string t)
{
    Value v;
    v.kind = Value::Text;
    v.text = std::move(t);
    return v;
}

// The fixed values cover the edges by hand, the random ones the space between. The generator has a
// fixed seed and is reduced with % alone, so a failing row comes back on the next run.
std::vector<Value> amountValues()
{
    std::vector<Value> v;
    // These need SQL text to exist at all: blobs, quoted numbers that a column's affinity may or
    // may not convert, and 9e999, which SQLite reads as infinity.
    for (const char *sql : {"NULL",
                            "0",
                            "0.0",
                            "-0.0",
                            "0.001",
                            "0.005",
                            "1",
                            "12.5",
                            "-0.001",
                            "-1",
                            "-5.0",
                            "9999999999999.99",
                            "9999999999999.98",
                            "9999999999999.991",
                            "9999999999999",
                            "10000000000000",
                            "1e300",
                            "9e999",
                            "-9e999",
                            "9223372036854775807",
                            "-9223372036854775808",
                            "'abc'",
                            "'5'",
                            "' 5'",
                            "'5 '",
                            "'1e3'",
                            "'-1'",
                            "''",
                            "'Inf'",
                            "'NaN'",
                            "'0x10'",
                            "'9999999999999.99'",
                            "'10000000000000'",
                            "x''",
                            "x'35'",
                            "x'00ff'",
                            "CAST(12 AS TEXT)",
                            "CAST(12.5 AS BLOB)",
                            "zeroblob(3)"})
        v.push_back(literal(sql));
    // Doubles of this size lie about 0.002 apart, so the literal 9999999999999.991 above is the
    // same double as 9999999999999.99. Only nextafter reaches the first value past the limit.
    const double largest = 9999999999999.99;
    for (double d : {std::nextafter(largest, 0.0), std::nextafter(largest, 1e300),
                     std::nextafter(0.0, 1.0), std::nextafter(0.0, -1.0),
                     std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                     std::numeric_limits<double>::infinity(), std::nan("")})
        v.push_back(real(d));
    for (int64_t i : {int64_t(9999999999999), int64_t(10000000000000), int64_t(-1),
                      std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()})
        v.push_back(integer(i));
    // Every exponent and sign of a double, integers of every size, texts
    // that look like numbers.
    std::mt19937_64 random(20261228);
    for (int k = 0; k < 3000; ++k) {
        // Any 64 bits make some double, so this also yields infinities, NaNs and negative values.
        // SQLite stores a NaN as NULL.
        const uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        v.push_back(real(d));
        // A shift by 0 to 63 spreads the sizes; without it nearly all the integers would be huge.
        v.push_back(integer(int64_t(random() >> (random() % 64))));
        std::string t;
        const char *alphabet = "0123456789.-+e ";
        // Zero to five characters, so the empty text occurs too, next to ones such as "1e3" or
        // "-.5".
        for (uint64_t n = random() % 6; n > 0; --n)
            t += alphabet[random() % std::strlen(alphabet)];
        v.push_back(text(t));
    }
    return v;
}

void bindValue(platform::Statement &st, int index, const Value &v)
{
    switch (v.kind) {
    case Value::Real:
        st.Bind(index, v.real);
        break;
    case Value::Integer:
        st.Bind(index, v.integer);
        break;
    case Value::Text:
        // The view points into v, which must live until the statement has been stepped.
        st.Bind(index, std::string_view(v.text));
        break;
    // A literal already stands in the SQL text, which then has no ?1 to bind.
    case Value::Literal:
        break;
    }
}

TEST(ExportChecks, AmountFaultMatchesItsPlainFormForEveryKindOfValue)
{
    platform::Database db(freshFile("amounts.sqlite"));
    ASSERT_TRUE(db.CreateDatabaseFile()) << db.ErrorMessage();
    // The same value in a column of each affinity, and as the chosen amount
    // of a row with details and of one without.
    ASSERT_TRUE(db.Execute("CREATE TABLE v (k INTEGER, r REAL, t TEXT, n NUMERIC, u, "
                           "Details TEXT, Amt REAL, AmtDtlsAmt REAL)"));
    // One transaction for all the inserts; otherwise SQLite would commit each row by itself, which
    // is very slow.
    db.Begin();
    int64_t key = 0;
    for (const Value &v : amountValues()) {
        // The numbered parameter ?1 may stand in several places, so one bind fills every column of
        // the row.
        const std::string e = v.kind == Value::Literal ? v.literal : "?1";
        for (const char *details : {"'true'", "'false'", "NULL"}) {
            // Only the amount that should be chosen gets the value; the other gets 'x', which is a
            // fault. With Details 'true' and the value 1, a check that read Amt would answer "nx"
            // instead of "". A NULL in Details counts as not true and chooses Amt.
            const bool own = std::strcmp(details, "'true'") == 0;
            platform::Statement insert =
                db.Prepare("INSERT INTO v VALUES (" + std::to_string(++key) + ", " + e + ", " + e +
                           ", " + e + ", " + e + ", " + details + ", " + (own ? "'x'" : e) + ", " +
                           (own ? e : "'x'") + ")");
            bindValue(insert, 1, v);
            insert.Step();
        }
    }
    db.Commit();
    const std::string chosen = "CASE WHEN Details='true' THEN AmtDtlsAmt ELSE Amt END";
    // After the key, the columns come in groups of four: the fault under test, its plain form,
    // whether the amount is in reach, and whether it is NULL. Five expressions with two NULL rules
    // each, and the row's problem last, make eleven groups; the reading loop relies on that
    // layout.
    std::string sql = "SELECT k";
    for (const std::string &a :
         {std::string("r"), std::string("t"), std::string("n"), std::string("u"), chosen})
        for (bool nullIsZero : {false, true})
            sql += ", " + StoredAmountFaultSql(a, nullIsZero) + ", " +
                   plainFaultSql(a, nullIsZero) + ", " + AmountInReachSql(a) + ", (" + a +
                   ") IS NULL";
    // A row's amount problem is that of its chosen amount.
    sql += ", " + AmountProblemSql() + ", " + plainFaultSql(chosen, true) + ", " +
           AmountInReachSql(chosen) + ", (" + chosen + ") IS NULL";
    platform::Statement st = db.Prepare(sql + " FROM v ORDER BY k");
    int64_t rows = 0, faults = 0;
    while (st.Step()) {
        ++rows;
        for (int c = 1; c + 3 < st.ColumnCount(); c += 4) {
            const std::string fast = st.ColumnText(c), plain = st.ColumnText(c + 1);
            // No fault is the empty text and never NULL, so callers can test it with a plain
            // comparison.
            ASSERT_FALSE(st.ColumnIsNull(c));
            ASSERT_EQ(fast, plain) << "row " << st.ColumnInt(0) << ", column " << c;
            // In reach: exactly a value that is no fault and not NULL.
            ASSERT_EQ(st.ColumnInt(c + 2) != 0, plain.empty() && st.ColumnInt(c + 3) == 0)
                << "row " << st.ColumnInt(0) << ", column " << c;
            faults += !plain.empty();
        }
    }
    // The result of each insert is not looked at, so this is what notices a row that was not
    // stored.
    EXPECT_EQ(rows, key);
    // The sweep met values of both kinds.
    EXPECT_GT(faults, rows);
    // Each row makes eleven comparisons, so a sweep of nothing but faults would count 11 * rows
    // and fail here.
    EXPECT_LT(faults, 10 * rows);
}

// The cents of the amounts in reach, as the export reads them, against the
// SQL that computed them before: over every exponent of a real, cents and
// half cents with their neighbours, integers, and the edges of the range.
TEST(ExportChecks, CentsInReachMatchSqlRounding)
{
    platform::Database db(freshFile("cents.sqlite"));
    ASSERT_TRUE(db.CreateDatabaseFile()) << db.ErrorMessage();
    ASSERT_TRUE(db.Execute("CREATE TABLE Transactions (Details TEXT, Amt REAL, AmtDtlsAmt REAL)"));
    std::vector<double> reals = {0.0,
                                 -0.0,
                                 std::nextafter(0.0, 1.0),
                                 0.005,
                                 0.015,
                                 0.125,
                                 9999999999999.98,
                                 9999999999999.99,
                                 1e13,
                                 -0.001,
                                 1e300};
    // Eight steps of about 0.002 to each side, so the values from .98 run past .99 and the other
    // way round. The counter k is a double only because it shares the declaration.
    for (double edge : {9999999999999.98, 9999999999999.99})
        for (double d = edge, up = edge, k = 0; k < 8; ++k)
            reals.push_back(d = std::nextafter(d, 0.0)),
                reals.push_back(up = std::nextafter(up, 1e14));
    // Small amounts, where adding the half cent rounds: every half cent up to
    // 20 with its neighbours.
    for (int k = 0; k < 4000; ++k)
        for (double v = (k + 0.5) / 100, down = v, up = v, n = 0; n < 3; ++n)
            reals.push_back(v), reals.push_back(down = std::nextafter(down, 0.0)),
                reals.push_back(up = std::nextafter(up, 1.0));
    std::mt19937_64 random(28122026);
    for (int k = 0; k < 100000; ++k) {
        // A real of any exponent up to the largest amount.
        const uint64_t bits = random() % 0x42A2309CE5400000ull;
        double d;
        // Positive doubles sort in the same order as their bits, so the limit on the bits above is
        // a limit on the value as well, and every smaller exponent can occur.
        std::memcpy(&d, &bits, sizeof d);
        reals.push_back(d);
        // A number of cents, a half cent, and their neighbours.
        const double cents = double(random() % 1000000000000000ull);
        // For 1234 cents these are 12.34 and 12.345, each with the doubles just below and above,
        // where rounding to cents can tip either way.
        for (double v : {cents / 100, (cents + 0.5) / 100}) {
            reals.push_back(v);
            reals.push_back(std::nextafter(v, 0.0));
            reals.push_back(std::nextafter(v, 1e14));
        }
    }
    // The columns are REAL, so SQLite turns these into reals as they are stored.
    std::vector<int64_t> integers = {0,
                                     1,
                                     9999999999999,
                                     10000000000000,
                                     -1,
                                     std::numeric_limits<int64_t>::max(),
                                     std::numeric_limits<int64_t>::min()};
    for (int k = 0; k < 20000; ++k)
        integers.push_back(int64_t(random() % 10000000000001ull));
    db.Begin();
    {
        platform::Statement insert = db.Prepare("INSERT INTO Transactions VALUES (?1, ?2, ?3)");
        int k = 0;
        // Generic, so that a double and an int64_t each reach their own Bind overload.
        auto add = [&](auto value) {
            // Alternately the amount of a detail row and of a plain one.
            const bool detail = ++k % 2 == 0;
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            insert.Reset();
            insert.Bind(1, std::string_view(detail ? "true" : "false"));
            insert.Bind(detail ? 3 : 2, value);
            // The column that should not be chosen holds 7, so reading it would show up as 700
            // cents.
            insert.Bind(detail ? 2 : 3, int64_t(7));
            insert.Step();
        };
        for (double d : reals)
            add(d);
        for (int64_t i : integers)
            add(i);
    }
    db.Commit();
    // The amount itself, the cents computed by SQL as the expected answer, and the fault text,
    // which is empty for a good amount.
    platform::Statement st = db.Prepare("SELECT " + std::string(kChosenAmountSql) + ", " +
                                        std::string(Money::kChosenCentsSql) + ", " +
                                        AmountProblemSql() + " FROM Transactions ORDER BY rowid");
    int64_t inReach = 0, rows = 0;
    while (st.Step()) {
        ++rows;
        int64_t cents = -1;
        bool known = false;
        if (st.ColumnType(0) == platform::Statement::Type::Real) {
            // Returns whether it can tell the cents; only then is the value in cents compared.
            known = CentsInReach(st.ColumnDouble(0), cents);
        } else {
            ASSERT_EQ(st.ColumnType(0), platform::Statement::Type::Integer);
            known = CentsInReach(st.ColumnInt(0), cents);
        }
        if (!known) {
            // Only a value SQL calls out of reach, or one at its very edge.
            const double d = st.ColumnDouble(0);
            EXPECT_TRUE(!st.ColumnText(2).empty() || d > 9999999999999.98) << st.ColumnText(0);
            continue;
        }
        ++inReach;
        ASSERT_EQ(cents, st.ColumnInt(1)) << st.ColumnText(0);
        // An amount that yields cents must also be one without a fault, so the quick way cannot
        // let through what the SQL check rejects.
        ASSERT_EQ(st.ColumnText(2), "") << st.ColumnText(0);
    }
    EXPECT_EQ(rows, int64_t(reals.size() + integers.size()));
    // CentsInReach may decline a value at the edge, and this keeps it from passing by declining
    // most of them.
    EXPECT_GT(inReach, rows * 9 / 10);
}

TEST(ExportChecks, YearOutsideMatchesTheYearOfTheDate)
{
    // Texts that are too short, signed, shifted by a space, or written in full-width digits, which
    // take three bytes each in UTF-8.
    std::vector<std::string> dates = {"",
                                      "x",
                                      "201",
                                      "2015",
                                      "20a5-01-01",
                                      " 2015-01-01",
                                      "-2015-01-01",
                                      "2015-1-1",
                                      "+015-01-01",
                                      "２０１５-01-01"};
    const char *endings[] = {"",       "-01-01", "-02-29",       "-02-30",       "-12-31",
                             "-13-01", "-00-01", "-01-01 12:30", "-01-01 24:00", "x"};
    // Four digits and the closing zero; the loop ends at 9999, so the year always fits. Small
    // years are padded, 15 becoming "0015".
    char year[5];
    for (int y = 0; y <= 9999; ++y) {
        std::snprintf(year, sizeof year, "%04d", y);
        for (const char *ending : endings)
            dates.push_back(year + std::string(ending));
    }
    // The second range leaves only year 0 outside, and the last one holds a single year, so both
    // bounds are tested as inclusive.
    const std::pair<int, int> ranges[] = {{2000, 2079}, {1, 9999}, {1900, 1999}, {2015, 2015}};
    for (const auto &[first, last] : ranges)
        for (const std::string &date : dates) {
            const int y = YearOf(date);
            // A negative result of YearOf means no year was read, and such a text is not reported
            // as outside. With 2000 to 2079, the years 1999 and 2080 are outside and both bounds
            // are not.
            ASSERT_EQ(YearOutside(date, first, last), y >= 0 && (y < first || y > last))
                << date << " in " << first << " to " << last;
        }
}

TEST(ExportChecks, MT940AmountFitsMatchesTheLengthOfItsText)
{
    // The lowest value is taken plus one, because the minimum itself has no positive counterpart
    // in 64 bits.
    std::vector<int64_t> cents = {0,
                                  1,
                                  -1,
                                  99,
                                  100,
                                  std::numeric_limits<int64_t>::max(),
                                  std::numeric_limits<int64_t>::min() + 1};
    int64_t p = 1;
    // p runs over the powers of ten up to 10^18. The condition in the step skips the last
    // multiplication, since 10^19 does not fit in an int64_t and signed overflow is undefined. The
    // text grows by a digit at these powers, so two cents to each side are tried, with both signs.
    for (int k = 0; k <= 18; ++k, p = k <= 18 ? p * 10 : p)
        for (int64_t d : {-2, -1, 0, 1, 2})
            for (int64_t sign : {1, -1})
                cents.push_back(sign * (p + d));
    std::mt19937_64 random(1228);
    for (int k = 0; k < 20000; ++k) {
        cents.push_back(int64_t(random() >> (random() % 63)) * (k % 2 ? 1 : -1));
        // A dense sweep within 1000 cents of 10^14, where the whole part goes from 12 digits,
        // 999999999999.99, to 13.
        cents.push_back(100000000000000 + int64_t(random() % 2001) - 1000);
    }
    for (int64_t c : cents)
        ASSERT_EQ(MT940AmountFits(c), MT940Amount(c).size() <= kMT940AmountLength) << c;
}

} // namespace
