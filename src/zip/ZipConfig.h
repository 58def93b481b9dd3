#pragma once
// Process-wide settings and helpers of the zip code: CRC entry points, the
// short description of an exception, the two naming switches, the fixed parts
// of the local and central headers, and DOS date packing.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "zip/LocalDate.h"
#include "zip/MemoryBlock.h"

namespace zip::ZipConfig {

// "/" in local names becomes ":" (and ":" in member names "/") when True;
// otherwise both become "-".
extern bool EmulateOSXRenaming;
// New members whose stored name is UTF-8 get external attribute bit 0.
extern bool EnableZipIt2_2_2_UnicodeSupport;

// Signatures of the records.
constexpr uint32_t kLocalHeaderSig = 0x04034B50;
constexpr uint32_t kCentralHeaderSig = 0x02014B50;
constexpr uint32_t kDescriptorSig = 0x08074B50;
constexpr uint32_t kEndRecordSig = 0x06054B50;

// The fixed 30 bytes of a local file header.
struct ShortFileHeader
{
    uint32_t signature = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t crc32 = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;

    // Fills the fields from the first 30 bytes; missing bytes read as 0.
    void SetStringValue(bool littleEndian, std::string_view bytes);
    std::string StringValue(bool littleEndian) const;
    void EndianSwap();
};

// The fixed 46 bytes of a central record.
struct LongFileHeader
{
    uint32_t signature = 0;
    uint16_t versionMadeBy = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t crc32 = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;
    uint16_t commentLength = 0;
    uint16_t diskNumberStart = 0;
    uint16_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    uint32_t localHeaderOffset = 0;

    void SetStringValue(bool littleEndian, std::string_view bytes);
    std::string StringValue(bool littleEndian) const;
    void EndianSwap();
};

// A calendar moment as the member writer takes it (local time, month 1..12).
using DateValue = zip::LocalDate;
inline DateValue DateFromTime(int64_t t)
{
    return LocalDate::FromTime(std::time_t(t));
}
// DOS time and date. Years before 1980 keep their month and day; years after
// 2107 cannot be held and become 2107-12-31 23:59:58.
uint16_t DosTime(const DateValue &d);
uint16_t DosDate(const DateValue &d);

// CRC-32 of the zip format continued from previous.
uint32_t CRC32(uint32_t previous, std::string_view data);
// CRC-16/XMODEM of the first length bytes.
uint16_t CRC16(const MemoryBlock &block, int64_t length);

// "Nil Object", "Out Of Memory (m)", "<null>" for no exception, ...
std::string ShortDescription(const std::exception *e);
std::string ShortDescription(const std::exception_ptr &e);

// Little-endian and big-endian field access on byte strings; reads beyond the
// end give 0, writes beyond the end grow nothing and are dropped.
uint16_t Get16(std::string_view b, size_t off);
uint32_t Get32(std::string_view b, size_t off);
void Put16(std::string &b, size_t off, uint32_t v);
void Put32(std::string &b, size_t off, uint32_t v);
void Append16(std::string &b, uint32_t v);
void Append32(std::string &b, uint32_t v);
void Put32BE(std::string &b, size_t off, uint32_t v);

} // namespace zip::ZipConfig
