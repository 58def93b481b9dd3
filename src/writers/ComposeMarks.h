#pragma once
// Canonical composition (Unicode NFC) of the Latin letters with a combining
// mark: "e" followed by U+0308 becomes "ë". The OFX writer composes before
// it maps text to Windows-1252, so a decomposed accent maps as its
// precomposed form does (the SWIFT x set drops marks, which gives the same).
#include <cstdint>
#include <string>
#include <string_view>

namespace writers {

// The precomposed character of base followed by mark, 0 where Unicode has
// none in Latin-1 Supplement or Latin Extended-A.
uint32_t ComposedOf(uint32_t base, uint32_t mark);
// True for a code point from U+0300 to U+036F, the combining diacritical marks.
inline bool IsCombiningMark(uint32_t cp)
{
    return cp >= 0x300 && cp <= 0x36F;
}
// UTF-8 text with each mark composed into the basic Latin letter right
// before it where the two have a precomposed form;
// every other byte as it was, also bytes that are not UTF-8.
std::string ComposeMarks(std::string_view text);

} // namespace writers
