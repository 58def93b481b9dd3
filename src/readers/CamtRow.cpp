#include "readers/CamtRow.h"

#include <cstdint>
#include <cstring>

namespace readers {

void CamtRow::TakeAll(const StatementRow &row)
{
    for (size_t i = 0; i < cells_.size(); ++i)
        Take(Col(i), row, Col(i));
}

void CamtRow::Take(Col c, const StatementRow &row, Col from)
{
    Cell &cell = cells_[size_t(c)];
    cell.state = row.StateOf(from);
    cell.text = cell.state == State::Text ? std::string_view(row.Text(from)) : std::string_view();
    cell.number = cell.state == State::Number ? row.Number(from) : 0;
}

void CamtRow::TakeText(Col c, const StatementRow &row, Col from)
{
    if (row.StateOf(from) == State::Text)
        cells_[size_t(c)] = {State::Text, row.Text(from), 0};
    else
        cells_[size_t(c)] = {};
}

void PutCamtRow(std::string &to, const CamtRow &row)
{
    // The size first, then the bytes in place: one growth of the batch, not
    // one for every value.
    size_t bytes = 1;
    for (size_t i = 0; i < StatementSchema::kColumnCount; ++i) {
        const auto state = row.StateOf(StatementSchema::Col(i));
        if (state == CamtRow::State::Text)
            bytes += 2 + sizeof(uint32_t) + row.Text(StatementSchema::Col(i)).size();
        else if (state == CamtRow::State::Number)
            bytes += 2 + sizeof(double);
    }
    const size_t at = to.size();
    to.resize(at + bytes);
    char *p = to.data() + at;
    for (size_t i = 0; i < StatementSchema::kColumnCount; ++i) {
        const auto c = StatementSchema::Col(i);
        const auto state = row.StateOf(c);
        if (state == CamtRow::State::Unset)
            continue;
        *p++ = char(uint8_t(i));
        *p++ = char(uint8_t(state));
        if (state == CamtRow::State::Text) {
            const std::string_view text = row.Text(c);
            const uint32_t n = uint32_t(text.size());
            std::memcpy(p, &n, sizeof n);
            p += sizeof n;
            if (n)
                std::memcpy(p, text.data(), n);
            p += n;
        } else {
            const double number = row.Number(c);
            std::memcpy(p, &number, sizeof number);
            p += sizeof number;
        }
    }
    *p = char(uint8_t(0xFF));
}

} // namespace readers
