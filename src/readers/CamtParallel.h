#pragma once
// The camt reader on several cores: the file is cut into pieces at entry
// starts (CamtSplit), each piece is parsed by the camt reader's own handlers
// on a thread of its own, and the rows come back in file order through a
// queue bounded by bytes to the calling thread, the only one that inserts.
// What it stores, counts and reports is what ReadCAMT053Serial stores,
// counts and reports: a file the cut cannot take safely (a document type
// declaration, an encoding other than UTF-8), and any file in which a piece
// finds a fault, is read by the serial reader from its start instead, so that
// the first error of the file, with its line and column, is the one reported.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/files.h"

namespace readers {

struct CamtParallelOptions
{
    size_t threads = 0;            // parsing threads; 0: one per core, at most kMaxThreads
    size_t pieceBytes = 2 << 20;   // bytes of the file a piece holds at least
    size_t queueBytes = 12 << 20;  // bytes of rows waiting to be inserted, at most
    size_t batchBytes = 256 << 10; // bytes of rows handed over at once
    size_t feedBytes = 0;          // bytes fed to a parser at once; 0: 1 MiB
    // For tests: called on a piece's thread after each block it fed, with the
    // piece's index (SIZE_MAX for a statement's head) and its bytes fed so far.
    std::function<void(size_t piece, int64_t fed)> fed;
    static constexpr size_t kMaxThreads = 6;
};

// What a parallel read did.
struct CamtParallelReport
{
    bool parallel = false; // the rows were parsed in pieces and kept
    size_t pieces = 0;
    int64_t longestReplay = 0; // the most bytes fed to a piece's parser before its piece
    size_t headsRead = 0;      // statement heads read for the pieces after their first entry
    std::string serialBecause; // why the serial reader read the file ("" when it did not)
};

CamtParallelReport ReadCAMT053Parallel(const platform::FolderItem &file,
                                       const platform::FolderItem &database,
                                       const CamtParallelOptions &options = {});

} // namespace readers
