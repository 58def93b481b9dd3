#include "readers/MT940Dialect.h"

#include "platform/text.h"

using namespace platform;

namespace {
bool contains(std::string_view text, std::string_view what)
{
    return InStr(text, what) > 0;
}
} // namespace

std::optional<MT940Dialect> DetectMT940Dialect(const readers::Lines &lines)
{
    if (lines.empty())
        return MT940Dialect::Unknown;
    std::string_view first = lines[0];
    // The test on ":940:" looks at the second line before the first one, so a
    // file without a second line cannot be classified at all.
    if (lines.size() < 2)
        return std::nullopt;
    std::string_view second = lines[1];

    MT940Dialect d = MT940Dialect::Unknown;
    if (StartsWithCI(first, "ABNANL2A"))
        d = MT940Dialect::AbnAmro;
    if (Len(first) > 15 && EqualsCI(Mid(first, 4, 7), "F01CENA"))
        d = MT940Dialect::F01Cena;
    if (StartsWithCI(second, ":20:940S") && EqualsCI(first, ":940:"))
        d = MT940Dialect::Rabobank;
    if (EqualsCI(first, "{1:F01INGBNL2ABXXX0000000000}"))
        d = MT940Dialect::Ing;
    if (contains(first, "{1:F01INGBNL2ABXXX0000000000}"))
        d = MT940Dialect::Ing;
    if (EqualsCI(first, "0000 01INGBNL2AXXXX00001"))
        d = MT940Dialect::IngOldFormat;
    if (contains(first, "{1:F01KNABNL2HAXXX0000000000}"))
        d = MT940Dialect::Knab;
    if (contains(first, ":20:940A") && contains(second, "ABNA"))
        d = MT940Dialect::Mollie;
    if (contains(first, "FVLBNL22AXXX"))
        d = MT940Dialect::VanLanschot;
    // Only a bank identifier inside a header block counts, not one at the start.
    if (InStr(first, "F01ASNBNL") > 1)
        d = MT940Dialect::Asn;
    if (contains(second, ":25:TRIODOSBANK/"))
        d = MT940Dialect::Triodos;
    return d;
}
