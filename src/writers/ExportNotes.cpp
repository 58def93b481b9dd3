#include "writers/ExportNotes.h"

#include <mutex>
#include <utility>

namespace writers::ExportNotes {

namespace {

std::mutex mutex;
std::vector<UnbalancedStatement> unbalanced;

} // namespace

void Clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    unbalanced.clear();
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

} // namespace writers::ExportNotes
