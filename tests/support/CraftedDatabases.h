#pragma once
// Statement databases crafted the way a hostile or broken "ZRV" file would
// be: schema rows written with writable_schema, virtual tables, damaged pages.
// Each is built from a good statement database, named for what is wrong.
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct CraftedDatabase
{
    std::string name;
    // True when the file must be refused; false when only its rows may be taken.
    bool refused;
    void (*make)(const std::filesystem::path &file);
};

// Every crafted file, refused ones first.
const std::vector<CraftedDatabase> &CraftedDatabases();

} // namespace testsupport
