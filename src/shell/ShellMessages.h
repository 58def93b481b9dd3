#pragma once
// Texts of the shell that mend a fault and have no number in the UI text
// table; Dutch, like the program's own fixed texts.
namespace ShellMessages {

// A second program instance on the same data folder.
inline constexpr const char *kDataSetInUse =
    "De gegevensset is al in gebruik door een ander geopend Saldivo Analyser. Dit programma "
    "wordt afgesloten.";

} // namespace ShellMessages
