#include "analysis/MainFilterText.h"

#include <algorithm>

#include "platform/numbers.h"
#include "platform/text.h"
#include "shared/DECLenFUNCT.h"
#include "shared/LayoutText.h"
#include "statements/MainFilter.h"

namespace MainFilterText {

namespace {

// More names than this never fit a line or a title; the search stops there.
constexpr size_t kMostNamed = 64;
// An IBAN has at most 34 characters; a longer account text is cut.
constexpr int64_t kAccountChars = 34;

std::string fill(std::string text, const std::string &first, const std::string &second = {})
{
    text = platform::Replace(text, "%1", first);
    return platform::Replace(text, "%2", second);
}

std::string count(size_t n)
{
    return platform::IntText(int64_t(n));
}

bool allInDataSet(const State &s)
{
    return std::all_of(s.accounts.begin(), s.accounts.end(), [&s](const std::string &a) {
        return std::find(s.dataSet.begin(), s.dataSet.end(), a) != s.dataSet.end();
    });
}

std::string accountCount(const State &s)
{
    const size_t n = s.accounts.size();
    if (n == 0)
        return LayoutText::Or(262, "alle rekeningen");
    if (allInDataSet(s))
        return fill(LayoutText::Or(261, "%1 van %2 rekeningen"), count(n), count(s.dataSet.size()));
    if (n == 1)
        return LayoutText::Or(263, "1 rekening");
    return fill(LayoutText::Or(264, "%1 rekeningen"), count(n));
}

// The first k accounts, and how many more when not all are named.
std::string names(const State &s, size_t k)
{
    std::string out;
    for (size_t i = 0; i < k; ++i)
        out += (i ? ", " : "") + platform::ShownText(s.accounts[i], kAccountChars);
    if (k < s.accounts.size())
        out += " " + fill(LayoutText::Or(265, "en %1 andere"), count(s.accounts.size() - k));
    return out;
}

} // namespace

State State::Current()
{
    State s;
    const MainFilter f = MainFilter::FromText(DECLenFUNCT::sMainFilter);
    for (const std::string &a : f.accounts)
        s.accounts.push_back(platform::Trim(a));
    for (const std::string &entry : DECLenFUNCT::sFILTERoptionsIBAN)
        s.dataSet.push_back(platform::Trim(platform::NthField(entry, "|", 2)));
    s.hasDates = f.hasDates;
    s.startDate = f.startDate;
    s.endDate = f.endDate;
    return s;
}

std::string Describe(const State &s, const std::function<bool(const std::string &)> &fits)
{
    if (!s.Restricts())
        return {};
    // The dates first: where a window manager cuts a title, it cuts names.
    const std::string head =
        LayoutText::Or(260, "Filter:") + " " +
        (s.hasDates ? fill(LayoutText::Or(266, "%1 t/m %2"), s.startDate, s.endDate)
                    : LayoutText::Or(267, "alle datums")) +
        " \u00b7 " + accountCount(s);
    auto form = [&](size_t k) { return k ? head + " (" + names(s, k) + ")" : head; };

    const size_t n = s.accounts.size();
    if (n == 0)
        return form(0);
    if (n <= kMostNamed && fits(form(n)))
        return form(n);
    // The most names that fit with "and so many more" behind them.
    size_t lo = 0, hi = std::min(n - 1, kMostNamed);
    while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        if (fits(form(mid)))
            lo = mid;
        else
            hi = mid - 1;
    }
    return form(lo);
}

std::string Short(const State &state, int64_t maxChars)
{
    return Describe(
        state, [maxChars](const std::string &text) { return platform::Len(text) <= maxChars; });
}

} // namespace MainFilterText
