// Start-up of the program against a bare Qt main window, from `main` to the
// first paint, each in a process of its own in a temporary home, headless:
// the program's own run (RunProgram, as main() calls it: the warm-up threads,
// the application object, the data folder's lock, the menu bar, the main
// window whose open event does the start-up work) on a home whose main.sqlite
// a first start made, with the build's resources (its texts and pictures),
// against QApplication and an empty QMainWindow. The two
// run in turn, K pairs, and the median of the pairs' ratios counts ("ratio=").
// Each round also times the end of a run from the quit item and from closing
// the main window ("quit item to the process's end").
// Each round also starts a main window with one label, whose text makes Qt
// read the system's font configuration as the program's first text does
// ("label_ratio=": the program against it).
// Before each start of the program its stored last start is set back a day,
// so that every start records a new one, as a real start does (two starts
// within one second record nothing); --same-second leaves it.
//
// --against FILE runs FILE's children in the same rounds as this build's
// (FILE is the startup_bench of another build, e.g. before a change), each
// against the same bare window, and prints both.
//
// It also times, in this process, the open event's work on the first start
// (which creates main.sqlite) and on later ones, and one keyed connect to
// main.sqlite (what the settings key costs).
//
// With --data-rows N, each round also starts the program on a second home
// whose data folder holds a statement database of N entries, right after its
// empty start ("data_ratio=": the start with the data set against the empty one).
//
//   startup_bench [--repeat K] [--against FILE] [--same-second] [--convert FILE]
//                 [--data-rows N]
//
// With --convert, each round also starts once on a copy of FILE as main.sqlite
// (a settings file of SQLCipher 3, e.g. tests/fixtures/shell/main-sqlcipher3.sqlite),
// which that start converts to the current format.
#include "Program.h"
#include "StatementDbGen.h"
#include "platform/db.h"
#include "shared/DECLenFUNCT.h"
#include "shared/SettingsStore.h"
#include "shell/App.h"
#include "shell/Hoofdscherm.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const Clock::time_point gMain = Clock::now(); // as close to main's start as a static comes

double since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Ends the process at the window's first paint, saying how long it took.
class FirstPaint : public QObject
{
  public:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            // The clock is the machine's monotonic one: the parent compares
            // the paint's moment with the moment it started the process.
            std::printf("paint_s=%.6f at=%.6f\n", since(gMain),
                        std::chrono::duration<double>(Clock::now().time_since_epoch()).count());
            std::fflush(stdout);
            _exit(0); // nothing of the rest of the run is measured
        }
        return false;
    }
};

// At the window's first paint, chooses the quit item as the user does (or
// closes the window, as its close box does) and prints the moment; the
// parent times from it to the process's end.
class QuitAtFirstPaint : public QObject
{
  public:
    QuitAtFirstPaint(Hoofdscherm &w, bool closeBox) : w_(w), closeBox_(closeBox) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !done_) {
            done_ = true;
            QTimer::singleShot(0, &w_, [this] {
                std::printf("quit_at=%.6f\n",
                            std::chrono::duration<double>(Clock::now().time_since_epoch()).count());
                std::fflush(stdout);
                if (closeBox_)
                    w_.close();
                else
                    w_.FileQuit()->trigger();
            });
        }
        return false;
    }

  private:
    Hoofdscherm &w_;
    bool closeBox_;
    bool done_ = false;
};

int runChild(const std::string &kind, int argc, char **argv)
{
    FirstPaint paint;
    if (kind == "quit" || kind == "close") {
        std::unique_ptr<QuitAtFirstPaint> quit;
        return RunProgram(argc, argv, [&](Hoofdscherm &w) {
            quit = std::make_unique<QuitAtFirstPaint>(w, kind == "close");
            w.installEventFilter(quit.get());
        });
    }
    if (kind == "bare" || kind == "label") {
        QApplication app(argc, argv);
        QMainWindow w;
        // One text is enough to make Qt read the system's font configuration,
        // which the empty window never does.
        if (kind == "label")
            w.setCentralWidget(new QLabel("Bestand"));
        w.installEventFilter(&paint);
        w.show();
        return app.exec();
    }
    // The program's own run, watched from its window.
    return RunProgram(argc, argv, [&](Hoofdscherm &w) { w.installEventFilter(&paint); });
}

struct Start
{
    double fromMain = 0; // main to the first paint
    double fromExec = 0; // the process's start to the first paint
};

// The environment of a child whose home is home.
QProcessEnvironment homeAt(const fs::path &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(home.string()));
    env.insert("XDG_DATA_HOME", QString::fromStdString((home / ".local/share").string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((home / ".config").string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.string()));
    return env;
}

