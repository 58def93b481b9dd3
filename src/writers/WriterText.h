#pragma once
// The small text routines the statement writers share: escaping for XML and
// OFX, repetition and indentation, the MT940 dates, and the number and date
// forms the writers put on their lines. No state, any thread.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace writers {

// Text made safe for XML character data and attribute values: & " < > ' as
// entities, CR and LF as character references; characters XML 1.0 forbids
// (C0 controls but tab, U+FFFE, U+FFFF) dropped; bytes that are not UTF-8
// read as Windows-1252.
std::string escapeXMLdata(std::string_view text);
// "&", "<" and ">" as entities; everything else unchanged.
std::string escapeOFXdata(std::string_view text);
// The text count times in a row; empty for a count below 1.
std::string Repeat(std::string_view text, int64_t count);
// count tab characters.
std::string sTabs(int64_t count);
// Two blanks per level.
std::string sSpatie(int64_t level);
// "yyyy-mm-dd" to "yymmdd": characters 3-4, 6-7 and 9-10, as far as the text reaches.
std::string sGetMT940date(std::string_view date);
// The day before a date "yyyy-mm-dd" (a time of day after a blank is allowed
// and dropped); throws std::invalid_argument on a text that is not a date.
std::string sMinusOnedayDATA(std::string_view date);
// The day after a date "yyyy-mm-dd"; the text as it is when it is no date.
std::string DayAfter(std::string_view date);

// The date part of "yyyy-mm-dd" or "yyyy-mm-dd hh:mm[:ss]" when it is a day
// of the calendar; false otherwise.
bool ReadDate(std::string_view text, int &year, int &month, int &day);
// ReadDate's day as "yyyy-mm-dd"; throws std::invalid_argument otherwise.
std::string NormalDate(std::string_view text);

// Bytes that are not UTF-8 read as Windows-1252, so every result is UTF-8.
std::string RepairUTF8(std::string_view text);
// UTF-8 text with every control character (C0, DEL, C1) turned into a blank,
// so stored text cannot start a line of its own.
std::string BlankControls(std::string_view text);

// A stored text as an OFX file carries it: controls as blanks (so none can
// start a line or end an element), "&", "<" and ">" as entities, and encoded
// in Windows-1252 as the header declares, a character it lacks as "?".
std::string OFXText(std::string_view text);
// OFXText appended, in one pass over text that is UTF-8.
void AppendOFXText(std::string &out, std::string_view text);

// Cents as "-0.00" with the given decimal mark: -123 gives "-1.23".
std::string CentsText(int64_t cents, std::string_view decimal = ".");

// Appending forms for the writers' loops, which build each line in one buffer.
void AppendXMLEscaped(std::string &out, std::string_view text); // escapeXMLdata
void AppendCents(std::string &out, int64_t cents, std::string_view decimal = ".");
// AppendXMLEscaped, with a short way for a date "yyyy-mm-dd", the most common value.
inline void AppendXMLDate(std::string &out, std::string_view text)
{
    const auto digit = [&](size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    if (text.size() == 10 && text[4] == '-' && text[7] == '-' && digit(0) && digit(1) && digit(2) &&
        digit(3) && digit(5) && digit(6) && digit(8) && digit(9))
        out.append(text.data(), 10);
    else
        AppendXMLEscaped(out, text);
}
// The length of the UTF-8 sequence at text[i], or 0 when the bytes there are not one.
size_t UTF8SequenceLength(std::string_view text, size_t i);
// How many bytes text starts with that are printable ASCII (blank to "~").
size_t PrintablePrefix(std::string_view text);

// Per byte: true for a control (below a blank), a byte from 0x80 on, or one of Marks.
template <char... Marks>
inline constexpr std::array<bool, 256> kOddBytes = [] {
    std::array<bool, 256> t{};
    for (size_t c = 0; c < 256; ++c)
        t[c] = c < 0x20 || c >= 0x80;
    ((t[static_cast<unsigned char>(Marks)] = true), ...);
    return t;
}();

// The first position from from on whose byte kOddBytes<Marks...> marks; the
// size of text when there is none. The writers' text routines copy what lies
// before it whole.
template <char... Marks> size_t FindOddByte(std::string_view text, size_t from)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text.data());
    const size_t n = text.size();
    size_t i = from;
#if defined(__SSE2__)
    if (n - i >= 16) {
        // Sixteen bytes at a time, the last sixteen overlapping the ones
        // before: a signed compare with a blank finds the controls and the
        // bytes from 0x80 on together.
        const __m128i blank = _mm_set1_epi8(0x20);
        auto odd = [&](size_t at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + at));
            __m128i hit = _mm_cmplt_epi8(v, blank);
            ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(Marks)))), ...);
            return unsigned(_mm_movemask_epi8(hit));
        };
        for (; i + 16 <= n; i += 16)
            if (const unsigned mask = odd(i))
                return i + size_t(__builtin_ctz(mask));
        if (i == n)
            return n;
        const size_t last = n - 16;
        const unsigned mask = odd(last) >> (i - last);
        return mask ? i + size_t(__builtin_ctz(mask)) : n;
    }
#endif
    while (i < n && !kOddBytes<Marks...>[p[i]])
        ++i;
    return i;
}

// The decimal and grouping marks of the user's locale (LC_ALL, LC_NUMERIC,
// LANG), read once per call; "." and none for the C locale.
struct NumberMarks
{
    std::string decimal = ".";
    std::string group;
    static NumberMarks User();
};
// Cents as "-##,###,##0.00" with the given marks: 123456 gives "1.234,56" in nl_NL.
std::string GroupedAmount(int64_t cents, const NumberMarks &marks);
void AppendGroupedAmount(std::string &out, int64_t cents, const NumberMarks &marks);

} // namespace writers
