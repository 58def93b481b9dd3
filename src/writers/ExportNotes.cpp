/*
 * Keeps two lists behind one mutex: unbalanced statements, appended as given, and notes, merged by
 * kind, account, sequence and what. A map from that key to a position in the notes turns a repeat
 * into a higher count. Once kHeld notes are held, a new key only raises its kind's counter. The
 * getters return copies, so a caller's list does not change when more is noted.
 */
#include "writers/ExportNotes.h"

#include <map>
#include <mutex>
#include <tuple>
#include <utility>

#include "writers/WriterMessages.h"

namespace writers::ExportNotes {

namespace {

std::mutex mutex;
std::vector<UnbalancedStatement> unbalanced;
std::vector<ExportNote> notes;
// Where each (kind, account, sequence, what) stands in notes.
std::map<std::tuple<int, std::string, std::string, std::string>, size_t, std::less<>> where;
// Indexed by the value of NoteKind, so a further kind needs a longer array.
int64_t leftOff[4] = {};

// As a message quotes it: a stored value may be megabytes long.
std::string shown(std::string_view value)
{
    return messages::Quoted(value);
}

} // namespace

void Clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    unbalanced.clear();
    notes.clear();
    where.clear();
    for (int64_t &n : leftOff)
        n = 0;
}

void NoteUnbalanced(UnbalancedStatement statement)
{
    std::lock_guard<std::mutex> lock(mutex);
    unbalanced.push_back(std::move(statement));
}

std::vector<UnbalancedStatement> Unbalanced()
{
    std::lock_guard<std::mutex> lock(mutex);
    return unbalanced;
}

void Note(NoteKind kind, std::string_view account, std::string_view sequence, std::string_view what,
          std::string_view value)
{
    auto key = std::make_tuple(int(kind), shown(account), shown(sequence), std::string(what));
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = where.find(key); it != where.end()) {
        ++notes[it->second].times;
        return;
    }
    // A key left off is not remembered: with 1000 held, a new one met three times adds 3, while a
    // held one still counts in its times.
    if (notes.size() >= kHeld) {
        ++leftOff[int(kind)];
        return;
    }
    // The fields are copied out of key before it is moved into the map.
    ExportNote n;
    n.kind = kind;
    n.account = std::get<1>(key);
    n.sequence = std::get<2>(key);
    n.what = std::get<3>(key);
    n.value = shown(value);
    where.emplace(std::move(key), notes.size());
    notes.push_back(std::move(n));
}

std::vector<ExportNote> Notes()
{
    std::lock_guard<std::mutex> lock(mutex);
    return notes;
}

int64_t NotesLeftOff(NoteKind kind)
{
    std::lock_guard<std::mutex> lock(mutex);
    return leftOff[int(kind)];
}

} // namespace writers::ExportNotes
