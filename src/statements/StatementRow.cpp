/*
 * Bridges column names and slots, and compares and prints rows. Names pass through checked(),
 * which throws for an unknown one, so the indexing behind it needs no range test of its own.
 */
#include "statements/StatementRow.h"

#include <ostream>
#include <stdexcept>

#include "platform/numbers.h"

StatementRow::StatementRow(
    std::initializer_list<std::pair<std::string_view, std::string_view>> columns)
{
    for (const auto &[name, value] : columns)
        Set(checked(name), value);
}

StatementSchema::Col StatementRow::checked(std::string_view name)
{
    const Col c = StatementSchema::ColumnOf(name);
    if (c == Col::Count)
        throw std::out_of_range("no statement column " + std::string(name));
    return c;
}

const std::string &StatementRow::empty()
{
    // Text() hands out a reference for slots without text, so this string has to outlive the call.
    static const std::string none;
    return none;
}

const std::string &StatementRow::at(std::string_view name) const
{
    const Col c = checked(name);
    // A number slot passes this test and then yields "", because Text() only gives the text of
    // text slots.
    if (!IsSet(c))
        throw std::out_of_range("statement column not set: " + std::string(name));
    return Text(c);
}

bool StatementRow::operator==(const StatementRow &other) const
{
    for (size_t i = 0; i < cells_.size(); ++i) {
        const Cell &a = cells_[i], &b = other.cells_[i];
        // Only the field the state selects counts: Clear() and Unset() leave old contents behind
        // in the cell.
        if (a.state != b.state || (a.state == State::Text && a.text != b.text) ||
            (a.state == State::Number && a.number != b.number))
            return false;
    }
    return true;
}

std::ostream &operator<<(std::ostream &out, const StatementRow &row)
{
    out << '{';
    // Turns into ", " after the first printed column, so skipped columns leave no stray comma.
    const char *sep = "";
    for (size_t i = 0; i < row.cells_.size(); ++i) {
        const StatementRow::Cell &cell = row.cells_[i];
        if (cell.state == StatementRow::State::Unset)
            continue;
        out << sep << '"' << StatementSchema::kColumns[i].name << "\": ";
        if (cell.state == StatementRow::State::Text)
            out << '"' << cell.text << '"';
        else
            out << platform::NumberText(cell.number);
        sep = ", ";
    }
    return out << '}';
}
