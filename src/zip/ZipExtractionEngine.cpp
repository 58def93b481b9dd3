/*
 * Unzip makes one pass over a member: it locates the data through the central record, compares
 * both headers, picks a stored or an inflating source, then runs a chunk loop that walks Mac
 * header, data fork, gap, resource fork and tail in that order. Failures in the loop set flags,
 * except a resource fork that cannot be opened, which returns at once. The code after the loop
 * checks the CRC, closes the streams and turns the flags into a result. A separate AppleDouble
 * companion is read last, by a recursive call. The calls share the archive's one stream position,
 * so they must not overlap.
 */
#include "zip/ZipExtractionEngine.h"

#include "zip/ByteOrder.h"
#include "zip/MacMetadata.h"
#include "zip/ZLibInflator.h"
#include "zip/ZipBinaryStreamReader.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <thread>

namespace zip {

// Central flags 0x0808 with local flags 0x0800 give true. If the local flags have bit 3 as well,
// the comparison fails and the answer is false.
bool ZipExtractionEngine::IsFakeEntry(const MemoryBlock &centralRecord, uint32_t localFlags)
{
    uint32_t flags = ByteOrder::LE16(centralRecord, 8);
    if (!(flags & 0x08))
        return false;
    return (flags & ~0x08u) == localFlags;
}

bool ZipExtractionEngine::Unzip(ZipMemberState &m, const ZipArchiveAccess &archive,
                                SeqDataOutputStream *dataOut, SeqDataOutputStream *rsrcOut,
                                bool withMacData, bool headerOnly, MemoryBlock &macHeader,
                                bool ignoreBadMacData, bool &aborted, bool rawCopy)
{
    aborted = false;
    bool decodeMac = withMacData;
    macHeader = MemoryBlock();
    BinaryStream *zs = archive.zipStream;
    if (!zs) {
        m.errmsg = "Archive is closed";
        return false;
    }
    const MemoryBlock &h = m.header;
    zs->SetPosition(ByteOrder::LE32(h, 42));
    std::string local = zs->Read(30);
    if (local.size() < 30 || ByteOrder::LE32(local, 0) != 0x04034B50) {
        m.errmsg = "Invalid Local File Header signature (archive appears to be severely corrupted)";
        return false;
    }
    uint32_t localFlags = ByteOrder::LE16(local, 6);
    uint32_t method = ByteOrder::LE16(local, 8);
    uint32_t expectedCrc = ByteOrder::LE32(local, 14);
    uint64_t packedSize = ByteOrder::LE32(local, 18);
    uint64_t expectedSize = ByteOrder::LE32(local, 22);
    // The 30 fixed bytes have been read, so skipping the name and extra field lengths of the local
    // header lands on the first data byte. The central record's lengths can differ and would not
    // do here.
    zs->SetPosition(zs->Position() + ByteOrder::LE16(local, 26) + ByteOrder::LE16(local, 28));

    bool isCompanion = false;
    if (m.thisIsTheAppleDoubleEntry) {
        isCompanion = true;
        decodeMac = false;
    } else if (decodeMac) {
        // With a separate companion the member itself is plain data; its Mac metadata is fetched
        // by the recursive call near the end.
        if (m.appleDoubleEntry) {
            decodeMac = false;
        } else if (expectedSize < MacMetadata::kHeaderSize) {
            if (headerOnly)
                return true;
            decodeMac = false;
        }
    }
    // Bit 3 means that CRC and sizes follow the data, so the central values stand in for the local
    // ones. For such a member the comparison below really tests only method and flags.
    if (localFlags & 0x08) {
        expectedCrc = ByteOrder::LE32(h, 16);
        packedSize = ByteOrder::LE32(h, 20);
        expectedSize = ByteOrder::LE32(h, 24);
    }
    if (isCompanion && expectedSize < 26) {
        if (headerOnly)
            return true;
        m.errmsg = "The AppleDouble header is too short (<26 bytes)";
        return false;
    }
    if (method != ByteOrder::LE16(h, 10) || expectedCrc != ByteOrder::LE32(h, 16) ||
        packedSize != ByteOrder::LE32(h, 20) || expectedSize != ByteOrder::LE32(h, 24) ||
        (localFlags != ByteOrder::LE16(h, 8) && !IsFakeEntry(h, localFlags))) {
        m.errmsg = "File Headers mismatch";
        return false;
    }
    if (localFlags & 0x01) {
        m.errmsg = "Unsupported format (encrypted)";
        return false;
    }
    std::unique_ptr<ZipBinaryStreamReader> reader;
    std::unique_ptr<ZLibInflator> inflater;
    bool deflated = false;
    // A raw copy moves the packed bytes unchanged: the packed size becomes the amount to read, no
    // inflater is made, and methods other than 0 and 8 are accepted too.
    if (rawCopy) {
        expectedSize = packedSize;
        decodeMac = false;
    } else if (method == 8) {
        // Members hold raw deflate data; the raw inflater sees where it ends.
        reader = std::make_unique<ZipBinaryStreamReader>(*zs, static_cast<int64_t>(packedSize));
        inflater = std::make_unique<ZLibInflator>(reader.get(), ZLibStream::kRawWindowBits);
        inflater->EnableCRCCalculation();
        deflated = true;
    } else if (method != 0) {
        m.errmsg = "Unsupported compression method (" + std::to_string(method) + ")";
        return false;
    }
    // The CRC of stored data is checked like that of inflated data; a raw
    // copy of deflated data has no CRC of its own to compare.
    bool checkStoredCrc = !deflated && !(rawCopy && method != 0);
    uint32_t storedCrc = 0;

    SeqDataOutputStream *out = nullptr;
    if (dataOut && !headerOnly) {
        if (!dataOut->Open()) {
            m.errmsg = "Opening destination file failed";
            return false;
        }
        // Taken at once only as far as the archive's bytes can give it: the
        // packed data lies within the archive, and deflate expands at most
        // about 1032 times. Past that the block grows as data arrives.
        const uint64_t here = zs->Position();
        const uint64_t length = zs->Length();
        const uint64_t available =
            std::min<uint64_t>(packedSize, length > here ? length - here : 0);
        // 1000 available packed bytes allow at most 1,033,024 bytes of output. The division guards
        // the multiplication against overflow.
        const uint64_t possible =
            deflated
                ? (available > (UINT64_MAX - 1024) / 1032 ? UINT64_MAX : available * 1032 + 1024)
                : available;
        dataOut->PreAllocate(std::min({expectedSize, kPreAllocateCap, possible}));
        out = dataOut;
    }
    // The floor of 2048 keeps the step positive when chunkShift takes the length of the header
    // chunk off it.
    uint64_t chunkSize = std::max<uint64_t>(archive.copyChunkSize, 2048);
    uint64_t remaining = expectedSize;
    bool abort = false;
    if (archive.progress && !headerOnly)
        archive.progress(m, static_cast<int64_t>(packedSize), 0, abort);

    uint64_t bytesRead = 0;
    int64_t chunkShift = 0;
    bool headerDone = false;
    int64_t rsrcOffset = 0;
    uint64_t dataLeft = 0, rsrcLeft = 0;
    bool rsrcStarted = false;
    std::string pending;
    bool failed = false, writeFailed = false;

    // Switches the output to the resource fork; false when it cannot be opened.
    auto startRsrc = [&]() -> bool {
        // The data fork is finished before the resource fork starts. Both streams are closed again
        // after the loop, even if they were never opened, so Close has to accept repeated and idle
        // calls.
        if (dataOut && !dataOut->Close())
            writeFailed = true;
        if (rsrcOut) {
            if (!rsrcOut->Open())
                return false;
            rsrcOut->PreAllocate(std::min<uint64_t>(rsrcLeft + pending.size(), kPreAllocateCap));
        }
        // Without a resource stream out becomes null: the fork is still read, so that the CRC and
        // byte count stay right, but is written nowhere.
        out = rsrcOut;
        rsrcStarted = true;
        return true;
    };
    auto rsrcOpenFailed = [&]() {
        m.errmsg = "Opening destination rsrc fork failed";
        if (rsrcOut)
            rsrcOut->Close();
        return false;
    };

    while (remaining > 0 && !abort) {
        // The chunk after a header chunk is shortened so that both together make one full chunk:
        // with a chunk size of 16384 and a 256-byte header chunk, the next step is 16128.
        uint64_t step = static_cast<uint64_t>(static_cast<int64_t>(chunkSize) + chunkShift);
        uint64_t length;
        bool dropChunk = false;
        if (!headerDone) {
            length = std::min(step, remaining);
            if (isCompanion)
                length = std::min<uint64_t>(remaining, 256);
            else if (decodeMac)
                length = MacMetadata::kHeaderSize;
        } else if (dataLeft > 0) {
            // Reached only after a Mac header was decoded. A member without one stays in the first
            // branch, and all its chunks go to the data stream.
            length = std::min(step, dataLeft);
            dataLeft -= length;
        } else if (bytesRead < static_cast<uint64_t>(rsrcOffset)) {
            // Filler between the data read so far and the resource fork is read and dropped; it
            // still counts for the CRC.
            length = static_cast<uint64_t>(rsrcOffset) - bytesRead;
            dropChunk = true;
        } else if (rsrcLeft > 0) {
            if (!rsrcStarted) {
                if (!startRsrc())
                    return rsrcOpenFailed();
                if (writeFailed)
                    break;
            }
            length = std::min(step, rsrcLeft);
            rsrcLeft -= length;
        } else {
            length = std::min(step, remaining);
            dropChunk = true;
        }
        chunkShift = 0;

        std::string chunk;
        if (deflated)
            chunk = inflater->Read(static_cast<int64_t>(length));
        else
            chunk = zs->Read(static_cast<int64_t>(length));
        bytesRead += chunk.size();
        if (checkStoredCrc)
            storedCrc = ZLibStream::CRC32(storedCrc, chunk);
        bool complete = chunk.size() == length;
        // A short read marks the member as failed, but outside headerOnly a plain chunk is still
        // written before the loop ends, so the output keeps what could be recovered.
        if (!complete) {
            failed = true;
            m.errmsg = "Incomplete";
            m.endsPrematurely = true;
        }
        bool isHeaderChunk = false;
        // Decoding is tried on the first chunk only, as both flags are cleared below. A good
        // result with a nil header means there is no Mac header, and the chunk is then written as
        // ordinary data.
        if (complete && (isCompanion || decodeMac)) {
            chunkShift = -static_cast<int64_t>(length);
            rsrcOffset = 0;
            MemoryBlock hdr;
            auto r = MacMetadata::DecodePrefix(isCompanion, chunk, hdr, rsrcOffset, m.supportMB1,
                                               m.unixModTime, m.utcOffsetMinutes);
            if (!r.ok) {
                macHeader = hdr;
                m.errmsg = r.error;
                failed = true;
                break;
            }
            if (!hdr.IsNil()) {
                macHeader = hdr;
                isHeaderChunk = true;
                uint32_t forkLength = ByteOrder::BE32(hdr, 87);
                // The first 256 bytes of a companion may already hold part of the fork. With the
                // fork at offset 82 and 1000 bytes long, pending takes 174 bytes and rsrcLeft
                // becomes 826.
                if (isCompanion && rsrcOffset > 0 &&
                    static_cast<uint64_t>(rsrcOffset) < chunk.size())
                    pending = chunk.substr(static_cast<size_t>(rsrcOffset), forkLength);
                headerDone = true;
                dataLeft = ByteOrder::BE32(hdr, 83);
                rsrcLeft = forkLength - pending.size();
                // With rsrcLeft at zero the loop would never reach the resource branch, so a short
                // fork is written here. A longer one has its pending bytes put in front of the
                // next chunk written.
                if (!pending.empty() && rsrcLeft == 0 && !headerOnly) {
                    // The whole fork came with the header chunk.
                    if (!startRsrc())
                        return rsrcOpenFailed();
                    if (out && !out->Write(pending))
                        writeFailed = true;
                    pending.clear();
                }
                // A fork reaching past the member's end stops the loop. Unless only the header is
                // wanted, bytes left unread then make the call fail in the checks below.
                if (remaining < static_cast<uint64_t>(rsrcOffset) + forkLength) {
                    remaining -= length;
                    break;
                }
            }
            decodeMac = false;
            isCompanion = false;
        }
        if (headerOnly) {
            remaining -= chunk.size();
            break;
        }
        if (!isHeaderChunk && !dropChunk && out) {
            if (!pending.empty()) {
                chunk.insert(0, pending);
                pending.clear();
            }
            if (!chunk.empty() && !out->Write(chunk)) {
                writeFailed = true;
                break;
            }
        }
        if (failed || writeFailed)
            break;
        remaining -= length;
        if (archive.progress && remaining > 0 && deflated) {
            // Progress counts packed bytes. The inflater may have taken in all its input while
            // output is still due, so the value is held one below the total until the final
            // report.
            int64_t done = static_cast<int64_t>(packedSize) - reader->Remaining();
            done = std::min<int64_t>(done, static_cast<int64_t>(packedSize) - 1);
            archive.progress(m, static_cast<int64_t>(packedSize), done, abort);
        }
        std::this_thread::yield();
    }

    // These checks need the whole member to have been read, so a header-only call that stopped
    // early skips them.
    if (!abort && !failed && !writeFailed && !(headerOnly && remaining > 0)) {
        uint32_t crc = storedCrc;
        bool haveCrc = checkStoredCrc;
        if (deflated) {
            // One more byte is asked for to show that the stream ends exactly at the announced
            // size. A longer stream yields a byte, and one without its end mark is not finished.
            std::string extra = inflater->Read(1);
            if (!extra.empty() || !inflater->IsFinished()) {
                m.errmsg = "Compressed stream overflow";
                failed = true;
            }
            crc = static_cast<uint32_t>(inflater->CRC());
            haveCrc = !failed;
        }
        if (haveCrc && !headerOnly && crc != expectedCrc) {
            m.errmsg = m.endsPrematurely ? "Incomplete" : "Checksum error";
            failed = true;
        }
    }
    // The last report is made after a failure as well, and the observer can still abort here.
    if (archive.progress && !headerOnly)
        archive.progress(m, static_cast<int64_t>(packedSize), static_cast<int64_t>(packedSize),
                         abort);
    if (rsrcOut && !rsrcOut->Close())
        writeFailed = true;
    if (dataOut && !dataOut->Close())
        writeFailed = true;

    // The resource stream is closed by now, so the companion can open it for its own fork. The
    // companion must not name a companion itself, or the recursion would go on.
    if (!failed && !writeFailed && !abort && withMacData && !rawCopy && m.appleDoubleEntry) {
        MemoryBlock companionHeader;
        bool companionAborted = false;
        bool ok = Unzip(*m.appleDoubleEntry, archive, nullptr, rsrcOut, true, headerOnly,
                        companionHeader, false, companionAborted, false);
        if (companionAborted)
            abort = true;
        if (!ok) {
            // Damaged metadata can be tolerated: the caller then gets the data with a nil header
            // and a true result. An abort inside the companion is never ignored.
            if (ignoreBadMacData) {
                macHeader = MemoryBlock();
            } else if (!abort) {
                m.errmsg = "Mac meta data is damaged: " + m.appleDoubleEntry->errmsg;
                failed = true;
            }
        } else {
            macHeader = companionHeader;
            if (!macHeader.IsNil()) {
                macHeader.SetLittleEndian(false);
                // Offset 83 is where the loop above reads the data fork length. The companion does
                // not contain that fork, so the count comes from this member.
                macHeader.SetUInt32Value(83, static_cast<uint32_t>(bytesRead));
            }
        }
    }
    if (ByteOrder::LE32(h, 24) == 0xFFFFFFFFu)
        ByteOrder::WriteLE(m.header, 24, static_cast<uint32_t>(bytesRead), 4);

    // Abort outranks the other outcomes and replaces their text; a failure found earlier keeps its
    // own message ahead of a write error.
    if (abort) {
        m.errmsg = "Aborted";
        aborted = true;
        return false;
    }
    if (failed)
        return false;
    if (writeFailed) {
        m.errmsg = "File write error (disk full?)";
        return false;
    }
    if (!headerOnly && bytesRead != expectedSize) {
        m.errmsg = "Data appears to be corrupted";
        return false;
    }
    return true;
}

} // namespace zip
