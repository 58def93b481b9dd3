// The one mapping of stored text into the SWIFT x character set.
#include <gtest/gtest.h>

#include <string>

#include "platform/encodings.h"
#include "writers/SwiftText.h"
#include "writers/WriterText.h"

using writers::AppendSwiftText;
using writers::SwiftChar;

namespace {

std::string utf8(uint32_t cp)
{
    std::string s;
    platform::AppendUTF8(s, cp);
    return s;
}

// An empty text passes, which lets through characters that the mapping drops.
bool inXSet(std::string_view text)
{
    for (unsigned char c : text)
        if (!writers::IsSwiftByte(c))
            return false;
    return true;
}

// The plain form: the text repaired as every writer repairs it, then each
// character on its own.
std::string plainSwift(std::string_view text)
{
    const std::string valid = writers::RepairUTF8(text);
    std::string out;
    // The loop has no step of its own: DecodeUTF8At moves i past the character it reads. It needs
    // the repaired text, not the raw one.
    for (size_t i = 0; i < valid.size();)
        out.append(SwiftChar(platform::DecodeUTF8At(valid, i)));
    return out;
}

// Goes through all of Unicode to hold each mapping to at most four bytes of the x set, with the
// set's own characters mapping to themselves.
TEST(SwiftText, EveryCodePointBecomesXCharacters)
{
    const std::string x =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/-?:().,'+ ";
    for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        // Surrogates are not characters and have no valid UTF-8 form.
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        const std::string_view mapped = SwiftChar(cp);
        ASSERT_LE(mapped.size(), 4u) << cp;
        ASSERT_TRUE(inXSet(mapped)) << cp;
        // The limit comes first because char(cp) keeps only the low byte: U+0141 would turn into
        // 0x41 and pass for an "A".
        if (cp < 0x80 && x.find(char(cp)) != std::string::npos) {
            ASSERT_EQ(mapped, std::string(1, char(cp))) << cp;
        }
        // The run scan finds the character wherever it stands.
        const std::string text = utf8(cp);
        // The leading ">" shows that the text is appended and what was there stays. Two letters
        // before and fourteen after put the character inside a longer plain run.
        std::string out = ">";
        AppendSwiftText(out, "ab" + text + "cdefghijklmnop");
        ASSERT_EQ(out, ">ab" + std::string(mapped) + "cdefghijklmnop") << cp;
    }
}

TEST(SwiftText, BytesThatAreNotUTF8AreReadAsWindows1252)
{
    // Between two ASCII letters no single high byte can form valid UTF-8, so each takes the
    // Windows-1252 path. The table starts at 0x80: byte 0xE9 is entry 0x69.
    for (int b = 0x80; b <= 0xFF; ++b) {
        const std::string text = "x" + std::string(1, char(b)) + "y";
        EXPECT_EQ(writers::SwiftText(text), plainSwift(text)) << b;
        EXPECT_EQ(writers::SwiftText(text),
                  "x" + std::string(SwiftChar(platform::kWindows1252High[b - 0x80])) + "y")
            << b;
    }
    // Cut, overlong, surrogate and too large sequences, and valid text around them.
    for (const std::string &text :
         {std::string("\xE2\x82"), std::string("\xC0\x80"), std::string("\xED\xA0\x80"),
          std::string("\xF4\x90\x80\x80"), std::string("caf\xC3\xA9 \xE9 \xC3"),
          std::string("\xF0\x9D\x93\x99"
                      "an\xF0\x9F")}) {
        // The texts mix broken and valid parts, so the expected value comes from plainSwift, which
        // repairs first and maps afterwards.
        EXPECT_EQ(writers::SwiftText(text), plainSwift(text)) << text;
        EXPECT_TRUE(inXSet(writers::SwiftText(text))) << text;
    }
}

TEST(SwiftText, NearLettersAndBlanks)
{
    // Some literals are split because a hex escape takes in every hex digit that follows: "\x9F"
    // joined to "e" would read as one number. A character without a near form becomes one blank,
    // not one per byte: the last case has three such characters and two spaces, hence five blanks.
    const struct
    {
        std::string in, out;
    } cases[] = {
        {"Caf\xC3\xA9 \xC3\x80 la cr\xC3\xA8me", "Cafe A la creme"},
        {"Stra\xC3\x9F"
         "e",
         "Strasse"},
        {"\xC5\x81\xC3\xB3"
         "d\xC5\xBA \xC4\x8D\xC4\x8A\xC4\xBC\xC4\xBE",
         "Lodz cCll"},
        {"\xC3\x86r\xC3\xB8 \xC5\x92uvre \xC3\x9Eor", "AEro OEuvre THor"},
        {"Jan\xC2\xADsen", "Jansen"},  // soft hyphen
        {"e\xCC\x81t\xC3\xA9", "ete"}, // a combining accent goes
        {"a\xC2\xA0"
         "b\xE2\x80\x8B"
         "c",
         "a bc"}, // no-break space, zero width
        {"\xE2\x80\x9CJa\xE2\x80\x9D \"x\" `y\xC2\xB4", "'Ja' 'x' 'y'"},
        {"1\xE2\x80\x93"
         "2\xE2\x80\x94"
         "3\xE2\x88\x92"
         "4",
         "1-2-3-4"},
        {"\xE2\x82\xAC"
         "12",
         "EUR12"},
        {"\xEF\xAC\x81"
         "ets \xF0\x9D\x93\x99"
         "an \xEF\xBC\xA1",
         "fiets Jan A"},
        {"{4:-}*&@_=!;#%<>[]\\^|~$", " 4:-" + std::string(19, ' ')},
        {"a\r\nb\tc\x1A"
         "d\x7F"
         "e\xC2\x85"
         "f",
         "a  b c d e f"},
        {"\xCE\xA9 \xE4\xB8\xAD \xD0\x96", "     "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(writers::SwiftText(c.in), c.out) << c.in;
}

} // namespace
