#pragma once
// Qt's own texts (the file dialogs, the buttons of message boxes, the menus
// of text fields) in the interface language, from Qt's translation files
// (Debian's qt6-translations-l10n).
#include <string>

namespace QtTranslations {

// Puts Qt's translation for the language code ("NL", "EN", "DE", "FR") in
// force in place of the one before. English is Qt's own; a missing file
// leaves Qt's English too. True when a translation is in force afterwards.
bool Use(const std::string &code);

} // namespace QtTranslations
