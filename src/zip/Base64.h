#pragma once
// Base64 of raw bytes, standard alphabet with "=" padding.
#include <optional>
#include <string>
#include <string_view>

namespace zip::Base64 {

// lineLength 0 writes one line; otherwise lines of that many characters
// separated by CR LF.
std::string Encode(std::string_view bytes, size_t lineLength = 0);
// Ignores line breaks and blanks; nullopt on any other character or bad padding.
std::optional<std::string> Decode(std::string_view text);

} // namespace zip::Base64
