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

DatasetRef sameColumns(const Dataset &ds)
{
    auto out = std::make_shared<Dataset>();
    for (int64_t c = 1; c <= ds.colcount; ++c)
        out->AddHead(ds.GetHead(c), ds.GetType(c));
    return out;
}

const std::string &cell(const Dataset &ds, size_t p)
{
    static const std::string empty;
    return p < ds.sData.size() ? ds.sData[p] : empty;
}

void appendRow(const Dataset &from, size_t first, Dataset &to)
{
    for (int64_t c = 0; c < from.colcount; ++c)
        to.sData.push_back(cell(from, first + size_t(c)));
}

void recount(Dataset &ds)
{
    if (ds.colcount > 0)
        ds.rowcount = int64_t(std::llround(double(ds.sData.size()) / double(ds.colcount)));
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

DatasetRef QuickFilter(const Dataset &ds, const std::string &value, int64_t column)
{
    DatasetRef out = sameColumns(ds);
    if (ds.colcount <= 0 || column < 0 || column >= ds.colcount)
        return out;
    const std::string_view wanted = trimWhite(value);
    const size_t cols = size_t(ds.colcount);
    for (size_t first = 0; first < ds.sData.size(); first += cols)
        if (platform::EqualsCI(trimWhite(cell(ds, first + size_t(column))), wanted))
            appendRow(ds, first, *out);
    recount(*out);
    return out;
}

DatasetRef Search(const Dataset &ds, const std::string &term)
{
    DatasetRef out = sameColumns(ds);
    if (ds.colcount <= 0 || term.empty())
        return out;
    const std::string folded = platform::FoldCase(term);
    const size_t cols = size_t(ds.colcount);
    for (size_t first = 0; first < ds.sData.size(); first += cols)
        for (size_t c = 0; c < cols && first + c < ds.sData.size(); ++c)
            if (platform::FoldCase(ds.sData[first + c]).find(folded) != std::string::npos) {
                appendRow(ds, first, *out);
                break;
            }
    recount(*out);
    return out;
}

DatasetRef SumColumns(const Dataset &ds, const std::vector<int64_t> &types)
{
    auto out = std::make_shared<Dataset>();
    out->AddHead("Veld", 1);
    out->AddHead("Som", 2);
    const size_t cols = types.size();
    int64_t k = 0;
    for (size_t c = 0; c < cols; ++c) {
        if (types[c] != 2 && types[c] != 5)
            continue;
        double sum = 0;
        for (int64_t r = 0; r < ds.rowcount; ++r)
            sum += platform::Val(cell(ds, size_t(r) * cols + c));
        ++k;
        out->AddCell(ds.GetHead(int64_t(c) + 1), k, 1);
        out->AddCell(platform::NumberText(sum), k, 2);
    }
    return out;
}

} // namespace ResultCommands
