#include "writers/XLSXParts.h"

#include <cmath>

#include "platform/text.h"

namespace XLSXParts {

std::string PartName(std::string_view targetName, int64_t n)
{
    std::string base(targetName);
    const int64_t at = platform::InStr(base, ".XLSX");
    if (at > 0) {
        // InStr counts characters; the match itself is ASCII.
        const std::string before = platform::Left(base, at - 1);
        base = before + base.substr(before.size() + 5);
    }
    std::string number = platform::IntText(n);
    while (number.size() < 3)
        number.insert(number.begin(), '0');
    return base + "_" + number + ".XLSX";
}

std::filesystem::path PartPath(const std::filesystem::path &target, int64_t n)
{
    return target.parent_path() / PartName(target.filename().string(), n);
}

double Number(std::string_view text)
{
    // Val also reads "&h" and "&o" forms; a cell is read as a decimal number only.
    if (platform::TrimView(text).substr(0, 1) == "&")
        return 0.0;
    const double v = platform::Val(text);
    return std::isfinite(v) ? v : 0.0;
}

std::optional<platform::Date> Day(std::string_view text)
{
    if (text.size() > 10 && (text[10] == 'T' || text[10] == ' '))
        text = text.substr(0, 10);
    return platform::Date::FromSQLDate(text);
}

} // namespace XLSXParts