// A child process of the given kind, started and painted once; in home when given.
Start childStart(const char *self, const char *kind, const fs::path &home = {})
{
    QProcess p;
    if (!home.empty())
        p.setProcessEnvironment(homeAt(home));
    const double started = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    p.start(self, {"--child", kind});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        std::fprintf(stderr, "startup_bench: the %s start failed: %s\n", kind,
                     p.readAllStandardError().constData());
        std::exit(1);
    }
    const std::string out = p.readAllStandardOutput().toStdString();
    const size_t paint = out.find("paint_s="), at = out.find(" at=");
    if (paint == std::string::npos || at == std::string::npos) {
        std::fprintf(stderr, "startup_bench: the %s start painted nothing\n", kind);
        std::exit(1);
    }
    return {std::atof(out.c_str() + paint + 8), std::atof(out.c_str() + at + 4) - started};
}

// The time from choosing the quit item (or closing the main window) to the
// process's end.
double childQuit(const char *self, const char *kind)
{
    QProcess p;
    p.start(self, {"--child", kind});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        std::fprintf(stderr, "startup_bench: the quitting start failed: %s\n",
                     p.readAllStandardError().constData());
        std::exit(1);
    }
    const double ended = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    const std::string out = p.readAllStandardOutput().toStdString();
    const size_t at = out.find("quit_at=");
    if (at == std::string::npos) {
        std::fprintf(stderr, "startup_bench: the quitting start never quit\n");
        std::exit(1);
    }
    return ended - std::atof(out.c_str() + at + 8);
}

