// Start-up of the main window: the open event's work (data folder, settings
// database, language texts, summary of the loaded data set) in a temporary
// home, headless. The first start creates main.sqlite; the later starts open
// it, as every start after the first does. Also times one keyed connect,
// which is one key derivation of the settings database's cipher.
//
//   startup_bench [--repeat K] [--convert FILE]
//
// With --convert, each round also starts once on a copy of FILE as main.sqlite
// (a settings file of SQLCipher 3, e.g. tests/fixtures/shell/main-sqlcipher3.sqlite),
// which that start converts to the current format.
#include "platform/db.h"
#include "shared/DECLenFUNCT.h"
#include "shared/SettingsStore.h"
#include "shell/App.h"
#include "shell/Hoofdscherm.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
double since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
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

void print(const char *what, std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    std::printf("%s: fastest %.3f s, median %.3f s of %zu\n", what, v.front(), v[v.size() / 2],
                v.size());
}
} // namespace

int main(int argc, char **argv)
{
    int repeat = 7;
    fs::path convert;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--repeat" && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (a == "--convert" && i + 1 < argc)
            convert = fs::absolute(argv[++i]);
        else {
            std::fprintf(stderr, "usage: startup_bench [--repeat K] [--convert FILE]\n");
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
    fs::create_directories(home / "Documents");

    App app(argc, argv);
    std::vector<double> first, later, connect, converting;
    const fs::path settings = home / ".local/share/Saldivo Analyser/main.sqlite";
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
    std::error_code ec;
    fs::remove_all(home, ec);
    return 0;
}
