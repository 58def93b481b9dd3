/*
 * Converts the main filter between its stored text and separate values, and builds the SQL that
 * applies it. FromText splits the text at the bar and recognises each half by its fixed wording;
 * ToText writes the same wording back. Where and DateCondition give fragments with bound values,
 * while sGetFilter hands out the stored text itself as SQL. The functions in DECLenFUNCT work on
 * the shared sMainFilter, and KeepMainFilterToAccounts also rewrites it together with the ticks in
 * sFILTERoptionsIBAN.
 */
#include "statements/MainFilter.h"

#include <algorithm>

#include "platform/text.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"

namespace {

// FromText matches these pieces byte for byte and ToText writes them, so a change here makes
// filter texts stored earlier read as empty.
constexpr std::string_view kAccountPrefix = "StmtIBAN IN (";
constexpr std::string_view kDatePrefix = "(BookgDt BETWEEN '";
constexpr std::string_view kDateMiddle = "' AND '";

// Doubling the quotes keeps a value inside its literal: O'B becomes 'O''B', which literals() turns
// back into O'B.
std::string sqlLiteral(std::string_view value)
{
    return "'" + platform::ReplaceAll(value, "'", "''") + "'";
}

// Reads the SQL string literals of "'a','b'" (a doubled quote is one quote).
std::vector<std::string> literals(std::string_view list)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < list.size()) {
        // Whatever stands between literals, such as the commas, is skipped without being checked.
        if (list[i] != '\'') {
            ++i;
            continue;
        }
        std::string value;
        ++i;
        while (i < list.size()) {
            if (list[i] == '\'') {
                // A doubled quote has to be tested before a closing one, or 'O''B' would be read
                // as the two values O and B.
                if (i + 1 < list.size() && list[i + 1] == '\'') {
                    value += '\'';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            value += list[i++];
        }
        out.push_back(std::move(value));
    }
    return out;
}

std::string placeholders(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += i ? ",?" : "?";
    return s;
}

// The values as a JSON array of strings.
std::string jsonArray(const std::vector<std::string> &values)
{
    static const char hex[] = "0123456789abcdef";
    std::string out = "[";
    for (const std::string &v : values) {
        // The opening bracket is already in out, so a length above 1 means that an earlier value
        // needs a comma after it.
        if (out.size() > 1)
            out += ',';
        out += '"';
        // Unsigned, because a UTF-8 byte above 0x7F could be negative as a plain char, pass the
        // test below 0x20 and index hex out of range.
        for (unsigned char c : v) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += char(c);
            } else if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += char(c);
            }
        }
        out += '"';
    }
    return out + "]";
}

} // namespace

SqlFragment InList(std::string_view column, const std::vector<std::string> &values)
{
    SqlFragment f;
    // 999 values still get a placeholder each; from 1000 on the SQL has a single one, whatever the
    // count.
    if (values.size() > kMaxBoundValues) {
        f.sql = std::string(column) + " IN (SELECT value FROM json_each(?))";
        f.values.emplace_back(jsonArray(values));
        return f;
    }
    f.sql = std::string(column) + " IN (" + placeholders(values.size()) + ")";
    for (const std::string &v : values)
        f.values.emplace_back(v);
    return f;
}

MainFilter MainFilter::FromText(std::string_view text)
{
    MainFilter f;
    // Without a bar the whole text counts as the accounts part and the dates stay empty.
    const size_t bar = text.find('|');
    std::string_view accounts = text.substr(0, bar);
    std::string_view dates =
        bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1);
    if (accounts.size() > kAccountPrefix.size() &&
        accounts.substr(0, kAccountPrefix.size()) == kAccountPrefix && accounts.back() == ')')
        f.accounts = literals(
            accounts.substr(kAccountPrefix.size(), accounts.size() - kAccountPrefix.size() - 1));
    // The length is tested first, so the substr calls after it stay within the text; both dates
    // must take up exactly ten characters.
    if (dates.size() == kDatePrefix.size() + 10 + kDateMiddle.size() + 10 + 2 &&
        dates.substr(0, kDatePrefix.size()) == kDatePrefix &&
        dates.substr(kDatePrefix.size() + 10, kDateMiddle.size()) == kDateMiddle &&
        dates.substr(dates.size() - 2) == "')") {
        f.hasDates = true;
        f.startDate = std::string(dates.substr(kDatePrefix.size(), 10));
        f.endDate = std::string(dates.substr(kDatePrefix.size() + 10 + kDateMiddle.size(), 10));
    }
    return f;
}

