// Removing, replacing and compacting members, and rolling additions back.
#include "platform/errors.h"
#include "zip/BinaryStream.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"

namespace zip {

// Takes the member out of the list only; its bytes stay in the archive until Compact closes the
// gap. Positions after index move down by one.
bool ZipArchive::RemoveEntry(int64_t index)
{
    if (!writeMode) {
        z_noWriteMsg();
        return false;
    }
    if (!entriesRead)
        throw platform::RuntimeException();
    // The index is checked before anything changes.
    if (index < 1 || index > d->EntryCount())
        throw platform::OutOfBoundsException("");
    // The mark recorded a member count that no longer fits the list, so a later Rollback must
    // refuse.
    marked = false;
    d->dirty = true;
    d->entries_1.erase(d->entries_1.begin() + index);
    return true;
}

std::shared_ptr<ZipEntry> ZipArchive::ReplaceEntry(int64_t index, std::shared_ptr<ZipEntry> entry)
{
    if (!writeMode) {
        z_noWriteMsg();
        return nullptr;
    }
    if (!entriesRead)
        throw platform::RuntimeException();
    if (index < 1 || index > d->EntryCount())
        throw platform::OutOfBoundsException("");
    // Compact dereferences each slot without a test, so a null must not enter the list.
    if (!entry)
        throw platform::NilObjectException("");
    marked = false;
    d->dirty = true;
    std::shared_ptr<ZipEntry> old = d->entries_1[size_t(index)];
    d->entries_1[size_t(index)] = std::move(entry);
    return old;
}

void ZipArchive::Mark()
{
    markDirStart = startOfDirInArchive;
    markEntries = d->EntryCount();
    marked = true;
}

bool ZipArchive::Rollback()
{
    // Rolling back rewrites the directory, so it needs an archive open for changing.
    if (!writeMode) {
        z_noWriteMsg();
        return false;
    }
    // A directory start or member count below the marked one means the archive shrank after Mark,
    // so the mark is of no use and is dropped.
    if (!marked || markDirStart > startOfDirInArchive || markEntries > d->EntryCount()) {
        marked = false;
        return false;
    }
    startOfDirInArchive = markDirStart;
    // One more than the count, for the empty slot 0. The mark stays set, so the same point can be
    // returned to again.
    d->entries_1.resize(size_t(markEntries) + 1);
    d->dirty = true;
    return true;
}

// Equal offsets, and an element against itself, give 1 and never 0, which is why z_partition also
// tests for the pivot's own index.
int64_t ZipArchiveBase::z_Compare(int64_t i, int64_t j) const
{
    return compactOffset[size_t(i)] < compactOffset[size_t(j)] ? -1 : 1;
}

void ZipArchiveBase::z_Swap(int64_t i, int64_t j)
{
    std::swap(compactEntries[size_t(i)], compactEntries[size_t(j)]);
    std::swap(compactOffset[size_t(i)], compactOffset[size_t(j)]);
}

// Partitions around a pivot that is tracked by index, as swaps move it. With offsets 300, 100, 200
// the middle index 1 is the pivot; 300 and 100 change places, p follows to 0, and the sort goes on
// with 0..0 and 1..2.
int64_t ZipArchiveBase::z_partition(int64_t lo, int64_t hi)
{
    int64_t p = int64_t(double(lo + hi) / 2.0);
    int64_t a = lo - 1;
    int64_t b = hi + 1;
    for (;;) {
        do
            --b;
        while (!(b == p || z_Compare(b, p) == -1));
        do
            ++a;
        while (!(a == p || z_Compare(a, p) == 1));
        if (a >= b)
            break;
        if (p < a)
            p = a;
        if (b < p)
            p = b;
        z_Swap(a, b);
        if (a == p) {
            // The pivot went to b, and raising b by one lets the next --b land on it again instead
            // of passing it.
            p = b;
            b = b + 1;
        } else if (b == p) {
            p = a;
            a = a - 1;
        }
    }
    // With p at hi the left part would equal the whole range and the recursion would not end.
    if (p == hi)
        --p;
    return p;
}

void ZipArchiveBase::z_ArrayQuickSort(int64_t lo, int64_t hi)
{
    while (lo < hi) {
        int64_t p = z_partition(lo, hi);
        z_ArrayQuickSort(lo, p);
        lo = p + 1;
    }
}

// Moves one chunk at a time from the front, so an overlapping move comes out right only towards
// lower offsets, as in Compact. At the default chunk, 40000 bytes go as 16384, 16384 and 7232.
void ZipArchiveBase::z_copy(int64_t from, int64_t to, int64_t count)
{
    if (from == to)
        return;
    BinaryStream &s = *d->zipStream;
    const int64_t chunk = d->copyChunkSize > 0 ? d->copyChunkSize : 16384;
    while (count >= 1) {
        int64_t k = std::min(count, chunk);
        s.SetPosition(uint64_t(from));
        std::string bytes = s.Read(k);
        if (int64_t(bytes.size()) != k)
            throw platform::IOException("short read while moving member data");
        s.SetPosition(uint64_t(to));
        s.Write(bytes);
        from += k;
        to += k;
        count -= k;
    }
}

namespace {

struct CompactPlan
{
    std::string header; // the local header as it will be written
    int64_t length = 0; // local header, name, extra field and data
    bool rewrite = false;
};

} // namespace

// Sorts the central records by local header offset, checks them, then slides each member down
// against the previous one. Members at 0 (100 bytes) and 250 (80 bytes) end up at 0 and 100, and
// the directory then starts at 180.
bool ZipArchive::Compact()
{
    if (!writeMode) {
        z_noWriteMsg();
        return false;
    }
    auto clearLists = [this] {
        compactEntries.clear();
        compactOffset.clear();
    };
    try {
        const int64_t n = d->EntryCount();
        compactEntries.resize(size_t(n));
        compactOffset.resize(size_t(n));
        for (int64_t i = 1; i <= n; ++i) {
            compactEntries[size_t(i - 1)] = d->entries_1[size_t(i)]->z_Header();
            compactOffset[size_t(i - 1)] = compactEntries[size_t(i - 1)].UInt32Value(42);
        }
        if (n > 0)
            z_ArrayQuickSort(0, n - 1);
        marked = false;
        d->dirty = true;

        // First every member is checked, overlaps included, so that a refused
        // compaction has not moved a single byte.
        BinaryStream &s = *d->zipStream;
        std::vector<CompactPlan> plan(static_cast<size_t>(n));
        int64_t lastOffset = -1;
        int64_t lastEnd = 0;
        for (int64_t i = 0; i < n; ++i) {
            const int64_t off = compactOffset[size_t(i)];
            MemoryBlock &r = compactEntries[size_t(i)];
            // Records that share one local header are neighbours after the sort; the first of them
            // carries the plan.
            if (off == lastOffset)
                continue;
            s.SetPosition(uint64_t(off));
            std::string h = s.Read(30);
            if (h.size() < 30 || ZipConfig::Get32(h, 0) != ZipConfig::kLocalHeaderSig) {
                errmsg = "Invalid Local File Header signature (archive appears to be severely "
                         "corrupted)";
                clearLists();
                return false;
            }
            const uint16_t f = ZipConfig::Get16(h, 6);
            CompactPlan &pl = plan[size_t(i)];
            // Bit 3 says that CRC and sizes follow the data. They are copied in from the central
            // record and the bit is cleared, because the trailing descriptor is not counted in the
            // length and gets left behind.
            if (f & 8) {
                ZipConfig::Put32(h, 14, r.UInt32Value(16));
                ZipConfig::Put32(h, 18, r.UInt32Value(20));
                ZipConfig::Put32(h, 22, r.UInt32Value(24));
                ZipConfig::Put16(h, 6, f & 0xFFF7);
                pl.rewrite = true;
            }
            // f is the flag word as read, before bit 3 was cleared in h. The isFakeEntry test lets
            // through a local header that lacks only that bit.
            const bool agree = ZipConfig::Get16(h, 8) == r.UInt16Value(10) &&
                               ZipConfig::Get32(h, 14) == r.UInt32Value(16) &&
                               ZipConfig::Get32(h, 18) == r.UInt32Value(20) &&
                               ZipConfig::Get32(h, 22) == r.UInt32Value(24) &&
                               (f == r.UInt16Value(8) || d->isFakeEntry(r, f));
            if (!agree) {
                errmsg = "File Headers mismatch (archive appears to be severely corrupted)";
                clearLists();
                return false;
            }
            pl.length = int64_t(ZipConfig::Get32(h, 18)) + 30 + ZipConfig::Get16(h, 26) +
                        ZipConfig::Get16(h, 28);
            if (off < lastEnd || off + pl.length > startOfDirInArchive) {
                errmsg = "Members overlap (archive appears to be severely corrupted)";
                clearLists();
                return false;
            }
            pl.header = h;
            lastOffset = off;
            lastEnd = off + pl.length;
        }

        int64_t writePos = 0;
        int64_t lastLength = 0;
        lastOffset = -1;
        for (int64_t i = 0; i < n; ++i) {
            const int64_t off = compactOffset[size_t(i)];
            MemoryBlock &r = compactEntries[size_t(i)];
            // writePos still points at the header just placed, so a duplicate record gets the same
            // new offset.
            if (off == lastOffset) {
                r.SetUInt32Value(42, uint32_t(writePos));
                continue;
            }
            writePos += lastLength;
            const CompactPlan &pl = plan[size_t(i)];
            lastLength = pl.length;
            // writePos is never above off, as the first pass ruled out overlaps, so writing the
            // header cannot reach data still to be copied from off + 30.
            if (!(off == writePos && !pl.rewrite)) {
                s.SetPosition(uint64_t(writePos));
                s.Write(pl.header);
                z_copy(off + 30, writePos + 30, lastLength - 30);
            }
            r.SetUInt32Value(42, uint32_t(writePos));
            lastOffset = off;
        }
        startOfDirInArchive = writePos + lastLength;
        clearLists();
        return true;
    } catch (const platform::RuntimeException &) {
        errmsg = "Compact() encountered an unexpected error";
        clearLists();
        return false;
    }
}

} // namespace zip
