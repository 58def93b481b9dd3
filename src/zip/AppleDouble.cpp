/*
 * Converts between AppleDouble bytes and a file's Finder info and resource fork; Parse takes table
 * entries in any order, while Build writes a fixed two-entry layout.
 */
#include "zip/AppleDouble.h"

#include "zip/ByteOrder.h"

namespace zip::AppleDouble {

std::optional<Contents> Parse(std::string_view bytes)
{
    if (bytes.size() < 26 || ByteOrder::BE32(bytes, 0) != kMagic ||
        ByteOrder::BE32(bytes, 4) != kVersion)
        return std::nullopt;
    size_t count = ByteOrder::BE16(bytes, 24);
    // An entry takes 12 bytes, so a count of 2 needs 26 + 24 = 50 bytes before the table is read.
    if (bytes.size() < 26 + count * 12)
        return std::nullopt;
    Contents c;
    for (size_t i = 0; i < count; ++i) {
        size_t e = 26 + i * 12;
        uint32_t id = ByteOrder::BE32(bytes, e);
        // Held in 64 bits so that the sum of two 32-bit values cannot wrap past the bounds check.
        uint64_t off = ByteOrder::BE32(bytes, e + 4);
        uint64_t len = ByteOrder::BE32(bytes, e + 8);
        if (off + len > bytes.size())
            return std::nullopt;
        if (id == kFinderInfoId)
            c.finderInfo = std::string(bytes.substr(off, len < 32 ? len : 32));
        else if (id == kResourceForkId)
            c.resourceFork = std::string(bytes.substr(off, len));
    }
    return c;
}

std::string Build(const Contents &c)
{
    std::string fi = c.finderInfo;
    // Padded or cut to exactly 32 bytes, because the table states that length and puts the fork at
    // 50 + 32 = 82.
    fi.resize(32, '\0');
    std::string out;
    ByteOrder::AppendBE(out, kMagic, 4);
    ByteOrder::AppendBE(out, kVersion, 4);
    out.append(16, '\0');
    out.push_back(0);
    out.push_back(2);
    uint32_t fiOffset = 26 + 2 * 12;
    ByteOrder::AppendBE(out, kFinderInfoId, 4);
    ByteOrder::AppendBE(out, fiOffset, 4);
    ByteOrder::AppendBE(out, 32, 4);
    ByteOrder::AppendBE(out, kResourceForkId, 4);
    ByteOrder::AppendBE(out, fiOffset + 32, 4);
    ByteOrder::AppendBE(out, static_cast<uint32_t>(c.resourceFork.size()), 4);
    out += fi;
    out += c.resourceFork;
    return out;
}

std::string CompanionName(std::string_view name)
{
    return "._" + std::string(name);
}

} // namespace zip::AppleDouble
