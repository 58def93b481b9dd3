#pragma once
// Rows and values packed into a batch of bytes, for handing them from the
// thread that parses a file to the one that inserts: a row costs about the
// bytes of its texts, and is read back in place, without a copy.
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "statements/StatementRow.h"

namespace readers {

namespace batch {

using Col = StatementSchema::Col;
using State = StatementRow::State;

template <class T> inline void put(std::string &to, T value)
{
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    to.append(bytes, sizeof value);
}

inline void putText(std::string &to, std::string_view text)
{
    put(to, uint32_t(text.size()));
    to.append(text);
}

// A packed row begins with the columns whose texts repeat the entry row
// packed before it in the same batch, as a ColumnSet: those texts are not
// packed again, and the row's other cells follow.
using StatementSchema::ColumnBit;
using StatementSchema::ColumnSet;

// Where the texts of the last entry row packed into a batch lie in it, so
// that the next row names a text it repeats in its set instead of packing it
// (most of a row: the message's and statement's columns). Forget all when a new batch begins.
class RepeatedTexts
{
  public:
    void ForgetAll() { known_.fill(false); }
    bool Repeats(const std::string &batch, size_t i, std::string_view text) const
    {
        return known_[i] && size_[i] == text.size() &&
               std::memcmp(batch.data() + at_[i], text.data(), text.size()) == 0;
    }
    void Note(size_t i, size_t at, size_t size)
    {
        known_[i] = true;
        at_[i] = at;
        size_[i] = size;
    }
    void Forget(size_t i) { known_[i] = false; }

  private:
    std::array<bool, StatementSchema::kColumnCount> known_{};
    std::array<size_t, StatementSchema::kColumnCount> at_{}, size_{};
};

// The number SQLite stores for a text in a column of REAL or INTEGER
// affinity, for the forms amounts and counts take: an optional minus, one to
// fifteen digits and maybe a point with one or two more. Bound as that
// number, the row is stored as it would be from its text, and SQLite does
// not read the text. nullopt for any other text, which goes as it stands.
std::optional<double> StoredNumber(std::string_view text);

// Whether SQLite reads a text in the column as a number.
inline constexpr std::array<bool, StatementSchema::kColumnCount> kNumberColumns = [] {
    std::array<bool, StatementSchema::kColumnCount> numeric{};
    for (size_t i = 0; i < numeric.size(); ++i)
        numeric[i] = StatementSchema::kColumns[i].type != "TEXT";
    return numeric;
}();

// Appends a row (StatementRow, or any row that answers StateOf, Text and
// Number as it does); with last, a text the row before repeats goes in the
// row's set of repeats, and last learns this row's texts. A text in a number column that
// StoredNumber reads goes as its number.
template <class Row> void putCells(std::string &to, const Row &row, RepeatedTexts *last)
{
    // Measured first and written in place: one growth of the batch a row.
    std::array<uint8_t, StatementSchema::kColumnCount> set;
    std::array<bool, StatementSchema::kColumnCount> isText;
    std::array<double, StatementSchema::kColumnCount> number;
    ColumnSet repeats = 0;
    size_t count = 0, need = sizeof repeats + 1;
    for (size_t i = 0; i < StatementSchema::kColumnCount; ++i) {
        const Col c = Col(i);
        const State state = row.StateOf(c);
        if (state == State::Unset) {
            if (last)
                last->Forget(i);
            continue;
        }
        std::optional<double> read;
        if (state == State::Number)
            read = row.Number(c);
        else if (kNumberColumns[i])
            read = StoredNumber(row.Text(c));
        if (read) {
            isText[i] = false;
            number[i] = *read;
            need += 2 + sizeof(double);
            set[count++] = uint8_t(i);
            continue;
        }
        const std::string_view text = row.Text(c);
        if (last && last->Repeats(to, i, text)) {
            repeats |= ColumnBit(c);
            continue;
        }
        isText[i] = true;
        need += 2 + sizeof(uint32_t) + text.size();
        set[count++] = uint8_t(i);
    }
    const size_t from = to.size();
    to.resize(from + need);
    char *const base = to.data();
    char *at = base + from;
    const auto write = [&at](const void *bytes, size_t n) {
        if (n)
            std::memcpy(at, bytes, n);
        at += n;
    };
    write(&repeats, sizeof repeats);
    for (size_t k = 0; k < count; ++k) {
        const size_t i = set[k];
        *at++ = char(uint8_t(i));
        if (isText[i]) {
            *at++ = char(uint8_t(State::Text));
            const std::string_view text = row.Text(Col(i));
            const auto size = uint32_t(text.size());
            write(&size, sizeof size);
            if (last)
                last->Note(i, size_t(at - base), text.size());
            write(text.data(), text.size());
        } else {
            *at++ = char(uint8_t(State::Number));
            if (last)
                last->Forget(i);
            write(&number[i], sizeof number[i]);
        }
    }
    *at = char(uint8_t(0xFF));
}

inline void putRow(std::string &to, const StatementRow &row, RepeatedTexts *last = nullptr)
{
    putCells(to, row, last);
}

class BatchReading
{
  public:
    explicit BatchReading(std::string_view bytes) : bytes_(bytes) {}
    bool More() const { return at_ < bytes_.size(); }
    template <class T> T get()
    {
        T value;
        std::memcpy(&value, bytes_.data() + at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    std::string_view text()
    {
        const uint32_t n = get<uint32_t>();
        std::string_view t = bytes_.substr(at_, n);
        at_ += n;
        return t;
    }
    // A packed row handed to RowInserter as it is read: its cells are read
    // once, in place, and bound as they come.
    class Cells
    {
      public:
        static constexpr bool kGivesCells = true;
        // Calls give(column, state, text, number) for each cell the row
        // packs, and answers the columns it repeats from the row before.
        template <class Give> ColumnSet ForEach(Give &&give) const
        {
            const auto repeats = in_->get<ColumnSet>();
            if (repeats >> StatementSchema::kColumnCount)
                throw std::runtime_error("unknown column in a batch");
            for (uint8_t i = in_->get<uint8_t>(); i != 0xFF; i = in_->get<uint8_t>()) {
                if (i >= StatementSchema::kColumnCount)
                    throw std::runtime_error("unknown column in a batch");
                const auto packed = State(in_->get<uint8_t>());
                if (packed == State::Text)
                    give(Col(i), State::Text, in_->text(), 0.0);
                else
                    give(Col(i), packed, std::string_view(), in_->get<double>());
            }
            return repeats;
        }

      private:
        friend class BatchReading;
        explicit Cells(BatchReading *in) : in_(in) {}
        BatchReading *in_;
    };
    // The next packed row, to be inserted before anything else is read.
    Cells cells() { return Cells(this); }

  private:
    std::string_view bytes_;
    size_t at_ = 0;
};

} // namespace batch
} // namespace readers