double startOnce(App &app)
{
    Clock::time_point t = Clock::now();
    Hoofdscherm::Instance()->show();
    app.processEvents();
    double s = since(t);
    delete Hoofdscherm::Existing();
    DECLenFUNCT::ResetToInitialValues();
    SettingsStore::ResetConnection();
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void print(const char *what, std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    std::printf("%s: fastest %.4f s, median %.4f s of %zu\n", what, v.front(), median(v), v.size());
}

// Sets the stored last start back, so that the next start records its own.
void setLastStartBack(const fs::path &settings)
{
    platform::Database db(settings, SettingsStore::Key());
    if (!db.Connect() ||
        !db.Execute("UPDATE Algemeen SET Info = '20000101000000' WHERE Tag = 'Lastlog'")) {
        std::fprintf(stderr, "startup_bench: cannot set the last start back\n");
        std::exit(1);
    }
}

struct Side
{
    std::vector<double> fromMain, fromExec, ratios, ratiosExec;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--child")
        return runChild(argv[2], argc, argv);
    int repeat = 7;
    int64_t dataRows = 0;
    bool sameSecond = false;
    fs::path convert, against;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--repeat" && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (a == "--convert" && i + 1 < argc)
            convert = fs::absolute(argv[++i]);
        else if (a == "--against" && i + 1 < argc)
            against = fs::absolute(argv[++i]);
        else if (a == "--data-rows" && i + 1 < argc)
            dataRows = std::max<int64_t>(0, std::atoll(argv[++i]));
        else if (a == "--same-second")
            sameSecond = true;
        else {
            std::fprintf(stderr, "usage: startup_bench [--repeat K] [--against FILE] "
                                 "[--same-second] [--convert FILE] [--data-rows N]\n");
            return 2;
        }
    }
    std::string tmpl = (fs::temp_directory_path() / "saldivo-startup-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path home = tmpl;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    setenv("SALDIVO_UPDATE_URL", "http://127.0.0.1:9/update/Saldivo.txt", 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The window as the user sees it: its texts and pictures come from the
    // build's resources (the bench's own folder has none).
    if (!std::getenv("SALDIVO_RESOURCES")) {
        std::error_code ec;
        const fs::path resources =
            fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "resources";
        setenv("SALDIVO_RESOURCES", resources.c_str(), 1);
    }
    if (!fs::exists(fs::path(std::getenv("SALDIVO_RESOURCES")) / "Language.db")) {
        std::fprintf(stderr, "startup_bench: no Language.db in %s (SALDIVO_RESOURCES)\n",
                     std::getenv("SALDIVO_RESOURCES"));
        return 2;
    }
    fs::create_directories(home / "Documents");
    const fs::path settings = home / ".local/share/Saldivo Analyser/main.sqlite";

    std::vector<double> bare, bareExec, label, toLabel, quitting, closing, empty, loaded, toEmpty;
    const fs::path dataHome = home / "with-data";
    if (dataRows > 0) {
        gen::StatementDbShape shape;
        shape.rows = dataRows;
        fs::create_directories(dataHome / "Documents");
        fs::create_directories(dataHome / ".local/share/Saldivo Analyser");
        gen::WriteStatementDb(dataHome / ".local/share/Saldivo Analyser/data.sqlite", shape);
    }
    Side self, other;
    {
        // The children inherit the home; the first start makes main.sqlite.
        QCoreApplication core(argc, argv);
        childStart(argv[0], "program");
        if (dataRows > 0)
            childStart(argv[0], "program", dataHome);
        auto program = [&](const char *exe, Side &side, const Start &b) {
            if (!sameSecond)
                setLastStartBack(settings);
            const Start p = childStart(exe, "program");
            side.fromMain.push_back(p.fromMain);
            side.fromExec.push_back(p.fromExec);
            side.ratios.push_back(p.fromMain / b.fromMain);
            side.ratiosExec.push_back(p.fromExec / b.fromExec);
            if (&side == &self)
                toLabel.push_back(p.fromMain / label.back());
        };
        for (int r = 0; r < repeat; ++r) {
            const Start b = childStart(argv[0], "bare");
            bare.push_back(b.fromMain);
            bareExec.push_back(b.fromExec);
            label.push_back(childStart(argv[0], "label").fromMain);
            quitting.push_back(childQuit(argv[0], "quit"));
            closing.push_back(childQuit(argv[0], "close"));
            if (dataRows > 0) {
                // The two take turns at going first.
                if (!sameSecond) {
                    setLastStartBack(settings);
                    setLastStartBack(dataHome / ".local/share/Saldivo Analyser/main.sqlite");
                }
                Start e, d;
                if (r % 2) {
                    d = childStart(argv[0], "program", dataHome);
                    e = childStart(argv[0], "program", home);
                } else {
                    e = childStart(argv[0], "program", home);
                    d = childStart(argv[0], "program", dataHome);
                }
                empty.push_back(e.fromMain);
                loaded.push_back(d.fromMain);
                toEmpty.push_back(d.fromMain / e.fromMain);
            }
            // The two builds take turns at going first.
            if (!against.empty() && r % 2) {
                program(against.c_str(), other, b);
                program(argv[0], self, b);
            } else {
                program(argv[0], self, b);
                if (!against.empty())
                    program(against.c_str(), other, b);
            }
        }
    }
    App app(argc, argv);
    std::vector<double> first, later, connect, converting;
    for (int r = 0; r < repeat; ++r) {
        fs::remove_all(home / ".local");
        first.push_back(startOnce(app));
        later.push_back(startOnce(app));
        Clock::time_point t = Clock::now();
        platform::Database db(settings, SettingsStore::Key());
        if (!db.Connect()) {
            std::fprintf(stderr, "startup_bench: settings database does not open\n");
            return 1;
        }
        connect.push_back(since(t));
        db.Close();
        if (!convert.empty()) {
            fs::copy_file(convert, settings, fs::copy_options::overwrite_existing);
            converting.push_back(startOnce(app));
        }
    }
    print("first start (creates main.sqlite)", first);
    print("later start", later);
    print("keyed connect to main.sqlite", connect);
    if (!converting.empty())
        print("start that converts a settings file of SQLCipher 3", converting);
    print("quit item to the process's end", quitting);
    print("main window closed to the process's end", closing);
    print("bare Qt main window, main to first paint", bare);
    print("main window with one label, main to first paint", label);
    print("program, main to first paint", self.fromMain);
    if (!against.empty())
        print("other build's program, main to first paint", other.fromMain);
    print("bare Qt main window, process start to first paint", bareExec);
    print("program, process start to first paint", self.fromExec);
    if (!against.empty())
        print("other build's program, process start to first paint", other.fromExec);
    auto goal = [](const char *who, const char *what, const std::vector<double> &p,
                   const std::vector<double> &b, const std::vector<double> &r) {
        std::printf("start-up%s, %s: program %.4f s, bare main window %.4f s, ratio=%.2f (pairs "
                    "%.2f to %.2f)\n",
                    who, what, median(p), median(b), median(r),
                    *std::min_element(r.begin(), r.end()), *std::max_element(r.begin(), r.end()));
    };
    if (!against.empty()) {
        goal(" (other build)", "process start to first paint", other.fromExec, bareExec,
             other.ratiosExec);
        goal(" (other build)", "main to first paint", other.fromMain, bare, other.ratios);
    }
    goal("", "process start to first paint", self.fromExec, bareExec, self.ratiosExec);
    goal("", "main to first paint", self.fromMain, bare, self.ratios);
    std::printf("start-up against a main window with one label, main to first paint: program "
                "%.4f s, label window %.4f s, label_ratio=%.2f (pairs %.2f to %.2f)\n",
                median(self.fromMain), median(label), median(toLabel),
                *std::min_element(toLabel.begin(), toLabel.end()),
                *std::max_element(toLabel.begin(), toLabel.end()));
    if (dataRows > 0)
        std::printf("start-up with a data set of %lld entries against the empty start, main to "
                    "first paint: %.4f s, empty %.4f s, data_ratio=%.2f (pairs %.2f to %.2f)\n",
                    static_cast<long long>(dataRows), median(loaded), median(empty),
                    median(toEmpty), *std::min_element(toEmpty.begin(), toEmpty.end()),
                    *std::max_element(toEmpty.begin(), toEmpty.end()));
    std::error_code ec;
    fs::remove_all(home, ec);
    return 0;
}
