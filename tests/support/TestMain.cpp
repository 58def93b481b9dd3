// Test entry: every test program runs with a fresh temporary home and data
// folder, and with a headless application object for window tests.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "support/TestEnv.h"

namespace {
std::filesystem::path gHome;
}

const std::filesystem::path &testsupport::home()
{
    return gHome;
}

int main(int argc, char **argv)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "saldivo-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        return 2;
    gHome = tmpl;
    setenv("HOME", tmpl.c_str(), 1);
    setenv("XDG_DATA_HOME", (gHome / ".local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (gHome / ".config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", tmpl.c_str(), 1);
    // The update check and the maker's pages never leave this machine in tests:
    // a closed local port answers at once.
    setenv("SALDIVO_UPDATE_URL", "http://127.0.0.1:9/update.txt", 0);
    setenv("SALDIVO_PRODUCT_PAGE_URL", "http://127.0.0.1:9/product", 0);
    setenv("SALDIVO_MAKER_PAGE_URL", "http://127.0.0.1:9/", 0);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::filesystem::create_directories(gHome / "Documents");
    // The maker's web addresses point at a local port where nothing listens,
    // so no test ever reaches beyond this machine.
    setenv("SALDIVO_UPDATE_URL", "http://127.0.0.1:9/update/Saldivo.txt", 0);
    setenv("SALDIVO_PRODUCT_PAGE_URL", "https://127.0.0.1:9/software/saldivo-analyser", 0);
    setenv("SALDIVO_MAKER_PAGE_URL", "http://127.0.0.1:9/", 0);

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(gHome, ec);
    return rc;
}
