#pragma once
// The small text routines the statement writers share: escaping for XML and
// OFX, repetition and indentation, the MT940 dates, and the number and date
// forms the writers put on their lines. No state, any thread.
#include <cstdint>
#include <string>
#include <string_view>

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

// Cents as "-0.00" with the given decimal mark: -123 gives "-1.23".
std::string CentsText(int64_t cents, std::string_view decimal = ".");

// Appending forms for the writers' loops, which build each line in one buffer.
void AppendXMLEscaped(std::string &out, std::string_view text); // escapeXMLdata
void AppendLineText(std::string &out, std::string_view text);   // BlankControls(RepairUTF8(text))
void AppendCents(std::string &out, int64_t cents, std::string_view decimal = ".");
// How many bytes text starts with that are printable ASCII (blank to "~").
size_t PrintablePrefix(std::string_view text);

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
