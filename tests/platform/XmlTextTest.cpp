// The one filter of the workbooks' and the package's cell texts.
#include <gtest/gtest.h>

#include <string>

#include "platform/encodings.h"
#include "platform/xlsx.h"

namespace {

bool xmlCharacter(uint32_t cp)
{
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
}

TEST(XmlText, EveryCodePointIsKeptOrDroppedAsXmlAllows)
{
    for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        std::string ch;
        platform::AppendUTF8(ch, cp);
        ASSERT_EQ(platform::XmlText("ab" + ch + "c"), "ab" + (xmlCharacter(cp) ? ch : "") + "c")
            << cp;
    }
}

TEST(XmlText, BytesThatAreNotUTF8Go)
{
    for (int b = 0x80; b <= 0xFF; ++b)
        EXPECT_EQ(platform::XmlText("a" + std::string(1, char(b)) + "b"), "ab") << b;
    // Surrogates, overlong forms, a cut sequence; and a control between bytes
    // that would make U+FFFF once the control is gone.
    EXPECT_EQ(platform::XmlText("\xED\xA0\x80x\xC0\x80y\xE2\x82"), "xy");
    EXPECT_EQ(platform::XmlText("\xEF\x01\xBF\xBFq"), "q");
    EXPECT_EQ(platform::XmlText(std::string("v\0w", 3)), "vw");
    EXPECT_EQ(platform::XmlText(""), "");
}

} // namespace
