// Times the two report charts over a statement database of 1,000,000
// transactions over ten years: the daily balance panel's fill (its rows read
// with the status window's worker, the opening balances of every account,
// the walk and the chart set-up, no paint) against the SQL that reads the
// accounts' rows, the daily sums stepped with bare sqlite3, and against a
// plain scan of the columns the fill reads (scan_ratio: the fill sorts
// nothing, the daily sums do); and one build of the credits-and-debits chart
// against its month query stepped alone. Each paired with its floor, the
// median of the per-pair ratios. Prints a line with ratio= for each.
//
//   report_charts_bench [--rows N] [--accounts K] [--pairs P] [--keep DIR]
//
// With --keep DIR the data set stays in DIR/data.sqlite, with credits.csv
// (year;month;credits;debits of the year shown), balance.csv (label;value per
// point) and the two charts as credits.png and balance.png.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <QComboBox>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "PairedRuns.h"
#include "StatementDbGen.h"
#include "analysis/Fendrix.h"
#include "platform/db.h"
#include "platform/picture.h"
#include "platform_ui/PngFile.h"
#include "platform_ui/ui.h"
#include "reports/DailyBalanceWalk.h"
#include "reports/MonthTotals.h"
#include "reports/RapportBijAF.h"
#include "reports/RapportSaldoVerloop.h"
#include "reports/ReportChartView.h"
#include "shared/DECLenFUNCT.h"
#include "shared/LanguageTexts.h"
#include "statements/CAMTMT940.h"
#include "statements/MainFilter.h"

namespace fs = std::filesystem;

namespace {

// Messages go to the terminal: a benchmark has no one to click them away.
class QuietDialogs : public platform::Dialogs
{
  public:
    void Message(platform::MessageKind, const std::string &, const std::string &text) override
    {
        std::fprintf(stderr, "report_charts_bench: message: %s\n", text.c_str());
        ++messages;
    }
    bool Question(const std::string &, const std::string &, const std::string &,
                  const std::string &) override
    {
        return false;
    }
    std::vector<fs::path> OpenFiles(const std::string &, const fs::path &,
                                    const std::vector<platform::FileType> &, bool) override
    {
        return {};
    }
    std::optional<fs::path> SaveFile(const std::string &, const fs::path &, const std::string &,
                                     const std::vector<platform::FileType> &) override
    {
        return std::nullopt;
    }
    int messages = 0;
};

sqlite3 *openBare(const fs::path &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK)
        throw std::runtime_error("cannot open " + file.string());
    sqlite3_exec(db, "PRAGMA temp_store=FILE", nullptr, nullptr, nullptr);
    return db;
}

sqlite3_stmt *prepare(sqlite3 *db, const std::string &sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    return st;
}

// Steps every row, reading each column as the panels do; a checksum of the
// lengths and numbers keeps the reads.
double stepAll(sqlite3_stmt *st)
{
    double sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            sum += sqlite3_column_type(st, c) == SQLITE_TEXT ? double(sqlite3_column_bytes(st, c))
                                                             : sqlite3_column_double(st, c);
    return sum;
}

// The SQL that reads the accounts' rows: the daily sums, every row read.
double dailySql(const fs::path &file)
{
    sqlite3 *db = openBare(file);
    sqlite3_stmt *sums = prepare(db, DailyBalanceWalk::DailySumsSql({}));
    const double check = stepAll(sums);
    sqlite3_finalize(sums);
    sqlite3_close(db);
    return check;
}

// A plain scan of the columns the fill's one pass reads, in the table's order:
// the fill sorts nothing, so a floor that sorts would flatter it.
double dailyScan(const fs::path &file)
{
    sqlite3 *db = openBare(file);
    sqlite3_stmt *scan =
        prepare(db, "SELECT BookgDt, " + std::string(Fendrix::kSignedAmount) +
                        ", StmtIBAN, StmtElctrncSeqNb, CAST(StmtElctrncSeqNb AS INTEGER) FROM "
                        "Transactions");
    const double check = stepAll(scan);
    sqlite3_finalize(scan);
    sqlite3_close(db);
    return check;
}

// One credits build's statement alone.
double creditsSql(const fs::path &file, const std::string &year)
{
    sqlite3 *db = openBare(file);
    sqlite3_stmt *st = prepare(db, MonthTotals::SumsSql());
    sqlite3_bind_text(st, 1, year.c_str(), int(year.size()), SQLITE_TRANSIENT);
    const double check = stepAll(st);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return check;
}

void addFacts(const fs::path &file)
{
    platform::Database db(file);
    if (!db.Connect())
        throw std::runtime_error("cannot open " + file.string());
    std::string ibans;
    platform::RecordSet rs = db.Select("SELECT DISTINCT StmtIBAN FROM Transactions ORDER BY 1");
    for (; !rs.AtEnd(); rs.MoveNext())
        ibans += (ibans.empty() ? "" : " | ") + rs.IdxField(1);
    const std::string lo = db.ScalarText("SELECT MIN(BookgDt) FROM Transactions").value_or("");
    const std::string hi = db.ScalarText("SELECT MAX(BookgDt) FROM Transactions").value_or("");
    if (!db.Execute("INSERT INTO Generiek (veld, info) VALUES ('IBAN', ?), ('StartDate', ?), "
                    "('EndDate', ?)",
                    {ibans, lo, hi}))
        throw std::runtime_error(db.ErrorMessage());
}

// The Dutch texts of the charts' titles and labels, when the language
// database of the build is found (SALDIVO_RESOURCES or build/resources).
void loadTexts(const char *program)
{
    fs::path file = platform::SpecialFolder::Resources().Child("Language.db").Path();
    std::error_code ec;
    if (!fs::exists(file, ec))
        file = fs::absolute(program, ec).parent_path().parent_path() / "resources" / "Language.db";
    DECLenFUNCT::sTeksten.assign(301, "");
    LanguageTexts::LanguageDatabase db;
    if (db.Open(file))
        db.ReadTexts("NL", DECLenFUNCT::sTeksten);
}

