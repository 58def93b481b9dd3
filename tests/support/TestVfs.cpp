/*
 * Wraps SQLite's default VFS: xOpen puts a File in front of the base's own file object, and the
 * method table forwards calls to that object. Only xRead and xWrite consult the switches first,
 * under the mutex, so a test can change them while other threads use their connections. TestVfs
 * itself holds no data; everything sits in one process-wide state. SQLite picks the VFS when a
 * connection opens, so a connection opened before the guard is not affected.
 */
#include "support/TestVfs.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>

namespace testsupport {

namespace {

constexpr int kTempFlags = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL |
                           SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_SUBJOURNAL;

struct State
{
    // base and vfs are set by the first TestVfs and kept for the rest of the process; the switches
    // below are cleared when a guard ends.
    sqlite3_vfs *base = nullptr;
    bool active = false;
    sqlite3_vfs vfs{};
    std::mutex mutex;
    std::condition_variable released;
    bool tempFull = false;
    std::string holdSuffix;
    // Counts writes that began to wait; Release does not lower it, only the end of the guard
    // resets it.
    int heldWrites = 0;
    std::string failReadSuffix;
};
State state;

// Lives in raw memory that SQLite allocates. The sqlite3_file must stay the first member, because
// SQLite's pointer to it is cast back to File.
struct File
{
    sqlite3_file file;
    sqlite3_file *real;
    bool temp;
    std::string path;
};

sqlite3_file *real(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f)->real;
}

// An empty suffix matches nothing, which is how a cleared switch is off. "-wal" matches
// "data.sqlite-wal".
bool endsWith(const std::string &path, const std::string &suffix)
{
    return !suffix.empty() && path.size() >= suffix.size() &&
           path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int xClose(sqlite3_file *f)
{
    File *file = reinterpret_cast<File *>(f);
    const int rc = file->real->pMethods ? file->real->pMethods->xClose(file->real) : SQLITE_OK;
    // SQLite frees the memory without running destructors, so the string made in xOpen is
    // destroyed by hand.
    file->path.~basic_string();
    return rc;
}
int xRead(sqlite3_file *f, void *p, int n, sqlite3_int64 at)
{
    {
        // The lock covers only the check; the real read runs without it, so slow reads do not
        // block other threads.
        std::lock_guard<std::mutex> g(state.mutex);
        if (endsWith(reinterpret_cast<File *>(f)->path, state.failReadSuffix))
            return SQLITE_IOERR_READ;
    }
    return real(f)->pMethods->xRead(real(f), p, n, at);
}
int xWrite(sqlite3_file *f, const void *p, int n, sqlite3_int64 at)
{
    File *file = reinterpret_cast<File *>(f);
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        if (file->temp && state.tempFull)
            return SQLITE_FULL;
        // Evaluated again after each wake-up, as Release clears the suffix while this write
        // sleeps.
        auto held = [&] { return endsWith(file->path, state.holdSuffix); };
        if (held()) {
            ++state.heldWrites;
            // The wait gives up the mutex, so the test can still call HeldWrites and Release
            // meanwhile.
            state.released.wait(lock, [&] { return !held(); });
        }
    }
    return file->real->pMethods->xWrite(file->real, p, n, at);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file *f, int flags)
{
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}
int xLock(sqlite3_file *f, int l)
{
    return real(f)->pMethods->xLock(real(f), l);
}
int xUnlock(sqlite3_file *f, int l)
{
    return real(f)->pMethods->xUnlock(real(f), l);
}
int xCheckReservedLock(sqlite3_file *f, int *out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int xFileControl(sqlite3_file *f, int op, void *arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file *f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file *f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int xShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **p)
{
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, p);
}
int xShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file *f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int xShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int xFetch(sqlite3_file *f, sqlite3_int64 at, int n, void **p)
{
    return real(f)->pMethods->xFetch(real(f), at, n, p);
}
int xUnfetch(sqlite3_file *f, sqlite3_int64 at, void *p)
{
    return real(f)->pMethods->xUnfetch(real(f), at, p);
}

// The entries are positional and follow SQLite's struct; version 3 is the one that includes xFetch
// and xUnfetch.
const sqlite3_io_methods methods = {3,
                                    xClose,
                                    xRead,
                                    xWrite,
                                    xTruncate,
                                    xSync,
                                    xFileSize,
                                    xLock,
                                    xUnlock,
                                    xCheckReservedLock,
                                    xFileControl,
                                    xSectorSize,
                                    xDeviceCharacteristics,
                                    xShmMap,
                                    xShmLock,
                                    xShmBarrier,
                                    xShmUnmap,
                                    xFetch,
                                    xUnfetch};

int xOpen(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    File *file = reinterpret_cast<File *>(f);
    // The base's file object starts right behind File, in the room that szOsFile reserves for it.
    file->real = reinterpret_cast<sqlite3_file *>(file + 1);
    std::memset(file->real, 0, size_t(state.base->szOsFile));
    file->file.pMethods = nullptr;
    const int rc = state.base->xOpen(state.base, name, file->real, flags, outFlags);
    // SQLite calls xClose only when pMethods is set, even after a failed open. With no base
    // methods there is nothing to close, so ours stays null and no string is made.
    if (!file->real->pMethods)
        return rc;
    new (&file->path) std::string(name ? name : "");
    // SQLite passes no name for a temporary file that it wants the VFS to name.
    file->temp = !name || (flags & kTempFlags) != 0;
    file->file.pMethods = &methods;
    return rc;
}

} // namespace

TestVfs::TestVfs()
{
    if (state.active)
        throw std::logic_error("one TestVfs at a time");
    state.active = true;
    // Made once: a connection opened through it may outlive the guard, and
    // then passes everything through.
    if (!state.base) {
        state.base = sqlite3_vfs_find(nullptr);
        // The copy keeps the base's other functions, so deleting, access checks and path handling
        // go straight to the base.
        state.vfs = *state.base;
        state.vfs.iVersion = std::min(state.base->iVersion, 3);
        // SQLite allocates this many bytes per file: our File plus the base's object behind it.
        state.vfs.szOsFile = int(sizeof(File)) + state.base->szOsFile;
        state.vfs.zName = "saldivo-test";
        state.vfs.pNext = nullptr;
        state.vfs.xOpen = xOpen;
    }
    sqlite3_vfs_register(&state.vfs, 1);
}

TestVfs::~TestVfs()
{
    // Held writers are let go first; otherwise they would keep waiting after the test has no guard
    // left to release them.
    Release();
    sqlite3_vfs_unregister(&state.vfs);
    // Registering the base again with 1 makes it the default once more.
    sqlite3_vfs_register(state.base, 1);
    std::lock_guard<std::mutex> g(state.mutex);
    state.tempFull = false;
    state.heldWrites = 0;
    state.failReadSuffix.clear();
    state.active = false;
}

void TestVfs::SetTempFull(bool full)
{
    std::lock_guard<std::mutex> g(state.mutex);
    state.tempFull = full;
}

void TestVfs::Hold(const std::string &suffix)
{
    std::lock_guard<std::mutex> g(state.mutex);
    state.holdSuffix = suffix;
}

void TestVfs::Release()
{
    {
        std::lock_guard<std::mutex> g(state.mutex);
        state.holdSuffix.clear();
    }
    state.released.notify_all();
}

int TestVfs::HeldWrites() const
{
    std::lock_guard<std::mutex> g(state.mutex);
    return state.heldWrites;
}

void TestVfs::FailReads(const std::string &suffix)
{
    std::lock_guard<std::mutex> g(state.mutex);
    state.failReadSuffix = suffix;
}

} // namespace testsupport
