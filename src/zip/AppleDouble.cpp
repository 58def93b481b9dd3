#include "zip/AppleDouble.h"

namespace zip::AppleDouble {

namespace {
uint32_t be32(std::string_view b, size_t o)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(b[o])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[o + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[o + 2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[o + 3]));
}
void put32(std::string &s, uint32_t v)
{
    for (int k = 3; k >= 0; --k)
        s.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}
} // namespace

std::optional<Contents> Parse(std::string_view bytes)
{
    if (bytes.size() < 26 || be32(bytes, 0) != kMagic || be32(bytes, 4) != kVersion)
        return std::nullopt;
    size_t count = static_cast<uint8_t>(bytes[24]) << 8 | static_cast<uint8_t>(bytes[25]);
    if (bytes.size() < 26 + count * 12)
        return std::nullopt;
    Contents c;
    for (size_t i = 0; i < count; ++i) {
        size_t e = 26 + i * 12;
        uint32_t id = be32(bytes, e);
        uint64_t off = be32(bytes, e + 4);
        uint64_t len = be32(bytes, e + 8);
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
    fi.resize(32, '\0');
    std::string out;
    put32(out, kMagic);
    put32(out, kVersion);
    out.append(16, '\0');
    out.push_back(0);
    out.push_back(2);
    uint32_t fiOffset = 26 + 2 * 12;
    put32(out, kFinderInfoId);
    put32(out, fiOffset);
    put32(out, 32);
    put32(out, kResourceForkId);
    put32(out, fiOffset + 32);
    put32(out, static_cast<uint32_t>(c.resourceFork.size()));
    out += fi;
    out += c.resourceFork;
    return out;
}

std::string CompanionName(std::string_view name)
{
    return "._" + std::string(name);
}

} // namespace zip::AppleDouble
