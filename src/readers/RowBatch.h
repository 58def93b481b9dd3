#pragma once
// Rows and values packed into a batch of bytes, for handing them from the
// thread that parses a file to the one that inserts: a row costs about the
// bytes of its texts, and is read back in place, without a copy.
#include <array>
#include <cstdint>
#include <cstring>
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

// The packed state of a cell that repeats the text of the entry row packed
// before it in the same batch: the text is not packed again.
inline constexpr uint8_t kRepeatedText = 3;

// Where the texts of the last entry row packed into a batch lie in it, so
// that the next row packs a text it repeats as a mark (most of a row: the
// message's and statement's columns). Forget all when a new batch begins.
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

// Appends a row (StatementRow, or any row that answers StateOf, Text and
// Number as it does); with last, a text the row before repeats goes as a
// mark, and last learns this row's texts.
template <class Row> void putCells(std::string &to, const Row &row, RepeatedTexts *last)
{
    // Measured first and written in place: one growth of the batch a row.
    std::array<bool, StatementSchema::kColumnCount> repeated{};
    size_t need = 1;
    for (size_t i = 0; i < StatementSchema::kColumnCount; ++i) {
        const Col c = Col(i);
        const State state = row.StateOf(c);
        if (state == State::Unset)
            continue;
        need += 2;
        if (state == State::Number) {
            need += sizeof(double);
            continue;
        }
        const std::string_view text = row.Text(c);
        repeated[i] = last && last->Repeats(to, i, text);
        if (!repeated[i])
            need += sizeof(uint32_t) + text.size();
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
    for (size_t i = 0; i < StatementSchema::kColumnCount; ++i) {
        const Col c = Col(i);
        const State state = row.StateOf(c);
        if (state == State::Unset) {
            if (last)
                last->Forget(i);
            continue;
        }
        *at++ = char(uint8_t(i));
        if (repeated[i]) {
            *at++ = char(kRepeatedText);
            continue;
        }
        *at++ = char(uint8_t(state));
        if (state == State::Text) {
            const std::string_view text = row.Text(c);
            const auto size = uint32_t(text.size());
            write(&size, sizeof size);
            if (last)
                last->Note(i, size_t(at - base), text.size());
            write(text.data(), text.size());
        } else {
            if (last)
                last->Forget(i);
            const double number = row.Number(c);
            write(&number, sizeof number);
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
        template <class Give> void ForEach(Give &&give) const
        {
            for (uint8_t i = in_->get<uint8_t>(); i != 0xFF; i = in_->get<uint8_t>()) {
                if (i >= StatementSchema::kColumnCount)
                    throw std::runtime_error("unknown column in a batch");
                const auto packed = in_->get<uint8_t>();
                if (packed == kRepeatedText)
                    give(Col(i), State::Text, std::string_view(), 0.0, true);
                else if (State(packed) == State::Text)
                    give(Col(i), State::Text, in_->text(), 0.0, false);
                else
                    give(Col(i), State(packed), std::string_view(), in_->get<double>(), false);
            }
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
