// A heading click on the transactions window over a statement database of N
// rows (default 1,000,000; offscreen), reached from its menu item and with
// its order read, for several columns, each paired with its floor:
//
//   top40     SQLite's own first screen: SELECT <the list's columns> FROM
//             Transactions ORDER BY <the column's key>, <the ties> LIMIT 40,
//             stepped to its end on a fresh connection (the ties: the list's
//             own order, after an earlier sort that sort's key first)
//   first     the click to the first sorted screen available: the sorted
//             rows in the list and the cells of its first 40 rows read
//             through the list's model
//   whole     the click to its end: the whole order in the list
//
//   list_sort_bench [--rows N] [--pairs K] [--keep DIR]
//
// One line per column with min and median of each (pairs: top40, click,
// top40, click ...), ratio= the median of the pairs' first / top40 and
// whole_ratio= that of whole / top40; same= whether the first screen, the
// floor's 40 rows and the first 40 rows of the whole order agree cell by cell.
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "PairedRuns.h"
#include "ResultWindowBench.h"
#include "StatementDbGen.h"
#include "analysis/ADFWindowDetails.h"
#include "analysis/Fendrix.h"
#include "platform/db.h"
#include "shared/DECLenFUNCT.h"
#include "shell/App.h"
#include "shell/Hoofdscherm.h"

namespace fs = std::filesystem;

namespace {

using Rows = std::vector<std::vector<std::string>>;
constexpr int kScreen = 40;

// The list's sort key of each column, as the transaction list sorts on it.
std::string sortKey(int column)
{
    auto text = [](const char *c) { return "IFNULL(" + std::string(c) + ", '') COLLATE NOCASE"; };
    switch (column) {
    case 0:
        return text("StmtIBAN");
    case 1:
        return "IFNULL(BookgDt, '')";
    case 2:
        return "IFNULL(ValDt, '')";
    case 3:
        return "IFNULL(" + std::string(Fendrix::kSignedAmount) + ", 0)";
    case 4:
        return text("Ustrd");
    case 5:
        return text("PartyNm");
    case 6:
        return text("PartyIBAN");
    default:
        return text("AddtlNtryInf");
    }
}

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

double since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// SQLite's own first screen of the sort, on a fresh connection.
double topRows(const fs::path &file, const std::string &order, Rows *rows)
{
    const auto t0 = std::chrono::steady_clock::now();
    platform::Database db(file);
    if (!db.Connect())
        throw std::runtime_error(db.ErrorMessage());
    db.Execute("PRAGMA temp_store=FILE");
    platform::Statement st =
        db.Prepare("SELECT " + Fendrix::TransactionColumns() + " FROM Transactions ORDER BY " +
                   order + " LIMIT " + std::to_string(kScreen));
    const int cols = st.ColumnCount();
    Rows got;
    while (st.Step()) {
        got.emplace_back();
        for (int c = 0; c < cols; ++c)
            got.back().push_back(st.ColumnText(c));
    }
    const double s = since(t0);
    if (rows)
        *rows = std::move(got);
    return s;
}

struct Click
{
    double first = 0, whole = 0;
    Rows firstScreen, wholeFirst;
};

// The menu click, the list's order read, the clicks before, then the timed click.
Click sortClick(const fs::path &folder, const std::vector<int> &before, int column)
{
    Click out;
    bench::OpenList(folder, [&](ADFWindowDetails *w) {
        w->ListAllRows();
        for (int c : before)
            w->SortOnColumn(c);
        QApplication::processEvents();
        QAbstractItemModel *model = w->LBdetails()->model();
        const DatasetRef unsorted = w->DataSetAdd;
        bool seen = false;
        auto t0 = std::chrono::steady_clock::now();
        // The first rows of the sorted list: their cells read as the view reads them.
        const QMetaObject::Connection c = QObject::connect(
            model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int, int) {
                if (seen || w->DataSetAdd == unsorted)
                    return;
                seen = true;
                const int rows = std::min(kScreen, model->rowCount());
                for (int r = 0; r < rows; ++r)
                    for (int col = 0; col < model->columnCount(); ++col)
                        (void)model->data(model->index(r, col), Qt::DisplayRole);
                out.first = since(t0);
                for (int r = 0; r < rows; ++r) {
                    out.firstScreen.emplace_back();
                    for (int col = 0; col < w->DataSetAdd->colcount; ++col)
                        out.firstScreen.back().push_back(w->DataSetAdd->Cell(r, col));
                }
            });
        t0 = std::chrono::steady_clock::now();
        w->SortOnColumn(column);
        out.whole = since(t0);
        QObject::disconnect(c);
        for (int r = 0; r < kScreen && r < w->DataSetAdd->rowcount; ++r) {
            out.wholeFirst.emplace_back();
            for (int col = 0; col < w->DataSetAdd->colcount; ++col)
                out.wholeFirst.back().push_back(w->DataSetAdd->Cell(r, col));
        }
    });
    return out;
}

