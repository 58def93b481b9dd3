// The platform values the chart relies on: conversions of chart values, the
// number test of the loaders, JSON texts and pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ChartValue.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "platform/picture.h"

using platform::ChartValue;
using platform::Date;

namespace {

// Numbers become dates as seconds from the start of 1904, rounded down: -7 falls seven seconds
// before midnight, and -1.2345 gives 23:59:58, not 23:59:59. Text is read separately for each
// target, so "2021-03-01" is the number 2021 and also a full date. Booleans and colours have no
// date.
TEST(PlatformChartValue, ConversionsByKind)
{
    struct Case
    {
        const char *name;
        ChartValue v;
        ChartValue::Kind kind;
        double number;
        const char *text;
        const char *date; // SQL date-time, or null for none
    } cases[] = {
        {"null", ChartValue(), ChartValue::Kind::Null, 0, "", nullptr},
        {"int32", ChartValue(int32_t(-7)), ChartValue::Kind::Int32, -7, "-7",
         "1903-12-31 23:59:53"},
        {"int64", ChartValue(int64_t(1) << 40), ChartValue::Kind::Int64, 1099511627776.0,
         "1099511627776", "36746-02-19 00:36:16"},
        {"two days", ChartValue(int64_t(172800)), ChartValue::Kind::Int64, 172800, "172800",
         "1904-01-03 00:00:00"},
        {"single", ChartValue(0.1f), ChartValue::Kind::Single, double(0.1f), "0.1",
         "1904-01-01 00:00:00"},
        {"double", ChartValue(2.5), ChartValue::Kind::Double, 2.5, "2.5", "1904-01-01 00:00:02"},
        {"currency", ChartValue::Currency(-12345), ChartValue::Kind::Currency, -1.2345, "-1.2345",
         "1903-12-31 23:59:58"},
        {"date", ChartValue(Date(1904, 1, 2)), ChartValue::Kind::Date, 86400, "1904-01-02 00:00:00",
         "1904-01-02 00:00:00"},
        {"number text", ChartValue(" 12.5kg"), ChartValue::Kind::Text, 12.5, " 12.5kg", nullptr},
        {"date text", ChartValue("2021-03-01"), ChartValue::Kind::Text, 2021, "2021-03-01",
         "2021-03-01 00:00:00"},
        {"date-time text", ChartValue("2021-03-01 10:11:12"), ChartValue::Kind::Text, 2021,
         "2021-03-01 10:11:12", "2021-03-01 10:11:12"},
        {"true", ChartValue(true), ChartValue::Kind::Boolean, 1, "True", nullptr},
        {"false", ChartValue(false), ChartValue::Kind::Boolean, 0, "False", nullptr},
        {"colour", ChartValue::Color(0x3366CC), ChartValue::Kind::Color, double(0x3366CC),
         "&h003366CC", nullptr},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(k.v.GetKind(), k.kind) << k.name;
        // Exact comparison is intended. The single 0.1 is compared with its own widened value,
        // while its text stays the short "0.1".
        EXPECT_EQ(k.v.ToDouble(), k.number) << k.name;
        EXPECT_EQ(k.v.ToText(), k.text) << k.name;
        auto d = k.v.ToDate();
        EXPECT_EQ(d.has_value(), k.date != nullptr) << k.name;
        // Both sides are tested so that a mismatch is reported by the line above instead of
        // reading an empty date or a null text.
        if (d && k.date) {
            EXPECT_EQ(d->SQLDateTime(), k.date) << k.name;
        }
    }
    const ChartValue list = ChartValue::List(std::vector<int32_t>{1, 2});
    EXPECT_EQ(list.GetKind(), ChartValue::Kind::List);
    ASSERT_TRUE(list.AsList());
    EXPECT_EQ(list.AsList()->element, ChartValue::Kind::Int32);
    // Lists and objects have no number, and asking for one throws. A list's text is merely empty,
    // so callers may ask for that freely.
    EXPECT_THROW(list.ToDouble(), platform::IllegalCastException);
    EXPECT_EQ(list.ToText(), "");
    EXPECT_THROW(ChartValue::Object(std::make_shared<int>(3)).ToDouble(),
                 platform::IllegalCastException);
    // Copies of a text share it and compare by content.
    ChartValue a("abc"), b = a;
    // Equal addresses prove that the copy shares the string; equal content alone would not.
    EXPECT_EQ(&a.AsText(), &b.AsText());
    EXPECT_EQ(a, ChartValue(std::string("abc")));
    EXPECT_NE(a, ChartValue("abd"));
    EXPECT_NE(ChartValue(1.0), ChartValue(int64_t(1))); // kinds differ
    // Keeps a single value small, as charts hold many of them.
    EXPECT_LE(sizeof(ChartValue), 24u);
}

TEST(PlatformChartValue, HugeNumbersSaturateAsDates)
{
    // Far beyond any calendar: the date saturates instead of overflowing.
    const double inf = std::numeric_limits<double>::infinity();
    // The middle value is 1e21 seconds; infinity must end in the same way as finite numbers.
    for (double v : {1e300, 1e15 * 1e6, inf}) {
        auto d = ChartValue(v).ToDate();
        ASSERT_TRUE(d) << v;
        // 1e14 seconds are about 3.17 million years, so the bound of 3,000,000 fits a limit of
        // that size, and negative values mirror it.
        EXPECT_GT(d->Year(), 3000000) << v;
        EXPECT_EQ(ChartValue(-v).ToDate()->Year() < -3000000, true) << v;
    }
    // NaN has a date as well, that of zero seconds, and not an empty result.
    auto nan = ChartValue(std::nan("")).ToDate();
    ASSERT_TRUE(nan);
    EXPECT_EQ(nan->SQLDateTime(), "1904-01-01 00:00:00");
    EXPECT_EQ(Date::FromTotalSeconds(1e15).SQLDateTime(),
              Date::FromTotalSeconds(1e14).SQLDateTime());
}

TEST(PlatformChartValue, NumericText)
{
    struct Case
    {
        const char *text;
        bool numeric;
    } cases[] = {{"12", true},   {" -1.5 ", true},   {"+3", true},    {"1.", true},
                 {".5", true},   {"1e3", true},      {"1E-2", true},  {"", false},
                 {"-", false},   {".", false},       {"1e", false},   {"1.2.3", false},
                 {"12a", false}, {"&h10", false},    {"1 2", false},  {"inf", false},
                 {"nan", false}, {"2021-03", false}, {"'2019", false}};
    for (const Case &k : cases)
        EXPECT_EQ(platform::IsNumericText(k.text), k.numeric) << k.text;
}

TEST(PlatformJson, TextFormsAndLookups)
{
    const auto j = platform::Json::Parse(
        R"({"n": 1e3, "f": -0.25, "big": 1e300, "s": "a\u00e9\"", "t": true, "z": null, "a": [1], "o": {}, "d": 1, "d": 2})");
    EXPECT_EQ(j.Find("n")->Text(), "1000");
    EXPECT_EQ(j.Find("f")->Text(), "-0.25");
    // Whole numbers of moderate size print without an exponent, as 1e3 does, but this one keeps
    // it.
    EXPECT_EQ(j.Find("big")->Text(), "1e+300");
    EXPECT_EQ(j.Find("s")->Text(), "a\u00e9\"");
    EXPECT_EQ(j.Find("t")->Text(), "true");
    EXPECT_EQ(j.Find("z")->Text(), "");
    EXPECT_TRUE(j.Find("z")->IsNull());
    EXPECT_EQ(j.Find("a")->Text(), "");
    EXPECT_EQ(j.Find("a")->Elements().size(), 1u);
    EXPECT_TRUE(j.Find("o")->IsObject());
    EXPECT_EQ(j.Find("d")->Text(), "2");
    EXPECT_FALSE(j.HasKey("missing"));
    EXPECT_FALSE(j.HasKey("N")); // keys are exact
    // Caught by hand because the offset and message are checked too; FAIL covers the case that
    // nothing is thrown.
    try {
        platform::Json::Parse("{\"a\": [1, }");
        FAIL();
    } catch (const platform::JsonException &e) {
        EXPECT_GT(e.Offset(), 0);
        EXPECT_NE(std::string(e.what()), "");
    }
}

