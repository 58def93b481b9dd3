// The transactions window on a statement database of N rows (default
// 1,000,000; offscreen), reached from its menu item as a user does:
//
//   first screen  the menu click to the first screen painted, paired with the
//                 same on 1,000 rows; ratio= is the time over the goal of 0.1 s
//   scroll        to the end in steps of 20,001 rows painted each step, paired
//                 with a bare QTableView over the same cells held in memory;
//                 extra_MB= the resident memory the window added, scrolled to
//                 the end, beside the file's size
//   copy          "Alle regels naar klembord" after scrolling to the end, on a
//                 database of M rows (default 100,000) with 2 KB texts:
//                 peak_MB= the peak it added, ratio= that over the copied text
//   sort          a click on a heading (the amount, then the name) to the
//                 first sorted screen painted, paired with the unsorted first
//                 screen; peak_MB= the peak each added
//   bare view     the first screen against a bare QTableView over the first
//                 block of the same query
//   after import  a new set, its index made by the import's hook, the first
//                 open once the hook has had 3 s, against the later opens
//
//   result_list_bench [--rows N] [--wide-rows M] [--pairs K] [--keep DIR]
//
// A run opens the list once before the pairs (first_open_s=), which is the
// first open after an import.
#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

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

double firstScreen(const fs::path &folder)
{
    const auto t0 = std::chrono::steady_clock::now();
    double s = 0;
    bench::OpenList(folder, [&](ADFWindowDetails *w) {
        w->LBdetails()->viewport()->repaint();
        s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    });
    return s;
}

double scrollToEnd(QTableView *view, int64_t rows, const std::function<int64_t()> &loaded)
{
    return bench::Seconds([&] {
        for (int64_t top = 0; top < rows; top += 20001) {
            view->verticalScrollBar()->setValue(int(std::min<int64_t>(top, loaded() - 1)));
            view->viewport()->repaint();
            QApplication::processEvents();
        }
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        view->viewport()->repaint();
    });
}

// The bare list: every row of the data set, cells as stored.
class BareModel : public QAbstractTableModel
{
  public:
    explicit BareModel(DatasetRef ds) : ds_(std::move(ds)) {}
    int rowCount(const QModelIndex &p = {}) const override
    {
        return p.isValid() ? 0 : int(ds_->rowcount);
    }
    int columnCount(const QModelIndex &p = {}) const override
    {
        return p.isValid() ? 0 : int(ds_->colcount);
    }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return QString::fromStdString(ds_->sData[size_t(i.row() * ds_->colcount + i.column())]);
    }

  private:
    DatasetRef ds_;
};

// The bare list over the first block of the transaction list's own query.
class BlockModel : public QAbstractTableModel
{
  public:
    explicit BlockModel(const fs::path &file)
    {
        platform::Database db(file);
        if (!db.Connect())
            throw std::runtime_error(db.ErrorMessage());
        platform::Statement st =
            db.Prepare("SELECT " + Fendrix::TransactionColumns() + " FROM Transactions" +
                       std::string(Fendrix::kTransactionOrder) + " LIMIT 128");
        cols_ = st.ColumnCount();
        while (st.Step())
            for (int c = 0; c < cols_; ++c)
                cells_.push_back(QString::fromStdString(st.ColumnText(c)));
    }
    int rowCount(const QModelIndex &p = {}) const override
    {
        return p.isValid() ? 0 : int(cells_.size()) / cols_;
    }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : cols_; }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return cells_[size_t(i.row() * cols_ + i.column())];
    }

  private:
    int cols_ = 0;
    std::vector<QString> cells_;
};

