/*
 * Provides the low-level pieces for reading and writing zip headers: bounded access to
 * little-endian numbers, the two fixed header records, DOS date packing, checksums and short texts
 * for exceptions. A header is parsed by walking a width table into an array of numbers and copying
 * these to the fields; writing goes the same way in reverse. Both directions work in little-endian
 * order, and EndianSwap turns the fields around when the other order is asked for. The width
 * tables, array indexes and swap lists must therefore stay in step.
 */
#include "zip/ZipConfig.h"

#include <cxxabi.h>

#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <new>
#include <typeinfo>

#include "platform/errors.h"
#include "zip/ByteOrder.h"
#include "zip/ZLibStream.h"
#include "zip/ZipErrors.h"
#include "zip/clsCRC16.h"

namespace zip::ZipConfig {

// Read by cleanName at each call, so a change applies to names cleaned from then on.
bool EmulateOSXRenaming = false;
bool EnableZipIt2_2_2_UnicodeSupport = false;

// Gives 0 when the field does not fit, so a caller cannot tell a missing value from a stored 0.
uint16_t Get16(std::string_view b, size_t off)
{
    return off + 2 > b.size() ? 0 : ByteOrder::LE16(b, off);
}

uint32_t Get32(std::string_view b, size_t off)
{
    return off + 4 > b.size() ? 0 : ByteOrder::LE32(b, off);
}

// A field that would cross the end is left unwritten; the string never grows.
void Put16(std::string &b, size_t off, uint32_t v)
{
    if (off + 2 <= b.size())
        ByteOrder::WriteLE(b, off, v, 2);
}

void Put32(std::string &b, size_t off, uint32_t v)
{
    if (off + 4 <= b.size())
        ByteOrder::WriteLE(b, off, v, 4);
}

void Put32BE(std::string &b, size_t off, uint32_t v)
{
    if (off + 4 <= b.size())
        ByteOrder::WriteBE(b, off, v, 4);
}

void Append16(std::string &b, uint32_t v)
{
    ByteOrder::AppendLE(b, v, 2);
}

void Append32(std::string &b, uint32_t v)
{
    ByteOrder::AppendLE(b, v, 4);
}

namespace {

using ByteOrder::Swap16;
using ByteOrder::Swap32;

void swapEach(std::initializer_list<uint32_t *> wide, std::initializer_list<uint16_t *> narrow)
{
    for (uint32_t *v : wide)
        *v = Swap32(*v);
    for (uint16_t *v : narrow)
        *v = Swap16(*v);
}

// Field widths in order; the two headers are read and written field by field.
constexpr int kShortWidths[] = {4, 2, 2, 2, 2, 2, 4, 4, 4, 2, 2};
// Adds up to 46 bytes; the short table adds up to 30.
constexpr int kLongWidths[] = {4, 2, 2, 2, 2, 2, 2, 4, 4, 4, 2, 2, 2, 2, 2, 4, 4};

template <size_t N>
void readFields(std::string_view bytes, bool le, const int (&widths)[N], uint32_t *out)
{
    // Cutting and zero-padding to 46 bytes, the size of the longer header, makes missing trailing
    // fields read as 0.
    std::string buf(bytes.substr(0, std::min<size_t>(bytes.size(), 46)));
    buf.resize(46, '\0');
    size_t off = 0;
    for (size_t i = 0; i < N; ++i) {
        uint32_t v = widths[i] == 4 ? Get32(buf, off) : Get16(buf, off);
        if (!le)
            v = widths[i] == 4 ? Swap32(v) : Swap16(uint16_t(v));
        out[i] = v;
        off += widths[i];
    }
}

template <size_t N> std::string writeFields(bool le, const int (&widths)[N], const uint32_t *in)
{
    std::string out;
    for (size_t i = 0; i < N; ++i) {
        uint32_t v = in[i];
        if (widths[i] == 4)
            Append32(out, le ? v : Swap32(v));
        else
            Append16(out, le ? v : Swap16(uint16_t(v)));
    }
    return out;
}

} // namespace

// Short input is not an error: 10 bytes fill signature to method and leave the rest 0.
void ShortFileHeader::SetStringValue(bool littleEndian, std::string_view bytes)
{
    uint32_t f[11];
    readFields(bytes, true, kShortWidths, f);
    signature = f[0];
    versionNeeded = uint16_t(f[1]);
    flags = uint16_t(f[2]);
    method = uint16_t(f[3]);
    time = uint16_t(f[4]);
    date = uint16_t(f[5]);
    crc32 = f[6];
    compressedSize = f[7];
    uncompressedSize = f[8];
    nameLength = uint16_t(f[9]);
    extraLength = uint16_t(f[10]);
    if (!littleEndian)
        EndianSwap();
}

std::string ShortFileHeader::StringValue(bool littleEndian) const
{
    // The swap works on a copy, as the object itself must keep its values.
    ShortFileHeader h = *this;
    if (!littleEndian)
        h.EndianSwap();
    const uint32_t f[11] = {
        h.signature,      h.versionNeeded,    h.flags,      h.method,     h.time, h.date, h.crc32,
        h.compressedSize, h.uncompressedSize, h.nameLength, h.extraLength};
    return writeFields(true, kShortWidths, f);
}

// Its own inverse: a second call restores the fields. A field missing from these lists would keep
// its old order.
void ShortFileHeader::EndianSwap()
{
    swapEach({&signature, &crc32, &compressedSize, &uncompressedSize},
             {&versionNeeded, &flags, &method, &time, &date, &nameLength, &extraLength});
}

void LongFileHeader::SetStringValue(bool littleEndian, std::string_view bytes)
{
    uint32_t f[17];
    readFields(bytes, true, kLongWidths, f);
    signature = f[0];
    versionMadeBy = uint16_t(f[1]);
    versionNeeded = uint16_t(f[2]);
    flags = uint16_t(f[3]);
    method = uint16_t(f[4]);
    time = uint16_t(f[5]);
    date = uint16_t(f[6]);
    crc32 = f[7];
    compressedSize = f[8];
    uncompressedSize = f[9];
    nameLength = uint16_t(f[10]);
    extraLength = uint16_t(f[11]);
    commentLength = uint16_t(f[12]);
    diskNumberStart = uint16_t(f[13]);
    internalAttributes = uint16_t(f[14]);
    externalAttributes = f[15];
    localHeaderOffset = f[16];
    if (!littleEndian)
        EndianSwap();
}

// The array must follow kLongWidths entry by entry; the result is always 46 bytes.
std::string LongFileHeader::StringValue(bool littleEndian) const
{
    LongFileHeader h = *this;
    if (!littleEndian)
        h.EndianSwap();
    const uint32_t f[17] = {h.signature,
                            h.versionMadeBy,
                            h.versionNeeded,
                            h.flags,
                            h.method,
                            h.time,
                            h.date,
                            h.crc32,
                            h.compressedSize,
                            h.uncompressedSize,
                            h.nameLength,
                            h.extraLength,
                            h.commentLength,
                            h.diskNumberStart,
                            h.internalAttributes,
                            h.externalAttributes,
                            h.localHeaderOffset};
    return writeFields(true, kLongWidths, f);
}

void LongFileHeader::EndianSwap()
{
    swapEach({&signature, &crc32, &compressedSize, &uncompressedSize, &externalAttributes,
              &localHeaderOffset},
             {&versionMadeBy, &versionNeeded, &flags, &method, &time, &date, &nameLength,
              &extraLength, &commentLength, &diskNumberStart, &internalAttributes});
}

namespace {
// The year has 7 bits counted from 1980, and 1980 + 127 = 2107.
bool afterDosRange(const DateValue &d)
{
    return d.year > 2107;
}
} // namespace

// Seconds are stored halved, so 13:45:31 packs as 15 + 45 * 32 + 13 * 2048 = 28079 and reads back
// as 13:45:30. Dates past the range give 23:59:58, to pair with the last day from DosDate.
uint16_t DosTime(const DateValue &d)
{
    if (afterDosRange(d))
        return uint16_t(29 + 59 * 32 + 23 * 2048);
    return uint16_t((d.second / 2 + d.minute * 32 + d.hour * 2048) & 0xFFFF);
}

// 15 March 2024 packs as 15 + 3 * 32 + 44 * 512 = 22639. Years before 1980 become 1980 with month
// and day kept; dates after 2107 become 31 December 2107.
uint16_t DosDate(const DateValue &d)
{
    if (afterDosRange(d))
        return uint16_t(31 + 12 * 32 + 127 * 512);
    int year = d.year < 1980 ? 0 : d.year - 1980;
    return uint16_t((d.day + d.month * 32 + year * 512) & 0xFFFF);
}

// An empty piece leaves the running value unchanged.
uint32_t CRC32(uint32_t previous, std::string_view data)
{
    if (data.empty())
        return previous;
    return ZLibStream::CRC32(previous, data);
}

uint16_t CRC16(const MemoryBlock &block, int64_t length)
{
    return uint16_t(clsCRC16::CCITT(block, 0, length) & 0xFFFF);
}

namespace {

std::string typeName(const std::exception &e)
{
    const char *mangled = typeid(e).name();
    int status = 0;
    // The demangler allocates its text with malloc, hence the free below; on failure it returns
    // null, which free accepts, and the mangled name is used.
    char *dem = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && dem) ? dem : mangled;
    std::free(dem);
    // The class name without its namespaces.
    size_t colon = name.rfind("::");
    if (colon != std::string::npos)
        name = name.substr(colon + 2);
    return name;
}

// Tests the known types first and otherwise derives a name from the class, so "IOException" gives
// "IO" and a bare "Exception" gives "?". The message goes out through the parameter, which is left
// alone for std::bad_alloc.
std::string kindOf(const std::exception &e, std::string &message)
{
    if (auto *r = dynamic_cast<const platform::RuntimeException *>(&e))
        message = r->Message();
    else if (!dynamic_cast<const std::bad_alloc *>(&e))
        message = e.what();
    if (dynamic_cast<const platform::IllegalCastException *>(&e))
        return "Illegal Cast";
    if (dynamic_cast<const KeyNotFoundException *>(&e))
        return "Key Not Found";
    if (dynamic_cast<const platform::NilObjectException *>(&e))
        return "Nil Object";
    if (dynamic_cast<const platform::OutOfBoundsException *>(&e))
        return "Out Of Bounds";
    if (dynamic_cast<const OutOfMemoryException *>(&e) || dynamic_cast<const std::bad_alloc *>(&e))
        return "Out Of Memory";
    if (dynamic_cast<const platform::UnsupportedFormatException *>(&e))
        return "Unsupported Format";
    std::string name = typeName(e);
    const std::string tail = "Exception";
    if (name.size() >= tail.size() &&
        name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
        name.erase(name.size() - tail.size());
    return name.empty() ? "?" : name;
}

} // namespace

// A std::runtime_error holding "disk full" gives "runtime_error (disk full)"; without a message
// the brackets are dropped.
std::string ShortDescription(const std::exception *e)
{
    if (!e)
        return "<null>";
    std::string message;
    std::string text = kindOf(*e, message);
    if (!message.empty())
        text += " (" + message + ")";
    return text;
}

std::string ShortDescription(const std::exception_ptr &e)
{
    if (!e)
        return "<null>";
    // An exception_ptr can only be examined by throwing it again; what is not a std::exception
    // gives "?".
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return ShortDescription(&ex);
    } catch (...) {
        return "?";
    }
}

} // namespace zip::ZipConfig
