#pragma once
// Runs one statement reader on fuzz input the way an import does: the input
// as a file, a statement database with its tables, the job state of a fresh
// job. The database lives on a memory file system and is emptied between runs;
// SQLite runs on the C library's allocator and must hold no more after a run
// than before it (SqliteMemory.h).
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

enum class Reader { CAMT053, CODA, OFX10, MT940 };

void RunReader(Reader reader, const uint8_t *data, size_t size);

} // namespace fuzz
