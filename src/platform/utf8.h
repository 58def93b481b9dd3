#pragma once
// Repair of byte texts that should be UTF-8: what the spreadsheet writers do
// with cell text before it goes into XML.
#include <string>
#include <string_view>

namespace platform {

// The bytes with every sequence that is not well-formed UTF-8 (RFC 3629)
// removed: a lone or invalid lead byte is dropped and the bytes behind it are
// looked at again. With modifiedNul, the pair C0 80 becomes one zero byte.
std::string RepairUTF8(std::string_view bytes, bool modifiedNul = false);

} // namespace platform
