#include "support/ReaderHarness.h"
#include "support/SqliteMemory.h"

#include "platform/db.h"
#include "platform/files.h"
#include "readers/Readers.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fuzz {

namespace {
// Scratch folders of harness processes that ended without cleaning up (a
// finding aborts the process): saldivo-fuzz-<pid> whose process is gone.
void removeStaleFolders(const fs::path &base)
{
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(base, ec)) {
        const std::string name = entry.path().filename().string();
        const std::string prefix = "saldivo-fuzz-";
        if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size() ||
            name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
            continue;
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            fs::remove_all(entry.path(), ec);
    }
}

struct Paths
{
    fs::path dir;
    fs::path input;
    fs::path database;
    bool libcSqlite = false;
};

const Paths &paths()
{
    static const Paths p = [] {
        fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        removeStaleFolders(base);
        Paths r;
        // SALDIVO_FUZZ_SQLITE_ASAN=1 leaves SQLite on the sanitizer's allocator.
        const char *asan = std::getenv("SALDIVO_FUZZ_SQLITE_ASAN");
        if (!(asan && *asan == '1'))
            r.libcSqlite = UseLibcMemoryForSqlite();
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
    // The input file stays open: a rewrite in place and a cut to its length
    // cost two system calls, where a fresh file cost an open, a 64 KiB buffer
    // and a close.
    static const int input = ::open(p.input.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (input < 0 || ::pwrite(input, data, size, 0) != ssize_t(size) ||
        ::ftruncate(input, off_t(size)) != 0)
        std::abort();

    CAMTMT940::ResetToInitialValues();
    const platform::FolderItem file(p.input);
    const platform::FolderItem database(p.database);
    // The harness's own connection: made with the database, kept open, and
    // used to empty the tables between runs.
    static platform::Database db(p.database);
    if (!db.IsOpen()) {
        if (!CAMTMT940::CreateDatabase(database) || !db.Connect())
            std::abort(); // the harness itself is broken, not the reader
        // The harness's choice for its scratch file, kept in the file: a commit
        // appends to the log instead of making, syncing and deleting a journal.
        if (!db.Execute("PRAGMA journal_mode = WAL"))
            std::abort();
    }
    const int64_t sqliteBefore = SqliteBytesInUse();
    CAMTMT940::fBankFiles = {file};
    CAMTMT940::bBANKklaar = false;
    CAMTMT940::sBANKstatus.Set("START");
    switch (reader) {
    case Reader::CAMT053:
        readers::ReadCAMT053(file, database);
        break;
    case Reader::CODA:
        readers::ReadCODA(file, database);
        break;
    case Reader::OFX10:
        readers::ReadOFX10(file, database);
        break;
    case Reader::MT940:
        readers::ReadMT940(file, database);
        break;
    }
    // Every reader ends with its done flag set and its connection released.
    if (!CAMTMT940::bBANKklaar.load())
        std::abort();
    CAMTMT940::DBbf.Close();
    // The reader's connection, statements and texts are all gone again: SQLite
    // holds what it held before. Once per process it keeps a few bytes more
    // (state it sets up on first use); a leaked statement or connection is
    // hundreds of bytes or more.
    if (p.libcSqlite) {
        static bool settled = false;
        const int64_t grown = SqliteBytesInUse() - sqliteBefore;
        if (grown != 0 && (settled || grown < 0 || grown > 64)) {
            std::fprintf(stderr, "fuzz: SQLite holds %lld bytes more after the reader\n",
                         static_cast<long long>(grown));
            std::abort();
        }
        settled = settled || grown != 0;
    }

    // A reader that left its transaction open would hold the lock here.
    if (!db.Execute("DELETE FROM Transactions; DELETE FROM Balansen; DELETE FROM Generiek;"))
        std::abort();
}

} // namespace fuzz