TEST(PlatformPicture, TransparentWhenMadeAndCopiedDeeply)
{
    platform::Picture p(3, 2, 24);
    EXPECT_EQ(p.Depth(), 24);
    for (uint32_t px : p.Pixels())
        EXPECT_EQ(px, 0u);
    p.SetPixel(2, 1, 0xFF112233);
    p.SetPixel(5, 5, 0xFFFFFFFF); // outside: ignored
    EXPECT_EQ(p.Pixel(5, 5), 0u);
    auto copy = p.Clone();
    EXPECT_EQ(copy->Width(), 3);
    EXPECT_EQ(copy->Depth(), 24);
    EXPECT_EQ(copy->Pixel(2, 1), 0xFF112233u);
    // Changing the original after cloning shows that the copy has pixels of its own.
    p.SetPixel(2, 1, 0xFF000000);
    EXPECT_EQ(copy->Pixel(2, 1), 0xFF112233u);
    platform::Picture canvas(4, 4);
    canvas.SetPixel(0, 0, 0xFF0000FF);
    // Drawn at (1, 1), the copy's pixel (2, 1) lands on (3, 2), while (0, 0) lies outside it and
    // keeps its colour.
    canvas.DrawPicture(*copy, 1, 1);
    EXPECT_EQ(canvas.Pixel(3, 2), 0xFF112233u);
    EXPECT_EQ(canvas.Pixel(0, 0), 0xFF0000FFu);
    // A negative width counts as 0, which leaves a picture without pixels.
    platform::Picture empty(-1, 5);
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_TRUE(empty.Pixels().empty());
}

} // namespace
