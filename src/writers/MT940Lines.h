#pragma once
// The entry lines of the MT940 export: ":61:", the supplementary line and the
// folded ":86:" text, per bank dialect.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace writers {

struct ExportRow;

// An MT940 amount: cents, unsigned, with "," as decimal mark: 1250 gives "12,50".
std::string MT940Amount(int64_t cents);
// The ":86:" text folded into lines of at most 65 characters. A line after
// the first never starts with ":" or "-" (which would open a field or end the
// message): the cut moves earlier, or the line starts with a blank.
std::vector<std::string> FoldInformation(std::string_view text);
// The lines of one entry in dialect bank, numbered number in the export;
// none for a dialect other than 1 to 4.
std::vector<std::string> MT940EntryLines(const ExportRow &row, int64_t bank, int64_t number);

} // namespace writers
