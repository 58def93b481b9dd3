#pragma once
// The AppleDouble companion format ("._name"): a big-endian header with
// magic 0x00051607, version 0x00020000 and a table of entries, of which the
// Finder information (id 9, 32 bytes) and the resource fork (id 2) matter here.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zip::AppleDouble {

constexpr uint32_t kMagic = 0x00051607;
constexpr uint32_t kVersion = 0x00020000;
constexpr uint32_t kResourceForkId = 2;
constexpr uint32_t kFinderInfoId = 9;

struct Contents
{
    std::string finderInfo;   // 32 bytes, or empty when absent
    std::string resourceFork; // empty when absent
    bool operator==(const Contents &) const = default;
};

// nullopt when the bytes are no AppleDouble file or an entry lies outside them.
std::optional<Contents> Parse(std::string_view bytes);
// Finder information first (padded to 32 bytes), then the resource fork.
std::string Build(const Contents &c);
// The companion's name for a file name: "._" + name.
std::string CompanionName(std::string_view name);

} // namespace zip::AppleDouble
