// Decomposed accents compose before a writer maps text to a narrower set:
// every precomposed character of Windows-1252, written as its letter and a
// combining mark, comes out of OFX as the one byte it is there, and out of
// the SWIFT set as its precomposed form does.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/encodings.h"
#include "writers/ComposeMarks.h"
#include "writers/SwiftText.h"
#include "writers/WriterText.h"

using namespace writers;

namespace {

struct Precomposed
{
    const char *decomposed; // the letter and its combining mark, UTF-8
    unsigned char cp1252;   // the character in Windows-1252
};

// Every letter of Windows-1252 that Unicode decomposes into a letter and a mark.
const Precomposed kWindows1252[] = {
    {"A\xCC\x80", 0xC0}, {"A\xCC\x81", 0xC1}, {"A\xCC\x82", 0xC2}, {"A\xCC\x83", 0xC3},
    {"A\xCC\x88", 0xC4}, {"A\xCC\x8A", 0xC5}, {"C\xCC\xA7", 0xC7}, {"E\xCC\x80", 0xC8},
    {"E\xCC\x81", 0xC9}, {"E\xCC\x82", 0xCA}, {"E\xCC\x88", 0xCB}, {"I\xCC\x80", 0xCC},
    {"I\xCC\x81", 0xCD}, {"I\xCC\x82", 0xCE}, {"I\xCC\x88", 0xCF}, {"N\xCC\x83", 0xD1},
    {"O\xCC\x80", 0xD2}, {"O\xCC\x81", 0xD3}, {"O\xCC\x82", 0xD4}, {"O\xCC\x83", 0xD5},
    {"O\xCC\x88", 0xD6}, {"U\xCC\x80", 0xD9}, {"U\xCC\x81", 0xDA}, {"U\xCC\x82", 0xDB},
    {"U\xCC\x88", 0xDC}, {"Y\xCC\x81", 0xDD}, {"a\xCC\x80", 0xE0}, {"a\xCC\x81", 0xE1},
    {"a\xCC\x82", 0xE2}, {"a\xCC\x83", 0xE3}, {"a\xCC\x88", 0xE4}, {"a\xCC\x8A", 0xE5},
    {"c\xCC\xA7", 0xE7}, {"e\xCC\x80", 0xE8}, {"e\xCC\x81", 0xE9}, {"e\xCC\x82", 0xEA},
    {"e\xCC\x88", 0xEB}, {"i\xCC\x80", 0xEC}, {"i\xCC\x81", 0xED}, {"i\xCC\x82", 0xEE},
    {"i\xCC\x88", 0xEF}, {"n\xCC\x83", 0xF1}, {"o\xCC\x80", 0xF2}, {"o\xCC\x81", 0xF3},
    {"o\xCC\x82", 0xF4}, {"o\xCC\x83", 0xF5}, {"o\xCC\x88", 0xF6}, {"u\xCC\x80", 0xF9},
    {"u\xCC\x81", 0xFA}, {"u\xCC\x82", 0xFB}, {"u\xCC\x88", 0xFC}, {"y\xCC\x81", 0xFD},
    {"y\xCC\x88", 0xFF}, {"S\xCC\x8C", 0x8A}, {"s\xCC\x8C", 0x9A}, {"Z\xCC\x8C", 0x8E},
    {"z\xCC\x8C", 0x9E}, {"Y\xCC\x88", 0x9F},
};

TEST(ComposeMarks, EveryPrecomposedWindows1252LetterComposes)
{
    for (const Precomposed &p : kWindows1252) {
        SCOPED_TRACE(p.decomposed);
        const std::string composed =
            platform::Windows1252ToUTF8(std::string(1, static_cast<char>(p.cp1252)));
        EXPECT_EQ(ComposeMarks(p.decomposed), composed);
        EXPECT_EQ(ComposeMarks(std::string("Zo") + p.decomposed + "!"), "Zo" + composed + "!");
        // OFX: the one byte, by the full way and the fast one alike.
        const std::string text = std::string("Zo") + p.decomposed + " & co";
        const std::string expected =
            "Zo" + std::string(1, static_cast<char>(p.cp1252)) + " &amp; co";
        EXPECT_EQ(OFXText(text), expected);
        std::string fast = "<NAME>";
        AppendOFXText(fast, text);
        EXPECT_EQ(fast, "<NAME>" + expected);
        // MT940: as the precomposed letter maps.
        EXPECT_EQ(SwiftText(text), SwiftText("Zo" + composed + " & co"));
    }
}

TEST(ComposeMarks, WhatDoesNotComposeStaysAsItWas)
{
    const struct
    {
        const char *in, *out;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        // A mark with no letter before it, or after a letter it makes nothing with.
        {"\xCC\x88", "\xCC\x88"},
        {" \xCC\x88", " \xCC\x88"},
        {"b\xCC\x81", "b\xCC\x81"},
        // A second mark after a composed letter stays a mark.
        {"e\xCC\x81\xCC\x88", "\xC3\xA9\xCC\x88"},
        // Already composed, and Latin Extended-A.
        {"\xC3\xAB", "\xC3\xAB"},
        {"c\xCC\x8C", "\xC4\x8D"},
        {"Zoe\xCC\x88", "Zo\xC3\xAB"},
        // Bytes that are not UTF-8 are kept, and nothing composes with them.
        {"\xE9\xCC\x81", "\xE9\xCC\x81"},
        {"e\xFF\xCC\x81", "e\xFF\xCC\x81"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ComposeMarks(c.in), c.out) << c.in;
}

// The fast OFX path equals the full one for every mark after every letter.
TEST(ComposeMarks, FastOfxPathOverEveryLetterAndMark)
{
    for (uint32_t base = 0x20; base < 0x180; ++base) {
        for (uint32_t mark = 0x300; mark <= 0x36F; ++mark) {
            std::string text = "x";
            platform::AppendUTF8(text, base);
            platform::AppendUTF8(text, mark);
            text += "yz";
            std::string fast;
            AppendOFXText(fast, text);
            ASSERT_EQ(fast, OFXText(text)) << base << " " << mark;
        }
    }
    EXPECT_EQ(OFXText("Zoe\xCC\x88"), "Zo\xEB");
}

} // namespace
