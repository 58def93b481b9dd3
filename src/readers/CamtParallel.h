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
#include "platform/processors.h"

namespace readers {

struct CamtParallelOptions
{
    size_t threads = 0;           // parsing threads; 0: CamtParsingThreads of the machine now
    size_t pieceBytes = 0;        // bytes of a piece at least; 0: by the file's size, 2 MiB at most
    size_t queueBytes = 12 << 20; // bytes of rows waiting to be inserted, at most
    size_t batchBytes = 256 << 10; // bytes of rows handed over at once
    size_t feedBytes = 0;          // bytes fed to a parser at once; 0: 256 KiB
    // For tests: called on a piece's thread after each block it fed, with the
    // piece's index (SIZE_MAX for a statement's head) and its bytes fed so far.
    std::function<void(size_t piece, int64_t fed)> fed;
    static constexpr size_t kMinThreads = 3;
    static constexpr size_t kMaxThreads = 10;
};

// The parsing threads for a read that starts now, on a machine of cores
// processors with that load: one for each core that the rest of the machine
// leaves free, from kMinThreads (or the cores, where they are fewer) to
// kMaxThreads.
size_t CamtParsingThreads(unsigned cores, const platform::ProcessorLoad &load);

// What a parallel read did.
struct CamtParallelReport
{
    bool parallel = false; // the rows were parsed in pieces and kept
    size_t pieces = 0;
    int64_t longestReplay = 0; // the most bytes fed to a piece's parser before its piece
    size_t headsRead = 0;      // statement heads read for the pieces after their first entry
    std::string serialBecause; // why the serial reader read the file ("" when it did not)
};

// Files of this size and more are read in pieces: below it the threads cost
// more than they give.
inline constexpr int64_t kCamtPiecesFrom = 256 << 10;

// How ReadCAMT053 reads a file, for benchmarks and tests; set before an import.
struct CamtReading
{
    size_t threads = 0; // parsing threads; 0: CamtParsingThreads
    int64_t piecesFrom = kCamtPiecesFrom;
};
void SetCamtReading(const CamtReading &reading);
CamtReading CurrentCamtReading();
// Whether ReadCAMT053 reads a file of that size in pieces.
bool CamtReadInPieces(int64_t fileSize);

CamtParallelReport ReadCAMT053Parallel(const platform::FolderItem &file,
                                       const platform::FolderItem &database,
                                       const CamtParallelOptions &options = {});

} // namespace readers