double bareFirstScreen(const fs::path &folder)
{
    const auto t0 = std::chrono::steady_clock::now();
    BlockModel model(folder / "data.sqlite");
    QTableView view;
    view.setModel(&model);
    view.resize(754, 225);
    view.show();
    view.viewport()->repaint();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void makeDatabase(const fs::path &folder, int64_t rows, bool wide)
{
    fs::create_directories(folder);
    const fs::path file = folder / "data.sqlite";
    gen::StatementDbShape shape;
    shape.rows = rows;
    gen::WriteStatementDb(file, shape);
    if (wide) {
        // 2 KB of remittance text on every row, different on each.
        platform::Database db(file);
        if (!db.Connect() ||
            !db.Execute("UPDATE Transactions SET Ustrd = substr(Ustrd || ' ' || "
                        "replace(hex(zeroblob(1024)), '0', char(97 + rowid % 26)), 1, 2048)"))
            throw std::runtime_error(db.ErrorMessage());
    }
}

double fileMB(const fs::path &folder)
{
    return double(fs::file_size(folder / "data.sqlite")) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    int64_t rows = 1000000, wideRows = 100000;
    int pairs = 5;
    fs::path keep;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rows"))
            rows = std::atoll(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--wide-rows"))
            wideRows = std::atoll(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--pairs"))
            pairs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--keep"))
            keep = argv[i + 1];
    }
    const fs::path work = keep.empty() ? fs::temp_directory_path() /
                                             ("result_list_bench_" + std::to_string(::getpid()))
                                       : keep;
    bench::UseHomeIn(work);
    App app(argc, argv);
    Hoofdscherm::Instance()->show();
    QApplication::processEvents();

    const fs::path big = work / "big", small = work / "small", wide = work / "wide";
    if (!fs::exists(big / "data.sqlite"))
        makeDatabase(big, rows, false);
    if (!fs::exists(small / "data.sqlite"))
        makeDatabase(small, 1000, false);
    if (wideRows > 0 && !fs::exists(wide / "data.sqlite"))
        makeDatabase(wide, wideRows, true);
    DECLenFUNCT::sMainFilter.clear();

    // Fonts and styles load on the first window. The first open of the big
    // list comes after an import: it may have more to do than the later ones.
    firstScreen(small);
    const double firstOpen = firstScreen(big);

    // The memory the window adds, scrolled to the end, with nothing else of
    // the rows in memory: the hand-over of the first open let go, and what the
    // allocator kept of it given back.
    DECLenFUNCT::Dshare.reset();
    malloc_trim(0);
    const double before = bench::ResidentMB();
    double scrolledMB = 0;
    std::string counter;
    auto listScroll = [&] {
        double s = 0;
        bench::OpenList(big, [&](ADFWindowDetails *w) {
            s = scrollToEnd(w->LBdetails(), rows, [w] { return w->iRowShowCount; });
            scrolledMB = std::max(scrolledMB, bench::ResidentMB() - before);
            counter = w->LBnrShows()->text().toStdString();
        });
        return s;
    };
    listScroll();
    const double extraMB = scrolledMB;

    const bench::Pairs screen = bench::PairedMedians(
        pairs, [&] { return firstScreen(big); }, [&] { return firstScreen(small); });
    std::printf("first screen: rows=%lld first_open_s=%.3f seconds=%.4f small_s=%.4f "
                "vs_1k=%.2f goal_s=0.1 ratio=%.2f\n",
                static_cast<long long>(rows), firstOpen, screen.a, screen.b, screen.ratio,
                screen.a / 0.1);
    std::fflush(stdout);

    // Sorting: the click to the first sorted screen, and the memory it adds.
    for (int column : {3, 5}) {
        double sortedPeak = 0, plainPeak = 0;
        auto sortedScreen = [&] {
            double s = 0;
            bench::OpenList(big, [&](ADFWindowDetails *w) {
                QApplication::processEvents();
                const double base = bench::ResidentMB();
                bench::ResetPeak();
                const auto t0 = std::chrono::steady_clock::now();
                w->SortOnColumn(column);
                w->LBdetails()->viewport()->repaint();
                s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                sortedPeak = std::max(sortedPeak, bench::PeakMB() - base);
            });
            return s;
        };
        auto plainScreen = [&] {
            const double base = bench::ResidentMB();
            bench::ResetPeak();
            const double s = firstScreen(big);
            plainPeak = std::max(plainPeak, bench::PeakMB() - base);
            return s;
        };
        const bench::Pairs sort =
            bench::PairedMedians(std::min(pairs, 3), sortedScreen, plainScreen);
        std::printf("sort: rows=%lld column=%d seconds=%.3f unsorted_s=%.4f ratio=%.1f "
                    "peak_MB=%.1f unsorted_peak_MB=%.1f\n",
                    static_cast<long long>(rows), column, sort.a, sort.b, sort.ratio, sortedPeak,
                    plainPeak);
        std::fflush(stdout);
    }

    const bench::Pairs bareScreen = bench::PairedMedians(
        pairs, [&] { return firstScreen(big); }, [&] { return bareFirstScreen(big); });
    std::printf("first screen against a bare view: rows=%lld seconds=%.4f bare_s=%.4f "
                "ratio=%.2f\n",
                static_cast<long long>(rows), bareScreen.a, bareScreen.b, bareScreen.ratio);
    std::fflush(stdout);

    // A new set as an import leaves it: no index, then the import's hook.
    {
        const fs::path fresh = work / "fresh";
        fs::remove_all(fresh);
        makeDatabase(fresh, rows, false);
        DECLenFUNCT::fappDATA = platform::FolderItem(fresh);
        Fendrix::PrepareTransactionList({});
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const double afterImport = firstScreen(fresh);
        const double later =
            bench::Median({firstScreen(fresh), firstScreen(fresh), firstScreen(fresh)});
        std::printf("first open after an import: rows=%lld seconds=%.4f later_s=%.4f "
                    "ratio=%.2f\n",
                    static_cast<long long>(rows), afterImport, later, afterImport / later);
        std::fflush(stdout);
        fs::remove_all(fresh);
    }

    DatasetRef cells;
    {
        DECLenFUNCT::fappDATA = platform::FolderItem(big);
        cells = Fendrix::DSanalyse(1);
    }
    QTableView bare;
    BareModel model(cells);
    bare.setModel(&model);
    bare.resize(754, 306);
    bare.show();
    QApplication::processEvents();
    const bench::Pairs scroll = bench::PairedMedians(pairs, listScroll, [&] {
        bare.verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        return scrollToEnd(&bare, rows, [&] { return rows; });
    });
    std::printf("scroll to end: rows=%lld counter=\"%s\" seconds=%.3f bare_s=%.3f ratio=%.2f "
                "file_MB=%.1f extra_MB=%.1f\n",
                static_cast<long long>(rows), counter.c_str(), scroll.a, scroll.b, scroll.ratio,
                fileMB(big), extraMB);
    std::fflush(stdout);
    cells.reset();

    if (wideRows > 0) {
        double peak = 0, text = 0;
        for (int i = 0; i < std::min(pairs, 3); ++i) {
            QGuiApplication::clipboard()->clear();
            bench::OpenList(wide, [&](ADFWindowDetails *w) {
                scrollToEnd(w->LBdetails(), wideRows, [w] { return w->iRowShowCount; });
                QApplication::processEvents();
                const double at = bench::ResidentMB();
                bench::ResetPeak();
                w->LBdetails_ContextualMenuAction("Alle regels naar klembord");
                peak = std::max(peak, bench::PeakMB() - at);
                const QMimeData *m = QGuiApplication::clipboard()->mimeData();
                text = m ? double(m->data("text/plain").size()) / (1024.0 * 1024.0) : 0;
            });
            QGuiApplication::clipboard()->clear();
        }
        std::printf("copy all rows: rows=%lld text_MB=%.1f peak_MB=%.1f ratio=%.2f\n",
                    static_cast<long long>(wideRows), text, peak, text > 0 ? peak / text : 0);
    }
    delete Hoofdscherm::Existing();
    if (keep.empty())
        fs::remove_all(work);
    return 0;
}
