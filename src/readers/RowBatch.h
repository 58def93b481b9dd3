#pragma once
// Rows and values packed into a batch of bytes, for handing them from the
// thread that parses a file to the one that inserts: a row costs about the
// bytes of its texts, and is read back in place, without a copy.
#include <array>
#include <cstdint>
#include <cstring>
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

inline void putRow(std::string &to, const StatementRow &row)
{
    for (size_t i = 0; i < StatementSchema::kColumnCount; ++i) {
        const Col c = Col(i);
        const State state = row.StateOf(c);
        if (state == State::Unset)
            continue;
        put(to, uint8_t(i));
        put(to, uint8_t(state));
        if (state == State::Text)
            putText(to, row.Text(c));
        else
            put(to, row.Number(c));
    }
    put(to, uint8_t(0xFF));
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
    // A packed row, read in place: its texts stay in the batch.
    class Row
    {
      public:
        State StateOf(Col c) const { return state_[size_t(c)]; }
        bool IsSet(Col c) const { return StateOf(c) != State::Unset; }
        std::string_view Text(Col c) const { return text_[size_t(c)]; }
        double Number(Col c) const { return number_[size_t(c)]; }

      private:
        friend class BatchReading;
        std::array<State, StatementSchema::kColumnCount> state_{};
        std::array<std::string_view, StatementSchema::kColumnCount> text_;
        std::array<double, StatementSchema::kColumnCount> number_{};
    };
    void row(Row &row)
    {
        row.state_.fill(State::Unset);
        for (uint8_t i = get<uint8_t>(); i != 0xFF; i = get<uint8_t>()) {
            row.state_[i] = State(get<uint8_t>());
            if (row.state_[i] == State::Text)
                row.text_[i] = text();
            else
                row.number_[i] = get<double>();
        }
    }

  private:
    std::string_view bytes_;
    size_t at_ = 0;
};

} // namespace batch
} // namespace readers
