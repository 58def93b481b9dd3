#include "analysis/ResultCommands.h"

#include <cmath>

#include "platform/text.h"

namespace ResultCommands {

namespace {

std::string_view trimWhite(std::string_view s)
{
    const size_t b = s.find_first_not_of(" \t\r\n\f\v");
    if (b == std::string_view::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n\f\v") - b + 1);
}

} // namespace

int ColumnWidth(int64_t type)
{
    switch (type) {
    case 2:
    case 5:
        return 100;
    case 3:
    case 4:
        return 90;
    default:
        return 250;
    }
}

bool RightAligned(int64_t type)
{
    return type == 2 || type == 5;
}

std::string DisplayText(const std::string &stored, int64_t type, std::string_view decimalPoint,
                        std::string_view groupSeparator)
{
    if (type != 2 && type != 5)
        return stored;
    const std::string neutral = platform::Format(
        platform::Val(stored), type == 2 ? "-###,###,###,##0.00" : "-###,###,###,##0");
    std::string out;
    out.reserve(neutral.size() + 4);
    for (char ch : neutral) {
        if (ch == ',')
            out += groupSeparator;
        else if (ch == '.')
            out += decimalPoint;
        else
            out += ch;
    }
    return out;
}

bool IsDrillDownColumn(const std::string &head, const std::string &firstHead)
{
    for (const char *h : {"PartyIBAN", "Getal", "amnt"})
        if (platform::EqualsCI(head, h))
            return true;
    return (platform::EqualsCI(head, "BookgDt") || platform::EqualsCI(head, "ValDt")) &&
           platform::EqualsCI(firstHead, "Weekdag");
}

DatasetRef QuickFilter(const Dataset &ds, const std::string &value, int64_t column,
                       std::string_view decimalPoint, std::string_view groupSeparator)
{
    if (ds.colcount <= 0 || column < 0 || column >= ds.colcount)
        return ds.Filtered([](const std::string *) { return false; });
    const std::string_view wanted = trimWhite(value);
    const int64_t type = ds.stype[size_t(column)];
    const bool number = type == 2 || type == 5;
    return ds.Filtered([&](const std::string *cells) {
        const std::string &cell = cells[column];
        if (platform::EqualsCI(trimWhite(cell), wanted))
            return true;
        // A number typed as the list shows it: "-20,00" for the stored -20.0.
        return number &&
               platform::EqualsCI(trimWhite(DisplayText(cell, type, decimalPoint, groupSeparator)),
                                  wanted);
    });
}

DatasetRef Search(const Dataset &ds, const std::string &term)
{
    if (ds.colcount <= 0 || term.empty())
        return ds.Filtered([](const std::string *) { return false; });
    const std::string folded = platform::FoldCase(term);
    const size_t cols = size_t(ds.colcount);
    return ds.Filtered([&](const std::string *cells) {
        for (size_t c = 0; c < cols; ++c)
            if (platform::FoldCase(cells[c]).find(folded) != std::string::npos)
                return true;
        return false;
    });
}

DatasetRef SumColumns(const Dataset &ds, const std::vector<int64_t> &types)
{
    auto out = std::make_shared<Dataset>();
    out->AddHead("Veld", 1);
    out->AddHead("Som", 2);
    std::vector<size_t> summed;
    for (size_t c = 0; c < types.size() && c < size_t(std::max<int64_t>(ds.colcount, 0)); ++c)
        if (types[c] == 2 || types[c] == 5)
            summed.push_back(c);
    std::vector<double> sums(summed.size(), 0.0);
    if (!summed.empty())
        ds.VisitRows(0, ds.rowcount, [&](int64_t, const std::string *cells) {
            for (size_t k = 0; k < summed.size(); ++k)
                sums[k] += platform::Val(cells[summed[k]]);
            return true;
        });
    for (size_t k = 0; k < summed.size(); ++k) {
        out->AddCell(ds.GetHead(int64_t(summed[k]) + 1), int64_t(k) + 1, 1);
        out->AddCell(platform::NumberText(sums[k]), int64_t(k) + 1, 2);
    }
    return out;
}

} // namespace ResultCommands
