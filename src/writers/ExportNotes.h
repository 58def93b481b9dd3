#pragma once
// What an export that succeeded leaves for the end of its job: the
// statements it wrote whose bank's opening plus their entries is not their
// closing, and what it left out or wrote with a word of warning (a
// statement it could not date, an optional value its element does not hold,
// an account longer than strict readers take, a text cut to its cell). The
// writer notes them on its thread; the job takes them at its end. Safe from
// any thread; what is held does not grow with the rows.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace writers {

struct UnbalancedStatement
{
    std::string account, sequence;
    int64_t differenceCents = 0; // closing less (opening plus entries)
};

enum class NoteKind {
    LeftOutStatement, // balances without entries and without a valid date
    LeftOutValue,     // an optional value that does not fit its element
    LongAccount,      // an account longer than OFX 1.0.2's 22 characters
    CutText,          // a text cut to the 32,767 characters of a workbook cell
};

struct ExportNote
{
    NoteKind kind = NoteKind::LeftOutValue;
    std::string account, sequence;
    std::string what;  // the element or column, as the format names it: "BIC", "Ustrd"
    std::string value; // the first such value, cut to a readable length
    int64_t times = 1; // how many times this statement met it
};

namespace ExportNotes {
// Forgets what an earlier export noted.
void Clear();
void NoteUnbalanced(UnbalancedStatement statement);
// The statements noted since Clear, in the order written.
std::vector<UnbalancedStatement> Unbalanced();
// Notes a kind of what for a statement once, counting its repeats.
void Note(NoteKind kind, std::string_view account, std::string_view sequence, std::string_view what,
          std::string_view value = {});
// The notes since Clear in the order first noted; at most kHeld of them.
std::vector<ExportNote> Notes();
// How many notes of kind there were past the kHeld held.
int64_t NotesLeftOff(NoteKind kind);
inline constexpr size_t kHeld = 1000;
} // namespace ExportNotes

} // namespace writers
