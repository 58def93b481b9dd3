/*
 * Writes zip members and the central directory that lists them. z_zip takes sources of known
 * length, while z_zipStream takes whatever a producer callback delivers; both write a local
 * header, pass the data through ZipMemberOutput, then supply CRC and sizes through z_finishMember.
 * In a seekable file those values are patched into the header, and on a sequential output they
 * follow the data as a descriptor. startOfDirInArchive ties the steps together: a member begins
 * there, a finished one moves it on, and z_writeDirectory puts the directory there.
 */
#include "zip/ZipArchiveBase.h"

#include <zlib.h>

#include <cmath>
#include <new>

#include "platform/encodings.h"
#include "platform/errors.h"
#include "zip/BinaryStream.h"
#include "zip/SeqDataInputStream.h"
#include "zip/ZLibDeflator.h"
#include "zip/ZipBinaryStreamWriter.h"
#include "zip/ZipEntry.h"
#include "zip/ZipErrors.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipProgressNotifier.h"
#include "zip/ZipSeqOutputStream.h"

namespace zip {

// Where a member's data goes: stored through the byte-stream writer, or
// deflated into it. The deflater runs in raw mode: the member gets the same
// deflate data a zlib stream would carry, without the stream's 2-byte header
// and Adler-32 trailer, so nothing has to be cut off or held back and no
// Adler-32 is computed that nobody reads.
class ZipMemberOutput
{
  public:
    // The CRC has to cover the uncompressed bytes. When deflating, the writer sees only compressed
    // output, so the deflater does the calculation instead. The callback keeps this, so the object
    // must stay at the address where it was built.
    ZipMemberOutput(BinaryStream &s, bool deflate) : writer_(s, 0)
    {
        if (deflate) {
            deflater_ = std::make_unique<ZLibDeflator>(
                [this](const uint8_t *b, uint32_t n, std::any &) {
                    writer_.Write(std::string_view(reinterpret_cast<const char *>(b), n));
                    return true;
                },
                -1, ZLibStream::kRawWindowBits);
            deflater_->EnableCRCCalculation();
        } else {
            writer_.EnableCRCCalculation();
        }
    }

    void Write(std::string_view bytes)
    {
        if (deflater_)
            deflater_->Write(bytes);
        else
            writer_.Write(bytes);
    }
    // Deflating holds bytes back until the end, so CRC and BytesWritten are final only after this
    // call. For stored data there is nothing to do.
    void Finish()
    {
        if (deflater_)
            deflater_->Finish();
    }
    uint32_t CRC() const { return uint32_t(deflater_ ? deflater_->CRC() : writer_.CRC()); }
    // Counts what went to the archive, so for a deflated member this is the compressed size.
    int64_t BytesWritten() const { return writer_.BytesWritten(); }

