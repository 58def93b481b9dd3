// Extraction of a member into streams and memory: the engine adapter and the
// public wrappers.
#include "zip/StringWriter.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipExtractionEngine.h"
#include "zip/ZipProgressNotifier.h"

#include "platform/errors.h"

namespace zip {

namespace {
const char *kInternalError = "Internal error (exception)";
} // namespace

// Adapts this member to the engine: copies its state and its companion's into ZipMemberState
// values, runs the engine on them, then copies the error text and endsPrematurely back. Both
// outputs, aborted and macHeader, are also set when a damaged member is refused before the engine
// runs.
bool ZipEntry::z_unzip(SeqDataOutputStream *dataOut, SeqDataOutputStream *rsrcOut, bool withMacData,
                       bool headerOnly, MemoryBlock &macHeader, bool ignoreBadMacData,
                       bool &aborted, bool rawCopy)
{
    if (z_damaged) {
        // The directory reader found the record untrustworthy.
        errmsg = z_damageReason.empty() ? "Data appears to be corrupted" : z_damageReason;
        aborted = false;
        macHeader = MemoryBlock();
        return false;
    }
    auto stateOf = [](ZipEntry &e) {
        ZipMemberState s;
        s.header = e.header;
        s.thisIsTheAppleDoubleEntry = e.thisIsTheAppleDoubleEntry;
        s.endsPrematurely = e.endsPrematurely;
        s.errmsg = e.errmsg;
        s.supportMB1 = e.supportMB1;
        int64_t access = 0, modified = 0;
        // unixModTime is set only when the extra field yields times; otherwise it keeps its
        // default.
        if (e.extra && e.extra->GetUnixTimes(access, modified))
            s.unixModTime = modified;
        s.utcOffsetMinutes = e.UTCOffsetInMinutes();
        return s;
    };
    ZipMemberState self = stateOf(*this);
    ZipMemberState companion;
    ZipEntry *companionEntry = appleDoubleEntry.get();
    if (companionEntry) {
        companion = stateOf(*companionEntry);
        // Points at a local variable, so the engine's view of the companion is valid only until
        // this call returns.
        self.appleDoubleEntry = &companion;
    }
    ZipArchiveAccess access;
    access.zipStream = d ? d->zipStream.get() : nullptr;
    // A missing archive, or a chunk size of zero or less, falls back to 16384 bytes.
    access.copyChunkSize =
        d && d->copyChunkSize > 0 ? static_cast<uint64_t>(d->copyChunkSize) : 16384;
    if (d && d->monitor) {
        auto monitor = d->monitor;
        access.progress = [this, companionEntry, &companion,
                           monitor](ZipMemberState &who, int64_t total, int64_t done, bool &abort) {
            // The engine reports progress with a state, while the monitor wants a ZipEntry. The
            // state's address tells which of the two it is, so companion must be captured by
            // reference, never copied.
            ZipEntry *member = &who == &companion ? companionEntry : this;
            monitor->ZipProgress(member, total, done, abort);
        };
    }
    auto writeBack = [](ZipEntry &e, const ZipMemberState &s) {
        e.errmsg = s.errmsg;
        e.endsPrematurely = s.endsPrematurely;
    };
    bool ok;
    try {
        ok = ZipExtractionEngine::Unzip(self, access, dataOut, rsrcOut, withMacData, headerOnly,
                                        macHeader, ignoreBadMacData, aborted, rawCopy);
    } catch (...) {
        // State is written back before the exception travels on, so the companion keeps the
        // engine's message even though the public wrappers replace this member's errmsg.
        writeBack(*this, self);
        if (companionEntry)
            writeBack(*companionEntry, companion);
        throw;
    }
    writeBack(*this, self);
    if (companionEntry)
        writeBack(*companionEntry, companion);
    return ok;
}

bool ZipEntry::CanExtract() const
{
    int64_t method = CompressionMethod();
    // Method 0 is stored and 8 is deflate; any other method is refused here.
    return (method == 0 || method == 8) && !IsEncrypted() && !IsDirectory() && !z_damaged;
}

bool ZipEntry::Extract(bool withMacData, SeqDataOutputStream *dataOut, SeqDataOutputStream *rsrcOut,
                       MemoryBlock &macHeader)
{
    macHeader = MemoryBlock();
    try {
        // At least one output must be asked for: a data stream, a resource stream or the Mac
        // header.
        if (!dataOut && !rsrcOut && !withMacData) {
            errmsg = kInternalError;
            return false;
        }
        MemoryBlock header;
        bool aborted = false;
        // A folder runs with headerOnly on. The header is collected in a local block, so macHeader
        // stays empty if the engine throws.
        bool ok = z_unzip(dataOut, rsrcOut, withMacData, isFolder, header, false, aborted, false);
        macHeader = header;
        return ok;
    } catch (const std::exception &) {
        errmsg = kInternalError;
        return false;
    }
}

MemoryBlock ZipEntry::Extract(bool withMacData)
{
    try {
        StringWriter writer;
        MemoryBlock header;
        // Bytes already written are dropped when extraction fails, so the caller gets a nil block
        // instead of partial data.
        if (Extract(withMacData, &writer, nullptr, header))
            return writer.WrittenData();
    } catch (const std::exception &) {
        errmsg = kInternalError;
    }
    return MemoryBlock();
}

bool ZipEntry::Verify()
{
    try {
        MemoryBlock header;
        bool aborted = false;
        // Runs the engine with no streams and headerOnly off; the result is its verdict, and the
        // header is discarded.
        return z_unzip(nullptr, nullptr, false, false, header, false, aborted, false);
    } catch (const std::exception &) {
        errmsg = kInternalError;
        return false;
    }
}

bool ZipEntry::GetMacBinaryHeader(MemoryBlock &macHeader)
{
    macHeader = MemoryBlock();
    try {
        MemoryBlock header;
        bool aborted = false;
        if (!z_unzip(nullptr, nullptr, true, true, header, false, aborted, false))
            return false;
        // Clearing the text separates the two false results: a member with no Mac header leaves
        // errmsg empty, whereas a failed run keeps its message.
        errmsg.clear();
        macHeader = header;
        return !header.IsNil();
    } catch (const std::exception &) {
        errmsg = kInternalError;
        return false;
    }
}

} // namespace zip
