// Reading the member list: normal and recovery mode, the reader's failures,
// untrusted header fields, and a bounded mutation loop over small archives.
#include <gtest/gtest.h>

#include <random>

#include "zip/BinaryStream.h"
#include "zip/StringReader.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipSeqOutputStream.h"

using namespace zip;

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer an allocation sized from a hostile header fails the
// run instead of passing unnoticed: no zip test needs a block of 256 MiB.
extern "C" const char *__asan_default_options()
{
    // The sanitizer runtime calls this while starting up, before main, so it may not depend on
    // anything the program sets up.
    return "max_allocation_size_mb=256";
}
#endif
using ZipConfig::Get16;
using ZipConfig::Get32;
using ZipConfig::Put16;
using ZipConfig::Put32;

namespace {

// Adds one member from memory and returns its index, which is above 0 on success. The second
// stream is left out, and the fixed date keeps the built archives from varying with the clock.
int64_t addText(ZipArchive &a, const std::string &name, const std::string &text, bool compress)
{
    StringReader r(text);
    return a.AddItemByStreams(&r, int64_t(text.size()), nullptr, 0, MemoryBlock(), name, nullptr,
                              ZipConfig::DateValue{2022, 5, 6, 7, 8, 10}, compress);
}

struct Member
{
    // A name ending in a slash stands for a folder and goes with empty data.
    std::string name, data;
    bool compress;
};

// Writes a whole archive into memory and returns its bytes. They are taken only after Close, so
// that the directory and the end record are among them.
std::string build(const std::vector<Member> &members, const std::string &comment = "")
{
    auto s = std::make_shared<MemoryBinaryStream>();
    ZipArchive a;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in a
    // function that returns a string.
    EXPECT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
    for (const Member &m : members)
        EXPECT_GT(addText(a, m.name, m.data, m.compress), 0);
    if (!comment.empty())
        a.SetComment(comment);
    EXPECT_TRUE(a.Close());
    return s->Data();
}

// Same members, but written through an output that only moves forward. Sizes and checksums then
// follow each member's data in a descriptor, which gives the recovery tests something to search
// for.
std::string buildSequential(const std::vector<Member> &members)
{
    auto out = std::make_shared<ZipSeqOutputStream>();
    std::string bytes;
    out->SetWriteHandler([&](const MemoryBlock &m, bool &) { bytes += m.ToString(); });
    ZipArchive a;
    EXPECT_TRUE(a.OpenForSequentialWriting(out));
    for (const Member &m : members)
        EXPECT_GT(addText(a, m.name, m.data, m.compress), 0);
    EXPECT_TRUE(a.Close());
    return bytes;
}

// What is left of an opened archive once the ZipArchive itself is gone. The shared pointers keep
// the entries alive past the end of open().
struct Opened
{
    bool ok;
    std::string message;
    bool corrupted;
    std::vector<std::string> names;
    std::vector<std::shared_ptr<ZipEntry>> entries;
};

Opened open(const std::string &bytes, bool recovery = false, bool create = false)
{
    auto s = std::make_shared<MemoryBinaryStream>(bytes);
    ZipArchive a;
    Opened r;
    r.ok = a.Open(s, create, ZipArchive::EncodedAsUnicode(), recovery, true);
    // Message and state are read straight after Open, before another call could change them.
    r.message = a.ErrorMessage();
    r.corrupted = a.IsCorrupted();
    if (r.ok) {
        r.names = a.AllEntriesAsRawPaths();
        // Entries are numbered from 1, while the vector filled here starts at 0.
        for (int64_t i = 1; i <= a.EntryCount(); ++i)
            r.entries.push_back(a.Entry(i));
    }
    return r;
}

// Searches from the back, since the record stands at the end and the same four bytes might also
// occur in member data. The result is npos if there is none.
size_t endRecord(const std::string &b)
{
    return b.rfind(std::string("PK\x05\x06", 4));
}

// Several tests compute byte offsets from these names and sizes (5, 4 and 9 bytes of name, 17
// bytes of stored data in the first member), so a change here shifts their numbers.
const std::vector<Member> kSeed = {{"a.txt", "alpha alpha alpha", false},
                                   {"dir/", "", false},
                                   {"dir/b.txt", std::string(3000, 'b'), true}};

} // namespace

