#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/encodings.h"
#include "writers/WriterText.h"

using namespace writers;

namespace {

struct EscapeCase
{
    std::string in, xml, ofx;
};

TEST(WriterText, EscapersTable)
{
    const EscapeCase cases[] = {
        {"", "", ""},
        {"&amp;", "&amp;amp;", "&amp;amp;"},
        {"a<b>c", "a&lt;b&gt;c", "a&lt;b&gt;c"},
        {"\"q\" 'a'", "&quot;q&quot; &apos;a&apos;", "\"q\" 'a'"},
        {"x\r\ny", "x&#xD;&#xA;y", "x\r\ny"},
        {"a\x1A"
         "b\tc",
         "ab\tc",
         "a\x1A"
         "b\tc"},
        // Controls that XML 1.0 forbids go; DEL is allowed.
        {std::string("n\0u", 3) + "\x01\x0B\x0C\x1F\x7F", "nu\x7F",
         std::string("n\0u", 3) + "\x01\x0B\x0C\x1F\x7F"},
        {"Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xC3\xA9 \xE2\x82\xAC"},
        // Bytes that are not UTF-8 are read as Windows-1252: 0xE9 is "é", 0x80 "€".
        {"Caf\xE9 \x80", "Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xE9 \x80"},
        // U+FFFE and U+FFFF are not XML characters.
        {"a\xEF\xBF\xBE"
         "b\xEF\xBF\xBF"
         "c",
         "abc",
         "a\xEF\xBF\xBE"
         "b\xEF\xBF\xBF"
         "c"},
    };
    for (const EscapeCase &c : cases) {
        EXPECT_EQ(escapeXMLdata(c.in), c.xml) << c.in;
        EXPECT_EQ(escapeOFXdata(c.in), c.ofx) << c.in;
    }
}

TEST(WriterText, RepeatAndIndentation)
{
    const struct
    {
        std::string text;
        int64_t count;
        std::string out;
    } cases[] = {
        {"ab", 3, "ababab"}, {"ab", 1, "ab"},      {"ab", 0, ""},
        {"ab", -4, ""},      {"", 5, ""},          {"0", 7, "0000000"},
        {"é", 5, "ééééé"},   {"xyz", 2, "xyzxyz"}, {"0", 15 - 17, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Repeat(c.text, c.count), c.out) << c.text << " x" << c.count;
    EXPECT_EQ(Repeat("0", 1000).size(), 1000u);
    EXPECT_EQ(Repeat("abc", 1001), [] {
        std::string s;
        for (int i = 0; i < 1001; ++i)
            s += "abc";
        return s;
    }());
    EXPECT_EQ(sTabs(0), "");
    EXPECT_EQ(sTabs(3), "\t\t\t");
    EXPECT_EQ(sSpatie(0), "");
    EXPECT_EQ(sSpatie(1), "  ");
    EXPECT_EQ(sSpatie(6), std::string(12, ' '));
    EXPECT_EQ(sSpatie(-2), "");
}

TEST(WriterText, MT940Dates)
{
    EXPECT_EQ(sGetMT940date("2024-02-29"), "240229");
    EXPECT_EQ(sGetMT940date(""), "");
    EXPECT_EQ(sGetMT940date("2024-02"), "2402");
    EXPECT_EQ(sGetMT940date("abcdefghijkl"), "cdfgij");

    const struct
    {
        const char *in, *out;
    } days[] = {
        {"2024-03-01", "2024-02-29"},          {"2023-03-01", "2023-02-28"},
        {"2023-01-01", "2022-12-31"},          {"2000-03-01", "2000-02-29"},
        {"1900-03-01", "1900-02-28"},          {"2022-01-03", "2022-01-02"},
        {"2024-05-01 13:45:10", "2024-04-30"}, {"2024-05-01 13:45", "2024-04-30"},
        {"0001-01-01", "0000-12-31"},          {"9999-12-31", "9999-12-30"},
        {"1000-01-01", "0999-12-31"},
    };
    for (const auto &d : days)
        EXPECT_EQ(sMinusOnedayDATA(d.in), d.out) << d.in;
    for (const char *bad : {"", "2024-02-30", "2023-02-29", "2024-13-01", "2024-00-10", "24-01-01",
                            "2024/01/01", "2024-01-01x", "2024-01-01 25:00", "gisteren"})
        EXPECT_THROW(sMinusOnedayDATA(bad), std::invalid_argument) << bad;
    EXPECT_EQ(NormalDate("2024-05-01 13:45:10"), "2024-05-01");
}

TEST(WriterText, AmountsAndMarks)
{
    EXPECT_EQ(CentsText(0), "0.00");
    EXPECT_EQ(CentsText(5), "0.05");
    EXPECT_EQ(CentsText(-123456), "-1234.56");
    EXPECT_EQ(CentsText(1250, ","), "12,50");
    const NumberMarks dutch{",", "."};
    EXPECT_EQ(GroupedAmount(123456, dutch), "1.234,56");
    EXPECT_EQ(GroupedAmount(-123456789, dutch), "-1.234.567,89");
    EXPECT_EQ(GroupedAmount(99, dutch), "0,99");
    EXPECT_EQ(GroupedAmount(-100000, NumberMarks{}), "-1000.00");
    EXPECT_EQ(GroupedAmount(INT64_MIN, dutch), "-92.233.720.368.547.758,08");
    // A group mark of several bytes, as some locales have (a narrow no-break space).
    EXPECT_EQ(GroupedAmount(123456789, NumberMarks{",", "\xE2\x80\xAF"}), "1\xE2\x80\xAF"
                                                                          "234\xE2\x80\xAF"
                                                                          "567,89");

    const char *keep = std::getenv("LC_ALL");
    const std::string saved = keep ? keep : "";
    setenv("LC_ALL", "nl_NL.UTF-8", 1);
    const NumberMarks nl = NumberMarks::User();
    setenv("LC_ALL", "C", 1);
    const NumberMarks c = NumberMarks::User();
    if (keep)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(nl.decimal, ",");
    EXPECT_EQ(nl.group, ".");
    EXPECT_EQ(c.decimal, ".");
    EXPECT_EQ(c.group, "");
}

TEST(WriterText, ControlsBecomeBlanks)
{
    EXPECT_EQ(BlankControls("a\r\nb\tc\x1A"
                            "d\x7F"),
              "a  b c d ");
    EXPECT_EQ(BlankControls("x\xC2\x85y Caf\xC3\xA9"), "x y Caf\xC3\xA9");
    EXPECT_EQ(RepairUTF8("ok \xC3\xA9"), "ok \xC3\xA9");
    EXPECT_EQ(RepairUTF8("\xC3"), "\xC3\x83");
}

// The fast path for plain ASCII must find an odd byte wherever it sits in or
// after a word of eight.
TEST(WriterText, PrintablePrefixFindsOddBytesAnywhere)
{
    const std::string plain = "NL91ABNA0417164300 Huur";
    for (const std::string odd : {"\t", "\x1F", "\x7F", "\xC2\x85", "\xC3\xA9", "\xE9", "&"}) {
        for (size_t at = 0; at <= plain.size(); ++at) {
            const std::string text = plain.substr(0, at) + odd + plain.substr(at);
            EXPECT_EQ(PrintablePrefix(text), odd == "&" ? text.size() : at) << at;
        }
    }
    EXPECT_EQ(PrintablePrefix(plain), plain.size());
    EXPECT_EQ(PrintablePrefix("abcdefgh~\x7F"), 9u);
    EXPECT_EQ(PrintablePrefix("abcdefghijk\x80"), 11u);
}

// The escaping scans many bytes at a time: an odd byte or character must be
// found wherever it sits, and a text that is not UTF-8 anywhere is repaired whole.
TEST(WriterText, XMLEscapingFindsOddBytesAnywhere)
{
    const std::string plain = "NL91ABNA0417164300 Huur januari 2024 Amsterdam~";
    const struct
    {
        std::string odd, xml;
    } cases[] = {
        {"&", "&amp;"},
        {"\"", "&quot;"},
        {"'", "&apos;"},
        {"<", "&lt;"},
        {">", "&gt;"},
        {"\n", "&#xA;"},
        {"\r", "&#xD;"},
        {"\t", "\t"},
        {"\x1F", ""},
        {std::string(1, '\0'), ""},
        {"\x7F", "\x7F"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\xEF\xBF\xBF", ""},
        {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},
        {"\xE9", "\xC3\xA9"},
        {"\xC3", "\xC3\x83"},
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
    };
    for (const auto &c : cases) {
        for (size_t at = 0; at <= plain.size(); ++at) {
            const std::string text = plain.substr(0, at) + c.odd + plain.substr(at);
            std::string out = "x";
            AppendXMLEscaped(out, text);
            EXPECT_EQ(out, "x" + plain.substr(0, at) + c.xml + plain.substr(at)) << at;
        }
    }
}

// Dates take a short way; anything that only looks like one is escaped.
TEST(WriterText, XMLDatesAreEscapedLikeAnyText)
{
    for (const char *text : {"2024-03-05", "2024-03-0<", "2024-03-05 ", "2024\n03-05",
                             "2024-03-\x01", "2024-03-0\xE9", "", "20240305", "2024-03-05 12:00"}) {
        std::string date = "x", any = "x";
        AppendXMLDate(date, text);
        AppendXMLEscaped(any, text);
        EXPECT_EQ(date, any) << text;
    }
}

// What one character becomes in an OFX file, from the code page's table:
// markup as entities, controls as blanks, a character of Windows-1252 as its
// byte, any other as "?".
std::string ofxCharacter(uint32_t cp)
{
    if (cp == '&')
        return "&amp;";
    if (cp == '<')
        return "&lt;";
    if (cp == '>')
        return "&gt;";
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
        return " ";
    if (cp < 0x7F || (cp >= 0xA0 && cp <= 0xFF))
        return std::string(1, char(cp));
    for (int k = 0; k < 32; ++k)
        if (platform::kWindows1252High[size_t(k)] == cp)
            return std::string(1, char(0x80 + k));
    return "?";
}

// A counter-party name of Ł, č, Ċ, ļ, ľ became "A", CR, LF, "<" and ">"
// and forged a transaction: every character, and every byte that is not
// UTF-8, comes out as the code page and the markup allow.
TEST(WriterText, OFXTextOverEveryCodePoint)
{
    const std::string after = "cdefghijklmnopqrstu";
    for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        std::string ch;
        platform::AppendUTF8(ch, cp);
        const std::string text = "ab" + ch + after;
        std::string fast = ">";
        AppendOFXText(fast, text);
        ASSERT_EQ(fast, ">" + OFXText(text)) << cp;
        ASSERT_EQ(fast, ">ab" + ofxCharacter(cp) + after) << cp;
    }
    for (int b = 0x80; b <= 0xFF; ++b) {
        const std::string text = "ab" + std::string(1, char(b)) + after;
        std::string fast;
        AppendOFXText(fast, text);
        EXPECT_EQ(fast, OFXText(text)) << b;
        EXPECT_EQ(fast, "ab" + ofxCharacter(platform::kWindows1252High[size_t(b - 0x80)]) + after)
            << b;
    }
    EXPECT_EQ(OFXText("\xC5\x81\xC4\x8D\xC4\x8A\xC4\xBC\xC4\xBE \xC5\x92"), "????? \x8C");
}

} // namespace
