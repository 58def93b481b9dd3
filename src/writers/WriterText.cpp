/*
 * Turns stored text, dates and amounts into the characters that go on statement lines. Text passes
 * through one UTF-8 decoder, which the escaping and repair routines share: they try a quick pass
 * over the bytes and fall back to repairing the text when decoding fails. Dates are split and
 * checked by ReadDate, moved by whole days on the integers, and put together again by dateText.
 * Amounts stay integer cents until their digits are written, so no rounding comes in. The
 * appending forms add to the caller's buffer, and the text passed to them must not point into that
 * buffer, because it may move as it grows.
 */
#include "writers/WriterText.h"

#include <array>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <stdexcept>

#include "platform/text.h"
#include "writers/ComposeMarks.h"

namespace writers {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are not one.
size_t utf8Length(std::string_view s, size_t i, uint32_t &cp)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    size_t n;
    // 0xC0 and 0xC1 are left out because they could only begin an overlong form of an ASCII
    // character; lead bytes above 0xF4 would go past U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else
        return 0;
    // Must come before the loop, which reads up to s[i + n - 1]; a sequence cut off by the end of
    // the text counts as invalid.
    if (i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        // Each following byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
        // 0x20AC, the euro sign.
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Refuses code points written in more bytes than they need, such as E0 80 80, as well as
    // surrogates and values past U+10FFFF.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

bool isAscii(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The month must be 1 to 12, as it indexes the table without a check; callers bring it into range
// first.
int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Reads exactly n digits and stops at the end of the text. On false, value holds what was read so
// far: 2 for "2a".
bool digits(std::string_view s, size_t from, size_t n, int &value)
{
    value = 0;
    for (size_t k = from; k < from + n; ++k) {
        if (k >= s.size() || s[k] < '0' || s[k] > '9')
            return false;
        value = value * 10 + (s[k] - '0');
    }
    return true;
}

std::string dateText(int year, int month, int day)
{
    // Day arithmetic can leave the four-digit range: the day after 9999-12-31 has year 10000, and
    // the day before 0000-01-01 has year -1. The digit arithmetic below holds for 0 to 9999 only.
    if (year < 0 || year > 9999) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
        return buf;
    }
    const char text[10] = {char('0' + year / 1000),
                           char('0' + year / 100 % 10),
                           char('0' + year / 10 % 10),
                           char('0' + year % 10),
                           '-',
                           char('0' + month / 10),
                           char('0' + month % 10),
                           '-',
                           char('0' + day / 10),
                           char('0' + day % 10)};
    return std::string(text, sizeof text);
}

} // namespace

size_t UTF8SequenceLength(std::string_view text, size_t i)
{
    uint32_t cp;
    return utf8Length(text, i, cp);
}

std::string RepairUTF8(std::string_view text)
{
    if (isAscii(text) || platform::IsValidUTF8(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size();) {
        uint32_t cp;
        size_t n = utf8Length(text, i, cp);
        if (n) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            // Only one byte is converted before decoding is tried again, so a valid sequence right
            // after a bad byte survives. In E9 C3 A9 the E9 is read as Windows-1252 and C3 A9 is
            // copied as it stands.
            out += platform::Windows1252ToUTF8(text.substr(i, 1));
            ++i;
        }
    }
    return out;
}

namespace {

// Appends text escaped; false, with out partly appended, when text is not
// UTF-8. What needs no change is copied in runs as long as they come.
bool appendXMLValid(std::string &out, std::string_view text)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text.data());
    const size_t n = text.size();
    // start is the first byte not yet copied and i the scan position; the bytes between them are a
    // run waiting to be appended in one go.
    size_t start = 0, i = 0;
    while ((i = FindOddByte<'&', '"', '<', '>', '\''>(text, i)) < n) {
        const unsigned char c = p[i];
        if (c >= 0x80) {
            uint32_t cp;
            const size_t len = utf8Length(text, i, cp);
            if (!len)
                return false;
            // A valid character stays in the waiting run, so only i moves.
            i += len;
            // U+FFFE and U+FFFF are not XML characters.
            if (cp == 0xFFFE || cp == 0xFFFF) {
                // i is already past the character, so len is taken off again to end the run just
                // before it.
                out.append(text.data() + start, i - len - start);
                start = i;
            }
            continue;
        }
        // FindOddByte stops at a tab as at any control, but XML allows it, so it stays in the run.
        if (c == '\t') {
            ++i;
            continue;
        }
        out.append(text.data() + start, i - start);
        switch (c) {
        case '&':
            out.append("&amp;", 5);
            break;
        case '"':
            out.append("&quot;", 6);
            break;
        case '<':
            out.append("&lt;", 4);
            break;
        case '>':
            out.append("&gt;", 4);
            break;
        case '\'':
            out.append("&apos;", 6);
            break;
        // A parser turns a raw CR into LF, and a raw line break in an attribute into a blank;
        // character references keep both.
        case '\n':
            out.append("&#xA;", 5);
            break;
        case '\r':
            out.append("&#xD;", 5);
            break;
        default:
            break; // a control XML 1.0 does not allow, 0x1A among them
        }
        // The byte was replaced or dropped, so the next run starts after it.
        start = ++i;
    }
    out.append(text.data() + start, n - start);
    return true;
}

} // namespace

