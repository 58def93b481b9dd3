#pragma once
// Texts the filters add of their own (no UI text number exists for them).
#include <string>
#include <string_view>

namespace FilterMessages {

// A run refused before any query: the definition names what the table lacks.
inline std::string UnknownField(std::string_view field, std::string_view table)
{
    return "Het veld \"" + std::string(field) + "\" bestaat niet in tabel " + std::string(table) +
           "; de filter is niet uitgevoerd.";
}
inline std::string UnknownOperator(std::string_view op)
{
    return "Onbekende operator \"" + std::string(op) + "\"; de filter is niet uitgevoerd.";
}
inline constexpr std::string_view kNoTable = "Kies eerst een tabel.";
inline constexpr std::string_view kNoFields = "Kies ten minste een veld om te tonen.";
inline constexpr std::string_view kNoPivotField =
    "Kies een kolomveld, een rijveld en een waardeveld voor de draaitabel.";
// A query the database refused; followed by the database's message.
inline constexpr std::string_view kQueryFailed = "De filter kon niet worden uitgevoerd: ";
// The pivot shows its first 255 column values only.
inline std::string ValuesLeftOut(int64_t shown, int64_t leftOut)
{
    return "De draaitabel toont de eerste " + std::to_string(shown) + " kolomwaarden; " +
           std::to_string(leftOut) + (leftOut == 1 ? " waarde is" : " waarden zijn") +
           " weggelaten.";
}

} // namespace FilterMessages
