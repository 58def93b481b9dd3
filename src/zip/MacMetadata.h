#pragma once
// Classic Mac metadata of archive members: recognising a MacBinary header
// and its level, decoding a MacBinary or AppleDouble prefix into one 128-byte
// big-endian header in MacBinary layout, and the naming rule that pairs an
// AppleDouble companion ("._name", beside the file or under "__MACOSX/")
// with its data member.
#include "zip/MemoryBlock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zip::MacMetadata {

constexpr size_t kHeaderSize = 128;
constexpr uint32_t kMacBinaryIIISignature = 0x6D42494E; // "mBIN"
// Seconds from 1904-01-01 to 1970-01-01.
constexpr int64_t kMacEpochOffset = 2082844800;

// 0 none, 1 MacBinary I (only with supportMB1), 2 II, 3 III, 4 later than III.
int HeaderLevel(const MemoryBlock &header, bool supportMB1);

// Offset of the resource fork in a MacBinary member: 128 plus the data fork
// length rounded up to a multiple of 128.
uint64_t ResourceOffset(uint32_t dataForkLength);

struct DecodeResult
{
    bool ok = true;    // false only for a damaged AppleDouble header
    std::string error; // its message
};

// Decodes the first bytes of a member. MacBinary form: header stays nil when
// the bytes are no MacBinary header. AppleDouble form: header is always set;
// a Unix modification time (from the member's extra field) becomes both dates.
DecodeResult DecodePrefix(bool isAppleDouble, std::string_view data, MemoryBlock &header,
                          int64_t &rsrcOffset, bool supportMB1, std::optional<int64_t> unixModTime,
                          int64_t utcOffsetMinutes);

// The pairing rule for a member whose name marks a companion.
struct CompanionName
{
    bool dropFolder = false; // "__MACOSX/" itself or a folder below it
    std::string dataName;    // the data member's stored name, empty when none
};
CompanionName PairingName(std::string_view storedName);

// Whether a stored name marks an AppleDouble companion: its last component
// begins with "._", or its first component is exactly "__MACOSX".
bool HasDittoName(std::string_view storedName);

} // namespace zip::MacMetadata
