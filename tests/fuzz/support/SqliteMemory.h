#pragma once
// SQLite's own memory for the fuzz targets: straight from the C library, past
// the sanitizer's allocator. SQLite is not instrumented, so redzones on its
// blocks found little, while quarantining its many small blocks cost about a
// quarter of every run. What LeakSanitizer saw there is checked here instead: every
// byte SQLite holds after a run must be accounted for.
#include <cstdint>

namespace fuzz {

// Installs the allocator; must run before SQLite's first use. False when
// SQLite was already initialised (the sanitizer's allocator then stays).
bool UseLibcMemoryForSqlite();
// Bytes SQLite holds now.
int64_t SqliteBytesInUse();

} // namespace fuzz
