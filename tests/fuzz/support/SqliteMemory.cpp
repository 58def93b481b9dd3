#include "support/SqliteMemory.h"

#include <sqlcipher/sqlite3.h>

#include <cstdlib>
#include <cstring>

// The C library's own entry points: the sanitizer replaces malloc and free,
// not these.
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_realloc(void *, size_t);
extern "C" void __libc_free(void *);

namespace fuzz {

namespace {
// Each block carries its size in front, as SQLite's default allocator does
// without malloc_usable_size (which the sanitizer would answer for its own
// blocks only).
constexpr size_t kHeader = 16; // keeps 16-byte alignment

void *memMalloc(int n)
{
    auto *p = static_cast<unsigned char *>(__libc_malloc(size_t(n) + kHeader));
    if (!p)
        return nullptr;
    const int64_t size = n;
    std::memcpy(p, &size, sizeof size);
    return p + kHeader;
}

void memFree(void *p)
{
    if (p)
        __libc_free(static_cast<unsigned char *>(p) - kHeader);
}

int memSize(void *p)
{
    if (!p)
        return 0;
    int64_t size = 0;
    std::memcpy(&size, static_cast<unsigned char *>(p) - kHeader, sizeof size);
    return int(size);
}

void *memRealloc(void *p, int n)
{
    auto *q = static_cast<unsigned char *>(
        __libc_realloc(static_cast<unsigned char *>(p) - kHeader, size_t(n) + kHeader));
    if (!q)
        return nullptr;
    const int64_t size = n;
    std::memcpy(q, &size, sizeof size);
    return q + kHeader;
}

int memRoundup(int n)
{
    return (n + 7) & ~7;
}

int memInit(void *)
{
    return SQLITE_OK;
}

void memShutdown(void *) {}
} // namespace

bool UseLibcMemoryForSqlite()
{
    static const sqlite3_mem_methods methods = {memMalloc,  memFree, memRealloc,  memSize,
                                                memRoundup, memInit, memShutdown, nullptr};
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK &&
           sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 1) == SQLITE_OK;
}

int64_t SqliteBytesInUse()
{
    return sqlite3_memory_used();
}

} // namespace fuzz
