#pragma once
// Task 1 of the general status window: the smart filter's query on the
// status window's worker, with its progress protocol. The definition is
// copied on the main thread before the window opens; the result goes to
// DECLenFUNCT::Dshare only when the query ran to its end.
#include <memory>

#include "filters/FilterQuery.h"

namespace FilterQueryTask {

// Registers task 1 for this definition; the returned outcome is complete
// once the status window's modal call has returned.
std::shared_ptr<FilterQueryResult> Register(FilterQueryInput input);

} // namespace FilterQueryTask
