#pragma once
// Texts of the job windows that mend a fault and have no number in the UI
// text table; Dutch, like the windows' own fixed texts.
namespace JobMessages {

// A cancelled job whose worker has not stopped yet.
inline constexpr const char *kStillWaiting = "Wachten tot de taak is gestopt...";

// The summary of the loaded data set could not be made; the reason follows.
inline constexpr const char *kSummaryFailed =
    "De samenvatting van de gegevensset kon niet worden gemaakt: ";
// Amounts that are no finite number (or too large to add up) are not in the
// totals; their number follows.
inline constexpr const char *kAmountsLeftOut =
    "Bedragen die geen geldig getal zijn, zijn niet in de totalen opgenomen. Aantal: ";

} // namespace JobMessages