bool writeText(const fs::path &file, const std::string &text)
{
    FILE *f = std::fopen(file.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

std::string number(double v)
{
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

bool savePicture(ReportChartView *chart, const fs::path &file)
{
    std::string error;
    if (!platform::SavePicturePng(*chart->ExportAsPicture(), file.string(), error)) {
        std::fprintf(stderr, "report_charts_bench: %s: %s\n", file.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    long long rows = 1000000;
    int accountCount = 7, pairs = 5;
    fs::path keep;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc)
            rows = std::atoll(argv[++i]);
        else if (std::strcmp(argv[i], "--accounts") == 0 && i + 1 < argc)
            accountCount = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--pairs") == 0 && i + 1 < argc)
            pairs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc)
            keep = argv[++i];
        else {
            std::fprintf(stderr, "usage: report_charts_bench [--rows N] [--accounts K] "
                                 "[--pairs P] [--keep DIR]\n");
            return 2;
        }
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    auto dialogs = std::make_unique<QuietDialogs>();
    QuietDialogs *shown = dialogs.get();
    platform::SetDialogs(std::move(dialogs));

    fs::path work = keep;
    if (work.empty()) {
        char tmp[] = "/tmp/report-charts-bench-XXXXXX";
        if (!mkdtemp(tmp))
            return 1;
        work = tmp;
    }
    fs::create_directories(work);
    const fs::path file = work / "data.sqlite";
    try {
        // Seven accounts from 2015-01-02 on, one statement a day: ten years.
        gen::StatementDbShape shape;
        shape.rows = rows;
        shape.accounts = accountCount;
        if (!fs::exists(file)) {
            gen::WriteStatementDb(file, shape);
            addFacts(file);
        }
        std::printf("data set: %s\n", file.c_str());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "report_charts_bench: %s\n", e.what());
        return 1;
    }
    loadTexts(argv[0]);
    DECLenFUNCT::fappDATA = platform::FolderItem(work);
    DECLenFUNCT::sMainFilter.clear();
    DECLenFUNCT::sStartDATE = CAMTMT940::sGetBANKalgemeen("StartDate");
    DECLenFUNCT::sEndDATE = CAMTMT940::sGetBANKalgemeen("EndDate");
    std::printf("range: %s to %s\n", DECLenFUNCT::sStartDATE.c_str(),
                DECLenFUNCT::sEndDATE.c_str());

    // Hidden panels keep their design sizes: the pictures are that big.
    RapportSaldoVerloop balance;
    balance.Open();
    RapportBijAF credits;
    credits.Open();
    // The latest year with bookings in December: the data set's last year may
    // hold only its first days.
    for (int i = credits.PMjaar()->count() - 1; i >= 0; --i) {
        credits.PMjaar()->setCurrentIndex(i);
        const auto &s = credits.ChartView1()->Series;
        if (s.size() == 2 && (s[0]->Values[11].ToDouble() != 0 || s[1]->Values[11].ToDouble() != 0))
            break;
    }
    const std::string year = credits.PMjaar()->currentText().toStdString();
    const std::vector<std::string> accounts =
        DailyBalanceWalk::AccountList(DECLenFUNCT::sGetFilter(2));
    if (shown->messages || balance.ChartView1()->Series.empty() || year.empty()) {
        std::fprintf(stderr, "report_charts_bench: the charts did not fill\n");
        return 1;
    }

    volatile double sink = 0;
    const bench::Pairs daily = bench::PairedRuns(
        pairs, [&] { balance.ChartView1_Open(); }, [&] { sink = sink + dailySql(file); });
    const bench::Pairs scan = bench::PairedRuns(
        pairs, [&] { balance.ChartView1_Open(); }, [&] { sink = sink + dailyScan(file); });
    const bench::Pairs build = bench::PairedRuns(
        pairs, [&] { credits.SHOWSbijenadPM(); }, [&] { sink = sink + creditsSql(file, year); });

    const auto &serie = *balance.ChartView1()->Series[0];
    std::printf("daily: points=%zu accounts=%zu fill_s=%.3f sql_s=%.3f ratio=%.2f scan_s=%.3f "
                "scan_ratio=%.2f\n",
                serie.Values.size(), accounts.size(), daily.a, daily.b, daily.ratio, scan.b,
                scan.ratio);
    std::printf("credits %s: build_s=%.3f sql_s=%.3f ratio=%.2f\n", year.c_str(), build.a, build.b,
                build.ratio);
    if (!keep.empty()) {
        std::string csv = "year;month;credits;debits\n";
        const auto &c = credits.ChartView1()->Series;
        for (size_t m = 0; m < 12; ++m)
            csv += year + ";" + std::to_string(m + 1) + ";" + number(c[0]->Values[m].ToDouble()) +
                   ";" + number(c[1]->Values[m].ToDouble()) + "\n";
        std::string points = "label;value\n";
        const auto &labels = balance.ChartView1()->Axes[0]->Label;
        for (size_t i = 0; i < serie.Values.size(); ++i)
            points += labels[i].ToText() + ";" + number(serie.Values[i].ToDouble()) + "\n";
        if (!writeText(keep / "credits.csv", csv) || !writeText(keep / "balance.csv", points) ||
            !savePicture(credits.ChartView1(), keep / "credits.png") ||
            !savePicture(balance.ChartView1(), keep / "balance.png"))
            return 1;
        std::printf("kept in %s\n", keep.c_str());
    } else {
        fs::remove_all(work);
    }
    return 0;
}
