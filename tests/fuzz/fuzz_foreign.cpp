// The check of a database file from outside (database import, swap restore)
// on arbitrary file bytes; what it accepts has its rows copied into a fresh
// statement database, on which the main window's summary reads then run.
#include "platform/db.h"
#include "platform/files.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "statements/ForeignDatabase.h"
#include "support/SqliteMemory.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
struct Scratch
{
    fs::path dir, input, fresh, data;
    bool libcSqlite = false;
};

const Scratch &scratch()
{
    static const Scratch s = [] {
        Scratch r;
        r.libcSqlite = fuzz::UseLibcMemoryForSqlite();
        fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        r.dir = base / ("saldivo-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(r.dir);
        r.input = r.dir / "outside.ZRV";
        r.fresh = r.dir / "fresh.sqlite";
        r.data = r.dir / "data.sqlite";
        DECLenFUNCT::fappDATA = platform::FolderItem(r.dir);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(scratch().dir, ec);
        });
        return r;
    }();
    return s;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Scratch &s = scratch();
    platform::RemoveDatabaseFiles(s.data);
    platform::RemoveDatabaseFiles(s.fresh);
    int fd = ::open(s.input.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, data, size) != ssize_t(size) || ::close(fd) != 0)
        std::abort();
    const int64_t before = fuzz::SqliteBytesInUse();
    if (ForeignDatabase::Check(s.input) && ForeignDatabase::CopyRows(s.input, s.fresh)) {
        fs::rename(s.fresh, s.data);
        CAMTMT940::UPDATEbankDB();
        for (const char *key : {"IBAN", "transactions", "StartDate", "EndDate"})
            CAMTMT940::sGetBANKalgemeen(key);
        platform::Database db(s.data);
        if (!db.Connect())
            std::abort(); // what was accepted and copied must open
        db.Select("SELECT * FROM Transactions");
        db.Select("SELECT * FROM Balansen");
    }
    // Every connection and statement is gone again.
    if (s.libcSqlite) {
        static bool settled = false;
        const int64_t grown = fuzz::SqliteBytesInUse() - before;
        if (grown != 0 && (settled || grown < 0 || grown > 64)) {
            std::fprintf(stderr, "fuzz: SQLite holds %lld bytes more after the check\n",
                         static_cast<long long>(grown));
            std::abort();
        }
        settled = settled || grown != 0;
    }
    return 0;
}
