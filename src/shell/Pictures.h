#pragma once
// The main window's small pictures, loaded from the resources folder on first
// use and held for the rest of the run. A picture that cannot be loaded gives
// a null pixmap, and the next call tries again.
#include <QPixmap>

#include <string>

namespace Pictures {

QPixmap Netherlands_flat();
QPixmap UnitedKingdom_flat();
QPixmap Germany_flat();
QPixmap France_flat();
QPixmap FilterIcon();

// The flag of a language code ("NL", "EN", "DE", "FR", ignoring case); a null
// pixmap for any other code.
QPixmap FlagOf(const std::string &code);

// Reads the pictures of the main window's first picture (the flag of the
// language code and the filter icon) on the calling thread, which need not be
// the main thread; the accessors above then take them instead of reading the
// files. Pictures an accessor already holds are not read again.
void ReadAhead(const std::string &code);

} // namespace Pictures
