/*
 * Names the numbered workbooks that belong to one target file, and turns stored text into cell
 * values. The readers differ in how they treat bad input: Number falls back to zero, while
 * WholeNumber and Day return nothing so the caller can tell. XlsxDate builds on Day and fills
 * either the day or the text of a cell.
 */
#include "writers/XLSXParts.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/text.h"

namespace XLSXParts {

// "Bank.XLSX" with part 2 gives "Bank_002.XLSX". Numbers above 999 keep all their digits.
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

// Only the file name is passed on, so ".XLSX" in a folder name is left alone.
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

// The whole text must be a number, though fractions are allowed: "12.5" is read, "12 abc" is not.
std::optional<double> WholeNumber(std::string_view text)
{
    text = platform::TrimView(text);
    // from_chars takes no leading plus. "+-5" keeps its plus and fails the next test.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-')
        text.remove_prefix(1);
    // from_chars also reads "inf", "nan" and a second sign: none is a cell's number.
    if (text.empty() ||
        !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' || text[0] == '.'))
        return std::nullopt;
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // "-inf" passes the first-character test, so the finite check is still needed.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<platform::Date> Day(std::string_view text)
{
    if (text.size() > 10 && (text[10] == 'T' || text[10] == ' '))
        text = text.substr(0, 10);
    return platform::Date::FromSQLDate(text);
}

DateCell XlsxDate(std::string_view text)
{
    DateCell cell;
    const std::optional<platform::Date> d = Day(text);
    if (!d) {
        cell.text = std::string(text);
    } else if (d->Year() < 1900 || (d->Year() == 1900 && d->Month() < 3)) {
        cell.text = d->SQLDate();
    } else {
        cell.day = d;
    }
    return cell;
}

} // namespace XLSXParts
