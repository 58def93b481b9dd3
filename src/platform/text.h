#pragma once
// UTF-8 text helpers with the system's semantics. Positions are 1-based and
// count characters (code points), not bytes. The ordinary text equality and
// search of the system ignore letter case, accented letters included.
// Nothing here depends on the user's locale.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Number of characters (code points) of a UTF-8 text.
int64_t Len(std::string_view s);

// Case-insensitive equality and comparison (Unicode simple case folding).
bool EqualsCI(std::string_view a, std::string_view b);
int CompareCI(std::string_view a, std::string_view b);
std::string FoldCase(std::string_view s);
std::string Lowercase(std::string_view s);
std::string Uppercase(std::string_view s);

// Characters from 1-based position start; start < 1 counts as 1; past the end
// gives empty text; a negative length means "to the end".
std::string Mid(std::string_view s, int64_t start, int64_t length = -1);
std::string Left(std::string_view s, int64_t count);
std::string Right(std::string_view s, int64_t count);
// Mid without the copy: a view into s.
std::string_view MidView(std::string_view s, int64_t start, int64_t length = -1);

// 1-based character position of needle at or after start, 0 when absent.
// An empty needle is never found (0). start < 1 counts as 1.
int64_t InStr(int64_t start, std::string_view haystack, std::string_view needle); // ignores case
int64_t InStr(std::string_view haystack, std::string_view needle); // from 1, ignores case
int64_t InStrCS(int64_t start, std::string_view haystack, std::string_view needle); // respects case

// Fields separated by sep; empty and blank pieces are kept. CountFields("", sep)
// is 1 (one empty field), like splitting. NthField is 1-based; out of range gives "".
int64_t CountFields(std::string_view s, std::string_view sep);
std::string NthField(std::string_view s, std::string_view sep, int64_t n);
std::vector<std::string> Split(std::string_view s, std::string_view sep);
std::string Join(const std::vector<std::string> &parts, std::string_view sep);

// Trim blanks and tabs only (not newlines).
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
// Trim without the copy: a view into s.
std::string_view TrimView(std::string_view s);

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);
std::string Replace(std::string_view s, std::string_view from, std::string_view to); // first only
bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(std::string_view s, std::string_view suffix);
bool StartsWithCI(std::string_view s, std::string_view prefix);

// Number value of the leading number of a text: optional blanks, sign, digits,
// "." fraction and exponent; reading stops at the first character that does not
// belong to the number; 0 when there is none. "&h"/"&o"/"&b" prefixes read hex,
// octal and binary. Never depends on the locale.
double Val(std::string_view s);

// Formats a number with a mask of the system's kind: "0" a digit always shown,
// "#" a digit shown when significant, "." the decimal point, "," digit grouping,
// "-" a minus sign shown only when the value is negative, "+" a sign always.
// A mask without "-" or "+" writes the absolute value. The output always uses
// "." for decimals and "," for grouping. A value that rounds to zero has no sign.
std::string Format(double value, std::string_view mask);
// Shortest text that reads back as the same double ("1.5", "-0.25", "3").
std::string NumberText(double value);
// Integer as decimal text.
std::string IntText(int64_t value);

// What a label, title or list shows of one value from outside: at most
// maxChars characters, a longer value cut and ended with "…". Layout of a
// text of megabytes costs gigabytes; the stored value stays whole.
std::string ShownText(std::string_view s, int64_t maxChars = 300);

// Encoding helpers.
bool IsValidUTF8(std::string_view s);
std::string Windows1252ToUTF8(std::string_view s);
std::string Latin1ToUTF8(std::string_view s);
// UTF-8 to Windows-1252; characters it lacks become '?'.
std::string UTF8ToWindows1252(std::string_view s);
// Decodes a byte text: UTF-8 when valid, else Windows-1252.
std::string DecodeUTF8OrWindows1252(std::string_view s);
// Appends the UTF-8 form of a code point.
void AppendUTF8(std::string &out, uint32_t cp);

} // namespace platform
