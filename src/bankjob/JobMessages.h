#pragma once
// Texts of the job windows that mend a fault: those without a number in the
// UI text table are Dutch, like the windows' own fixed texts; the import's
// summary and the box of a file not recognised take their texts from the
// table, in the interface language.
#include <cstdint>
#include <string>

#include "shared/DECLenFUNCT.h"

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

// A text of the import's summary: its number in the language table, and the
// Dutch text where the table has none. "%1" stands for a number.
using Numbered = DECLenFUNCT::NumberedText;
// Before the names of the files, each list on a line of its own.
inline constexpr Numbered kStored{240, "Opgeslagen:"};
inline constexpr Numbered kNotStored{241, "Niet opgeslagen:"};
inline constexpr Numbered kWithoutEntries{242, "Zonder boekingen:"};
// What became of the data set that was loaded before the import.
inline constexpr Numbered kReplaced{243, "De geladen gegevensset is vervangen."};
inline constexpr Numbered kUnchanged{244, "De geladen gegevensset is ongewijzigd."};
// Statements that came in a second time, then one line per statement.
inline constexpr Numbered kRepeated{
    245, "%1 afschriften stonden al in de gegevensset; hun boekingen staan er nu dubbel in:"};
inline constexpr Numbered kOneRepeated{
    246, "1 afschrift stond al in de gegevensset; de boekingen ervan staan er nu dubbel in:"};
// In such a line: "b.sta: NL01..., afschrift 17 (ook in a.sta)".
inline constexpr Numbered kStatement{247, "afschrift"};
inline constexpr Numbered kAlsoIn{248, "ook in"};
// After the first names of a long list.
inline constexpr Numbered kAndMore{249, "en nog %1"};
// After a file whose reader stopped part way, keeping the rows before.
inline constexpr Numbered kUpToTheError{250, "tot de fout"};

// A file that is no statement file ends the import: the box names it, then
// the files after it that were not read, then what became of the data set.
inline constexpr Numbered kNotRecognised{117, "Bestand werd niet herkend als een bankbestand!"};
inline constexpr Numbered kThisFileNotRead{118, "Daarom is dit bestand niet ingelezen:"};
inline constexpr Numbered kTheseFilesNotRead{119, "Daarom zijn deze bestanden niet ingelezen:"};
inline constexpr Numbered kAndMoreFiles{115, "en nog %1 bestanden"};

// The job window's title, also of the boxes it shows at the end.
inline constexpr Numbered kStatusTitle{286, "Status Bankbestand"};

// A job that an error stopped: %1 the error.
inline constexpr Numbered kImportFailed{288, "De import is afgebroken door een fout: %1"};
inline constexpr Numbered kExportFailed{289, "De export is afgebroken door een fout: %1"};
inline constexpr Numbered kImportFailedUnknown{290,
                                               "De import is afgebroken door een onbekende fout."};
inline constexpr Numbered kExportFailedUnknown{291,
                                               "De export is afgebroken door een onbekende fout."};

// The titles of the export's save dialog and the import's open dialog.
inline constexpr Numbered kSaveAs{292, "Opslaan als"};
inline constexpr Numbered kChooseBankFiles{293, "Selecteer een of meerdere bankbestanden"};

// The error window's title and its button that copies the errors.
inline constexpr Numbered kErrorTitle{98, "Foutmelding"};
inline constexpr Numbered kToClipboard{99, "Naar klembord"};

// The text in the interface language, the Dutch one where the table has none.
inline std::string Text(const Numbered &t)
{
    return DECLenFUNCT::TextOf(t);
}
// The text with its "%1" given as the number n.
inline std::string WithNumber(const Numbered &t, int64_t n)
{
    std::string s = Text(t);
    const size_t at = s.find("%1");
    if (at != std::string::npos)
        s.replace(at, 2, std::to_string(n));
    return s;
}

// An export whose statements do not add up: the heading, then one line per
// statement "rekening NL01, afschrift 17: verschil 1.00", then the advice.
inline constexpr Numbered kUnbalanced{
    120, "De export is geschreven, maar deze afschriften sluiten niet aan (beginsaldo plus "
         "boekingen is niet het eindsaldo):"};
inline constexpr Numbered kAccount{121, "rekening"};
inline constexpr Numbered kExportStatement{122, "afschrift"};
inline constexpr Numbered kDifference{123, "verschil"};
inline constexpr Numbered kMoreStatements{124, "en nog %1"};
inline constexpr Numbered kStrictReaders{
    125, "Een programma dat het bestand streng controleert, kan het weigeren."};

// What an export left out or wrote with a word of warning, each list after
// its heading, one line per statement "rekening NL01, afschrift 17: BIC "X"".
inline constexpr Numbered kLeftOutStatements{
    252, "Deze afschriften hebben saldi zonder boekingen en zonder geldige datum; ze zijn niet "
         "geëxporteerd:"};
inline constexpr Numbered kLeftOutValues{
    253, "Deze waarden passen niet in hun veld van het formaat; ze zijn weggelaten:"};
inline constexpr Numbered kLongAccounts{
    254, "Deze rekeningnummers zijn langer dan de 22 tekens van OFX 1.0.2; een programma dat OFX "
         "streng leest, kan ze weigeren:"};
inline constexpr Numbered kCutTexts{
    255, "Deze teksten zijn langer dan de 32767 tekens van een cel; ze zijn ingekort:"};
// After a line whose value came more than once: "(3 keer)".
inline constexpr Numbered kTimes{256, "%1 keer"};

} // namespace JobMessages