void AppendXMLEscaped(std::string &out, std::string_view text)
{
    // Checked as UTF-8 while it is escaped; text that is not is repaired first.
    const size_t mark = out.size();
    if (appendXMLValid(out, text))
        return;
    // Takes back what the failed pass appended, leaving the caller's earlier content. The second
    // pass's result is not looked at: it relies on RepairUTF8 returning UTF-8.
    out.resize(mark);
    appendXMLValid(out, RepairUTF8(text));
}

std::string escapeXMLdata(std::string_view input)
{
    std::string out;
    out.reserve(input.size() + input.size() / 8);
    AppendXMLEscaped(out, input);
    return out;
}

// Going byte by byte is enough for UTF-8, since the bytes of a multi-byte character are all 0x80
// or more and cannot match these three.
std::string escapeOFXdata(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

size_t PrintablePrefix(std::string_view text)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    const unsigned char *b = reinterpret_cast<const unsigned char *>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    // Eight bytes at a time: no high bit, none below a blank, no DEL.
    for (uint64_t w; i + 8 <= n; i += 8) {
        std::memcpy(&w, b + i, 8);
        const uint64_t del = w ^ (kOnes * 0x7F);
        // Bit 7 of a byte marks a hit. 0x1F - 0x20 wraps to 0xFF and sets it, while 0x41 - 0x20
        // gives 0x21 and does not; del is zero where the byte is 0x7F, and zero minus one sets it
        // too. A borrow can mark a neighbour wrongly, but only beside a real hit, so the decision
        // for the whole word holds.
        if (((w | ((w - kOnes * 0x20) & ~w) | ((del - kOnes) & ~del)) & kHigh) != 0)
            break;
    }
    // Finds the exact stop within the word that broke the loop, and handles a tail shorter than
    // eight bytes.
    while (i < n && b[i] >= 0x20 && b[i] < 0x7F)
        ++i;
    return i;
}

std::string OFXText(std::string_view text)
{
    // The order matters: repair comes first because the next steps read UTF-8, marks are composed
    // while they are still separate code points, and the encoding changes last because its result
    // is no longer UTF-8.
    return platform::UTF8ToWindows1252(
        escapeOFXdata(BlankControls(ComposeMarks(RepairUTF8(text)))));
}

void AppendOFXText(std::string &out, std::string_view text)
{
    const size_t mark = out.size();
    const unsigned char *b = reinterpret_cast<const unsigned char *>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        // DEL is named as a mark because FindOddByte by itself flags only bytes below a blank and
        // from 0x80 on.
        const size_t plain = FindOddByte<'\x7F', '&', '<', '>'>(text, i);
        out.append(text.data() + i, plain - i);
        i = plain;
        if (i == n)
            break;
        const unsigned char c = b[i];
        if (c < 0x80) {
            if (c == '&')
                out.append("&amp;", 5);
            else if (c == '<')
                out.append("&lt;", 4);
            else if (c == '>')
                out.append("&gt;", 4);
            else
                out += ' '; // a control
            ++i;
            continue;
        }
        uint32_t cp;
        const size_t len = utf8Length(text, i, cp);
        // Bytes that are not UTF-8, or a mark that may compose with the
        // letter before it, take the full way.
        if (!len || IsCombiningMark(cp)) {
            // The letter before a combining mark is already in out, so everything this call added
            // is dropped and the whole text is done again.
            out.resize(mark);
            out.append(OFXText(text));
            return;
        }
        if (cp < 0xA0)
            out += ' '; // a C1 control
        else if (cp <= 0xFF)
            out += char(cp); // Latin-1 is Windows-1252 from U+00A0 to U+00FF
        else
            out.append(platform::UTF8ToWindows1252(text.substr(i, len)));
        i += len;
    }
}