TEST(ZipArchiveRead, EndRecordAloneInBothModes)
{
    const std::string empty = build({});
    Opened n = open(empty);
    EXPECT_TRUE(n.ok);
    EXPECT_TRUE(n.names.empty());
    EXPECT_FALSE(n.corrupted);
    // Recovery finds no member in the lone end record, which is still a success, but it reports
    // the archive as corrupted even though normal mode finds nothing wrong.
    Opened r = open(empty, true);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.names.empty());
    EXPECT_TRUE(r.corrupted);
}

TEST(ZipArchiveRead, RejectedFilesAndTheirMessages)
{
    const std::string good = build(kSeed);
    const size_t eocd = endRecord(good);
    // The end record holds the directory's offset at 16, its size at 12, and the record counts for
    // this disk and in total at 8 and 10. The cases below patch these fields.
    const uint32_t dirOff = Get32(good, eocd + 16);
    struct Case
    {
        const char *what;
        std::string bytes;
        std::string message;
        bool corrupted;
    };
    std::vector<Case> cases;
    cases.push_back({"three bytes", "PK\x03",
                     "File does not appear to be a Zip file ('PK' header missing)", false});
    // The file still begins with PK, so this shows that the whole signature is checked and not
    // just its two letters.
    cases.push_back({"descriptor first", std::string("PK\x07\x08", 4) + good.substr(4),
                     "File does not appear to be a Zip file ('PK' header missing)", false});
    cases.push_back({"no end record", good.substr(0, eocd),
                     "Central Directory not found; probably a damaged Zip file", true});
    {
        std::string b = good;
        // Only this disk's count drops to 2 while the total stays 3, which reads as an archive
        // spread over several disks.
        Put16(b, eocd + 8, 2);
        cases.push_back({"multi-segment", b,
                         "This is part of a multi-segment archive, which is not supported by the "
                         "ZipArchive class",
                         false});
    }
    {
        std::string b = good;
        // Three records need at least 46 bytes each, 138 in all, even with empty names; 137 cannot
        // hold them.
        Put32(b, eocd + 12, 46 * 3 - 1);
        cases.push_back({"directory too small", b, "Central Directory is corrupted.", true});
    }
    {
        std::string b = good;
        Put32(b, eocd + 16, uint32_t(b.size()));
        cases.push_back({"directory beyond the file", b, "Central Directory is corrupted.", true});
    }
    {
        std::string b = good;
        // Both counts are raised together so that the multi-segment check passes, and the size
        // exceeds the 65535 * 46 bytes they call for. Only the file's length can expose it: added
        // to the offset in 32 bits, the size would wrap round to a small number.
        Put32(b, eocd + 12, 0xFFFFFFF0u);
        Put16(b, eocd + 8, 0xFFFF);
        Put16(b, eocd + 10, 0xFFFF);
        cases.push_back({"huge directory size", b, "Central Directory is corrupted.", true});
    }
    {
        std::string b = good;
        // 46 fixed bytes and the 5 of "a.txt" lead to the second record. The message for a bad
        // record has no full stop, unlike the one above, and the comparison is exact.
        b[dirOff + 46 + 5] = 'X'; // the second record's signature
        cases.push_back({"bad record signature", b, "Central Directory is corrupted", true});
    }
    {
        std::string b = good;
        // Offset 6 of a directory record is the version needed to extract, where 45 means 4.5. The
        // archive is refused but not called corrupted.
        Put16(b, dirOff + 6, 45);
        cases.push_back({"version 4.5", b,
                         "Archive was written in a newer format than what this software supports "
                         "(it supports up to v2.0 archives)",
                         false});
    }
    for (const Case &c : cases) {
        Opened o = open(c.bytes);
        EXPECT_FALSE(o.ok) << c.what;
        EXPECT_EQ(o.message, c.message) << c.what;
        EXPECT_EQ(o.corrupted, c.corrupted) << c.what;
    }
    EXPECT_EQ(open("").ok, true); // an empty stream is a new archive
}

TEST(ZipArchiveRead, RecordCountDifferingFromTheEndRecord)
{
    const std::string good = build(kSeed);
    const size_t eocd = endRecord(good);
    std::string fewer = good;
    // Both counts change together, otherwise this would be taken for a multi-segment archive. The
    // reader goes on through all three records and flags the mismatch instead of refusing the
    // file.
    Put16(fewer, eocd + 8, 2);
    Put16(fewer, eocd + 10, 2);
    Opened o = open(fewer);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.names.size(), 3u);
    EXPECT_TRUE(o.corrupted);
}

