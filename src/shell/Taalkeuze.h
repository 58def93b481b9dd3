#pragma once
// The language switch of the shared module: loads the texts of the current
// language into the text table and re-captions the menu bar and the main window.
namespace DECLenFUNCT {

// Does nothing for a code other than NL, EN, DE or FR, or when Language.db
// cannot be opened. The menu bar is shown again on every path.
void Taalkeuze();

} // namespace DECLenFUNCT
