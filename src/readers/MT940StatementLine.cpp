#include "readers/MT940StatementLine.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/text.h"
#include "readers/MT940Conversions.h"
#include "readers/MT940Text.h"

using namespace platform;

namespace {

// 1-based character access to a UTF-8 line without rescanning it per piece.
// An ASCII line, the usual kind, needs no table of character starts.
class CharLine
{
  public:
    explicit CharLine(std::string_view s) : s_(s), ascii_(platform::IsAscii(s))
    {
        if (!ascii_)
            for (size_t i = 0; i < s.size(); ++i)
                if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
                    starts_.push_back(i);
    }
    int64_t length() const { return ascii_ ? int64_t(s_.size()) : int64_t(starts_.size()); }
    std::string_view mid(int64_t pos, int64_t count) const
    {
        if (pos < 1)
            pos = 1;
        if (pos > length() || count <= 0)
            return {};
        int64_t end = std::min(length() + 1, pos + count);
        size_t from = start(pos);
        size_t to = end > length() ? s_.size() : start(end);
        return s_.substr(from, to - from);
    }
    std::string_view at(int64_t pos) const { return mid(pos, 1); }

  private:
    size_t start(int64_t pos) const { return ascii_ ? size_t(pos - 1) : starts_[size_t(pos - 1)]; }
    std::string_view s_;
    bool ascii_;
    std::vector<size_t> starts_;
};

bool isDigit(std::string_view c)
{
    return c.size() == 1 && c[0] >= '0' && c[0] <= '9';
}

// What may follow the amount: the transaction type (N, F or S and its code),
// possibly after blanks, or nothing.
bool isTypeOrEnd(const CharLine &line, int64_t p)
{
    while (p <= line.length() && line.at(p) == " ")
        ++p;
    if (p > line.length())
        return true;
    const std::string_view c = line.at(p);
    return c == "N" || c == "n" || c == "F" || c == "f" || c == "S" || c == "s";
}

} // namespace

bool MT940IsCreditMark(std::string_view mark)
{
    return platform::EqualsCI(mark, "C") || platform::EqualsCI(mark, "RD");
}

bool MT940IsDebitMark(std::string_view mark)
{
    return platform::EqualsCI(mark, "D") || platform::EqualsCI(mark, "RC");
}

std::string MT940PartyRole(std::string_view mark)
{
    return MT940IsCreditMark(mark) ? "Dbtr" : "Cdtr";
}

std::string MT940CdtDbtInd(std::string_view mark)
{
    return MT940IsCreditMark(mark) ? "CRDT" : "DBIT";
}

MT940StatementLine ParseMT940StatementLine(std::string_view text)
{
    using MT940Conversions::sConvAmntMT940;
    using MT940Conversions::sConvDatumMT940;
    const CharLine line(text);
    MT940StatementLine out;

    // A blank after the tag moves every later field one place to the right.
    int64_t s = line.at(5) == " " ? -1 : 0;
    out.bookingDateText.assign(line.mid(5 - s, 6));
    out.bookingDate = sConvDatumMT940(out.bookingDateText, "");
    out.valueDateText = out.bookingDateText;
    if (isDigit(line.at(11 - s))) {
        out.valueDateText.assign(line.mid(11 - s, 4));
        out.valueDate = sConvDatumMT940(out.valueDateText, out.bookingDate);
    } else {
        s += 4;
        out.valueDate = out.bookingDate;
    }
    out.mark = line.at(15 - s);
    if (platform::EqualsCI(out.mark, "R")) {
        out.mark = line.mid(15 - s, 2);
        s -= 1;
    }
    // A funds code letter before the amount is passed over.
    int64_t p = 16 - s;
    const int64_t afterMark = p;
    if (!isDigit(line.at(p)))
        ++p;
    // The amount runs up to the transaction type (N or F), or to the end of
    // the line; the conversion keeps only its leading number.
    const int64_t from = p;
    for (; p <= line.length(); ++p) {
        const std::string_view c = line.at(p);
        if (c.size() == 1 ? (c == "N" || c == "n" || c == "F" || c == "f")
                          : (platform::EqualsCI(c, "N") || platform::EqualsCI(c, "F")))
            break;
    }
    // The number itself: its digits and decimal mark, a byte each.
    const std::string_view rest = line.mid(from, line.length() - from + 1);
    size_t digits = 0;
    while (digits < rest.size() && ((rest[digits] >= '0' && rest[digits] <= '9') ||
                                    rest[digits] == ',' || rest[digits] == '.'))
        ++digits;
    const std::string_view number = rest.substr(0, digits);
    const int64_t end = from + int64_t(digits);
    out.amount = sConvAmntMT940(number);
    out.amountDigits.assign(number);
    // Only a letter before the digits is a funds code: ",50" is no 50.00.
    const std::string_view skipped = line.mid(afterMark, from - afterMark);
    const bool fundsCode =
        skipped.empty() ||
        (skipped.size() == 1 && std::isalpha(static_cast<unsigned char>(skipped[0])));
    out.amountRead = fundsCode && MT940Conversions::IsMT940Amount(number) && isTypeOrEnd(line, end);
    if (!out.amountRead) {
        // For the message: what stands between the mark and the transaction type.
        int64_t type = afterMark;
        while (type <= line.length() && !platform::EqualsCI(line.at(type), "N") &&
               !platform::EqualsCI(line.at(type), "F"))
            ++type;
        out.amountText.assign(line.mid(afterMark, type - afterMark));
    }
    return out;
}