TEST(ZipArchiveRead, CommentsAndNamesBelongToTheirOwnMember)
{
    const std::string b = build(kSeed, "archive note");
    Opened o = open(b);
    ASSERT_TRUE(o.ok);
    // The archive's note must not leak into the members, whose own comments are empty.
    for (auto &e : o.entries)
        EXPECT_EQ(e->Comment(), "");
    EXPECT_EQ(o.names, (std::vector<std::string>{"a.txt", "dir/", "dir/b.txt"}));
    // An end record with more than 65560 bytes behind it is not found.
    std::string tooFar = b + std::string(65561 - 12, 'z');
    // The 12 bytes of "archive note" count as bytes behind the end record, so they are taken off
    // the filler: 12 + 65549 is 65561, one too many, and 12 + 65548 just fits.
    EXPECT_FALSE(open(tooFar).ok);
    std::string justFits = b + std::string(65560 - 12, 'z');
    EXPECT_TRUE(open(justFits).ok);
}

TEST(ZipArchiveRead, UntrustedRecordsMakeMembersDamaged)
{
    std::string b = build(kSeed);
    const size_t eocd = endRecord(b);
    const uint32_t dir = Get32(b, eocd + 16);
    // Member 1's data would run past the directory; member 3's name holds NUL.
    Put32(b, dir + 20, 0x7FFFFFFF);
    const size_t third = dir + 46 + 5 + 46 + 4;
    // Index 3 is the slash in "dir/b.txt". Overwriting it keeps the name's length, so the records
    // still line up and only the name is bad.
    b[third + 46 + 3] = '\0';
    Opened o = open(b);
    ASSERT_TRUE(o.ok);
    ASSERT_EQ(o.entries.size(), 3u);
    // A bad record marks its own member alone; the archive opens and the folder between the two
    // stays usable.
    EXPECT_TRUE(o.entries[0]->z_damaged);
    EXPECT_FALSE(o.entries[1]->z_damaged);
    EXPECT_TRUE(o.entries[2]->z_damaged);
}

TEST(ZipArchiveRead, RecoveryWalksLocalHeaders)
{
    // Sequentially written: every data end is found at its descriptor.
    const std::string seq = buildSequential(kSeed);
    Opened o = open(seq, true);
    ASSERT_TRUE(o.ok);
    EXPECT_TRUE(o.corrupted);
    ASSERT_EQ(o.names, (std::vector<std::string>{"a.txt", "dir/", "dir/b.txt"}));
    // Normal mode reads the real directory, which serves as the reference for what recovery pieces
    // together.
    const Opened n = open(seq);
    for (size_t i = 0; i < 3; ++i) {
        // In a directory record these are the checksum, the compressed size, the full size and the
        // local header's offset. Recovery must arrive at the same values from local headers and
        // descriptors.
        for (size_t off : {16, 20, 24, 42})
            EXPECT_EQ(o.entries[i]->z_Header().UInt32Value(off),
                      n.entries[i]->z_Header().UInt32Value(off))
                << i << " at " << off;
    }
    // Opened with the create flag it is still not writable.
    auto s = std::make_shared<MemoryBinaryStream>(seq);
    ZipArchive a;
    ASSERT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), true, true));
    // Recovery overrides the create flag, so a pieced-together member list is never written back.
    EXPECT_FALSE(a.IsWritable());

    // A seekable archive with its directory cut off.
    const std::string plain = build(kSeed);
    // Everything from the first directory record on is removed, leaving just the local headers and
    // the data.
    const std::string cut = plain.substr(0, Get32(plain, endRecord(plain) + 16));
    Opened c = open(cut, true);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.names.size(), 3u);

    // A member with bit 3 and no descriptor: the rest of the file is its data.
    const std::string one = buildSequential({{"z", std::string(5000, 'z'), true}});
    const std::string noDescriptor = one.substr(0, one.find(std::string("PK\x07\x08", 4)));
    Opened t = open(noDescriptor, true);
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.entries.size(), 1u);
    // With no descriptor the full size is unknown and stays at the all-ones value. The compressed
    // size is what remains after the 30-byte local header and the one-letter name, hence 31.
    EXPECT_EQ(t.entries[0]->z_Header().UInt32Value(24), 0xFFFFFFFFu);
    EXPECT_EQ(t.entries[0]->CompressedSize(), noDescriptor.size() - 31);
    EXPECT_TRUE(t.entries[0]->z_damaged);
}

