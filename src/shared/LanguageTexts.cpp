/*
 * Checks language codes against the fixed list and copies one language's column from the database
 * into a numbered text list. Open must succeed before ReadTexts, which refuses a closed database.
 */
#include "shared/LanguageTexts.h"

#include "platform/text.h"

#include <charconv>

namespace LanguageTexts {

std::string CanonicalCode(std::string_view code)
{
    for (std::string_view c : kCodes)
        if (platform::EqualsCI(code, c))
            return std::string(c);
    return {};
}

std::string NextCode(std::string_view code)
{
    constexpr size_t n = std::size(kCodes);
    // The remainder wraps the cycle: FR is at index 3, and (3 + 1) % 4 = 0 gives NL.
    for (size_t i = 0; i < n; ++i)
        if (platform::EqualsCI(code, kCodes[i]))
            return std::string(kCodes[(i + 1) % n]);
    return {};
}

bool LanguageDatabase::Open(const std::filesystem::path &file)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return false;
    db_.SetFile(file);
    db_.SetKey({});
    if (!db_.Connect())
        return false;
    // A file that is no SQLite database only fails at its first read.
    if (!db_.ScalarText("SELECT count(*) FROM sqlite_master")) {
        db_.Close();
        return false;
    }
    return true;
}

bool LanguageDatabase::ReadTexts(std::string_view code, std::vector<std::string> &texts)
{
    // The code becomes a column name, so only the four known codes get there.
    std::string column = CanonicalCode(code);
    if (column.empty() || !db_.IsOpen())
        return false;
    // A column name cannot be bound as a parameter, so it is joined in, using the spelling from
    // kCodes and not the caller's.
    platform::RecordSet rs = db_.Select("select ID, " + column + " FROM language");
    if (db_.Error())
        return false;
    for (; !rs.AtEnd(); rs.MoveNext()) {
        std::string idText = rs.IdxField(1);
        int64_t id = -1;
        auto [end, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
        // The whole ID must be a number: "12a" parses as 12 but stops early, so its row is
        // skipped.
        if (ec != std::errc() || end != idText.data() + idText.size())
            continue;
        if (id >= 0 && id < int64_t(texts.size()))
            texts[size_t(id)] = rs.IdxField(2);
    }
    return true;
}

} // namespace LanguageTexts
