#include "readers/RowBatch.h"

namespace readers::batch {

std::optional<double> StoredNumber(std::string_view text)
{
    const char *at = text.data();
    const char *const end = at + text.size();
    const bool minus = at != end && *at == '-';
    at += minus;
    uint64_t digits = 0;
    const auto readDigits = [&] {
        const char *const from = at;
        // Past fifteen digits the sum may wrap: such a text is refused below.
        for (; at != end && unsigned(*at - '0') < 10; ++at)
            digits = digits * 10 + uint64_t(*at - '0');
        return size_t(at - from);
    };
    const size_t whole = readDigits();
    size_t decimals = 0;
    if (at != end) {
        if (*at != '.' || whole == 0)
            return std::nullopt;
        ++at;
        decimals = readDigits();
        if (at != end || decimals == 0 || decimals > 2)
            return std::nullopt;
    }
    // Fifteen digits stay below 2^53: the digits are a double exactly, and
    // one division by ten or a hundred gives what SQLite reads of the text.
    if (whole == 0 || whole + decimals > 15)
        return std::nullopt;
    double number = double(digits);
    if (decimals == 1)
        number /= 10.0;
    else if (decimals == 2)
        number /= 100.0;
    return minus ? -number : number;
}

} // namespace readers::batch