TEST(ZipArchiveRead, RecoveryStopsAtNewerFormat)
{
    std::string b = build(kSeed);
    // The first member takes a 30-byte header, 5 bytes of name and 17 of stored data, so the
    // second header starts at 52. Its version field is at offset 4.
    const size_t second = 30 + 5 + 17;
    Put16(b, second + 4, 45);
    Opened o = open(b, true);
    ASSERT_TRUE(o.ok);
    // Unlike normal mode, recovery keeps what it found before the newer member; that member and
    // the one after it are dropped.
    EXPECT_EQ(o.names, (std::vector<std::string>{"a.txt"}));
}

TEST(ZipArchiveRead, DittoCompanionsAreMergedIntoTheirMembers)
{
    const std::string b = build({{"dir/", "", false},
                                 {"dir/file", "data", false},
                                 {"__MACOSX/", "", false},
                                 {"__MACOSX/dir/", "", false},
                                 {"__MACOSX/dir/._file", "meta", false},
                                 {"._lonely", "x", false}});
    auto s = std::make_shared<MemoryBinaryStream>(b);
    ZipArchive a;
    ASSERT_TRUE(a.Open(s, false, ZipArchive::EncodedAsUnicode(), false, true));
    // The two __MACOSX folders and the companion of dir/file vanish from the list. "._lonely" has
    // no member to belong to, so it stays as an ordinary one.
    EXPECT_EQ(a.AllEntriesAsRawPaths(), (std::vector<std::string>{"dir/", "dir/file", "._lonely"}));
    EXPECT_TRUE(a.UsesAppleDittoFormat());
    ZipArchive plain;
    auto s2 = std::make_shared<MemoryBinaryStream>(b);
    // The last argument switches the merging off, and all six stored members appear.
    ASSERT_TRUE(plain.Open(s2, false, ZipArchive::EncodedAsUnicode(), false, false));
    EXPECT_EQ(plain.EntryCount(), 6);
    EXPECT_FALSE(plain.UsesAppleDittoFormat());
}

TEST(ZipArchiveRead, MutatedArchivesNeverCrash)
{
    std::vector<std::string> seeds = {build(kSeed), build(kSeed, "a comment"),
                                      buildSequential(kSeed), build({}),
                                      build({{"x", std::string(70000, 'x'), true}})};
    // The fixed seed makes each run try the same mutations, so a failure can be repeated.
    std::mt19937 rng(12345);
    // Opens the bytes in both modes, each on its own stream, so changes made in one mode cannot
    // reach the other. An ASSERT in here leaves only the lambda, and the loop outside goes on.
    auto exercise = [](const std::string &bytes) {
        for (bool recovery : {false, true}) {
            auto s = std::make_shared<MemoryBinaryStream>(bytes);
            ZipArchive a;
            bool ok = a.Open(s, true, ZipArchive::EncodedAsUnicode(), recovery, true);
            // Every case ends in a result or a message.
            ASSERT_TRUE(ok || !a.ErrorMessage().empty() || bytes.empty());
            if (!ok)
                continue;
            for (int64_t i = 1; i <= a.EntryCount(); ++i) {
                // Opening alone does not touch everything, so the values derived from the header
                // and the extra field are asked for too.
                auto e = a.Entry(i);
                (void)e->RawPath();
                (void)e->Time();
                auto x = e->ExtraField();
                std::string t, c, n;
                if (x)
                    x->GetTypeCreatorName(t, c, n);
            }
            // The create flag makes normal mode writable, so writing is also tried on damaged
            // input. Archives opened by recovery do not get here.
            if (a.IsWritable()) {
                a.Compact();
                // Counted again after Compact, since Entry(1) needs at least one member.
                if (a.EntryCount() > 0)
                    a.AddFakeDuplicate(a.Entry(1), "dup", std::nullopt, nullptr);
            }
            a.Close();
        }
    };
    int cases = 0;
    // The truncation step grows with the seed: up to 96 bytes every length is tried, and a longer
    // seed gets at most 97 cuts.
    for (const std::string &seed : seeds) {
        // Truncations.
        for (size_t len = 0; len < seed.size(); len += 1 + seed.size() / 97, ++cases)
            exercise(seed.substr(0, len));
        // Flipped bytes.
        for (int k = 0; k < 300; ++k, ++cases) {
            std::string b = seed;
            if (b.empty())
                break;
            // The mask lies between 1 and 255 and is never 0, so the chosen byte really changes.
            b[rng() % b.size()] ^= char(1 + rng() % 255);
            exercise(b);
        }
        // Oversized and overlapping length and offset fields in every record.
        for (size_t pos = 0; pos + 4 <= seed.size(); ++pos) {
            // Records have varying lengths, so signatures are looked for at every byte and not by
            // stepping from record to record.
            uint32_t sig = Get32(seed, pos);
            std::vector<std::pair<size_t, int>> fields;
            if (sig == ZipConfig::kCentralHeaderSig)
                fields = {{20, 4}, {24, 4}, {28, 2}, {30, 2}, {32, 2}, {42, 4}};
            else if (sig == ZipConfig::kLocalHeaderSig)
                fields = {{18, 4}, {22, 4}, {26, 2}, {28, 2}};
            else if (sig == ZipConfig::kEndRecordSig)
                fields = {{8, 2}, {10, 2}, {12, 4}, {16, 4}, {20, 2}};
            for (auto [off, width] : fields) {
                // The last value is the record's own position, which makes an offset field point
                // back at the record itself. Two-byte fields take the low half, so both large
                // values become 0xFFFF there.
                for (uint32_t v : {0xFFFFFFFFu, 0x7FFFFFFFu, 1u, 0u, uint32_t(pos)}) {
                    std::string b = seed;
                    if (width == 4)
                        Put32(b, pos + off, v);
                    else
                        Put16(b, pos + off, v);
                    exercise(b);
                    ++cases;
                }
            }
        }
    }
    RecordProperty("mutation_cases", cases);
    // Guards against the loops silently shrinking; the flips alone give 5 * 300 = 1500 cases.
    EXPECT_GT(cases, 1000);
}

