#pragma once
// The interface languages and the language database Language.db (table
// language: ID and one text column per language code). No window here.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db.h"

namespace LanguageTexts {

// The four language codes, in the order the flag button cycles through them.
inline constexpr std::string_view kCodes[] = {"NL", "EN", "DE", "FR"};

// The code in its canonical upper-case form when it is one of the four
// (compared ignoring case); empty text otherwise.
std::string CanonicalCode(std::string_view code);
// The code the flag button switches to; empty text for an unknown code.
std::string NextCode(std::string_view code);

// Read-only access to the language database.
class LanguageDatabase
{
  public:
    // Opens an existing database file; false when it is missing or no SQLite file.
    bool Open(const std::filesystem::path &file);
    // Writes the texts of one language into texts by number. Rows whose ID lies
    // outside the list are skipped, a NULL cell gives empty text, numbers
    // without a row keep their text. False, with texts untouched, when the
    // code is not one of the four or the query fails.
    bool ReadTexts(std::string_view code, std::vector<std::string> &texts);
    void Close() { db_.Close(); }
    const std::string &ErrorMessage() const { return db_.ErrorMessage(); }

  private:
    platform::Database db_;
};

} // namespace LanguageTexts