double minOf(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

} // namespace

int main(int argc, char **argv)
{
    int64_t rows = 1000000;
    int pairs = 5;
    fs::path keep;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rows"))
            rows = std::atoll(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--pairs"))
            pairs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--keep"))
            keep = argv[i + 1];
    }
    const fs::path work =
        keep.empty() ? fs::temp_directory_path() / ("list_sort_bench_" + std::to_string(::getpid()))
                     : keep;
    bench::UseHomeIn(work);
    App app(argc, argv);
    Hoofdscherm::Instance()->show();
    QApplication::processEvents();

    const fs::path big = work / "big";
    const fs::path file = big / "data.sqlite";
    if (!fs::exists(file)) {
        fs::create_directories(big);
        gen::StatementDbShape shape;
        shape.rows = rows;
        gen::WriteStatementDb(file, shape);
    }
    DECLenFUNCT::sMainFilter.clear();
    std::printf("list sort: rows=%lld pairs=%d load=%s\n", static_cast<long long>(rows), pairs,
                loadAverage().c_str());
    std::fflush(stdout);
    // The first list makes its index; fonts and styles load with it.
    sortClick(big, {}, 3);

    const std::string ties = std::string(Fendrix::kTransactionOrder).substr(10);
    struct Sort
    {
        const char *name;
        std::vector<int> before; // headings clicked first, untimed
        int column;
    };
    const Sort sorts[] = {
        {"amount", {}, 3},
        {"name", {}, 5},
        {"booking date", {}, 1},
        {"description", {}, 4},
        {"name after amount", {3}, 5},
    };
    for (const Sort &sort : sorts) {
        std::string order = sortKey(sort.column) + " ASC, ";
        for (auto it = sort.before.rbegin(); it != sort.before.rend(); ++it)
            if (*it != sort.column)
                order += sortKey(*it) + " ASC, ";
        order += ties;
        std::vector<double> floor, first, whole, ratio, wholeRatio;
        bool same = true;
        for (int i = 0; i < pairs; ++i) {
            Rows top;
            const double f = topRows(file, order, &top);
            const Click click = sortClick(big, sort.before, sort.column);
            floor.push_back(f);
            first.push_back(click.first);
            whole.push_back(click.whole);
            ratio.push_back(click.first / f);
            wholeRatio.push_back(click.whole / f);
            same = same && click.firstScreen == top && click.wholeFirst == top;
        }
        std::printf("sort %s: column=%d top40_s=%.3f/%.3f first_s=%.3f/%.3f "
                    "whole_s=%.3f/%.3f ratio=%.2f whole_ratio=%.2f same=%s load=%s\n",
                    sort.name, sort.column, minOf(floor), bench::Median(floor), minOf(first),
                    bench::Median(first), minOf(whole), bench::Median(whole), bench::Median(ratio),
                    bench::Median(wholeRatio), same ? "yes" : "NO", loadAverage().c_str());
        std::fflush(stdout);
    }
    delete Hoofdscherm::Existing();
    if (keep.empty())
        fs::remove_all(work);
    return 0;
}
