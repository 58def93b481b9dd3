#pragma once
// The hand-over between a date field and the calendar pop-up: where the
// pop-up opens and the date it shows first, or the date picked in it.
#include <cstdint>
#include <optional>

#include "platform/date.h"

namespace DatePickerModule {

extern int64_t DPiXtop;                      // screen x of the pop-up's left edge
extern int64_t DPiYtop;                      // screen y of its top edge
extern std::optional<platform::Date> DPdate; // none at start

void ResetToInitialValues();

} // namespace DatePickerModule
