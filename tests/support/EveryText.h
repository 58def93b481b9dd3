#pragma once
// Every text of a few characters: the whole input range of a fast path's
// check against the plain reading it stands for.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Calls check with every text of up to longest characters of alphabet,
// the empty one first.
template <class Check> void ForEveryText(std::string_view alphabet, size_t longest, Check check)
{
    std::string text;
    for (size_t length = 0; length <= longest; ++length) {
        std::vector<size_t> at(length, 0);
        for (;;) {
            text.assign(length, ' ');
            for (size_t k = 0; k < length; ++k)
                text[k] = alphabet[at[k]];
            check(text);
            size_t k = 0;
            while (k < length && ++at[k] == alphabet.size())
                at[k++] = 0;
            if (k == length)
                break;
        }
    }
}

} // namespace testsupport
