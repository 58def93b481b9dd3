#pragma once
// Texts of the job windows that mend a fault and have no number in the UI
// text table; Dutch, like the windows' own fixed texts.
namespace JobMessages {

// A cancelled job whose worker has not stopped yet.
inline constexpr const char *kStillWaiting = "Wachten tot de taak is gestopt...";

} // namespace JobMessages
