#include "analysis/Fendrix.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include <sys/stat.h>

#include "analysis/AnalysisMessages.h"
#include "analysis/Chisquare.h"
#include "platform/db.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "shared/DECLenFUNCT.h"
#include "shared/LayoutText.h"
#include "shared/LazyDataset.h"
#include "statements/CAMTMT940.h"

namespace Fendrix {

namespace {

using platform::SqlValue;

thread_local std::function<bool()> stopWhen;

// What a stopped analysis reports, as the database does for its statements.
constexpr std::string_view kInterrupted = "interrupted";

// A connection to the existing statement database; false when there is none.
bool connect(platform::Database &db)
{
    db.SetFile(CAMTMT940::StatementDatabaseFile().Path());
    if (!db.Connect())
        return false;
    // Sorting and grouping a large data set must not fill memory.
    db.Execute("PRAGMA temp_store=FILE");
    if (stopWhen)
        db.SetProgressHandler(1000, stopWhen);
    return true;
}

const std::string &indexStatement()
{
    static const std::string sql = "CREATE INDEX IF NOT EXISTS " +
                                   std::string(kTransactionOrderIndex) +
                                   " ON Transactions (BookgDt, StmtIBAN)";
    return sql;
}

// The build of the index after an import; one at a time. Its end is told
// through indexBuilt, so that a wait for it can look at its own stop.
std::mutex indexMutex;
std::condition_variable indexBuilt;
std::thread indexBuild;
bool indexBuilding = false;
std::atomic<bool> indexStop{false}, indexGiveUp{false};

// False when stop answered true before the build ended; the build goes on.
bool waitForIndexBuild(const std::function<bool()> &stop = {})
{
    std::unique_lock<std::mutex> lock(indexMutex);
    while (indexBuilding) {
        if (stop && stop())
            return false;
        indexBuilt.wait_for(lock, std::chrono::milliseconds(20));
    }
    // Ended: its thread has nothing left to do.
    if (indexBuild.joinable())
        indexBuild.join();
    return true;
}

// A build under way when the program ends is given up, not waited for.
struct IndexBuildJoin
{
    ~IndexBuildJoin()
    {
        indexStop.store(true);
        waitForIndexBuild();
    }
} indexBuildJoin;

void fail(std::string *error, const std::string &message)
{
    if (error)
        *error = std::string(AnalysisMessages::kQueryFailed) + message;
}

// Prepares, binds and steps a query, calling onRow for each row; on a
// database error fills *error and answers false.
bool run(platform::Database &db, const std::string &sql, const std::vector<SqlValue> &values,
         const std::function<void(platform::Statement &)> &onRow, std::string *error,
         const std::function<void(platform::Statement &)> &onPrepared = {})
{
    try {
        platform::Statement st = db.Prepare(sql);
        for (size_t i = 0; i < values.size(); ++i)
            st.Bind(int(i + 1), values[i]);
        if (onPrepared)
            onPrepared(st);
        while (st.Step())
            onRow(st);
        return true;
    } catch (const platform::DatabaseException &e) {
        fail(error, e.what());
        return false;
    }
}

int64_t typeOfLetter(const std::string &letters, size_t column)
{
    if (column >= letters.size())
        return 1;
    switch (letters[column]) {
    case 'R':
        return 2;
    case 'D':
        return 3;
    case 'C':
        return 4;
    case 'I':
        return 5;
    default:
        return 1;
    }
}

std::vector<SqlValue> joinValues(std::vector<SqlValue> a, const std::vector<SqlValue> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The main filter as further conditions behind a statement's own WHERE.
SqlFragment filterAsAnd()
{
    SqlFragment f = MainFilter::Current().Where();
    if (!f.sql.empty())
        f.sql = " AND " + f.sql.substr(std::string_view(" WHERE ").size());
    return f;
}

} // namespace

DatasetRef DSanalyse(int64_t mode, const SqlFragment &extra, std::string *error)
{
    auto ds = std::make_shared<Dataset>();
    platform::Database db;
    if (!connect(db))
        return ds;
    const SqlFragment filter = MainFilter::Current().Where();
    std::string sql, letters;
    std::vector<SqlValue> values = filter.values;
    switch (mode) {
    case 1: {
        std::string joined;
        if (!extra.sql.empty()) {
            joined = (filter.sql.empty() ? " WHERE " : " AND ") + extra.sql;
            values = joinValues(values, extra.values);
        }
        sql = "SELECT " + TransactionColumns() + " FROM Transactions" + filter.sql + joined +
              std::string(kTransactionOrder);
        letters = "SDDRSSSS";
        break;
    }
    case 2:
        // A row without a counter-party account (NULL or "") is one group,
        // and every row of it counts.
        sql = "SELECT IFNULL(PartyIBAN, '') AS PartyIBAN, PartyNm, COUNT (*) AS LineCount, SUM" +
              std::string(kSignedAmount) + " AS Saldo FROM Transactions" + filter.sql +
              " GROUP BY IFNULL(PartyIBAN, '')";
        letters = "SSIR";
        break;
    case 4:
        sql = "SELECT IFNULL(PartyIBAN, '') AS PartyIBAN, count (DISTINCT upper(PartyNM)) as "
              "countPartyNM FROM Transactions" +
              filter.sql + " GROUP BY IFNULL(PartyIBAN, '') HAVING countPartyNM>1";
        letters = "SI";
        break;
    case 8: {
        const SqlFragment f8 = filterAsAnd();
        sql = "SELECT " + std::string(kAmount) + " as amnt, COUNT(" + std::string(kAmount) +
              ") AS LinesCount FROM Transactions WHERE (substr(CAST(ABS(" + std::string(kAmount) +
              " * 100) AS TEXT),1,1)=?) " + f8.sql + " GROUP BY amnt ORDER BY LinesCount DESC";
        values = joinValues({SqlValue(platform::IntText(CAMTMT940::getal))}, f8.values);
        letters = "SI";
        break;
    }
    default:
        return ds;
    }
    int columns = 0;
    const bool ok = run(
        db, sql, values,
        [&](platform::Statement &st) {
            for (int c = 0; c < columns; ++c)
                ds->sData.push_back(st.ColumnText(c));
        },
        error,
        [&](platform::Statement &st) {
            columns = st.ColumnCount();
            for (int c = 0; c < columns; ++c)
                ds->AddHead(st.ColumnName(c), typeOfLetter(letters, size_t(c)));
        });
    if (!ok)
        return std::make_shared<Dataset>();
    if (ds->colcount > 0)
        ds->rowcount = int64_t(std::llround(double(ds->sData.size()) / double(ds->colcount)));
    return ds;
}

std::string TransactionColumns()
{
    return "StmtIBAN, BookgDt , ValDt,  " + std::string(kSignedAmount) +
           " AS Amount, Ustrd, PartyNm, PartyIBAN, AddtlNtryInf";
}

void StopWhen(std::function<bool()> stop)
{
    stopWhen = std::move(stop);
}

bool WaitForPreparedList(const std::function<bool()> &stop)
{
    return waitForIndexBuild(stop);
}

bool PreparingList()
{
    std::lock_guard<std::mutex> g(indexMutex);
    return indexBuilding;
}

std::string DataSetStamp()
{
    struct stat st
    {
    };
    if (::stat(CAMTMT940::StatementDatabaseFile().Path().c_str(), &st) != 0)
        return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
           std::to_string(st.st_size) + ":" + std::to_string(st.st_ctim.tv_sec) + "." +
           std::to_string(st.st_ctim.tv_nsec);
}

void PrepareTransactionList(const std::string &before)
{
    if (DataSetStamp() == before)
        return;
    // A build still under way is for the data set the import replaced (or
    // for this one, which the new build makes again): given up, not waited for.
    indexGiveUp.store(true);
    waitForIndexBuild();
    indexGiveUp.store(false);
    std::lock_guard<std::mutex> g(indexMutex);
    const std::filesystem::path file = CAMTMT940::StatementDatabaseFile().Path();
    indexBuilding = true;
    indexBuild = std::thread([file] {
        {
            platform::Database db(file);
            // A list opened meanwhile waits for the build; one that failed
            // (the file gone, a lock held, no room for its sort) leaves it to
            // the list, which reports what it meets.
            if (db.Connect() && LazyDataset::OpenCursors() == 0) {
                db.Execute("PRAGMA temp_store=FILE");
                db.SetProgressHandler(1000, [] { return indexStop.load() || indexGiveUp.load(); });
                db.Execute(indexStatement());
            }
        }
        {
            std::lock_guard<std::mutex> g(indexMutex);
            indexBuilding = false;
        }
        indexBuilt.notify_all();
    });
}

DatasetRef TransactionList(const SqlFragment &extra, std::string *error, bool follow)
{
    // The wait for a build under way ends with the analysis's stop.
    if (!waitForIndexBuild(stopWhen)) {
        fail(error, std::string(kInterrupted));
        return std::make_shared<Dataset>();
    }
    platform::Database db;
    if (!connect(db))
        return std::make_shared<Dataset>();
    const SqlFragment filter = MainFilter::Current().Where();
    LazyDataset::Query q;
    q.file = db.File();
    q.columns = TransactionColumns();
    q.where = filter.sql;
    q.values = filter.values;
    q.order = std::string(kTransactionOrder);
    q.types = {1, 3, 3, 2, 1, 1, 1, 1};
    q.table = "Transactions";
    auto text = [](const char *column) {
        return "IFNULL(" + std::string(column) + ", '') COLLATE NOCASE";
    };
    std::string indexFailure;
    q.sortKeys = {text("StmtIBAN"),    "IFNULL(BookgDt, '')",
                  "IFNULL(ValDt, '')", "IFNULL(" + std::string(kSignedAmount) + ", 0)",
                  text("Ustrd"),       text("PartyNm"),
                  text("PartyIBAN"),   text("AddtlNtryInf")};
    if (extra.sql.empty()) {
        // The index serves the main filter's accounts and dates as well. It
        // is made only while no list holds a read lock it would wait for.
        // Without it the list's order is a sort of every row, which needs
        // the same room: a failure is reported, never shown as blank rows
        // (after the list's own failure, which says more when it fails too).
        if (LazyDataset::OpenCursors() == 0 &&
            !db.ScalarText("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?",
                           {SqlValue(std::string(kTransactionOrderIndex))}) &&
            !db.Execute(indexStatement()))
            indexFailure = db.ErrorMessage();
        q.from = " FROM Transactions";
    } else {
        // A drill-down keeps few rows or many of every day: one scan and a
        // sort of what it keeps costs less than walking the index.
        q.from = " FROM Transactions NOT INDEXED";
        q.where += (filter.sql.empty() ? " WHERE " : " AND ") + extra.sql;
        q.values = joinValues(q.values, extra.values);
    }
    db.Close();
    std::string message;
    std::shared_ptr<LazyDataset> ds = LazyDataset::Open(std::move(q), &message, follow);
    if (!ds || !indexFailure.empty()) {
        fail(error, ds ? indexFailure : message);
        return std::make_shared<Dataset>();
    }
    // A sort of the order (a drill-down's, or the list's beside an open one)
    // fails before its first row: the list says why instead of showing its
    // counted rows blank. Its first screen is read by then.
    if (!ds->Reach(LazyDataset::kBlockRows, stopWhen)) {
        const std::string failure = ds->OrderFailure();
        fail(error, failure.empty() ? std::string(kInterrupted) : failure);
        return std::make_shared<Dataset>();
    }
    return ds;
}

DatasetRef DSdayoftheweek(std::string *error)
{
    auto ds = std::make_shared<Dataset>();
    platform::Database db;
    if (!connect(db))
        return ds;
    ds->AddHead("Weekdag", 4);
    ds->AddHead("BookgDt", 5);
    ds->AddHead("ValDt", 5);
    const SqlFragment filter = MainFilter::Current().Where();
    auto counts = [&](const std::string &field, std::array<std::string, 7> &out) {
        std::string sql = "Select ";
        for (int w = 0; w < 7; ++w)
            sql += std::string(w ? ", " : "") + "SUM(case WHEN strftime('%w', " + field + ") = '" +
                   std::to_string(w) + "' THEN 1 ELSE 0 END) AS DAY0" + std::to_string(w + 1);
        sql += " from Transactions" + filter.sql;
        return run(
            db, sql, filter.values,
            [&](platform::Statement &st) {
                for (int w = 0; w < 7; ++w)
                    out[size_t(w)] = st.ColumnText(w);
            },
            error);
    };
    std::array<std::string, 7> booked, valued;
    if (!counts("BookgDt", booked))
        return ds;
    counts("ValDt", valued); // a failure leaves its column empty; the error is reported
    static const char *const labels[] = {"0 Zondag",    "1 Maandag", "2 Dinsdag", "3 Woensdag",
                                         "4 Donderdag", "5 Vrijdag", "6 Zaterdag"};
    for (int w = 0; w < 7; ++w) {
        ds->AddCell(labels[w], w + 1, 1);
        ds->AddCell(booked[size_t(w)], w + 1, 2);
        ds->AddCell(valued[size_t(w)], w + 1, 3);
    }
    return ds;
}

DatasetRef DSSaldoOverzicht(std::string *error)
{
    auto ds = std::make_shared<Dataset>();
    platform::Database db;
    if (!connect(db))
        return ds;
    ds->AddHead("StmtIBAN", 1);
    ds->AddHead("StmtId", 1);
    ds->AddHead("Ccy", 4);
    ds->AddHead("OpeningDt", 3);
    ds->AddHead("OpeningAmt", 2);
    ds->AddHead("ClosingDt", 3);
    ds->AddHead("ClosingAmt", 2);

    // One imported statement is the run of balances of one account, statement
    // id and file in import order that holds at most one opening and one
    // closing: a repeated statement id (MT940 :28C:) or a file read twice
    // starts a new statement when its opening or closing comes again.
    struct Statement
    {
        std::string iban, id, ccy, openDt, openAmt, closeDt, closeAmt;
        bool opening = false, closing = false;
        size_t order = 0;
    };
    std::vector<Statement> statements;
    std::map<std::tuple<std::string, std::string, std::string>, size_t> current;
    const bool ok = run(
        db,
        "SELECT StmtIBAN, StmtId, FileName, Tp, Amt, Ccy, CdtDbtInd, Dt FROM Balansen ORDER BY "
        "rowid",
        {},
        [&](platform::Statement &st) {
            const std::string tp = st.ColumnText(3);
            const bool isOpening = tp == "PRCD";
            if (!isOpening && tp != "CLBD")
                return;
            const std::string amount = st.ColumnText(4);
            const std::string sign = st.ColumnText(6) == "CRDT" ? "" : "-";
            auto key = std::make_tuple(st.ColumnText(0), st.ColumnText(1), st.ColumnText(2));
            auto it = current.find(key);
            if (it == current.end() ||
                (isOpening ? statements[it->second].opening : statements[it->second].closing)) {
                Statement s;
                s.iban = std::get<0>(key);
                s.id = std::get<1>(key);
                s.order = statements.size();
                statements.push_back(std::move(s));
                it = current.insert_or_assign(key, statements.size() - 1).first;
            }
            Statement &s = statements[it->second];
            if (isOpening) {
                s.opening = true;
                s.ccy = st.ColumnText(5);
                s.openDt = st.ColumnText(7);
                s.openAmt = sign + amount;
            } else {
                s.closing = true;
                s.closeDt = st.ColumnText(7);
                s.closeAmt = sign + amount;
            }
        },
        error);
    if (!ok)
        return ds;
    std::stable_sort(statements.begin(), statements.end(),
                     [](const Statement &a, const Statement &b) {
                         return std::tie(a.iban, a.id) < std::tie(b.iban, b.id);
                     });
    for (const Statement &s : statements) {
        if (s.opening)
            ds->sData.insert(ds->sData.end(), {s.iban, s.id, s.ccy, s.openDt, s.openAmt});
        else
            ds->sData.insert(ds->sData.end(), 5, std::string());
        ds->sData.insert(ds->sData.end(), {s.closeDt, s.closeAmt});
    }
    ds->rowcount = int64_t(statements.size());
    return ds;
}

DatasetRef DSbenfordLaw(bool /*perJournal*/, bool /*fromInput*/, std::string *error)
{
    auto ds = std::make_shared<Dataset>();
    platform::Database db;
    if (!connect(db))
        return ds;
    ds->AddHead("Getal", 4);
    ds->AddHead("Freq. IST", 5);
    ds->AddHead("Freq. SOLL", 5);
    ds->AddHead("% IST", 2);
    ds->AddHead("% SOLL", 2);

    // Each amount's leading character is stepped and counted here: nine SUMs
    // over the digit cost the engine a copy of its text and an aggregate step
    // each per row, several times what stepping the digit alone costs.
    const SqlFragment filter = filterAsAnd();
    const std::string a(kAmount);
    const std::string sql = "SELECT substr(cast(abs(" + a +
                            " * 100) as text),1,1) FROM Transactions WHERE " + a + " <> 0 " +
                            filter.sql;
    std::array<int64_t, 10> counts{};
    const bool ok = run(
        db, sql, filter.values,
        [&](platform::Statement &st) {
            const std::string_view digit = st.ColumnView(0);
            if (!digit.empty() && digit[0] >= '1' && digit[0] <= '9')
                ++counts[size_t(digit[0] - '0')];
        },
        error);
    if (!ok)
        return ds;
    int64_t n = 0;
    for (int d = 1; d <= 9; ++d)
        n += counts[size_t(d)];

    double chi2 = 0, largest = 0;
    int64_t largestDigit = 0;
    for (int d = 1; d <= 9; ++d) {
        const int64_t o = counts[size_t(d)];
        const double p = std::log(1.0 + 1.0 / d) / std::log(10.0);
        const double e = double(n) * p;
        ds->sData.push_back(platform::IntText(d));
        ds->sData.push_back(platform::IntText(o));
        ds->sData.push_back(platform::Format(e, "0"));
        if (n > 0) {
            const double term = (double(o) - e) * (double(o) - e) / e;
            chi2 += term;
            if (largest < term) {
                largest = term;
                largestDigit = d;
            }
        }
        ds->sData.push_back(n > 0 ? platform::NumberText(double(o) / double(n) * 100) : "0");
        ds->sData.push_back(platform::NumberText(p * 100));
    }
    ds->rowcount = 9;

    if (n == 0) {
        // Without an amount there is no statistic to judge.
        DECLenFUNCT::sExtraInfo = std::string(AnalysisMessages::kNoAmounts);
        return ds;
    }
    const double pvalue = Chisquare::Pvalue(8, chi2);
    std::string info = "Chi-kwadraat: de waarde hiervan is " + platform::Format(chi2, "0.00") +
                       " en de p value hierbij is " + platform::NumberText(pvalue) + ". ";
    if (chi2 > 15.51)
        info += "Op basis van 95% betrouwbaarheid zal de nulhypothese dat deze administratie "
                "samenhangt met de "
                "Benfordlaw verdeling moeten worden verworpen. Er kunnen valide redenen zijn dat "
                "de nulhypothese "
                "wordt verworpen. Bijvoorbeeld omdat er vasteprijzen zijn etc. Dit zal nader "
                "onderzocht moeten "
                "worden. De grootste afwijking zit bij getal: " +
                platform::IntText(largestDigit) + ".";
    else
        info += " Op basis van 95% betrouwbaarheid kan de nulhypothese dat er samenhang is tussen "
                "de verdeling van "
                "de administratie en de Benfordlaw verdeling worden geaccepteerd.";
    DECLenFUNCT::sExtraInfo = info;
    return ds;
}

DatasetRef InfoDataset()
{
    auto ds = std::make_shared<Dataset>();
    ds->AddHead(LayoutText::Or(270, "Gegeven"), 1);
    ds->AddHead(LayoutText::Or(271, "Info"), 1);
    // Generiek read once; a key held by several rows reads as empty, as a
    // single fact would.
    std::map<std::string, std::pair<std::string, int>> facts;
    platform::Database db;
    if (connect(db)) {
        platform::RecordSet rs = db.Select("SELECT veld, info FROM Generiek");
        for (; !rs.AtEnd(); rs.MoveNext()) {
            auto &f = facts[rs.IdxField(1)];
            f.first = rs.IdxField(2);
            ++f.second;
        }
    }
    auto fact = [&](const std::string &key) {
        auto it = facts.find(key);
        return it != facts.end() && it->second.second == 1 ? it->second.first : std::string();
    };
    struct Row
    {
        int text;
        const char *label;
        const char *key;
    };
    static const Row rows[] = {{272, "IBAN(s)", "IBAN"},
                               {273, "Aantal transacties", "transactions"},
                               {274, "Aantal bijschrijvingen", "transactionsCdt"},
                               {275, "Aantal afschrijvingen", "transactionsDbt"},
                               {276, "Totaal bijgeschreven", "TOTamtCdt"},
                               {277, "Totaal afgeschreven", "TOTamtDbt"},
                               {278, "Eerste boekdatum", "StartDate"},
                               {279, "Laatste boekdatum", "EndDate"},
                               {280, "Aantal bestanden", "FileCount"}};
    int64_t r = 0;
    for (const Row &row : rows) {
        ++r;
        ds->AddCell(LayoutText::Or(row.text, row.label), r, 1);
        ds->AddCell(fact(row.key), r, 2);
    }
    // A count beyond the facts stored cannot name files; it is not followed.
    const double count = std::floor(platform::Val(fact("FileCount")));
    const int64_t files = count > 0 ? int64_t(std::min(count, double(facts.size()))) : 0;
    auto number = [](int64_t i) {
        std::string s = platform::IntText(i);
        return s.size() < 3 ? std::string(3 - s.size(), '0') + s : s;
    };
    for (int64_t i = 0; i < files; ++i) {
        ++r;
        ds->AddCell(LayoutText::Or(281, "Bestand") + " " + number(i + 1), r, 1);
        ds->AddCell(platform::NthField(fact("FILE" + number(i)), "|", 1), r, 2);
    }
    return ds;
}

SqlFragment IBANCondition(const std::string &account)
{
    return {"PartyIBAN = ?", {SqlValue(account)}};
}

std::optional<SqlFragment> WeekdayCondition(const std::string &digit, const std::string &field)
{
    for (const char *known : {"BookgDt", "ValDt"})
        if (platform::EqualsCI(field, known))
            return SqlFragment{"strftime('%w', Transactions." + std::string(known) + ") = ?",
                               {SqlValue(digit)}};
    return std::nullopt;
}

SqlFragment AmountCondition(double amount)
{
    return {"ABS(" + std::string(kSignedAmount) + ") = ?", {SqlValue(amount)}};
}

std::string WeekdayName(const std::string &digit)
{
    static const char *const names[] = {"Zondag",    "Maandag", "Dinsdag", "Woensdag",
                                        "Donderdag", "Vrijdag", "Zaterdag"};
    const double v = platform::Val(digit);
    for (int w = 0; w < 7; ++w)
        if (v == w)
            return names[w];
    return {};
}

std::string AmountFromDisplay(const std::string &shown)
{
    if (shown.find(',') == std::string::npos)
        return shown;
    return platform::ReplaceAll(platform::ReplaceAll(shown, ".", ""), ",", ".");
}

} // namespace Fendrix
