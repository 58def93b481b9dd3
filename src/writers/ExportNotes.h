#pragma once
// What an export that succeeded leaves for the end of its job: the
// statements it wrote whose bank's opening plus their entries is not their
// closing. The writer notes them on its thread; the job takes them at its
// end. Safe from any thread.
#include <cstdint>
#include <string>
#include <vector>

namespace writers {

struct UnbalancedStatement
{
    std::string account, sequence;
    int64_t differenceCents = 0; // closing less (opening plus entries)
};

namespace ExportNotes {
// Forgets what an earlier export noted.
void Clear();
void NoteUnbalanced(UnbalancedStatement statement);
// The statements noted since Clear, in the order written.
std::vector<UnbalancedStatement> Unbalanced();
} // namespace ExportNotes

} // namespace writers
