#include "support/ReaderHarness.h"

#include "platform/db.h"
#include "platform/files.h"
#include "shell/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "statements/CAMTMT940class.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fuzz {

namespace {
struct Paths
{
    fs::path dir;
    fs::path input;
    fs::path database;
};

const Paths &paths()
{
    static const Paths p = [] {
        fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        Paths r;
        r.dir = base / ("saldivo-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(r.dir);
        r.input = r.dir / "statement.dat";
        r.database = r.dir / "data.sqlite";
        DECLenFUNCT::fappDATA = platform::FolderItem(r.dir);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(paths().dir, ec);
        });
        return r;
    }();
    return p;
}
} // namespace

void RunReader(Reader reader, const uint8_t *data, size_t size)
{
    const Paths &p = paths();
    {
        // A plain rewrite: the atomic replace's fsync and rename would dominate the run.
        platform::BinaryOutputStream out(p.input);
        out.Write(std::string_view(reinterpret_cast<const char *>(data), size));
        out.Close();
    }

    CAMTMT940::ResetToInitialValues();
    auto job = CAMTMT940class::Make();
    job->fFile = platform::FolderItem(p.input);
    job->fDatabase = platform::FolderItem(p.database);
    static bool created = false;
    if (!created && !job->CreateDatabase())
        std::abort(); // the harness itself is broken, not the reader
    created = true;
    CAMTMT940::fBankFiles = {job->fFile};
    CAMTMT940::bBANKklaar = false;
    CAMTMT940::sBANKstatus.Set("START");
    switch (reader) {
    case Reader::CAMT053:
        job->ReadCAMT053();
        break;
    case Reader::CODA:
        job->ReadCODA();
        break;
    case Reader::OFX10:
        job->ReadOFX10();
        break;
    case Reader::MT940:
        job->ReadMT940();
        break;
    }
    // Every reader ends with its done flag set and its connection released.
    if (!CAMTMT940::bBANKklaar.load())
        std::abort();
    CAMTMT940::DBbf.Close();

    static platform::Database db(p.database);
    if (!db.IsOpen() && !db.Connect())
        std::abort();
    // A reader that left its transaction open would hold the lock here.
    if (!db.Execute("DELETE FROM Transactions; DELETE FROM Balansen; DELETE FROM Generiek;"))
        std::abort();
}

} // namespace fuzz