  private:
    // Declared before deflater_ so that it is destroyed after it: the deflater's callback writes
    // into this object.
    ZipBinaryStreamWriter writer_;
    std::unique_ptr<ZLibDeflator> deflater_;
};

ZipArchiveBase::ZipArchiveBase()
{
    ZipArchiveBase::z_setup();
}

// Replaces d with a fresh state object. The 16384 set here is also the value the copying code
// falls back on when copyChunkSize is zero or negative.
void ZipArchiveBase::z_setup()
{
    d = std::make_shared<ZipArchiveData>();
    d->copyChunkSize = 16384;
}

bool ZipArchiveBase::IsEventImplemented(const std::string &) const
{
    return false;
}

// Members are numbered from 1, so index 0 throws just as one past the last does, and i is used on
// entries_1 without subtracting.
std::shared_ptr<ZipEntry> ZipArchiveBase::entryAt(int64_t i) const
{
    if (i < 1 || i > d->EntryCount())
        throw platform::OutOfBoundsException("");
    return d->entries_1[size_t(i)];
}

// The bytes travel through a string, which carries no byte order, so that setting is copied
// separately. A null or empty block gives a null block.
MemoryBlock ZipArchiveBase::z_cloneMB(const MemoryBlock &block)
{
    if (!block || block.Size() < 1)
        return MemoryBlock();
    MemoryBlock copy = MemoryBlock::FromString(block.ToString());
    copy.SetLittleEndian(block.LittleEndian());
    return copy;
}

// Cuts toward zero: 2.9 gives 2 and -2.9 gives -2. The value must lie within the range of int64_t,
// as C++ leaves the conversion undefined otherwise.
int64_t ZipArchiveBase::z_dblToLong(double v)
{
    return int64_t(std::trunc(v));
}

ZipConfig::LongFileHeader ZipArchiveBase::z_convertShortToLongHeader(ZipConfig::ShortFileHeader h)
{
    ZipConfig::LongFileHeader l;
    l.signature = h.signature;
    l.versionNeeded = h.versionNeeded;
    l.flags = h.flags;
    l.method = h.method;
    l.time = h.time;
    l.date = h.date;
    l.crc32 = h.crc32;
    l.compressedSize = h.compressedSize;
    l.uncompressedSize = h.uncompressedSize;
    l.nameLength = h.nameLength;
    l.extraLength = h.extraLength;
    return l;
}

// Member names are stored relative, so one leading slash is dropped: "/a/b" becomes "a/b". An
// empty path becomes "/", and a lone "/" is kept so that the name never ends up empty before
// encoding.
std::string ZipArchiveBase::z_pathToEncName(const std::string &path) const
{
    std::string p = path;
    if (p.empty())
        p = "/";
    else if (p != "/" && p[0] == '/')
        p.erase(0, 1);
    return d->encodeForZip(p);
}

// A sequential output is measured by the length it has counted, other streams by their current
// position. The writers compare this value with their own sums to notice bytes that did not
// arrive.
uint64_t ZipArchiveBase::z_zipStreamPos() const
{
    if (writeSequentially) {
        if (auto *seq = dynamic_cast<ZipSeqOutputStream *>(d->zipStream.get()))
            return seq->SeqStreamLength();
    }
    return d->zipStream->Position();
}

namespace {

// Rounds up to a multiple of 128, the block size of MacBinary: 0 stays 0, 1 and 128 give 128, 129
// gives 256. The mask works because 128 is a power of two.
uint64_t roundUp128(uint64_t v)
{
    return (v + 127) & ~uint64_t(127);
}

const char *kTooLargeArchive = "The archive would reach 4 GiB, which zip archives cannot hold";

} // namespace

// Copies up to length bytes in chunks and adds what was really read to done. z_zip ignores the
// return value and compares done with total instead, so done must stay exact. firstChunk, when
// above 0, shortens only the first read.
bool ZipArchiveBase::copyMemberData(SeqDataInputStream *src, int64_t length, int64_t firstChunk,
                                    ZipMemberOutput &out, ZipEntry *member, int64_t total,
                                    int64_t &done, bool &stop)
{
    const int64_t chunk = d->copyChunkSize > 0 ? d->copyChunkSize : 16384;
    int64_t remaining = length;
    bool first = true;
    while (remaining > 0 && !stop) {
        int64_t want = std::min(remaining, first && firstChunk > 0 ? firstChunk : chunk);
        first = false;
        std::string bytes = src->Read(want);
        // More bytes than asked for would make the data longer than the size already announced in
        // the headers.
        if (int64_t(bytes.size()) > want)
            bytes.resize(size_t(want));
        out.Write(bytes);
        // Counts the request, not the bytes received. If a source gives 10000 bytes for 16384,
        // done stays 6384 behind and z_zip reports a read error.
        remaining -= want;
        done += int64_t(bytes.size());
        // The call for done equal to total is left to z_zip, which makes it once the deflater has
        // finished.
        if (d->monitor && done < total)
            d->monitor->ZipProgress(member, total, done, stop);
        if (bytes.empty())
            return false; // the source ended early; the size check reports it
    }
    return true;
}

// Builds the fixed 46 bytes of a central record. CRC, compressed size and header offset are not
// known yet and are set by the callers at 16, 20 and 42. z_writeLocalHeader reuses bytes 6 to 15,
// which keeps version, flags, method, time and date the same in both headers.
MemoryBlock ZipArchiveBase::z_centralRecord(const std::string &stored, const std::string &rawPath,
                                            std::optional<ZipConfig::DateValue> date,
                                            bool deflating, uint64_t total,
                                            size_t extraLength) const
{
    // Bit 3 tells readers that CRC and sizes follow the data in a descriptor, which is the only
    // place for them when the output cannot seek back.
    uint16_t flags = writeSequentially ? 8 : 0;
    // Bit 11: the name is UTF-8, so readers need not guess.
    if (d->archiveEncoding == ZipTextEncoding::UTF8 && !platform::IsAscii(stored))
        flags |= 0x0800;
    MemoryBlock rec(46);
    rec.SetLittleEndian(true);
    rec.SetUInt32Value(0, ZipConfig::kCentralHeaderSig);
    rec.SetByte(4, 20);
    rec.SetByte(5, uint8_t(d->defaultOSMadeBy & 0xFF));
    rec.SetUInt16Value(6, 20);
    rec.SetUInt16Value(8, flags);
    rec.SetUInt16Value(10, deflating ? 8 : 0);
    rec.SetUInt16Value(12, date ? ZipConfig::DosTime(*date) : 0);
    rec.SetUInt16Value(14, date ? ZipConfig::DosDate(*date) : 0);
    rec.SetUInt32Value(24, uint32_t(total));
    // The casts to 16 bits lose nothing because the callers have already refused longer names and
    // extra fields.
    rec.SetUInt16Value(28, uint16_t(stored.size()));
    rec.SetUInt16Value(30, uint16_t(extraLength));
    uint32_t attrs = 0;
    if (ZipConfig::EnableZipIt2_2_2_UnicodeSupport && d->archiveEncoding == ZipTextEncoding::UTF8)
        attrs += 1;
    // A trailing slash marks a folder, and 0x10 is the DOS directory attribute. back() needs a
    // non-empty path, which both callers check before coming here.
    if (rawPath.back() == '/')
        attrs += 0x10;
    rec.SetUInt32Value(38, attrs);
    return rec;
}

// Has to pass before anything of a member is written. The count is tested with >= because one more
// member is about to join; z_writeDirectory, which adds none, tests with >.
bool ZipArchiveBase::z_roomForMember(const std::string &stored)
{
    if (stored.size() > kMaxFieldLength) {
        errmsg = "The name is 64 KiB or longer, which zip archives cannot hold";
        return false;
    }
    if (d->EntryCount() >= kMaxEntries) {
        errmsg = "The archive holds 65535 members, the most zip archives can hold";
        return false;
    }
    return true;
}

// Writes 30 fixed bytes, then name and extra field. Returns where the CRC field lies, 14 bytes
// after start, so that z_finishMember can come back to it; a sequential output gets 0, since there
// is no coming back. There start is not used either, as writing simply continues.
uint64_t ZipArchiveBase::z_writeLocalHeader(uint64_t start, const MemoryBlock &rec,
                                            const std::string &stored, const std::string &extra,
                                            uint32_t compressed, uint32_t size)
{
    BinaryStream &s = *d->zipStream;
    if (!writeSequentially)
        s.SetPosition(start);
    s.WriteUInt32(ZipConfig::kLocalHeaderSig);
    s.Write(rec.StringValue(6, 10));
    const uint64_t crcPos = writeSequentially ? 0 : s.Position();
    s.WriteUInt32(0);
    s.WriteUInt32(compressed);
    s.WriteUInt32(size);
    s.WriteUInt16(uint16_t(stored.size()));
    s.WriteUInt16(uint16_t(extra.size()));
    s.Write(stored);
    if (!extra.empty())
        s.Write(extra);
    return crcPos;
}

// Supplies the values known only after the data. A sequential output gets a 16-byte descriptor and
// end moves past it; otherwise the three header fields are overwritten and end stays. The stream
// position is then left inside the header, so whatever writes next must set its own, as
// z_writeLocalHeader and z_writeDirectory do.
bool ZipArchiveBase::z_finishMember(uint64_t crcPos, uint32_t crc, uint64_t compressed,
                                    uint64_t total, uint64_t &end)
{
    BinaryStream &s = *d->zipStream;
    if (writeSequentially) {
        s.WriteUInt32(ZipConfig::kDescriptorSig);
        s.WriteUInt32(crc);
        s.WriteUInt32(uint32_t(compressed));
        s.WriteUInt32(uint32_t(total));
        end += 16;
        if (z_zipStreamPos() != end) {
            errmsg = "Write error, the archived item may be corrupted";
            return false;
        }
        return true;
    }
    s.SetPosition(crcPos);
    s.WriteUInt32(crc);
    s.WriteUInt32(uint32_t(compressed));
    s.WriteUInt32(uint32_t(total));
    return true;
}

// Returns the new member's number, 0 if the monitor stopped it, or a negative code with the reason
// in errmsg: -50 for an empty name, -38 for a source that will not open, -2 for the rest. With a
// macBinHeader the member is one MacBinary file made of header, data and resource parts; without
// one, rsrc is ignored.
int64_t ZipArchiveBase::z_zip(SeqDataInputStream *data, int64_t dataLength,
                              SeqDataInputStream *rsrc, int64_t rsrcLength,
                              const MemoryBlock &macBinHeader, const std::string &rawPath,
                              std::optional<ZipConfig::DateValue> date,
                              const std::shared_ptr<ZipExtraField> &extra, bool compress)
{
    try {
        if (rawPath.empty()) {
            errmsg = "Name must not be empty";
            return -50;
        }
        const std::string stored = z_pathToEncName(rawPath);
        if (!rsrc || !macBinHeader)
            rsrcLength = 0;
        if (!data)
            dataLength = 0;
        dataLength = std::max<int64_t>(dataLength, 0);
        rsrcLength = std::max<int64_t>(rsrcLength, 0);

        uint64_t total = uint64_t(dataLength);
        if (macBinHeader) {
            // The header carries both fork lengths itself, at 83 and 87. They must agree with the
            // arguments, or the packed file would describe itself wrongly; the exception is turned
            // into -2 below.
            if (macBinHeader.Size() < 128 || macBinHeader.UInt32Value(83) != uint64_t(dataLength) ||
                macBinHeader.UInt32Value(87) != uint64_t(rsrcLength))
                throw platform::RuntimeException();
            // Each part is padded to 128 bytes. Data of 200 and a resource part of 100 give 128 +
            // 256 + 128 = 512.
            total = 128 + roundUp128(uint64_t(dataLength)) + roundUp128(uint64_t(rsrcLength));
        }
        // The record fields hold 32 and 16 bits: refuse what does not fit
        // before anything of the member is written.
        if (total > kMaxMemberSize) {
            errmsg = "The item is 4 GiB or larger, which zip archives cannot hold";
            return -2;
        }
        if (!z_roomForMember(stored))
            return -2;
        std::string extraBytes = extra ? extra->AsData() : std::string();
        if (extraBytes.size() > kMaxFieldLength) {
            errmsg = "The extra field is 64 KiB or longer, which zip archives cannot hold";
            return -2;
        }
        if (extra)
            extra->Lock();
        // An empty member is stored, since deflating nothing would still produce a few bytes.
        const bool deflating = compress && total > 0;
        BinaryStream &s = *d->zipStream;
        // A sequential output may already hold bytes the object did not count.
        if (writeSequentially)
            startOfDirInArchive = int64_t(z_zipStreamPos());
        const uint64_t start = uint64_t(startOfDirInArchive);
        const uint64_t headerLenNoData = 30 + stored.size() + extraBytes.size();
        // The deflated size is unknown here, so zlib's upper bound stands in for it. The 16 added
        // below is the descriptor of a sequential output.
        const uint64_t worstData = deflating ? uint64_t(compressBound(uLong(total))) : total;
        if (start + headerLenNoData + worstData + (writeSequentially ? 16 : 0) > kMaxMemberSize) {
            errmsg = kTooLargeArchive;
            return -2;
        }

        MemoryBlock rec =
            z_centralRecord(stored, rawPath, date, deflating, total, extraBytes.size());

        auto member = std::make_shared<ZipEntry>();
        member->Constructor(d, rec, stored, extra, std::string());
        // In a seekable file the local header is about to go where the directory belongs, so the
        // directory has to be written again even if this member fails later.
        d->dirty = true;

        bool stop = false;
        if (total > 0) {
            // Ask the observer and open the sources before the local header
            // goes out: on a sequential output nothing can be taken back.
            if (d->monitor) {
                d->monitor->ZipProgress(member.get(), int64_t(total), 0, stop);
                if (stop) {
                    errmsg = "Aborted";
                    return 0;
                }
            }
            if (data && !data->Open()) {
                errmsg = "Opening the source data stream failed";
                return -38;
            }
            if (macBinHeader && rsrc && !rsrc->Open()) {
                errmsg = "Opening the source rsrc stream failed";
                return -38;
            }
        }

        // A stored member's compressed size is already known and goes out at once; for a deflated
        // one 0 holds the place.
        const uint64_t crcPos = z_writeLocalHeader(
            start, rec, stored, extraBytes, deflating ? 0 : uint32_t(total), uint32_t(total));

        const uint64_t dataStart = z_zipStreamPos();
        uint64_t headerLen = headerLenNoData;
        uint64_t dataEnd = dataStart;
        uint32_t crc = 0;
        uint64_t compressed = 0;

        if (total > 0) {
            // Created after the local header, so its byte count covers the member's data alone.
            ZipMemberOutput out(s, deflating);
            int64_t done = 0;
            const int64_t chunk = d->copyChunkSize > 0 ? d->copyChunkSize : 16384;
            if (!macBinHeader) {
                // data cannot be null here: a null source forces dataLength to 0, and without a
                // MacBinary header total would then be 0 as well.
                copyMemberData(data, dataLength, 0, out, member.get(), int64_t(total), done, stop);
                data->Close();
            } else {
                out.Write(macBinHeader.StringValue(0, 128));
                done = 128;
                if (data) {
                    // The 128 header bytes count toward the first chunk, so with 16384 the first
                    // read asks for 16256.
                    copyMemberData(data, dataLength, chunk - 128, out, member.get(), int64_t(total),
                                   done, stop);
                    data->Close();
                }
                int64_t pad = int64_t(roundUp128(uint64_t(dataLength))) - dataLength;
                // Padding is added only after a complete data part; 200 bytes get 56 zeros. After
                // a short read it is left out, and the comparison of done with total below fails.
                if (pad > 0 && !stop && done == 128 + dataLength) {
                    out.Write(std::string(size_t(pad), '\0'));
                    done += pad;
                }
                if (rsrc) {
                    // done is still 128 when no data bytes came before, so the resource part then
                    // takes over the shortened first read.
                    copyMemberData(rsrc, rsrcLength, done == 128 ? chunk - 128 : 0, out,
                                   member.get(), int64_t(total), done, stop);
                    rsrc->Close();
                }
                pad = int64_t(roundUp128(uint64_t(rsrcLength))) - rsrcLength;
                if (pad > 0 && !stop && done == int64_t(total) - pad) {
                    out.Write(std::string(size_t(pad), '\0'));
                    done += pad;
                }
            }
            out.Finish();
            // The observer can still stop the member at this last report. It then gets no
            // directory entry, because it is added to entries_1 only at the very end.
            if (d->monitor && !stop)
                d->monitor->ZipProgress(member.get(), int64_t(total), int64_t(total), stop);
            if (stop) {
                errmsg = "Aborted";
                return 0;
            }
            if (done != int64_t(total)) {
                errmsg = "Read error, the archived item may be corrupted";
                return -2;
            }
            headerLen += uint64_t(out.BytesWritten());
            const uint64_t pos = z_zipStreamPos();
            // headerLen now includes the data bytes handed to the writer, so a different position
            // means the stream did not take them all.
            if (start + headerLen != pos) {
                errmsg = "Write error, the archived item may be corrupted";
                return -2;
            }
            crc = out.CRC();
            dataEnd = pos;
            compressed = dataEnd - dataStart;
            if (!deflating && compressed != total) {
                errmsg = "Internal error (Store)";
                return -2;
            }
            // The earlier test used an estimate; this one uses the real sizes, again leaving 16
            // bytes for a descriptor.
            if (compressed > kMaxMemberSize || dataEnd + 16 > kMaxMemberSize) {
                errmsg = kTooLargeArchive;
                return -2;
            }
        } else if (start + headerLen != z_zipStreamPos()) {
            errmsg = "Write error, the archived item may be corrupted";
            return -2;
        }

        if (!z_finishMember(crcPos, crc, compressed, total, dataEnd))
            return -2;

        rec.SetUInt32Value(16, crc);
        rec.SetUInt32Value(20, uint32_t(compressed));
        rec.SetUInt32Value(42, uint32_t(start));
        // Only a complete member moves the start of the directory and joins the list. After an
        // earlier return the next member in a seekable file starts at the same place and
        // overwrites the remains.
        startOfDirInArchive = int64_t(dataEnd);
        d->entries_1.push_back(member);
        return d->EntryCount();
    } catch (const platform::RuntimeException &e) {
        errmsg =
            "An unexpected error occured while storing an item: " + ZipConfig::ShortDescription(&e);
        return -2;
    } catch (const std::bad_alloc &e) {
        errmsg =
            "An unexpected error occured while storing an item: " + ZipConfig::ShortDescription(&e);
        return -2;
    }
}

namespace {
// Raised through the producer when a member's write fails or the member
// outgrows what zip can hold; the message is in errmsg.
struct MemberWriteStopped
{
};
} // namespace

// Adds a member whose size is unknown until produce returns. produce is handed a function and
// calls it with each piece of data; the pieces are written at once and not collected. Return
// values follow z_zip, with 0 also standing for an archive that is not writable.
int64_t ZipArchiveBase::z_zipStream(const std::string &rawPath,
                                    std::optional<ZipConfig::DateValue> date, bool compress,
                                    const MemberProducer &produce)
{
    // What produce raises of its own passes on; only the archive's errors are caught.
    bool producing = false;
    try {
        if (!writeMode) {
            z_noWriteMsg();
            return 0;
        }
        if (rawPath.empty()) {
            errmsg = "Name must not be empty";
            return -50;
        }
        const std::string stored = z_pathToEncName(rawPath);
        if (!z_roomForMember(stored))
            return -2;
        BinaryStream &s = *d->zipStream;
        if (writeSequentially)
            startOfDirInArchive = int64_t(z_zipStreamPos());
        const uint64_t start = uint64_t(startOfDirInArchive);
        MemoryBlock rec = z_centralRecord(stored, rawPath, date, compress, 0, 0);

        // The local header with the CRC and sizes still 0; they follow the data.
        const uint64_t crcPos = z_writeLocalHeader(start, rec, stored, std::string(), 0, 0);
        const uint64_t dataStart = z_zipStreamPos();

        ZipMemberOutput out(s, compress);
        uint64_t total = 0;
        producing = true;
        try {
            produce([&](std::string_view bytes) {
                // Counted before writing, so the piece that would cross the limit is not written.
                total += bytes.size();
                if (total > kMaxMemberSize) {
                    errmsg = "The item is 4 GiB or larger, which zip archives cannot hold";
                    throw MemberWriteStopped();
                }
                try {
                    out.Write(bytes);
                } catch (const platform::RuntimeException &e) {
                    errmsg = "An unexpected error occured while storing an item: " +
                             ZipConfig::ShortDescription(&e);
                    throw MemberWriteStopped();
                }
            });
        } catch (const MemberWriteStopped &) {
            return -2;
        }
        // From here on a RuntimeException comes from the archive, so the handler at the end
        // reports it through errmsg instead of passing it on.
        producing = false;
        out.Finish();
        const uint64_t dataEnd = z_zipStreamPos();
        const uint64_t compressed = dataEnd - dataStart;
        if (compressed != uint64_t(out.BytesWritten())) {
            errmsg = "Write error, the archived item may be corrupted";
            return -2;
        }
        if (compressed > kMaxMemberSize || dataEnd + 16 > kMaxMemberSize) {
            errmsg = "The archive would reach 4 GiB, which zip archives cannot hold";
            return -2;
        }
        const uint32_t crc = out.CRC();
        uint64_t end = dataEnd;
        if (!z_finishMember(crcPos, crc, compressed, total, end))
            return -2;
        // z_centralRecord was given a total of 0, so the uncompressed size at 24 is filled in here
        // along with the CRC, compressed size and header offset.
        rec.SetUInt32Value(16, crc);
        rec.SetUInt32Value(20, uint32_t(compressed));
        rec.SetUInt32Value(24, uint32_t(total));
        rec.SetUInt32Value(42, uint32_t(start));
        auto member = std::make_shared<ZipEntry>();
        member->Constructor(d, rec, stored, nullptr, std::string());
        d->dirty = true;
        startOfDirInArchive = int64_t(end);
        d->entries_1.push_back(member);
        return d->EntryCount();
    } catch (const platform::RuntimeException &e) {
        if (producing)
            throw;
        errmsg =
            "An unexpected error occured while storing an item: " + ZipConfig::ShortDescription(&e);
        return -2;
    }
}

// Writes one central record per member and then the end record. Without changes it returns true
// and touches nothing. A failure leaves dirty set, so a later call tries again.
bool ZipArchiveBase::z_writeDirectory()
{
    if (!d->dirty)
        return true;
    try {
        const int64_t n = d->EntryCount();
        if (n > kMaxEntries) {
            errmsg = "The archive holds more than 65535 members, which zip archives cannot hold";
            return false;
        }
        if (comment_.size() > kMaxFieldLength) {
            errmsg = "The archive comment is 64 KiB or longer, which zip archives cannot hold";
            return false;
        }
        // Check every record before the first byte goes out, so a refused
        // directory leaves the file as it was.
        std::vector<std::string> extras(size_t(n) + 1);
        uint64_t dirSize = 0;
        for (int64_t i = 1; i <= n; ++i) {
            ZipEntry &e = *d->entries_1[size_t(i)];
            std::shared_ptr<ZipExtraField> x = e.ExtraFieldInCentralDir();
            if (!x) {
                errmsg = e.ErrorMessage();
                return false;
            }
            extras[size_t(i)] = x->AsData();
            // The length noted in the member's header must match the bytes about to be written,
            // because readers find the next record by adding up these lengths.
            if (e.z_Header().UInt16Value(30) != extras[size_t(i)].size()) {
                errmsg = "Internal error (extra field length mismatch)";
                return false;
            }
            if (e.z_origEncodedName().size() > kMaxFieldLength ||
                e.z_origEncodedComment().size() > kMaxFieldLength ||
                extras[size_t(i)].size() > kMaxFieldLength) {
                errmsg = "A member's name, extra field or comment is 64 KiB or longer";
                return false;
            }
            dirSize += 46 + e.z_origEncodedName().size() + extras[size_t(i)].size() +
                       e.z_origEncodedComment().size();
        }
        BinaryStream &s = *d->zipStream;
        const uint64_t dirStart =
            writeSequentially ? z_zipStreamPos() : uint64_t(startOfDirInArchive);
        // 22 is the fixed size of the end record. One member with a 5-byte name and no extra field
        // or comments needs 46 + 5 + 22 = 73 bytes.
        if (dirStart + dirSize + 22 + comment_.size() > kMaxMemberSize) {
            errmsg = kTooLargeArchive;
            return false;
        }
        if (!writeSequentially)
            s.SetPosition(dirStart);
        for (int64_t i = 1; i <= n; ++i) {
            ZipEntry &e = *d->entries_1[size_t(i)];
            MemoryBlock rec = e.z_Header();
            // The comment only stands here; bit 11 covers it as well as the name.
            if (d->archiveEncoding == ZipTextEncoding::UTF8 &&
                !platform::IsAscii(e.z_origEncodedComment()))
                rec.SetUInt16Value(8, rec.UInt16Value(8) | 0x0800);
            // The lengths are taken again from the strings written below, so the record agrees
            // with what follows it.
            rec.SetUInt16Value(28, uint16_t(e.z_origEncodedName().size()));
            rec.SetUInt16Value(30, uint16_t(extras[size_t(i)].size()));
            rec.SetUInt16Value(32, uint16_t(e.z_origEncodedComment().size()));
            s.Write(rec.StringValue(0, 46));
            s.Write(e.z_origEncodedName());
            if (!extras[size_t(i)].empty())
                s.Write(extras[size_t(i)]);
            s.Write(e.z_origEncodedComment());
        }
        const uint64_t dirEnd = z_zipStreamPos();
        s.WriteUInt32(ZipConfig::kEndRecordSig);
        s.WriteUInt16(0);
        s.WriteUInt16(0);
        // The count stands twice, for this disk and for the whole archive; both are equal as the
        // archive is a single volume, which the two zeros before also say.
        s.WriteUInt16(uint16_t(n));
        s.WriteUInt16(uint16_t(n));
        s.WriteUInt32(uint32_t(dirEnd - dirStart));
        s.WriteUInt32(uint32_t(dirStart));
        s.WriteUInt16(uint16_t(comment_.size()));
        s.Write(comment_);
        if (writeSequentially) {
            // Nothing can be read back or repositioned on a sequential output, so the stream is
            // asked whether any of its writes failed.
            auto *seq = dynamic_cast<ZipSeqOutputStream *>(&s);
            if (seq && seq->SeqStreamHadError()) {
                errmsg = "Write error, the destination did not take all of the archive";
                return false;
            }
        } else {
            // Cuts off what an earlier, longer version of the file left behind. Readers search for
            // the end record from the end of the file, so old bytes must not follow it.
            s.SetLength(s.Position());
            s.Flush();
        }
        d->dirty = false;
        return true;
    } catch (const platform::RuntimeException &) {
        errmsg = "Internal error (Exception in z_writeDirectory)";
        return false;
    }
}

} // namespace zip
