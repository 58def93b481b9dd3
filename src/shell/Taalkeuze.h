#pragma once
// The language switch of the shared module: loads the texts of the current
// language into the text table and re-captions the menu bar and the main window.
#include <string>
#include <vector>

namespace DECLenFUNCT {

// The texts of one language read from Language.db over a copy of the text
// table, on any thread; Taalkeuze takes them in place of its own read when
// they were read for the current language over the current table.
struct LanguageTextsRead
{
    std::string code;
    std::vector<std::string> base;  // the table they were read over
    bool opened = false;            // Language.db opened
    bool loaded = false;            // the language's column was read
    std::vector<std::string> texts; // base with the language's texts
};
LanguageTextsRead ReadLanguageTexts(const std::string &code, const std::vector<std::string> &base);

// Does nothing for a code other than NL, EN, DE or FR, or when Language.db
// cannot be opened. The menu bar is shown again on every path.
void Taalkeuze(const LanguageTextsRead *ahead = nullptr);

} // namespace DECLenFUNCT
