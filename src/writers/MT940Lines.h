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
// The longest amount MT940 holds, and whether MT940Amount(cents) fits it.
inline constexpr size_t kMT940AmountLength = 15;
bool MT940AmountFits(int64_t cents);

// Appends text to out folded into lines of at most 65 characters, each ended
// by CR LF. A line after the first never starts with ":", "-" or "{" (which
// would open a field, end the message or open a block): the cut moves
// earlier, or the line starts with a blank.
void AppendFolded(std::string &out, std::string_view text);
// The same as a list of lines.
std::vector<std::string> FoldInformation(std::string_view text);

// Writes the lines of one entry; keeps its buffers from entry to entry.
class MT940EntryWriter
{
  public:
    explicit MT940EntryWriter(int64_t bank) : bank_(bank) {}
    // Appends the lines of row, numbered number in the export, each ended by
    // CR LF; a dialect other than 1 to 4 writes the general form. Every text
    // is in the x character set (SwiftText.h).
    void Append(std::string &out, const ExportRow &row, int64_t number);

  private:
    int64_t bank_;
    std::string account_, info_, scratch_;
};

// The lines of one entry in dialect bank, without their line ends.
std::vector<std::string> MT940EntryLines(const ExportRow &row, int64_t bank, int64_t number);

} // namespace writers
