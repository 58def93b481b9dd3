#pragma once
// Turns one archive member back into its bytes: finds and checks its local
// header, copies or inflates its data in chunks into the caller's streams,
// splits MacBinary or AppleDouble Mac metadata from it on request, reports
// progress (the observer may abort) and checks size and CRC-32. Every failure
// answers false with an English text in the member's state.
#include "zip/BinaryStream.h"
#include "zip/MemoryBlock.h"
#include "zip/SeqDataOutputStream.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zip {

// What the engine reads and writes of one member.
struct ZipMemberState
{
    MemoryBlock header; // the live 46-byte little-endian central record
    bool thisIsTheAppleDoubleEntry = false;
    ZipMemberState *appleDoubleEntry = nullptr; // the paired companion, if any
    bool endsPrematurely = false;
    std::string errmsg;
    bool supportMB1 = false;
    std::optional<int64_t> unixModTime; // from the member's extra field
    int64_t utcOffsetMinutes = 0;
};

// What the engine takes from the open archive.
struct ZipArchiveAccess
{
    BinaryStream *zipStream = nullptr; // none while the archive is closed
    uint64_t copyChunkSize = 16384;
    // The progress observer; empty when the archive has none.
    std::function<void(ZipMemberState &member, int64_t total, int64_t done, bool &abort)> progress;
};

class ZipExtractionEngine
{
  public:
    // Announced sizes come from the archive and are not trusted: outputs are
    // told at most this much up front and grow as bytes arrive.
    static constexpr uint64_t kPreAllocateCap = 64ull * 1024 * 1024;

    static bool Unzip(ZipMemberState &member, const ZipArchiveAccess &archive,
                      SeqDataOutputStream *dataOut, SeqDataOutputStream *rsrcOut, bool withMacData,
                      bool headerOnly, MemoryBlock &macHeader, bool ignoreBadMacData, bool &aborted,
                      bool rawCopy);

    // True when the central flags claim a data descriptor (bit 3) that the
    // local flags lack, the flags being equal otherwise.
    static bool IsFakeEntry(const MemoryBlock &centralRecord, uint32_t localFlags);
};

} // namespace zip
