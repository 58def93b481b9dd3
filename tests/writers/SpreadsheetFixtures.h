#pragma once
// The result table the spreadsheet tests write in both formats.
#include "shared/Dataset.h"

namespace sheettest {

// Columns of type codes 0 to 6 and four rows that show how each kind is read:
// markup characters, "12,50", letters, a word for a date, a date-time, an
// exponent, CR LF, TAB, 0x01, 0x1A and bad UTF-8.
DatasetRef MixedTable();

} // namespace sheettest
