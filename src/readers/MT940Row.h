#pragma once
// A pending row of the MT940 reader: a fixed slot per column it can write. A
// column that was never set since the last Clear() goes into the database as
// NULL. Clearing keeps the texts' memory, so one row reused for every entry of
// a file allocates nothing once its slots have grown.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

enum class MT940Col : int {
    NTRYcount,
    StmtId,
    StmtElctrncSeqNb,
    StmtIBAN,
    StmtCcy,
    StmtCreDtTm,
    Details,
    FileName,
    Tp,
    Dt,
    BookgDt,
    ValDt,
    CdtDbtInd,
    Amt,
    PartyType,
    PartyIBAN,
    PartyBIC,
    PartyNm,
    PartyAdress,
    InitgPtyNm,
    PmtInfId,
    RefsMndtId,
    RefsEndToEndId,
    PrtryCd,
    PrtryIssr,
    PrvtId,
    PrtryTp,
    Ustrd,
    AddtlNtryInf,
    Count
};

constexpr size_t kMT940Columns = size_t(MT940Col::Count);

// The database column name of a slot.
inline const char *MT940ColumnName(MT940Col c)
{
    static constexpr const char *names[kMT940Columns] = {
        "NTRYcount",   "StmtId",      "StmtElctrncSeqNb", "StmtIBAN",
        "StmtCcy",     "StmtCreDtTm", "Details",          "FileName",
        "Tp",          "Dt",          "BookgDt",          "ValDt",
        "CdtDbtInd",   "Amt",         "PartyType",        "PartyIBAN",
        "PartyBIC",    "PartyNm",     "PartyAdress",      "InitgPtyNm",
        "PmtInfId",    "RefsMndtId",  "RefsEndToEndId",   "PrtryCd",
        "PrtryIssr",   "PrvtId",      "PrtryTp",          "Ustrd",
        "AddtlNtryInf"};
    return names[size_t(c)];
}

// The slot of a column name (exact spelling); throws std::out_of_range for a
// column the reader does not write.
inline MT940Col MT940ColumnOf(std::string_view name)
{
    for (size_t i = 0; i < kMT940Columns; ++i)
        if (name == MT940ColumnName(MT940Col(i)))
            return MT940Col(i);
    throw std::out_of_range("no MT940 column " + std::string(name));
}

class MT940Row
{
  public:
    MT940Row() = default;
    // By column name, for rows written out in full (tests, fixtures).
    MT940Row(std::initializer_list<std::pair<std::string_view, std::string_view>> columns)
    {
        for (const auto &[name, value] : columns)
            (*this)[MT940ColumnOf(name)] = value;
    }

    // The slot's text for writing; marks it set.
    std::string &operator[](MT940Col c)
    {
        set_[size_t(c)] = true;
        shares_[size_t(c)] = 0;
        return values_[size_t(c)];
    }
    std::string &operator[](std::string_view name) { return (*this)[MT940ColumnOf(name)]; }

    void Set(MT940Col c, std::string_view value) { (*this)[c].assign(value); }
    bool IsSet(MT940Col c) const { return set_[size_t(c)]; }
    // The value, "" when never set.
    const std::string &Text(MT940Col c) const
    {
        const uint8_t from = shares_[size_t(c)];
        return from ? values_[from - 1u] : values_[size_t(c)];
    }
    // Column c holds the same text as column from, kept once: a long text in
    // two columns costs its size once.
    void Share(MT940Col c, MT940Col from)
    {
        std::string().swap(values_[size_t(c)]); // its memory goes, not only its text
        set_[size_t(c)] = true;
        shares_[size_t(c)] = uint8_t(size_t(from) + 1);
    }

    // The value of a set column; throws std::out_of_range when it is not set.
    const std::string &at(std::string_view name) const
    {
        const MT940Col c = MT940ColumnOf(name);
        if (!IsSet(c))
            throw std::out_of_range("MT940 column not set: " + std::string(name));
        return Text(c);
    }
    size_t count(std::string_view name) const { return IsSet(MT940ColumnOf(name)) ? 1 : 0; }

    // Unsets every column; the texts keep their memory.
    void Clear()
    {
        for (size_t i = 0; i < kMT940Columns; ++i) {
            if (set_[i]) {
                set_[i] = false;
                shares_[i] = 0;
                values_[i].clear();
            }
        }
    }

    bool operator==(const MT940Row &other) const
    {
        for (size_t i = 0; i < kMT940Columns; ++i)
            if (set_[i] != other.set_[i] ||
                (set_[i] && Text(MT940Col(i)) != other.Text(MT940Col(i))))
                return false;
        return true;
    }

    friend std::ostream &operator<<(std::ostream &out, const MT940Row &row)
    {
        out << '{';
        const char *sep = "";
        for (size_t i = 0; i < kMT940Columns; ++i) {
            if (!row.set_[i])
                continue;
            out << sep << '"' << MT940ColumnName(MT940Col(i)) << "\": \"" << row.Text(MT940Col(i))
                << '"';
            sep = ", ";
        }
        return out << '}';
    }

  private:
    std::array<std::string, kMT940Columns> values_;
    std::array<bool, kMT940Columns> set_{};
    std::array<uint8_t, kMT940Columns> shares_{}; // 1 + the column shared, 0 for none
};

// The value of a column, "" when it was never set.
inline const std::string &MT940Field(const MT940Row &row, MT940Col c)
{
    return row.Text(c);
}