MainFilter MainFilter::Current()
{
    return FromText(DECLenFUNCT::sMainFilter);
}

std::string MainFilter::ToText() const
{
    std::string text;
    if (!accounts.empty()) {
        text = std::string(kAccountPrefix);
        for (size_t i = 0; i < accounts.size(); ++i)
            text += std::string(i ? "," : "") + sqlLiteral(platform::Trim(accounts[i]));
        text += ")";
    }
    // The bar is written even when both parts are empty, so a filter that selects nothing reads
    // "|", which sGetFilter treats like an empty text.
    text += "|";
    if (hasDates)
        text += std::string(kDatePrefix) + startDate + std::string(kDateMiddle) + endDate + "')";
    return text;
}

SqlFragment MainFilter::Where() const
{
    // The account values go in before the two dates, in the order of their placeholders. No
    // accounts means no condition on them, rather than an IN list that matches nothing.
    SqlFragment f;
    if (!accounts.empty()) {
        f = InList("StmtIBAN", accounts);
        f.sql = " WHERE " + f.sql;
    }
    if (hasDates) {
        f.sql += f.sql.empty() ? " WHERE " : " AND ";
        f.sql += "(BookgDt BETWEEN ? AND ?)";
        f.values.emplace_back(startDate);
        f.values.emplace_back(endDate);
    }
    return f;
}

// Starts with AND, so the query it is added to must already have a WHERE condition.
SqlFragment MainFilter::DateCondition() const
{
    SqlFragment f;
    if (hasDates) {
        f.sql = " AND (BookgDt BETWEEN ? AND ?)";
        f.values.emplace_back(startDate);
        f.values.emplace_back(endDate);
    }
    return f;
}

namespace DECLenFUNCT {

std::string sGetFilter(int64_t kind)
{
    const std::string text = sMainFilter;
    // Kind 2 goes on without a filter, because it then answers with the accounts of the data set.
    if ((text.empty() || text == "|") && kind != 2)
        return {};
    const std::string accounts = platform::NthField(text, "|", 1);
    const std::string dates = platform::NthField(text, "|", 2);
    switch (kind) {
    case 1: {
        std::string result;
        if (!accounts.empty())
            result = " WHERE " + accounts;
        if (!dates.empty())
            result += (result.empty() ? " WHERE " : " AND ") + dates;
        return result;
    }
    case 2: {
        // The accounts as stored, a quote inside one not doubled.
        const MainFilter f = MainFilter::FromText(text);
        if (!f.accounts.empty())
            return platform::Join(f.accounts, " | ");
        return CAMTMT940::sGetBANKalgemeen("IBAN");
    }
    case 3:
        return dates.empty() ? std::string() : " AND " + dates;
    default:
        return {};
    }
}

bool KeepMainFilterToAccounts()
{
    MainFilter f = MainFilter::FromText(sMainFilter);
    if (f.accounts.empty())
        return false;
    // Compared as the query compares them: the trimmed text, letter for letter.
    std::vector<std::string> kept;
    // Runs parallel to sFILTERoptionsIBAN by index, as the ticks can be set only once it is known
    // whether kept is cleared.
    std::vector<bool> ticked;
    for (const std::string &entry : sFILTERoptionsIBAN) {
        const std::string account = platform::Trim(platform::NthField(entry, "|", 2));
        const bool in =
            std::find(f.accounts.begin(), f.accounts.end(), account) != f.accounts.end();
        ticked.push_back(in);
        if (in)
            kept.push_back(account);
    }
    // With filter a,b,c and entries a,b,d, kept is a,b and the ticks become 1,1,0. With entries
    // a,b all are kept, so the list is cleared and both are ticked.
    if (kept.size() == sFILTERoptionsIBAN.size())
        kept.clear();
    for (size_t i = 0; i < sFILTERoptionsIBAN.size(); ++i)
        sFILTERoptionsIBAN[i].replace(0, 1, kept.empty() || ticked[i] ? "1" : "0");
    f.accounts = std::move(kept);
    const std::string text = f.ToText();
    // Kept accounts follow the order of the entries, so a filter b,a over entries a,b,c becomes
    // a,b and counts as a change.
    if (text == sMainFilter)
        return false;
    sMainFilter = text;
    return true;
}

} // namespace DECLenFUNCT
