/*
 * Replaces a letter followed by a combining mark with the single character for the pair, where the
 * table has one. ComposeMarks copies the text sequence by sequence and remembers the last
 * character and where it starts in the output, so that a mark can still rewrite it; ComposedOf
 * does the lookup. Whatever does not compose is copied unchanged.
 */
#include "writers/ComposeMarks.h"

#include "platform/encodings.h"
#include "writers/WriterText.h"

namespace writers {

namespace {

// Per combining mark: the letters it composes with and, in the same order,
// what each becomes.
struct MarkRow
{
    uint32_t mark;
    const char *letters;
    // Letter k belongs to composed[k], so both lists must keep the same length and order, 32 at
    // most. With mark 0x301, 'e' is at index 7 and gives 0xE9.
    uint32_t composed[32];
};

const MarkRow kMarks[] = {
    {0x300, "AEIOUaeiou", {0xC0, 0xC8, 0xCC, 0xD2, 0xD9, 0xE0, 0xE8, 0xEC, 0xF2, 0xF9}},
    {0x301, "AEIOUYaeiouyCcLlNnRrSsZz", {0xC1,  0xC9,  0xCD,  0xD3,  0xDA,  0xDD,  0xE1,  0xE9,
                                         0xED,  0xF3,  0xFA,  0xFD,  0x106, 0x107, 0x139, 0x13A,
                                         0x143, 0x144, 0x154, 0x155, 0x15A, 0x15B, 0x179, 0x17A}},
    {0x302, "AEIOUaeiouCcGgHhJjSsWwYy", {0xC2,  0xCA,  0xCE,  0xD4,  0xDB,  0xE2,  0xEA,  0xEE,
                                         0xF4,  0xFB,  0x108, 0x109, 0x11C, 0x11D, 0x124, 0x125,
                                         0x134, 0x135, 0x15C, 0x15D, 0x174, 0x175, 0x176, 0x177}},
    {0x303, "ANOanoIiUu", {0xC3, 0xD1, 0xD5, 0xE3, 0xF1, 0xF5, 0x128, 0x129, 0x168, 0x169}},
    {0x304, "AaEeIiOoUu", {0x100, 0x101, 0x112, 0x113, 0x12A, 0x12B, 0x14C, 0x14D, 0x16A, 0x16B}},
    {0x306, "AaGgUu", {0x102, 0x103, 0x11E, 0x11F, 0x16C, 0x16D}},
    {0x307, "CcEeGgIZz", {0x10A, 0x10B, 0x116, 0x117, 0x120, 0x121, 0x130, 0x17B, 0x17C}},
    {0x308,
     "AEIOUaeiouyY",
     {0xC4, 0xCB, 0xCF, 0xD6, 0xDC, 0xE4, 0xEB, 0xEF, 0xF6, 0xFC, 0xFF, 0x178}},
    {0x30A, "AaUu", {0xC5, 0xE5, 0x16E, 0x16F}},
    {0x30B, "OoUu", {0x150, 0x151, 0x170, 0x171}},
    {0x30C,
     "CcDdEeNnRrSsTtZz",
     {0x10C, 0x10D, 0x10E, 0x10F, 0x11A, 0x11B, 0x147, 0x148, 0x158, 0x159, 0x160, 0x161, 0x164,
      0x165, 0x17D, 0x17E}},
    {0x327,
     "CcGgKkLlNnRrSsTt",
     {0xC7, 0xE7, 0x122, 0x123, 0x136, 0x137, 0x13B, 0x13C, 0x145, 0x146, 0x156, 0x157, 0x15E,
      0x15F, 0x162, 0x163}},
    {0x328, "AaEeIiUu", {0x104, 0x105, 0x118, 0x119, 0x12E, 0x12F, 0x172, 0x173}},
};

} // namespace

uint32_t ComposedOf(uint32_t base, uint32_t mark)
{
    // The table's letters are all ASCII, so a character that is already composed takes no second
    // mark.
    if (base >= 0x80)
        return 0;
    for (const MarkRow &row : kMarks) {
        if (row.mark != mark)
            continue;
        for (size_t k = 0; row.letters[k]; ++k)
            if (uint32_t(static_cast<unsigned char>(row.letters[k])) == base)
                return row.composed[k];
        // Each mark has one row, so no later row can match.
        return 0;
    }
    return 0;
}

std::string ComposeMarks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // An offset into out, not text; it means something only while last is not 0.
    size_t lastStart = 0;
    uint32_t last = 0; // the character before, 0 where none composes
    for (size_t i = 0; i < text.size();) {
        const size_t len = UTF8SequenceLength(text, i);
        if (len == 0) {
            out += text[i++];
            // Keeps a mark after this byte from composing with a letter before it.
            last = 0;
            continue;
        }
        size_t at = i;
        const uint32_t cp = platform::DecodeUTF8At(text, at);
        if (IsCombiningMark(cp) && last) {
            if (const uint32_t composed = ComposedOf(last, cp)) {
                // Cuts off the letter and writes the composed character at the same offset, so
                // lastStart stays right. 'e' and 0x301 take three bytes in text and two in out.
                out.resize(lastStart);
                platform::AppendUTF8(out, composed);
                last = composed;
                i += len;
                continue;
            }
        }
        lastStart = out.size();
        out.append(text.substr(i, len));
        // A mark that did not compose becomes the last character itself, so a mark after it no
        // longer reaches the letter.
        last = cp;
        i += len;
    }
    return out;
}

} // namespace writers
