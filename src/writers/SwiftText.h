#pragma once
// Text for the lines of an MT940 file in the SWIFT x character set: letters,
// digits, blank and / - ? : ( ) . , ' +. A letter with a mark becomes its
// letter, a few letters their spelling (ß "ss", æ "ae"), quotes an
// apostrophe, dashes a hyphen; invisible marks (soft hyphen, zero width,
// combining marks) go and every other character is a blank. So no stored
// text can bring a brace, a control or a character a reader cannot take.
#include <cstdint>
#include <string>
#include <string_view>

namespace writers {

// What one character becomes: empty, or one to four x characters.
std::string_view SwiftChar(uint32_t codePoint);
// Appends text mapped character by character; bytes that are not UTF-8 are
// read as Windows-1252 first, as everywhere else in the writers.
void AppendSwiftText(std::string &out, std::string_view text);
std::string SwiftText(std::string_view text);
// True for a byte of the x character set.
bool IsSwiftByte(unsigned char c);

} // namespace writers