TEST(ZipArchiveRead, RecoveryCompletesAMemberFromALaterDescriptor)
{
    // Member A's data holds what looks like a descriptor and a local header
    // (member B). B's data end is A's real descriptor, which completes A and
    // drops B.
    auto localHeader = [](char name, uint16_t flags) {
        // Builds 31 bytes: 30 of header and a one-letter name. The zero run covers the method
        // (stored), time, date, checksum and both sizes. Flag 8 is bit 3, which says the real
        // values follow in a descriptor.
        std::string h;
        ZipConfig::Append32(h, ZipConfig::kLocalHeaderSig);
        ZipConfig::Append16(h, 20);
        ZipConfig::Append16(h, flags);
        h += std::string(2 + 4 + 4 * 3, '\0');
        ZipConfig::Append16(h, 1);
        ZipConfig::Append16(h, 0);
        return h + name;
    };
    // Signature, checksum, then the size twice, because stored data is equally long in both forms.
    auto descriptor = [](uint32_t crc, uint32_t size) {
        std::string d;
        ZipConfig::Append32(d, ZipConfig::kDescriptorSig);
        ZipConfig::Append32(d, crc);
        ZipConfig::Append32(d, size);
        ZipConfig::Append32(d, size);
        return d;
    };
    // 2 + 16 + 31 + 10 = 59 bytes. The false descriptor claims 99 bytes, though only 2 stand
    // before it.
    const std::string data = "xx" + descriptor(7, 99) + localHeader('B', 8) + "tail bytes";
    const uint32_t crc = ZipConfig::CRC32(0, data);
    // The closing descriptor says 59, which is its distance from the start of A's data; from B's
    // data it is only 10 bytes away. That is how it can be told to belong to A.
    std::string file = localHeader('A', 8) + data + descriptor(crc, uint32_t(data.size()));
    // A directory signature follows the last member as in a real archive, but 20 bytes are too few
    // for a full record, so the list has to come from the local headers.
    ZipConfig::Append32(file, ZipConfig::kCentralHeaderSig);
    file += std::string(16, '\0');
    Opened o = open(file, true);
    ASSERT_TRUE(o.ok);
    ASSERT_EQ(o.names, (std::vector<std::string>{"A"}));
    // A must get back its whole data, including the part that looked like B, with the checksum of
    // the closing descriptor and not the 7 of the false one.
    EXPECT_EQ(o.entries[0]->CompressedSize(), data.size());
    EXPECT_EQ(o.entries[0]->Size(), data.size());
    EXPECT_EQ(o.entries[0]->z_Header().UInt32Value(16), crc);
}
