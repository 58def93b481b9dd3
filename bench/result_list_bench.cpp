// The result window on 1,000,000 rows of eight columns (offscreen): opening
// with the first paint against the same window on 1,000 rows, scrolling to
// the end in steps of 20001 rows painted each step against a bare QTableView
// over the same cells, and the resident memory scrolled to the end against
// the Dataset alone.
#include <QAbstractTableModel>
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "analysis/ADFWindowDetails.h"
#include "shared/DECLenFUNCT.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double residentMB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

DatasetRef makeRows(int64_t n)
{
    auto ds = std::make_shared<Dataset>();
    const std::pair<const char *, int64_t> heads[] = {
        {"StmtIBAN", 1}, {"BookgDt", 3}, {"ValDt", 3},     {"Amount", 2},
        {"Ustrd", 1},    {"PartyNm", 1}, {"PartyIBAN", 1}, {"AddtlNtryInf", 1}};
    for (const auto &[h, t] : heads)
        ds->AddHead(h, t);
    ds->sData.reserve(size_t(n) * 8);
    for (int64_t r = 0; r < n; ++r) {
        ds->sData.emplace_back("NL91ABNA0417164300");
        ds->sData.emplace_back("2024-03-14");
        ds->sData.emplace_back("2024-03-15");
        ds->sData.emplace_back(std::to_string(r % 100000) + ".25");
        ds->sData.emplace_back("Factuur " + std::to_string(r) + " betaling termijn");
        ds->sData.emplace_back("Tegenpartij " + std::to_string(r % 5000));
        ds->sData.emplace_back("NL20INGB000" + std::to_string(1000000 + r % 5000));
        ds->sData.emplace_back("Overboeking");
    }
    ds->rowcount = n;
    return ds;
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

double firstScreen(DatasetRef ds, std::unique_ptr<ADFWindowDetails> &keep)
{
    const auto t0 = Clock::now();
    DECLenFUNCT::Dshare = std::move(ds);
    DECLenFUNCT::sInstruct = "1";
    DECLenFUNCT::sWindowName = "Transacties";
    keep = std::make_unique<ADFWindowDetails>();
    keep->show();
    keep->repaint();
    keep->LBdetails()->viewport()->repaint();
    QApplication::processEvents();
    return seconds(t0);
}

double scrollToEnd(QTableView *view, int64_t rows, const std::function<int64_t()> &loaded)
{
    const auto t0 = Clock::now();
    for (int64_t top = 0; top < rows; top += 20001) {
        view->verticalScrollBar()->setValue(int(std::min<int64_t>(top, loaded() - 1)));
        view->viewport()->repaint();
        QApplication::processEvents();
    }
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    view->viewport()->repaint();
    return seconds(t0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DECLenFUNCT::sTeksten.assign(301, "");
    constexpr int64_t kRows = 1000000;

    std::unique_ptr<ADFWindowDetails> small, big;
    // Warm-up: fonts and styles load on the first window.
    firstScreen(makeRows(100), small);
    small.reset();
    double smallBest = 1e9, bigBest = 1e9, scrollBest = 1e9, bareBest = 1e9;
    const double base = residentMB();
    DatasetRef rows = makeRows(kRows);
    const double withData = residentMB();
    double scrolledMB = 0;
    std::string counter;
    // Best of three, each on a fresh window: a window loads its blocks once.
    for (int i = 0; i < 3; ++i) {
        smallBest = std::min(smallBest, firstScreen(makeRows(1000), small));
        small.reset();
        bigBest = std::min(bigBest, firstScreen(rows, big));
        ADFWindowDetails *w = big.get();
        scrollBest = std::min(scrollBest,
                              scrollToEnd(w->LBdetails(), kRows, [w] { return w->iRowShowCount; }));
        scrolledMB = residentMB();
        counter = w->LBnrShows()->text().toStdString();
        big.reset();

        QTableView bare;
        BareModel model(rows);
        bare.setModel(&model);
        bare.resize(754, 306);
        bare.show();
        QApplication::processEvents();
        bareBest = std::min(bareBest, scrollToEnd(&bare, kRows, [] { return kRows; }));
    }
    std::printf("first screen: rows=%lld time=%.3f small=%.3f ratio=%.2f\n",
                static_cast<long long>(kRows), bigBest, smallBest, bigBest / smallBest);
    std::printf("scroll to end: counter=\"%s\" time=%.3f bare=%.3f ratio=%.2f\n", counter.c_str(),
                scrollBest, bareBest, scrollBest / bareBest);
    std::printf("memory: dataset=%.1fMB window scrolled to end=%.1fMB ratio=%.2f\n",
                withData - base, scrolledMB - base, (scrolledMB - base) / (withData - base));
    return 0;
}
