#pragma once
// The result table the spreadsheet tests write in both formats.
#include <string>
#include <vector>

#include "shared/Dataset.h"

namespace sheettest {

// Columns of type codes 0 to 6 and four rows that show how each kind is read:
// markup characters, "12,50", letters, a word for a date, a date-time, an
// exponent, CR LF, TAB, 0x01, 0x1A and bad UTF-8.
DatasetRef MixedTable();

// A text XML 1.0 cannot hold whole, and what a workbook or package keeps of it.
struct HostileText
{
    std::string text, kept;
};
// U+FFFE and U+FFFF, a NUL inside a word, surrogate bytes, and a control
// whose removal would join the bytes around it into U+FFFF.
const std::vector<HostileText> &HostileTexts();
// One text column (type 1) with a row per HostileTexts() entry.
DatasetRef HostileTable();

} // namespace sheettest
