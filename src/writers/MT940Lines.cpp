#include "writers/MT940Lines.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/text.h"
#include "statements/CAMTMT940.h"
#include "writers/ExportFrame.h"
#include "writers/SwiftText.h"
#include "writers/WriterText.h"

namespace writers {

namespace {

constexpr size_t kLineLength = 65;
constexpr int64_t kLongestInformation = 390;

bool isAscii(std::string_view s)
{
    size_t i = 0;
    for (uint64_t w; i + 8 <= s.size(); i += 8) {
        std::memcpy(&w, s.data() + i, 8);
        if (w & 0x8080808080808080ull)
            return false;
    }
    for (; i < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    return true;
}

// Trims blanks and tabs off the end of out from position from on, and off its start.
void trimFrom(std::string &out, size_t from)
{
    size_t b = from;
    while (b < out.size() && (out[b] == ' ' || out[b] == '\t'))
        ++b;
    out.erase(from, b - from);
    while (out.size() > from && (out.back() == ' ' || out.back() == '\t'))
        out.pop_back();
}

// Stored text inside a subfield, trimmed: a "/" would end the subfield, and
// the "*" that stands in for it is no x character, so it is a blank.
void appendCleaned(std::string &out, std::string_view text)
{
    const size_t from = out.size();
    AppendSwiftText(out, text);
    for (size_t at = out.find('/', from); at != std::string::npos; at = out.find('/', at + 1))
        out[at] = ' ';
    trimFrom(out, from);
}

// The entry's description: the remittance text, or where a bank left that
// empty and wrote its text in AddtlNtryInf only, that one.
std::string_view remittance(const ExportRow &r)
{
    return platform::TrimView(r.ustrd).empty() ? r.addtlNtryInf : r.ustrd;
}

// What a line of text must not begin with: a field, the end of the message, a block.
bool opensLine(char c)
{
    return c == ':' || c == '-' || c == '{';
}

// A line of stored text that would open one begins with a blank instead.
void guardLineStart(std::string &out, size_t from)
{
    if (from < out.size() && opensLine(out[from]))
        out.insert(from, 1, ' ');
}

// At most 390 characters: cut to 389 and "/" again at the end.
void limit(std::string &text)
{
    if (text.size() > size_t(kLongestInformation) && platform::Len(text) > kLongestInformation)
        text = platform::Left(text, kLongestInformation - 1) + "/";
}

void appendMonthDay(std::string &out, std::string_view date)
{
    if (date.size() == 10 && isAscii(date)) {
        const char digits[4] = {date[5], date[6], date[8], date[9]};
        out.append(digits, 4);
    } else
        AppendSwiftText(out, platform::Mid(sGetMT940date(date), 3, 4));
}

void appendDate(std::string &out, std::string_view date)
{
    if (date.size() == 10 && isAscii(date)) {
        const char digits[6] = {date[2], date[3], date[5], date[6], date[8], date[9]};
        out.append(digits, 6);
    } else
        AppendSwiftText(out, sGetMT940date(date));
}

} // namespace

std::string MT940Amount(int64_t cents)
{
    return CentsText(cents < 0 ? -cents : cents, ",");
}

bool MT940AmountFits(int64_t cents)
{
    // Below 10^14 cents the whole part has at most 12 digits: with the mark
    // and the cents at most 15 characters.
    constexpr int64_t kFitsBelow = 100000000000000;
    if (cents > -kFitsBelow && cents < kFitsBelow)
        return true;
    return MT940Amount(cents).size() <= kMT940AmountLength;
}

void AppendFolded(std::string &out, std::string_view text)
{
    const size_t n = text.size();
    if (n <= kLineLength) {
        out.append(text).append("\r\n");
        return;
    }
    if (isAscii(text)) {
        // Every byte a character: the cuts are byte counts.
        size_t b = 0;
        bool blankFirst = false;
        while (true) {
            const size_t room = kLineLength - (blankFirst ? 1 : 0);
            if (blankFirst)
                out += ' ';
            if (n - b <= room) {
                out.append(text.substr(b)).append("\r\n");
                return;
            }
            const size_t full = b + room;
            const size_t least = b == 0 ? 5 : b + 1;
            size_t cut = full;
            while (cut > least && opensLine(text[cut]))
                --cut;
            blankFirst = opensLine(text[cut]);
            if (blankFirst)
                cut = full;
            out.append(text.substr(b, cut - b)).append("\r\n");
            b = cut;
            CAMTMT940::Checkpoint();
        }
    }
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text.data());
    auto isStart = [&](size_t b) { return b >= n || (bytes[b] & 0xC0) != 0x80; };
    // The byte after count characters from b, or n.
    auto advance = [&](size_t b, size_t count) {
        while (b < n && count) {
            // A run of ASCII is a byte a character.
            const size_t stop = std::min(n, b + count);
            const size_t from = b;
            for (uint64_t w; b + 8 <= stop &&
                             (std::memcpy(&w, bytes + b, 8), (w & 0x8080808080808080ull) == 0);)
                b += 8;
            while (b < stop && bytes[b] < 0x80)
                ++b;
            count -= b - from;
            if (!count || b >= n || bytes[b] < 0x80)
                continue;
            do
                ++b;
            while (b < n && (bytes[b] & 0xC0) == 0x80);
            --count;
        }
        return std::min(b, n);
    };
    auto back = [&](size_t b) {
        do
            --b;
        while (!isStart(b));
        return b;
    };
    auto opens = [&](size_t b) { return b < n && opensLine(text[b]); };
    size_t b = 0;
    bool blankFirst = false;
    bool first = true;
    while (true) {
        const size_t room = kLineLength - (blankFirst ? 1 : 0);
        if (blankFirst)
            out += ' ';
        const size_t full = advance(b, room);
        if (full >= n) {
            out.append(text.substr(b)).append("\r\n");
            return;
        }
        // The first line keeps its tag and at least one character after it.
        const size_t least = first ? advance(0, 5) : advance(b, 1);
        size_t cut = full;
        while (cut > least && opens(cut))
            cut = back(cut);
        blankFirst = opens(cut);
        if (blankFirst)
            cut = full;
        out.append(text.substr(b, cut - b)).append("\r\n");
        b = cut;
        first = false;
        CAMTMT940::Checkpoint();
    }
}

std::vector<std::string> FoldInformation(std::string_view text)
{
    std::string out;
    AppendFolded(out, text);
    std::vector<std::string> lines = platform::Split(out, "\r\n");
    lines.pop_back();
    return lines;
}

void MT940EntryWriter::Append(std::string &out, const ExportRow &r, int64_t number)
{
    const bool credit = r.Credit();
    const char mark = credit ? 'C' : 'D';
    const std::string_view value =
        r.valueDate.empty() ? std::string_view(r.bookingDate) : r.valueDate;
    out += ":61:";
    appendDate(out, r.bookingDate);
    if (bank_ != 3)
        appendMonthDay(out, value);
    out += mark;
    const uint64_t cents = r.cents < 0 ? uint64_t(-r.cents) : uint64_t(r.cents);
    if (bank_ == 3) {
        scratch_.clear();
        AppendCents(scratch_, int64_t(cents), ",");
        out.append(scratch_.size() < 15 ? 15 - scratch_.size() : 0, '0').append(scratch_);
        out.append(credit ? "N127NONREF" : "N035NONREF");
    } else {
        AppendCents(out, int64_t(cents), ",");
    }
    info_.clear();
    if (bank_ == 1) {
        out += "NTRFNONREF//";
        appendDate(out, r.bookingDate);
        char digits[24];
        const size_t length =
            size_t(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
        out.append(length < 8 ? 8 - length : 0, '0')
            .append(digits, length)
            .append("\r\n/TRCD/00100/\r\n");
        info_ = ":86:/CNTP/";
        AppendSwiftText(info_, r.partyIBAN);
        info_ += "//";
        appendCleaned(info_, r.partyName);
        info_ += "///REMI/USTD//";
        appendCleaned(info_, remittance(r));
        trimFrom(info_, 10);
        info_ += '/';
        limit(info_);
    } else if (bank_ == 3) {
        out.append("\r\n");
        account_.clear();
        AppendSwiftText(account_, r.partyIBAN);
        trimFrom(account_, 0);
        if (!account_.empty()) {
            const size_t line = out.size();
            out.append(account_);
            guardLineStart(out, line);
            out.append("\r\n");
        }
        info_ = ":86:/CNTP/";
        info_ += account_;
        info_ += "//";
        appendCleaned(info_, r.partyName);
        info_ += "///REMI/USTD//";
        appendCleaned(info_, remittance(r));
        info_ += '/';
        limit(info_);
    } else {
        if (bank_ == 2)
            out.append("N526NONREF\r\n");
        else if (bank_ == 4) {
            out.append("FMSC6530000000//0758200000000000\r\n20");
            appendDate(out, r.bookingDate);
            out.append("0005000303F0C7U000000000\r\n");
        } else {
            // The general form: a transfer without references.
            out.append("NTRFNONREF\r\n");
        }
        info_ = ":86:";
        AppendSwiftText(info_, r.partyIBAN);
        info_ += ' ';
        if (!r.partyName.empty()) {
            AppendSwiftText(info_, r.partyName);
            info_ += ' ';
        }
        AppendSwiftText(info_, remittance(r));
        trimFrom(info_, 4);
        // A text that brought its own tag (read from a file that kept it) carries it once.
        while (std::string_view(info_).substr(4).starts_with(":86:")) {
            info_.erase(4, 4);
            trimFrom(info_, 4);
        }
    }
    AppendFolded(out, info_);
}

std::vector<std::string> MT940EntryLines(const ExportRow &row, int64_t bank, int64_t number)
{
    MT940EntryWriter writer(bank);
    std::string out;
    writer.Append(out, row, number);
    if (out.empty())
        return {};
    std::vector<std::string> lines = platform::Split(out, "\r\n");
    lines.pop_back();
    return lines;
}

} // namespace writers
