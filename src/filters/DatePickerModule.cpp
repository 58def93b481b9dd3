/*
 * Holds the shared pop-up position and date, and resets them to zero and none.
 */
#include "filters/DatePickerModule.h"

namespace DatePickerModule {

int64_t DPiXtop = 0;
int64_t DPiYtop = 0;
std::optional<platform::Date> DPdate;

void ResetToInitialValues()
{
    DPiXtop = 0;
    DPiYtop = 0;
    DPdate.reset();
}

} // namespace DatePickerModule
