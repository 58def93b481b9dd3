// Reading an archive's member list: from the central directory, or, in
// recovery mode, by walking the local headers from the start of the file.
// Nothing read from the file is trusted: every length is checked against the
// bytes that are really there before it is used.
#include "zip/BinaryStream.h"
#include "zip/ZipArchiveBase.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipProgressNotifier.h"

namespace zip {

namespace {

// Fills the member list of an archive either from its central directory or, in recovery, by
// walking the local headers. Both ways turn each record into a ZipEntry and append it to
// entries_1, whose members count from 1. In recovery a member may give its size only in a
// descriptor behind its data; z_findEndOfData searches for that, and z_findPreviousEntry can
// assign it to an earlier member whose end is still open. Two maps, by data start and by index,
// hold those open members and must change together. A fatal error in the directory sets errmsg and
// returns before entriesRead is set.
constexpr int64_t kEndSearchSpan = 65582; // the end record plus the longest comment
// Bytes read per search step, 256 KiB. It must stay well above the 20 bytes by which windows
// overlap, or the search would not advance.
constexpr int64_t kWindow = 0x40000;

// A name with a NUL does not fail the read: the member is listed but marked as damaged, with the
// reason.
std::shared_ptr<ZipEntry> makeMember(const std::shared_ptr<ZipArchiveData> &d, MemoryBlock rec,
                                     const std::string &name, const std::string &extraBytes,
                                     const std::string &comment)
{
    auto extra = std::make_shared<ZipExtraField>(d, extraBytes);
    extra->Lock();
    auto e = std::make_shared<ZipEntry>();
    e->Constructor(d, std::move(rec), name, extra, comment);
    if (name.find('\0') != std::string::npos) {
        e->z_damaged = true;
        e->z_damageReason = "The member's name holds a NUL character";
    }
    return e;
}

} // namespace

// Success shows in entriesRead, not in a return value. Records read before an error in the
// directory stay in entries_1.
void ZipArchiveBase::z_readDirectory(bool recovery, bool ditto, bool &cancel)
{
    BinaryStream &s = *d->zipStream;
    const int64_t L = int64_t(s.Length());
    s.SetPosition(0);
    // An archive without members starts with its end record, so that signature is accepted too. A
    // file under four bytes gives 0 and is refused.
    const uint32_t first = L >= 4 ? s.ReadUInt32() : 0;
    if (first != ZipConfig::kLocalHeaderSig && first != ZipConfig::kEndRecordSig) {
        errmsg = "File does not appear to be a Zip file ('PK' header missing)";
        return;
    }
    auto remember = [&](const std::shared_ptr<ZipEntry> &e) { d->entries_1.push_back(e); };

    if (recovery) {
        centralDirCorrupted = true;
        // Keeps only slot 0, so members of an earlier read cannot mix with the recovered ones. The
        // two maps are emptied with it, as they refer to those indices.
        d->entries_1.resize(1);
        pendingDataStarts_.clear();
        pendingByIndex_.clear();
        if (d->monitor)
            d->monitor->ZipProgress(nullptr, L, 0, cancel);
        int64_t pos = 0;
        while (pos + 30 < L) {
            s.SetPosition(uint64_t(pos));
            ZipConfig::ShortFileHeader h;
            h.SetStringValue(true, s.Read(30));
            ZipConfig::LongFileHeader l = z_convertShortToLongHeader(h);
            MemoryBlock rec = MemoryBlock::FromString(l.StringValue(true));
            rec.SetLittleEndian(true);
            // A local header does not hold its own position, so it is filled in here;
            // z_findEndOfData works out the data start from it.
            rec.SetUInt32Value(42, uint32_t(pos));
            // Anything but a local header, normally the central directory, ends the walk, and so
            // does a member that needs a version above 2.0.
            if (h.signature != ZipConfig::kLocalHeaderSig || h.versionNeeded > 20)
                break;
            std::string name = s.Read(h.nameLength);
            std::string extra = s.Read(h.extraLength);
            auto e = makeMember(d, rec, name, extra, std::string());
            // Listed before its data is checked, so a damaged member still shows up.
            // z_findEndOfData also relies on the current member being the last in the list.
            remember(e);
            const int64_t dataStart = pos + 30 + h.nameLength + h.extraLength;
            // Flag 8 says that CRC and sizes follow the data. With no size in the header either,
            // the end has to be searched for.
            if (h.compressedSize == 0 && (h.flags & 8)) {
                if (!z_findEndOfData(s, rec, cancel)) {
                    e->z_damaged = true;
                    e->z_damageReason = "The end of the member's data was not found";
                    break;
                }
            } else {
                // Computed in 64 bits, so a size near 4 GiB cannot wrap round and pass the test
                // against L.
                int64_t end = dataStart + int64_t(h.compressedSize);
                if (end > L) {
                    e->z_damaged = true;
                    e->z_damageReason = "The member's data runs past the end of the archive";
                    break;
                }
                s.SetPosition(uint64_t(end));
                // A data descriptor behind data whose size was known anyway
                // (stored members of a sequential archive) holds the CRC.
                if ((h.flags & 8) && end + 16 <= L) {
                    const std::string dsc = s.Read(16);
                    // The size must match as well as the signature, since the four signature bytes
                    // alone could be something else. The CRC is at 4, the compressed size at 8 and
                    // the full size at 12.
                    if (ZipConfig::Get32(dsc, 0) == ZipConfig::kDescriptorSig &&
                        ZipConfig::Get32(dsc, 8) == h.compressedSize) {
                        rec.SetUInt32Value(16, ZipConfig::Get32(dsc, 4));
                        rec.SetUInt32Value(24, ZipConfig::Get32(dsc, 12));
                    } else {
                        // No descriptor here, so the 16 bytes are given back; they may begin the
                        // next header.
                        s.SetPosition(uint64_t(end));
                    }
                }
            }
            if (d->monitor)
                d->monitor->ZipProgress(nullptr, L, int64_t(s.Position()), cancel);
            const int64_t next = int64_t(s.Position());
            // Each round must move forward, or the walk would never end.
            if (next <= pos)
                break;
            pos = next;
        }
    } else {
        // The end record: the candidate nearest the end of the file wins.
        const int64_t lowest = std::max<int64_t>(0, L - kEndSearchSpan);
        // An end record takes 22 bytes, so a shorter file cannot hold one.
        if (L < 22) {
            errmsg = "Central Directory not found; probably a damaged Zip file";
            centralDirCorrupted = true;
            return;
        }
        s.SetPosition(uint64_t(lowest));
        const std::string tail = s.Read(L - lowest);
        int64_t endPos = -1;
        for (int64_t p = L - 22; p >= lowest; --p) {
            if (ZipConfig::Get32(tail, size_t(p - lowest)) == ZipConfig::kEndRecordSig) {
                endPos = p;
                break;
            }
        }
        if (endPos < 0) {
            errmsg = "Central Directory not found; probably a damaged Zip file";
            centralDirCorrupted = true;
            return;
        }
        const std::string_view endRec = std::string_view(tail).substr(size_t(endPos - lowest), 22);
        const uint16_t commentLen = ZipConfig::Get16(endRec, 20);
        if (commentLen > 0) {
            // Only the comment bytes that are really there.
            comment_ = std::string(
                std::string_view(tail).substr(size_t(endPos - lowest + 22), commentLen));
        }
        // Both disk numbers must be 0, and the count for this disk must equal the total count.
        if (ZipConfig::Get16(endRec, 4) != 0 || ZipConfig::Get16(endRec, 6) != 0 ||
            ZipConfig::Get16(endRec, 8) != ZipConfig::Get16(endRec, 10)) {
            errmsg = "This is part of a multi-segment archive, which is not supported by the "
                     "ZipArchive class";
            return;
        }
        const int64_t dirOffset = ZipConfig::Get32(endRec, 16);
        const int64_t dirSize = ZipConfig::Get32(endRec, 12);
        int64_t count = ZipConfig::Get16(endRec, 8);
        startOfDirInArchive = dirOffset;
        // The directory must lie within the file, in front of the end record.
        if (dirSize < 46 * count || dirOffset + dirSize > endPos) {
            errmsg = "Central Directory is corrupted.";
            centralDirCorrupted = true;
            return;
        }
        if (!(count == 0 && dirSize == 0)) {
            const int64_t dirEnd = dirOffset + dirSize;
            s.SetPosition(uint64_t(dirOffset));
            // Running once before the test is fine: a directory of size 0 never gets here. The
            // loop is bounded by the directory's bytes, not by the announced count.
            do {
                std::string fixed = s.Read(46);
                if (fixed.size() < 46 ||
                    ZipConfig::Get32(fixed, 0) != ZipConfig::kCentralHeaderSig) {
                    errmsg = "Central Directory is corrupted";
                    centralDirCorrupted = true;
                    return;
                }
                if (ZipConfig::Get16(fixed, 6) > 20) {
                    errmsg = "Archive was written in a newer format than what this software "
                             "supports (it supports up to v2.0 archives)";
                    return;
                }
                const int64_t nameLen = ZipConfig::Get16(fixed, 28);
                const int64_t extraLen = ZipConfig::Get16(fixed, 30);
                const int64_t commentLen2 = ZipConfig::Get16(fixed, 32);
                // Checked before the three reads, so a false length cannot draw bytes from behind
                // the directory into a name or comment.
                if (int64_t(s.Position()) + nameLen + extraLen + commentLen2 > dirEnd) {
                    errmsg = "Central Directory is corrupted";
                    centralDirCorrupted = true;
                    return;
                }
                std::string name = s.Read(nameLen);
                std::string extra = s.Read(extraLen);
                std::string comment = s.Read(commentLen2);
                MemoryBlock rec = MemoryBlock::FromString(fixed);
                rec.SetLittleEndian(true);
                auto e = makeMember(d, rec, name, extra, comment);
                const int64_t local = rec.UInt32Value(42);
                // Header and data must end before the directory. With dirOffset 1000, a header at
                // 900 and 80 data bytes, 900 + 30 + 80 = 1010 is too far. Only this member is
                // marked; the others are still read.
                if (local + 30 + int64_t(rec.UInt32Value(20)) > dirOffset) {
                    e->z_damaged = true;
                    e->z_damageReason = "The member's data lies outside the archive";
                }
                remember(e);
                if (count == 0)
                    centralDirCorrupted = true; // more records than announced
                else
                    --count;
            } while (int64_t(s.Position()) < dirEnd);
        }
    }
    if (ditto) {
        // Built from the final list: recovery may have dropped members read
        // from inside another member's data. A later name replaces an earlier.
        ZipArchiveData::NameDictionary dict;
        for (int64_t i = 1; i <= d->EntryCount(); ++i) {
            const auto &e = d->entries_1[size_t(i)];
            dict[ZipArchiveData::DictionaryKey(e->z_origEncodedName())] = e;
        }
        d->mergeDittoEntries(dict);
    }
    entriesRead = true;
}

// Expects the stream at the first data byte of the member last listed. On true the stream stands
// just behind a 16-byte descriptor, though the member's end may still be unconfirmed; on false no
// end was found.
bool ZipArchiveBase::z_findEndOfData(BinaryStream &s, MemoryBlock &record, bool &cancel)
{
    static const std::string pattern("PK\x07\x08", 4);
    const int64_t L = int64_t(s.Length());
    const int64_t start = int64_t(s.Position());
    auto markUnconfirmed = [&](int64_t compressed) {
        record.SetUInt32Value(20, uint32_t(compressed));
        // 0xFFFFFFFF as the full size marks a member whose end is open; z_findPreviousEntry tests
        // for it.
        record.SetUInt32Value(24, 0xFFFFFFFFu);
        // Header position plus 30 and the variable lengths. A header at 200 with a nine-byte name
        // and neither extra field nor comment gives 239.
        const int64_t dataStart = int64_t(record.UInt32Value(42)) + 30 + record.UInt16Value(28) +
                                  record.UInt16Value(30) + record.UInt16Value(32);
        pendingDataStarts_[dataStart] = d->EntryCount();
        pendingByIndex_[d->EntryCount()] = dataStart;
    };
    for (;;) {
        const int64_t w = int64_t(s.Position());
        const std::string window = s.Read(kWindow);
        if (window.size() < 16)
            break;
        const size_t off = window.find(pattern);
        if (off != std::string::npos) {
            std::string dsc = window.substr(off, 20);
            const int64_t pos = w + int64_t(off);
            // The descriptor runs over the window's edge though the file goes on, so it is read
            // again whole, and the stream is then put back at the window's end.
            if (dsc.size() < 20 && pos + 20 <= L) {
                s.SetPosition(uint64_t(pos));
                dsc = s.Read(20);
                s.SetPosition(uint64_t(w) + window.size());
            }
            if (dsc.size() >= 16) {
                const bool sizesAgree = int64_t(ZipConfig::Get32(dsc, 8)) == pos - start;
                const uint32_t follow = ZipConfig::Get32(dsc, 16);
                // The signature alone may occur inside member data. It counts only if another
                // header follows the 16 bytes or the file ends there.
                if (pos + 20 > L || follow == ZipConfig::kLocalHeaderSig ||
                    follow == ZipConfig::kCentralHeaderSig) {
                    MemoryBlock target = record;
                    // The order matters: z_findPreviousEntry drops members from the list, so it
                    // may run only when the descriptor's size does not fit the current member.
                    if (sizesAgree || z_findPreviousEntry(ZipConfig::Get32(dsc, 8), pos, target)) {
                        target.SetUInt32Value(16, ZipConfig::Get32(dsc, 4));
                        target.SetUInt32Value(20, ZipConfig::Get32(dsc, 8));
                        target.SetUInt32Value(24, ZipConfig::Get32(dsc, 12));
                        record = target;
                    } else {
                        markUnconfirmed(pos - start);
                    }
                    s.SetPosition(uint64_t(pos + 16));
                    return true;
                }
            }
        }
        if (int64_t(s.Position()) >= L)
            break;
        // Steps back so that a signature cut by the window's edge lies whole in the next window.
        s.SetPosition(s.Position() - 20);
        if (d->monitor)
            d->monitor->ZipProgress(nullptr, L, int64_t(s.Position()), cancel);
    }
    markUnconfirmed(int64_t(s.Position()) - start);
    return false;
}

// Finds the open member to which a descriptor at pos belongs. At 1000 with size 900 the data began
// at 100; if member 3 is open there, it is chosen and members 4 and up are dropped, as they were
// read from inside its data. On false nothing is changed.
bool ZipArchiveBase::z_findPreviousEntry(int64_t compressedSize, int64_t pos, MemoryBlock &record)
{
    // Only members whose data end is still unconfirmed can match; they are
    // kept by data start, so each descriptor costs one look-up.
    auto it = pendingDataStarts_.find(pos - compressedSize);
    if (it == pendingDataStarts_.end())
        return false;
    const int64_t i = it->second;
    if (i < 1 || i > d->EntryCount())
        return false;
    MemoryBlock rec = d->entries_1[size_t(i)]->z_Header();
    if (rec.UInt32Value(24) != 0xFFFFFFFFu)
        return false;
    // Slot 0 is unused, so i + 1 slots keep members 1 to i.
    d->entries_1.resize(size_t(i) + 1);
    // Members from i on are settled or dropped; each leaves the maps once.
    for (auto p = pendingByIndex_.lower_bound(i); p != pendingByIndex_.end();) {
        pendingDataStarts_.erase(p->second);
        p = pendingByIndex_.erase(p);
    }
    record = rec;
    return true;
}

} // namespace zip
