#include "shared/Dataset.h"

#include "platform/errors.h"
#include "platform/text.h"

void Dataset::clear()
{
    sData.clear();
    sHead.clear();
    stype.clear();
    colcount = 0;
    rowcount = 0;
}

void Dataset::AddHead(const std::string &name, int64_t type)
{
    sHead.push_back(name);
    stype.push_back(type);
    ++colcount;
}

int64_t Dataset::position(int64_t row, int64_t col) const
{
    return (row - 1) * colcount + col - 1;
}

// Rows are cells / columns rounded to the nearest whole number, halves up.
void Dataset::recount()
{
    rowcount = (int64_t(sData.size()) * 2 + colcount) / (2 * colcount);
}

void Dataset::AddCell(const std::string &value, int64_t row, int64_t col)
{
    AddCell(std::string(value), row, col);
}

void Dataset::AddCell(std::string &&value, int64_t row, int64_t col)
{
    if (colcount <= 0)
        throw platform::OutOfBoundsException("Dataset has no columns");
    const int64_t p = position(row, col);
    if (p < 0)
        throw platform::OutOfBoundsException("Dataset cell position below 0");
    if (p == int64_t(sData.size()))
        sData.push_back(std::move(value));
    else {
        if (p > int64_t(sData.size()))
            sData.resize(size_t(p) + 1);
        sData[size_t(p)] = std::move(value);
    }
    recount();
}

const std::string &Dataset::GetCell(int64_t row, int64_t col) const
{
    const int64_t p = position(row, col);
    if (p < 0 || p >= int64_t(sData.size()))
        throw platform::OutOfBoundsException("Dataset cell out of range");
    return sData[size_t(p)];
}

int64_t Dataset::GetType(int64_t col) const
{
    if (col < 1 || col > int64_t(stype.size()))
        throw platform::OutOfBoundsException("Dataset column out of range");
    return stype[size_t(col - 1)];
}

const std::string &Dataset::GetHead(int64_t col) const
{
    if (col < 1 || col > int64_t(sHead.size()))
        throw platform::OutOfBoundsException("Dataset column out of range");
    return sHead[size_t(col - 1)];
}

int64_t Dataset::SearchRow(const std::string &value, int64_t col) const
{
    for (int64_t row = 1; row <= rowcount; ++row)
        if (platform::EqualsCI(GetCell(row, col), value))
            return row;
    return -1;
}

int64_t Dataset::SearchCol(const std::string &name) const
{
    for (size_t i = 0; i < sHead.size(); ++i)
        if (platform::EqualsCI(sHead[i], name))
            return int64_t(i);
    return -1;
}
