#pragma once
// One row of a statement table as a reader fills it: a fixed slot per column
// of StatementSchema, each unset, a text or a number. An unset column goes
// into the database as NULL. Clearing keeps the texts' memory, so one row
// reused for every entry of a file allocates nothing once its slots have grown.
//
//   StatementRow row;
//   row.Set(Col::StmtIBAN, iban);
//   row[Col::Ustrd] += more;     // a slot is a text to build in place
//   inserter.Insert(row);
//   row.Clear();                 // the next entry starts from NULLs
#include <array>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

#include "statements/StatementSchema.h"

class StatementRow
{
  public:
    using Col = StatementSchema::Col;
    enum class State : uint8_t { Unset, Text, Number };

    StatementRow() = default;
    // By column name (exact spelling), for rows written out in full (tests,
    // fixtures); throws std::out_of_range for a name that is no column.
    StatementRow(std::initializer_list<std::pair<std::string_view, std::string_view>> columns);

    // The slot's text for writing; marks it set as text (a number it held is gone).
    std::string &operator[](Col c)
    {
        Cell &cell = cells_[size_t(c)];
        if (cell.state != State::Text) {
            cell.text.clear();
            cell.state = State::Text;
        }
        return cell.text;
    }
    std::string &operator[](std::string_view name) { return (*this)[checked(name)]; }
    void Set(Col c, std::string_view text) { (*this)[c].assign(text); }
    void SetNumber(Col c, double value)
    {
        cells_[size_t(c)].number = value;
        cells_[size_t(c)].state = State::Number;
    }
    void Unset(Col c) { cells_[size_t(c)].state = State::Unset; }

    State StateOf(Col c) const { return cells_[size_t(c)].state; }
    bool IsSet(Col c) const { return StateOf(c) != State::Unset; }
    // The text of a text slot, "" otherwise.
    const std::string &Text(Col c) const
    {
        const Cell &cell = cells_[size_t(c)];
        return cell.state == State::Text ? cell.text : empty();
    }
    double Number(Col c) const { return cells_[size_t(c)].number; }

    // The text of a set column by name; throws std::out_of_range when it is
    // no column or not set (tests).
    const std::string &at(std::string_view name) const;
    size_t count(std::string_view name) const { return IsSet(checked(name)) ? 1 : 0; }

    // Unsets every column; the texts keep their memory.
    void Clear()
    {
        for (Cell &cell : cells_)
            cell.state = State::Unset;
    }

    bool operator==(const StatementRow &other) const;
    friend std::ostream &operator<<(std::ostream &out, const StatementRow &row);

  private:
    struct Cell
    {
        std::string text;
        double number = 0;
        State state = State::Unset;
    };
    static Col checked(std::string_view name);
    static const std::string &empty();
    std::array<Cell, StatementSchema::kColumnCount> cells_;
};
