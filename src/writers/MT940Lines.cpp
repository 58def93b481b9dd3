#include "writers/MT940Lines.h"

#include "platform/text.h"
#include "statements/CAMTMT940.h"
#include "writers/ExportFrame.h"
#include "writers/WriterText.h"

namespace writers {

namespace {

constexpr int64_t kLineLength = 65;
constexpr int64_t kLongestInformation = 390;

// Stored text on an MT940 line: UTF-8 without control characters.
std::string lineText(std::string_view text)
{
    return BlankControls(RepairUTF8(text));
}

std::string cleaned(std::string_view text)
{
    return platform::Trim(platform::ReplaceAll(lineText(text), "/", "*"));
}

std::string limited(std::string text)
{
    if (platform::Len(text) > kLongestInformation)
        return platform::Left(text, kLongestInformation - 1) + "/";
    return text;
}

bool opensLine(std::string_view ch)
{
    return ch == ":" || ch == "-";
}

} // namespace

std::string MT940Amount(int64_t cents)
{
    return CentsText(cents < 0 ? -cents : cents, ",");
}

std::vector<std::string> FoldInformation(std::string_view text)
{
    if (text.size() <= size_t(kLineLength))
        return {std::string(text)};
    std::vector<std::string_view> ch;
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
            ++n;
        ch.push_back(text.substr(i, n));
        i += n;
    }
    std::vector<std::string> lines;
    size_t i = 0;
    bool blankFirst = false;
    while (true) {
        std::string line = blankFirst ? " " : "";
        const size_t room = size_t(kLineLength) - line.size();
        if (ch.size() - i <= room) {
            for (size_t k = i; k < ch.size(); ++k)
                line.append(ch[k]);
            lines.push_back(std::move(line));
            return lines;
        }
        const size_t full = i + room;
        // The first line keeps its tag and at least one character after it.
        const size_t least = lines.empty() ? 5 : i + 1;
        size_t cut = full;
        while (cut > least && opensLine(ch[cut]))
            --cut;
        blankFirst = opensLine(ch[cut]);
        if (blankFirst)
            cut = full;
        for (size_t k = i; k < cut; ++k)
            line.append(ch[k]);
        lines.push_back(std::move(line));
        i = cut;
        CAMTMT940::Checkpoint();
    }
}

std::vector<std::string> MT940EntryLines(const ExportRow &r, int64_t bank, int64_t number)
{
    if (bank < 1 || bank > 4)
        return {};
    const std::string booking = lineText(sGetMT940date(r.bookingDate));
    const std::string value = lineText(
        platform::Mid(sGetMT940date(r.valueDate.empty() ? r.bookingDate : r.valueDate), 3, 4));
    const bool credit = r.Credit();
    const char *mark = credit ? "C" : "D";
    const std::string amount = MT940Amount(r.cents);
    const std::string iban = lineText(r.partyIBAN);

    std::vector<std::string> lines;
    std::string information;
    if (bank == 1) {
        const std::string digits = std::to_string(number);
        lines.push_back(":61:" + booking + value + mark + amount + "NTRFNONREF//" + booking +
                        Repeat("0", 8 - int64_t(digits.size())) + digits);
        lines.push_back("/TRCD/00100/");
        information = limited(":86:/CNTP/" +
                              platform::Trim(iban + "//" + cleaned(r.partyName) + "///REMI/USTD//" +
                                             cleaned(r.ustrd)) +
                              "/");
    } else if (bank == 3) {
        lines.push_back(":61:" + booking + mark + Repeat("0", 15 - int64_t(amount.size())) +
                        amount + "N" + (credit ? "127" : "035") + "NONREF");
        const std::string account = platform::Trim(iban);
        if (!account.empty())
            lines.push_back(account);
        information = limited(":86:/CNTP/" + account + "//" + cleaned(r.partyName) +
                              "///REMI/USTD//" + cleaned(r.ustrd) + "/");
    } else {
        if (bank == 2)
            lines.push_back(":61:" + booking + value + mark + amount + "N526NONREF");
        else {
            lines.push_back(":61:" + booking + value + mark + amount +
                            "FMSC6530000000//0758200000000000");
            lines.push_back("20" + booking + "0005000303F0C7U000000000");
        }
        std::string text = iban + " ";
        if (!r.partyName.empty())
            text += lineText(r.partyName) + " ";
        text += lineText(r.ustrd);
        information = ":86:" + platform::Trim(text);
    }
    for (std::string &line : FoldInformation(information))
        lines.push_back(std::move(line));
    return lines;
}

} // namespace writers