std::string BlankControls(std::string_view text)
{
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c < 0x20 || c == 0x7F)
            out[i] = ' ';
        else if (c == 0xC2 && i + 1 < out.size() &&
                 static_cast<unsigned char>(out[i + 1]) >= 0x80 &&
                 static_cast<unsigned char>(out[i + 1]) <= 0x9F) {
            // A C1 control: two bytes become one blank.
            out.replace(i, 2, " ");
        }
    }
    return out;
}

std::string Repeat(std::string_view text, int64_t count)
{
    if (count < 1)
        return {};
    if (count == 1)
        return std::string(text);
    const size_t unit = text.size();
    const size_t total = unit * size_t(count);
    std::string result(text);
    result.reserve(total);
    // Doubling keeps length a multiple of unit and no more than total. For five tabs it goes 1, 2,
    // 4, and the last append adds one. With an empty text total is 0, so the loop does not run.
    size_t length = unit;
    // Doubling: log2(count) + 1 appends, and the last one ends on a whole copy.
    while (length < (total + 1) / 2) {
        result.append(result);
        length *= 2;
    }
    result.append(result, 0, total - length);
    return result;
}

std::string sTabs(int64_t count)
{
    return Repeat("\t", count);
}

std::string sSpatie(int64_t level)
{
    return level > 0 ? Repeat(" ", level * 2) : std::string();
}

std::string sGetMT940date(std::string_view date)
{
    // In ASCII, bytes and characters coincide, so plain slices do; other text goes through Mid,
    // which counts from 1. "2024-03-09" gives "240309". Digits are not checked.
    if (date.size() == 10 && isAscii(date)) {
        std::string out;
        out.reserve(6);
        out.append(date.substr(2, 2)).append(date.substr(5, 2)).append(date.substr(8, 2));
        return out;
    }
    return platform::Mid(date, 3, 2) + platform::Mid(date, 6, 2) + platform::Mid(date, 9, 2);
}

// The outputs are filled in before the calendar check, so after false they may hold unusable
// values.
bool ReadDate(std::string_view text, int &year, int &month, int &day)
{
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return false;
    if (!digits(text, 0, 4, year) || !digits(text, 5, 2, month) || !digits(text, 8, 2, day))
        return false;
    // The month is tested first because daysInMonth indexes by it.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return false;
    if (text.size() == 10)
        return true;
    // An SQL date-time: a blank, then hh:mm or hh:mm:ss.
    int h, m, s;
    // The length is tested before text[13] is read; digits checks its own bounds. An hour of one
    // digit, as in "7:30", is refused.
    if (text[10] != ' ' || !digits(text, 11, 2, h) || text.size() < 16 || text[13] != ':' ||
        !digits(text, 14, 2, m) || h > 23 || m > 59)
        return false;
    if (text.size() == 16)
        return true;
    return text.size() == 19 && text[16] == ':' && digits(text, 17, 2, s) && s <= 59;
}

std::string NormalDate(std::string_view text)
{
    int y, m, d;
    if (!ReadDate(text, y, m, d))
        throw std::invalid_argument("not a date: \"" + std::string(text) + "\"");
    return dateText(y, m, d);
}

std::string sMinusOnedayDATA(std::string_view date)
{
    int y, m, d;
    if (!ReadDate(date, y, m, d))
        throw std::invalid_argument("not a date: \"" + std::string(date) + "\"");
    if (--d == 0) {
        if (--m == 0) {
            m = 12;
            --y;
        }
        // Month and year are settled first, so the length is that of the new month: 2024-03-01
        // goes to 2024-02-29.
        d = daysInMonth(y, m);
    }
    return dateText(y, m, d);
}

