/*
 * Recognises and builds 128-byte MacBinary headers and works out names for AppleDouble companions.
 * DecodePrefix takes one of two paths: MacBinary bytes are accepted only if HeaderLevel rates them
 * above 0, while AppleDouble entries are translated field by field into the same layout. Either
 * way the caller reads one big-endian format.
 */
#include "zip/MacMetadata.h"

#include "platform/text.h"
#include "zip/ByteOrder.h"
#include "zip/clsCRC16.h"

namespace zip::MacMetadata {

int HeaderLevel(const MemoryBlock &header, bool supportMB1)
{
    if (header.Size() < kHeaderSize)
        return 0;
    // Work on a copy of the bytes: handles share the byte-order flag, so changing it on header
    // itself would change it for the caller too.
    MemoryBlock h = MemoryBlock::FromString(header.StringValue(0, kHeaderSize));
    h.SetLittleEndian(false);
    uint8_t nameLen = h.Byte(1);
    // Bytes 0, 82 and 126-127 must be zero, both fork lengths non-negative as signed values, and
    // the name 1 to 63 bytes long.
    if (h.Byte(0) != 0 || h.Byte(82) != 0 || h.UInt16Value(126) != 0 ||
        static_cast<int32_t>(h.UInt32Value(83)) < 0 ||
        static_cast<int32_t>(h.UInt32Value(87)) < 0 || nameLen < 1 || nameLen >= 64)
        return 0;
    if (clsCRC16::CCITT(h, 0, 124) == h.UInt16Value(124)) {
        if (h.UInt32Value(102) == kMacBinaryIIISignature)
            return h.Byte(123) > 130 ? 4 : 3;
        return 2;
    }
    // Without a matching CRC only the weaker field tests remain, so level 1 needs the caller's
    // consent and a name under 32 bytes.
    return supportMB1 && nameLen < 32 ? 1 : 0;
}

uint64_t ResourceOffset(uint32_t dataForkLength)
{
    // A data fork of 300 bytes takes 384, giving 512; an empty one gives 128. Widening first keeps
    // lengths near 4 GiB from wrapping.
    return 128 + (static_cast<uint64_t>(dataForkLength) + 127) / 128 * 128;
}

DecodeResult DecodePrefix(bool isAppleDouble, std::string_view data, MemoryBlock &header,
                          int64_t &rsrcOffset, bool supportMB1, std::optional<int64_t> unixModTime,
                          int64_t utcOffsetMinutes)
{
    MemoryBlock block(kHeaderSize);
    block.SetLittleEndian(false);
    if (!isAppleDouble) {
        // Fewer than 128 bytes are padded with zeros; they never pass the CRC.
        block.SetStringValue(0, data.substr(0, kHeaderSize));
        if (HeaderLevel(block, supportMB1) == 0)
            return {};
        header = block;
        rsrcOffset = static_cast<int64_t>(ResourceOffset(block.UInt32Value(83)));
        return {};
    }
    // header shares storage with block from here on, so the fields set below appear in it, even
    // when an error returns early.
    header = block;
    if (data.size() < 4 || ByteOrder::BE32(data, 0) != 0x00051607)
        return {false, "Invalid AppleDouble header"};
    // The entry count is signed, so a negative one means no entries; the loop also stops at an
    // entry cut off by the end of data.
    int n = data.size() >= 26 ? static_cast<int16_t>(ByteOrder::BE16(data, 24)) : 0;
    size_t p = 26;
    while (n > 0 && p + 12 <= data.size()) {
        uint32_t id = ByteOrder::BE32(data, p);
        uint64_t offset = ByteOrder::BE32(data, p + 4);
        uint32_t length = ByteOrder::BE32(data, p + 8);
        if (id == 9) {
            if (length < 32)
                return {false, "Invalid AppleDouble FInfo entry"};
            if (offset + 32 > data.size())
                return {false, "Inaccessible AppleDouble FInfo entry"};
            block.SetStringValue(65, data.substr(offset, 16));
            block.SetByte(106, static_cast<uint8_t>(data[offset + 24]));
            block.SetByte(107, static_cast<uint8_t>(data[offset + 25]));
            // The low byte of the Finder flags landed at 74 with the 16-byte copy; MacBinary keeps
            // it at 101 and needs 74 to be zero.
            block.SetByte(101, block.Byte(74));
            block.SetByte(74, 0);
        } else if (id == 2) {
            rsrcOffset = static_cast<int64_t>(offset);
            block.SetUInt32Value(87, length);
        }
        --n;
        p += 12;
    }
    if (unixModTime) {
        // Unix time 0 with an offset of 60 minutes becomes 2082844800 + 3600 = 2082848400.
        int64_t t = *unixModTime + kMacEpochOffset + 60 * utcOffsetMinutes;
        block.SetUInt32Value(91, static_cast<uint32_t>(t));
        block.SetUInt32Value(95, static_cast<uint32_t>(t));
    }
    return {};
}

bool HasDittoName(std::string_view storedName)
{
    size_t slash = storedName.rfind('/');
    std::string_view last =
        slash == std::string_view::npos ? storedName : storedName.substr(slash + 1);
    if (last.substr(0, 2) == "._")
        return true;
    std::string_view first = storedName.substr(0, storedName.find('/'));
    return !storedName.empty() && first == "__MACOSX";
}

CompanionName PairingName(std::string_view storedName)
{
    CompanionName r;
    std::string name(storedName);
    if (platform::StartsWithCI(name, "__MACOSX/")) {
        name.erase(0, 9);
        if (name.empty() || name.back() == '/') {
            r.dropFolder = true;
            return r;
        }
    }
    // The added slash lets a name at the top level match too: "._a" gives "a", and
    // "__MACOSX/dir/._a" gives "dir/a".
    std::string probe = "/" + name;
    size_t at = probe.rfind("/._");
    if (at == std::string::npos)
        return r;
    // In probe coordinates the "._" follows the "/" at 'at'; in name
    // coordinates that "/" is at at-1 (none when at is 0).
    r.dataName = name.substr(0, at) + name.substr(at + 2);
    return r;
}

} // namespace zip::MacMetadata
