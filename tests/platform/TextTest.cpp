#include "platform/text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace platform;

TEST(Text, CaseInsensitiveEqualityCoversAccentedLetters)
{
    struct Case
    {
        const char *a, *b;
        bool equal;
    } cases[] = {
        {"CRDT", "crdt", true},   {"Überweisung", "überweisung", true},
        {"ÉCOLE", "école", true}, {"Straße", "STRASSE", false}, // simple folding only: ß is not SS
        {"abc", "abd", false},    {"", "", true},
        {"a", "", false},         {"ΣΟΦΙΑ", "σοφια", true},
        {"Ĳssel", "ĳssel", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EqualsCI(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

TEST(Text, InStrIsOneBasedCountsCharactersAndIgnoresCase)
{
    EXPECT_EQ(InStr("Naar klembord", "KLEM"), 6);
    EXPECT_EQ(InStr(0, "abcabc", "c"), 3); // start 0 counts as 1
    EXPECT_EQ(InStr(4, "abcabc", "c"), 6);
    EXPECT_EQ(InStr(7, "abcabc", "c"), 0);  // past the end
    EXPECT_EQ(InStr("abc", ""), 0);         // empty needle is never found
    EXPECT_EQ(InStr("€uro – Éé", "éé"), 8); // positions in characters, not bytes
    EXPECT_EQ(InStrCS(1, "aBc", "b"), 0);
    EXPECT_EQ(InStrCS(1, "aBc", "B"), 2);
}

TEST(Text, MidLeftRightCountCharacters)
{
    EXPECT_EQ(Mid("abcdef", 2, 3), "bcd");
    EXPECT_EQ(Mid("abcdef", 0, 2), "ab"); // start 0 counts as 1
    EXPECT_EQ(Mid("abcdef", 5), "ef");
    EXPECT_EQ(Mid("abcdef", 7, 2), "");
    EXPECT_EQ(Mid("abcdef", 5, 10), "ef");
    EXPECT_EQ(Mid("Jürgen", 2, 2), "ür");
    EXPECT_EQ(Left("Jürgen", 2), "Jü");
    EXPECT_EQ(Right("Jürgen", 5), "ürgen");
    EXPECT_EQ(Right("ab", 5), "ab");
    EXPECT_EQ(Left("ab", 0), "");
    EXPECT_EQ(Len("€ü"), 2);
    // The views point into the text itself.
    const std::string name = "Jürgen";
    EXPECT_EQ(MidView(name, 2, 2).data(), name.data() + 1);
    EXPECT_EQ(MidView(name, 2, 2), "ür");
    EXPECT_EQ(MidView(name, 9, 2), "");
    const std::string padded = " \tab c\t ";
    EXPECT_EQ(TrimView(padded).data(), padded.data() + 2);
    EXPECT_EQ(TrimView(padded), "ab c");
}

TEST(Text, ShownTextCutsALongValueAtACharacter)
{
    EXPECT_EQ(ShownText("NL01", 4), "NL01");
    EXPECT_EQ(ShownText("NL01X", 4), "NL01\u2026");
    EXPECT_EQ(ShownText("\u00fc\u00fc\u00fc", 3), "\u00fc\u00fc\u00fc"); // 6 bytes, 3 characters
    EXPECT_EQ(ShownText("\u00fc\u00fc\u00fc\u00fc", 3), "\u00fc\u00fc\u00fc\u2026");
    const std::string huge(64 << 20, '7');
    const std::string shown = ShownText(huge);
    EXPECT_EQ(Len(shown), 301);
    EXPECT_TRUE(EndsWith(shown, "\u2026"));
}

TEST(Text, FieldsKeepEmptyAndBlankPieces)
{
    EXPECT_EQ(CountFields("a||b| |", "|"), 5);
    EXPECT_EQ(NthField("a||b| |", "|", 2), "");
    EXPECT_EQ(NthField("a||b| |", "|", 3), "b");
    EXPECT_EQ(NthField("a||b| |", "|", 4), " ");
    EXPECT_EQ(NthField("a||b| |", "|", 5), "");
    EXPECT_EQ(NthField("a||b| |", "|", 6), "");
    EXPECT_EQ(NthField("a||b| |", "|", 0), "");
    EXPECT_EQ(CountFields("", "|"), 1);
    EXPECT_EQ(NthField("false||", "|", 1), "false");
    EXPECT_EQ(CountFields("false||", "|"), 3);
    EXPECT_EQ(NthField("x<>y<>z", "<>", 3), "z");
}

TEST(Text, TrimRemovesBlanksAndTabsOnly)
{
    EXPECT_EQ(Trim(" \tab c\t "), "ab c");
    EXPECT_EQ(Trim("\nab\r"), "\nab\r");
    EXPECT_EQ(LTrim("  a "), "a ");
    EXPECT_EQ(RTrim("  a "), "  a");
}

TEST(Text, ValReadsTheLeadingNumber)
{
    struct Case
    {
        const char *in;
        double out;
    } cases[] = {{"12.50", 12.5},    {"  -3", -3},   {"000000000012340", 12340},
                 {"1,5", 1},         {"abc", 0},     {"", 0},
                 {"+7.25EUR", 7.25}, {"1e3x", 1000}, {"1e", 1},
                 {".5", 0.5},        {"&hFF", 255},  {"-", 0}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(Val(c.in), c.out) << c.in;
}

// Number texts never follow the user's locale, even under a decimal-comma one.
TEST(Text, FormatUsesPointUnderDecimalCommaLocale)
{
    const char *old = std::setlocale(LC_ALL, nullptr);
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "nl_NL.UTF-8"))
        GTEST_SKIP() << "locale nl_NL.UTF-8 is not installed (scripts/setup generates it)";
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    struct Case
    {
        double v;
        const char *mask, *out;
    } cases[] = {
        {1234.5, "0.00", "1234.50"},
        {-12.3, "0.00", "12.30"}, // no sign in the mask: the absolute value
        {-12.3, "-0.00", "-12.30"},
        {12.3, "-0.00", "12.30"},
        {-0.001, "-0.00", "0.00"}, // rounds to zero: no sign
        {0, "-0.00", "0.00"},
        {1234.5, "000000000000000.00", "000000000001234.50"},
        {1234567.891, "-###,###,###,##0.00", "1,234,567.89"},
        {-1234567.891, "-###,###,###,##0.00", "-1,234,567.89"},
        {0.5, "-###,###,###,##0.00", "0.50"},
        {42, "-###,###,###,##0", "42"},
        {7, "00", "07"},
        {2.5, "0", "2"}, // round half to even on the binary value
        {3.14159, "#.##", "3.14"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Format(c.v, c.mask), c.out) << c.v << " with " << c.mask;
    EXPECT_EQ(NumberText(0.1), "0.1");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(Text, EncodingsKeepCharacters)
{
    EXPECT_TRUE(IsValidUTF8("Müller €"));
    EXPECT_FALSE(IsValidUTF8("M\xfcller"));
    EXPECT_FALSE(IsValidUTF8("\xe2\x82")); // cut off
    EXPECT_FALSE(IsValidUTF8("\xc0\xaf")); // overlong
    // Long ASCII runs are skipped in blocks: a bad or cut-off sequence is
    // still found wherever it stands after one.
    for (size_t at = 0; at < 20; ++at) {
        const std::string run(at, 'a');
        EXPECT_TRUE(IsValidUTF8(run + "\xc3\xa9" + run)) << at;
        EXPECT_FALSE(IsValidUTF8(run + "\xe9" + run)) << at;
        EXPECT_FALSE(IsValidUTF8(run + "\xe2\x82")) << at;
    }
    EXPECT_EQ(DecodeUTF8OrWindows1252("M\xfcller \x80"), "Müller €");
    EXPECT_EQ(DecodeUTF8OrWindows1252("Müller"), "Müller");
    EXPECT_EQ(UTF8ToWindows1252("Müller €"), "M\xfcller \x80");
    EXPECT_EQ(Uppercase("straße é"), "STRAßE É");
}

// ASCII is compared byte by byte and the rest by characters: wherever the
// first byte beyond ASCII stands, the answer is the one of the folded texts.
TEST(Text, AsciiAndCharacterComparisonsAgree)
{
    const char *texts[] = {"",
                           "a",
                           "A",
                           "ab",
                           "AB",
                           "abc",
                           "Ab\xc3\xa9",
                           "ab\xc3\x89",
                           "AB\xc3\xa9z",
                           "\xc3\xa9",
                           "\xc3\x89",
                           "\xc3\xa9"
                           "ab",
                           "\xc3\x89"
                           "AB",
                           "a\xe2\x84\xaa", // a and the Kelvin sign, which folds to k
                           "ak",
                           "AK",
                           "a\xe9",
                           "A\xe9",
                           "a\xe9x",
                           "k"};
    for (const char *a : texts) {
        for (const char *b : texts) {
            EXPECT_EQ(EqualsCI(a, b), FoldCase(a) == FoldCase(b)) << a << " vs " << b;
            const std::string head = Left(a, Len(b));
            EXPECT_EQ(StartsWithCI(a, b), FoldCase(head) == FoldCase(b)) << a << " starts " << b;
        }
    }
}

TEST(Text, CutsCountCharactersAfterAnAsciiRun)
{
    struct Case
    {
        const char *text;
        int64_t start, length;
        const char *mid;
    } cases[] = {
        {"abcdef", 3, -1, "cdef"},
        {"abc\xc3\xa9"
         "f",
         4, 1, "\xc3\xa9"},
        {"abc\xc3\xa9"
         "f",
         5, -1, "f"},
        {"\xc3\xa9"
         "bcdef",
         3, 2, "cd"},
        {"ab", 3, -1, ""},
        {"ab\xe9"
         "cd",
         4, 1, "c"}, // a stray byte is one character
        {"abc", 1, 0, ""},
        {"abc", -4, 2, "ab"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MidView(c.text, c.start, c.length), c.mid) << c.text << " " << c.start;
        EXPECT_EQ(Mid(c.text, c.start, c.length), c.mid) << c.text << " " << c.start;
    }
    for (size_t at = 0; at < 20; ++at) {
        EXPECT_TRUE(IsAscii(std::string(at, 'a')));
        EXPECT_FALSE(IsAscii(std::string(at, 'a') + "\xc3\xa9" + std::string(at, 'b'))) << at;
    }
}

// One table of the code page serves every reader and writer: the defined
// bytes go there and back, the five undefined ones are read as their C1
// control and are not written back as a byte the code page lacks.
TEST(Text, Windows1252TableRoundTrips)
{
    for (int byte = 0x80; byte < 0x100; ++byte) {
        const std::string one(1, char(byte));
        const std::string utf8 = Windows1252ToUTF8(one);
        const uint32_t cp = kWindows1252High[size_t(byte - 0x80)];
        size_t i = 0;
        EXPECT_EQ(DecodeUTF8At(utf8, i), cp) << byte;
        const bool undefined = byte < 0xA0 && cp == uint32_t(byte);
        EXPECT_EQ(UTF8ToWindows1252(utf8), undefined ? std::string("?") : one) << byte;
    }
    EXPECT_EQ(Windows1252ToUTF8("\x80\x81\x9f"), "\xe2\x82\xac\xc2\x81\xc5\xb8");
}
