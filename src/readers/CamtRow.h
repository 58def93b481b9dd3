#pragma once
// A Transactions row of the camt reader as it goes out: each column's state
// and text read in place from the row that holds it (a detail's own row, or
// the message's, statement's and entry's values that every row of them
// shows), so that no text is copied or moved for an insert.
#include <array>
#include <string>
#include <string_view>

#include "statements/StatementRow.h"

namespace readers {

class CamtRow
{
  public:
    using Col = StatementSchema::Col;
    using State = StatementRow::State;

    State StateOf(Col c) const { return cells_[size_t(c)].state; }
    bool IsSet(Col c) const { return StateOf(c) != State::Unset; }
    std::string_view Text(Col c) const { return cells_[size_t(c)].text; }
    double Number(Col c) const { return cells_[size_t(c)].number; }

    // Every column as the row has it.
    void TakeAll(const StatementRow &row);
    // Column c shows column from of the row: its text, its number, or nothing.
    void Take(Col c, const StatementRow &row, Col from);
    // Column c shows the text column of the row, or nothing where the row's
    // column is no text.
    void TakeText(Col c, const StatementRow &row) { TakeText(c, row, c); }
    void TakeText(Col c, const StatementRow &row, Col from);
    // Column c shows a text that outlives the row's use (an empty one is a
    // text too, never NULL).
    void SetText(Col c, std::string_view text)
    {
        cells_[size_t(c)] = {State::Text, text.data() ? text : std::string_view(""), 0};
    }
    void Unset(Col c) { cells_[size_t(c)] = {}; }

  private:
    struct Cell
    {
        State state = State::Unset;
        std::string_view text;
        double number = 0;
    };
    std::array<Cell, StatementSchema::kColumnCount> cells_;
};

namespace batch {
class RepeatedTexts;
}

// Appends the row packed as batch::putRow packs a StatementRow of the same
// columns, so that a batch reads it back the same way; with last, the texts
// the row before repeats go as marks.
void PutCamtRow(std::string &to, const CamtRow &row, batch::RepeatedTexts *last = nullptr);

} // namespace readers
