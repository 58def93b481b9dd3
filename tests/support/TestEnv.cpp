// Every test program runs with a fresh temporary home and data folder, so no
// test ever touches the real one.
#include "support/TestEnv.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
std::filesystem::path gHome;
}

const std::filesystem::path &testsupport::home()
{
    return gHome;
}

bool testsupport::MakeHome()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "saldivo-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        return false;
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
    return true;
}

void testsupport::RemoveHome()
{
    std::error_code ec;
    std::filesystem::remove_all(gHome, ec);
}