std::string DayAfter(std::string_view date)
{
    int y, m, d;
    if (!ReadDate(date, y, m, d))
        return std::string(date);
    // The day is compared with the old month's length before the month moves: 2023-02-28 becomes
    // day 29, more than 28, so 2023-03-01.
    if (++d > daysInMonth(y, m)) {
        d = 1;
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    return dateText(y, m, d);
}

void AppendCents(std::string &out, int64_t cents, std::string_view decimal)
{
    // Adding one before negating avoids overflow at the smallest int64_t, which has no positive
    // counterpart: -123 becomes 122, then 123.
    const uint64_t a = cents < 0 ? uint64_t(-(cents + 1)) + 1 : uint64_t(cents);
    if (cents < 0)
        out += '-';
    // The whole part is written backwards into the end of a buffer, then appended at once.
    char digits[24];
    char *end = digits + sizeof digits;
    char *p = end;
    uint64_t whole = a / 100;
    // Runs at least once, so amounts under one unit get a zero: 5 cents gives "0.05".
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole);
    out.append(p, size_t(end - p));
    out.append(decimal);
    const char fraction[2] = {char('0' + (a % 100) / 10), char('0' + a % 10)};
    out.append(fraction, 2);
}

std::string CentsText(int64_t cents, std::string_view decimal)
{
    std::string out;
    AppendCents(out, cents, decimal);
    return out;
}

NumberMarks NumberMarks::User()
{
    NumberMarks marks;
    // Builds a separate locale object from the environment, so the locale of the process stays as
    // it is. If that fails, the default marks are returned.
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", locale_t(0));
    if (!loc)
        return marks;
    const char *decimal = nl_langinfo_l(RADIXCHAR, loc);
    const char *group = nl_langinfo_l(THOUSEP, loc);
    if (decimal && *decimal)
        marks.decimal = decimal;
    marks.group = group ? group : "";
    // Must follow the copies into marks, since the two pointers may refer to memory owned by loc.
    freelocale(loc);
    return marks;
}

std::string GroupedAmount(int64_t cents, const NumberMarks &marks)
{
    std::string out;
    AppendGroupedAmount(out, cents, marks);
    return out;
}

void AppendGroupedAmount(std::string &out, int64_t cents, const NumberMarks &marks)
{
    const uint64_t a = cents < 0 ? uint64_t(-(cents + 1)) + 1 : uint64_t(cents);
    char digits[24];
    size_t len = 0;
    // Fills the buffer from its end; the len == 0 test yields one "0" when the whole part is zero.
    for (uint64_t w = a / 100; len == 0 || w; w /= 10)
        digits[sizeof digits - 1 - len++] = char('0' + w % 10);
    const std::string_view whole(digits + sizeof digits - len, len);
    // Built whole, then appended once: at most 20 digits and 6 marks of up to 4 bytes each.
    char text[80];
    size_t n = 0;
    // Longer marks are appended piece by piece, because text is sized for marks of up to four
    // bytes.
    const bool plainMarks = marks.group.size() <= 4 && marks.decimal.size() <= 4;
    if (!plainMarks) {
        if (cents < 0)
            out += '-';
        for (size_t i = 0; i < whole.size(); ++i) {
            if (i && (whole.size() - i) % 3 == 0)
                out += marks.group;
            out += whole[i];
        }
        out += marks.decimal;
        out += char('0' + (a % 100) / 10);
        out += char('0' + a % 10);
        return;
    }
    if (cents < 0)
        text[n++] = '-';
    for (size_t i = 0; i < whole.size(); ++i) {
        // A mark goes where the digits left are a multiple of three: in 1234567 before the 2 and
        // the 5. Testing i keeps one off the front of 123.
        if (i && (whole.size() - i) % 3 == 0) {
            std::memcpy(text + n, marks.group.data(), marks.group.size());
            n += marks.group.size();
        }
        text[n++] = whole[i];
    }
    std::memcpy(text + n, marks.decimal.data(), marks.decimal.size());
    n += marks.decimal.size();
    text[n++] = char('0' + (a % 100) / 10);
    text[n++] = char('0' + a % 10);
    out.append(text, n);
}

} // namespace writers
