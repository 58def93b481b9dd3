/*
 * Takes the information text of an entry apart and writes the pieces into the columns of one
 * StatementRow. Apply chooses the form by dialect: the keyword forms split at "/" and read the
 * elements after a key, LabelForm cuts between labels, and SubfieldForm and PlainForm split at "|"
 * and then take the bars out of the caller's text as well. A key without its elements makes
 * element() throw std::out_of_range, which Apply catches; code that calls a keyword form directly
 * has to catch it itself.
 */
#include "readers/MT940InfoForms.h"

#include <stdexcept>
#include <vector>

#include "platform/text.h"
#include "readers/MT940StatementLine.h"
#include "readers/MT940Text.h"
#include "readers/ReaderFrame.h"

using namespace platform;
using Col = StatementSchema::Col;

namespace MT940InfoForms {

namespace {

using Elements = std::vector<std::string>;

// The throw is how a keyword form gives up on a text that ends too early. The reference lives as
// long as the list does.
const std::string &element(const Elements &e, size_t k)
{
    if (k >= e.size())
        throw std::out_of_range("information element missing");
    return e[k];
}

std::string issuerOf(MT940Dialect d)
{
    switch (d) {
    case MT940Dialect::AbnAmro:
        return "ABNANL2A";
    case MT940Dialect::Knab:
        return "KNAB";
    case MT940Dialect::Mollie:
        return "MOLLIE";
    case MT940Dialect::VanLanschot:
        return "FVLBNL22A";
    default:
        return "";
    }
}

// Reads the party type back from the row, so the order of the keys matters: the scheme is marked
// only when the key that sets the type came before CSID, or the row held "Cdtr" already.
void creditorScheme(std::string_view value, StatementRow &row)
{
    row[Col::PrvtId] = value;
    if (EqualsCI(row.Text(Col::PartyType), "Cdtr"))
        row[Col::PrtryTp] = "CreditorSchemeIdentification";
}

// The labels of the label form: present when found after the text's start,
// absent when not found at all; one at the very start is neither.
class Labels
{
  public:
    explicit Labels(const std::string &text) : text_(text) {}
    bool present(const std::string &label) const { return InStr(text_, label) > 1; }
    bool absent(const std::string &label) const { return InStr(text_, label) == 0; }
    std::string between(const std::string &a, const std::string &b) const
    {
        // Positions count from 1. In "/IBAN: X BIC: Y" the label IBAN: stands at 2, so the value
        // starts at 7; BIC: stands at 10, which leaves three characters, trimmed to "X".
        int64_t from = InStr(text_, a) + Len(a);
        int64_t count = InStr(text_, b) - from;
        // Labels in another order than the variant expects give nothing.
        return count <= 0 ? std::string() : Trim(Mid(text_, from, count));
    }
    // Callers test present() first; for a missing label InStr gives 0 and the cut would start at
    // an unrelated place.
    std::string toEnd(const std::string &a) const
    {
        return Trim(Mid(text_, InStr(text_, a) + Len(a)));
    }

  private:
    // A reference, not a copy: the text must outlive the object.
    const std::string &text_;
};

} // namespace

void SubfieldForm(std::string &info, StatementRow &row)
{
    const Elements e = Split(info, "|");
    row[Col::Ustrd] = "";
    bool described = false;
    int64_t firstMarker = 0;
    std::string description;
    for (size_t j = 0; j < e.size(); ++j) {
        const std::string &el = e[j];
        // The search starts at the third character to pass over the element's own ">"; a hit means
        // that more markers follow inside the same element.
        const bool nested = InStrCS(3, el, ">") > 0;
        if (StartsWith(el, ">20") && !nested)
            row[Col::PartyBIC] = Mid(el, 4, 100);
        if (StartsWith(el, ">21") && !nested)
            row[Col::PartyIBAN] = Mid(el, 4, 100);
        // From the first nested element on, the inner loop uses up the rest of the list: elements
        // starting with ">2" are joined to the description and others are dropped. A plain ">20"
        // or ">21" therefore fills its column only when it stands before this point.
        if (StartsWith(el, ">2") && nested) {
            described = true;
            firstMarker = int64_t(readers::NumberValue(Mid(el, 2, 2)));
            description = el;
            while (j + 1 < e.size()) {
                ++j;
                if (StartsWith(e[j], ">2"))
                    description += e[j];
            }
        }
    }
    if (described) {
        // Takes the markers out from the first one's number up to 29: ">21AB>22CD" starts at 21
        // and becomes "ABCD".
        for (int64_t k = firstMarker; k <= 29; ++k)
            description = Replace(description, ">" + Format(double(k), "00"), "");
        row[Col::Ustrd] = description;
    }
    // The elements are copies, so the caller's text can change once they have been read.
    info = ReplaceAll(info, "|", "");
}

void PlainForm(std::string &info, StatementRow &row)
{
    const Elements e = Split(info, "|");
    row[Col::Ustrd] = "";
    for (size_t n = 0; n < e.size(); ++n) {
        if (n == 1) {
            std::string first = MT940RemoveFirst(e[n], ":86:");
            // The name is taken from the row, so PartyNm has to be filled before this form runs;
            // what is left of the second element becomes the IBAN.
            first = MT940RemoveFirst(first, row.Text(Col::PartyNm));
            row[Col::PartyIBAN] = Trim(first);
        } else {
            // Pieces are joined with nothing between them: "ab " and "cd" give "abcd".
            row[Col::Ustrd] = row.Text(Col::Ustrd) + Trim(e[n]);
        }
    }
    info = ReplaceAll(info, "|", "");
}

// The result says whether a key was found at all; Apply tries the label form only when none was.
bool KeywordFormA(const std::string &info, MT940Dialect dialect, const std::string &mark,
                  StatementRow &row)
{
    const Elements e = Split(info, "/");
    bool recognised = false;
    for (size_t k = 0; k < e.size(); ++k) {
        const std::string &key = e[k];
        // Col::Count stands for "no column of its own": NAME, TRTP, REMI and CSID keep it and are
        // handled below, once their value has been read.
        Col column = Col::Count;
        if (EqualsCI(key, "PREF"))
            column = Col::PmtInfId;
        else if (EqualsCI(key, "MARF"))
            column = Col::RefsMndtId;
        else if (EqualsCI(key, "EREF"))
            column = Col::RefsEndToEndId;
        else if (EqualsCI(key, "IBAN"))
            column = Col::PartyIBAN;
        else if (EqualsCI(key, "BIC"))
            column = Col::PartyBIC;
        else if (!EqualsCI(key, "NAME") && !EqualsCI(key, "TRTP") && !EqualsCI(key, "REMI") &&
                 !EqualsCI(key, "CSID"))
            continue;
        // Stepping onto the value keeps it from being read as a key in the next round, so in
        // "EREF/NAME" the word NAME is a reference. The reference key still names the element
        // before it.
        const std::string &value = element(e, ++k);
        if (column != Col::Count) {
            row[column] = value;
        } else if (EqualsCI(key, "NAME")) {
            row[Col::PartyNm] = value;
            row[Col::PartyType] = MT940PartyRole(mark);
        } else if (EqualsCI(key, "TRTP")) {
            row[Col::PrtryCd] = value;
            row[Col::PrtryIssr] = issuerOf(dialect);
        } else if (EqualsCI(key, "REMI")) {
            row[Col::Ustrd] = value + " ";
        } else {
            creditorScheme(value, row);
        }
        recognised = true;
    }
    return recognised;
}

// Picks a variant by which labels are there, not by their order; where the order differs from the
// variant's, the column gets an empty text. The first three variants exclude each other through
// BIC: and KENMERK:.
bool LabelForm(const std::string &info, const std::string &mark, StatementRow &row)
{
    const Labels l(info);
    const std::string role = MT940PartyRole(mark);
    bool applied = false;
    const bool named = l.present("NAAM:") && l.present("OMSCHRIJVING:");
    if (l.present("IBAN:") && l.present("BIC:") && named && l.present("KENMERK:")) {
        row[Col::PartyIBAN] = l.between("IBAN:", "BIC:");
        row[Col::PartyBIC] = l.between("BIC:", "NAAM:");
        row[Col::PartyNm] = l.between("NAAM:", "OMSCHRIJVING:");
        row[Col::PartyType] = role;
        row[Col::Ustrd] = l.between("OMSCHRIJVING:", "KENMERK:");
        row[Col::RefsEndToEndId] = l.toEnd("KENMERK:");
        applied = true;
    }
    if (l.present("IBAN:") && l.absent("BIC:") && named && l.present("KENMERK:")) {
        row[Col::PartyIBAN] = l.between("IBAN:", "NAAM:");
        row[Col::PartyNm] = l.between("NAAM:", "OMSCHRIJVING:");
        row[Col::PartyType] = role;
        row[Col::Ustrd] = l.between("OMSCHRIJVING:", "KENMERK:");
        row[Col::RefsEndToEndId] = l.toEnd("KENMERK:");
        applied = true;
    }
    if (l.present("IBAN:") && l.absent("BIC:") && named && l.absent("KENMERK:")) {
        row[Col::PartyIBAN] = l.between("IBAN:", "NAAM:");
        row[Col::PartyNm] = l.between("NAAM:", "OMSCHRIJVING:");
        row[Col::PartyType] = role;
        row[Col::Ustrd] = l.toEnd("OMSCHRIJVING:");
        applied = true;
    }
    // This variant can hold together with one of the first two, so it has to run last: its texts
    // have IBAN: after NAAM:, for which the earlier cuts give an empty IBAN and a description that
    // runs on to KENMERK:. Here those columns are written again with the right limits.
    if (l.present("INCASSANT:") && l.present("NAAM:") && l.present("MACHTIGING:") &&
        l.present("OMSCHRIJVING:") && l.present("IBAN:") && l.present("KENMERK:")) {
        row[Col::PmtInfId] = l.between("INCASSANT:", "NAAM:");
        row[Col::PartyNm] = l.between("NAAM:", "MACHTIGING:");
        row[Col::PartyType] = role;
        row[Col::RefsMndtId] = l.between("MACHTIGING:", "OMSCHRIJVING:");
        row[Col::Ustrd] = l.between("OMSCHRIJVING:", "IBAN:");
        row[Col::PartyIBAN] = l.between("IBAN:", "KENMERK:");
        row[Col::RefsEndToEndId] = l.toEnd("KENMERK:");
        applied = true;
    }
    return applied;
}

void RemittanceFallback(const std::string &info, StatementRow &row)
{
    row[Col::Ustrd] = MT940RemoveFirst(info, ":86:");
}

namespace {
using Views = std::vector<std::string_view>;

// Splits like platform::Split, into views of text; the vector is the
// thread's own and reused, so a form allocates nothing per entry.
const Views &splitViews(std::string_view text, char sep)
{
    // The result is overwritten by the next call on the same thread, and its views point into
    // text: use it up before splitting again, and leave text unchanged meanwhile. An empty text
    // gives one empty element, and "a//b" gives three with the middle one empty.
    thread_local Views out;
    out.clear();
    size_t from = 0;
    for (size_t pos; (pos = text.find(sep, from)) != std::string_view::npos; from = pos + 1)
        out.push_back(text.substr(from, pos - from));
    out.push_back(text.substr(from));
    return out;
}

// The counterpart for views, chosen by the list's type; it must throw the same exception, as Apply
// catches no other.
std::string_view element(const Views &e, size_t k)
{
    if (k >= e.size())
        throw std::out_of_range("information element missing");
    return e[k];
}

// Every key of forms B and C has four ASCII letters: an element of fewer
// than four or more than sixteen bytes is none of them.
bool mayBeKey(std::string_view element)
{
    return element.size() >= 4 && element.size() <= 16;
}

// The reference keys that keyword forms B and C share: each takes the
// element after it.
bool referenceKey(const Views &e, size_t &k, StatementRow &row)
{
    const std::string_view key = e[k];
    const Col column = platform::EqualsCI(key, "PREF")   ? Col::PmtInfId
                       : platform::EqualsCI(key, "MARF") ? Col::RefsMndtId
                       : platform::EqualsCI(key, "EREF") ? Col::RefsEndToEndId
                                                         : Col::Count;
    if (column == Col::Count)
        return false;
    // k is the caller's own index: it now stands on the value, and the caller's loop steps past
    // it. When no key matches, k is left as it was.
    row[column] = element(e, ++k);
    return true;
}
} // namespace

void KeywordFormC(const std::string &info, const std::string &mark, StatementRow &row)
{
    const Views &e = splitViews(info, '/');
    for (size_t k = 0; k < e.size(); ++k) {
        const std::string_view key = e[k];
        if (!mayBeKey(key) || referenceKey(e, k, row))
            continue;
        if (platform::EqualsCI(key, "CNTP")) {
            // Four elements must follow, though they may be empty. If the text ends sooner, the
            // columns filled up to that point keep their values.
            row[Col::PartyIBAN] = element(e, k + 1);
            row[Col::PartyBIC] = element(e, k + 2);
            row[Col::PartyNm] = element(e, k + 3);
            row[Col::PartyAdress] = element(e, k + 4);
            row[Col::PartyType] = MT940PartyRole(mark);
            k += 4;
        } else if (platform::EqualsCI(key, "TRCD")) {
            row[Col::PrtryCd] = element(e, ++k);
            row[Col::PrtryIssr] = "INGBNL2A";
        } else if (platform::EqualsCI(key, "USTD")) {
            // The "//" after the key leaves one empty element; a remittance
            // text with one "/" in it is read whole.
            row[Col::Ustrd] = element(e, k + 2);
            // "USTD//a/b" gives "a b". Only a joined text is trimmed; a single element is stored
            // as it stands.
            if (k + 3 < e.size()) {
                std::string &u = row[Col::Ustrd];
                u += ' ';
                u += e[k + 3];
                const std::string_view kept = platform::TrimView(u);
                // The offset is taken while the view still matches the string. The tail goes
                // before the front, because cutting the front first would shift the positions: " a
                // b " has lead 1 and length 3, is cut to four characters and then loses the first.
                const size_t lead = size_t(kept.data() - u.data());
                u.resize(lead + kept.size());
                u.erase(0, lead);
            }
            k += 3;
        }
    }
}

void KeywordFormB(const std::string &info, const std::string &mark, StatementRow &row)
{
    const Views &e = splitViews(info, '/');
    for (size_t k = 0; k < e.size(); ++k) {
        const std::string_view key = e[k];
        if (!mayBeKey(key) || referenceKey(e, k, row))
            continue;
        if (platform::EqualsCI(key, "INIT")) {
            // In "INIT//NAME/X" the word NAME stands two elements after the key and the name three
            // after it; without NAME there, no name is stored.
            if (platform::EqualsCI(element(e, k + 2), "NAME")) {
                row[Col::InitgPtyNm] = element(e, k + 3);
                k += 3;
            } else {
                k += 2;
            }
        } else if (platform::EqualsCI(key, "BENM") || platform::EqualsCI(key, "ORDP")) {
            // The name is the third element after the key, as in "BENM//NAME/X"; unlike INIT, the
            // two between are not checked.
            row[Col::PartyNm] = element(e, k + 3);
            row[Col::PartyType] = MT940PartyRole(mark);
            k += 3;
        } else if (platform::EqualsCI(key, "TRCD")) {
            row[Col::PrtryCd] = element(e, ++k);
            row[Col::PrtryIssr] = "RABOBANK";
        } else if (platform::EqualsCI(key, "REMI")) {
            // The remittance text is one element, so it ends at the next "/"; the view points into
            // info, not into the row, and stays valid while the column is assigned.
            const std::string_view text = element(e, ++k);
            std::string &u = row[Col::Ustrd];
            u.assign(text);
            u += ' ';
        } else if (platform::EqualsCI(key, "CSID")) {
            creditorScheme(element(e, ++k), row);
        }
    }
}

void Apply(MT940Dialect dialect, std::string &info, const std::string &mark, StatementRow &row)
{
    try {
        switch (dialect) {
        case MT940Dialect::Ing:
        case MT940Dialect::IngOldFormat:
            KeywordFormC(info, mark, row);
            break;
        case MT940Dialect::Rabobank:
            KeywordFormB(info, mark, row);
            break;
        case MT940Dialect::AbnAmro:
        case MT940Dialect::Knab:
        case MT940Dialect::Mollie:
        case MT940Dialect::VanLanschot:
            // The order matters: labels are searched only when no keyword was found, and the whole
            // text is the last resort. A keyword that lacks its value throws, which skips both.
            if (!KeywordFormA(info, dialect, mark, row) && !LabelForm(info, mark, row))
                RemittanceFallback(info, row);
            break;
        case MT940Dialect::Asn:
            PlainForm(info, row);
            break;
        case MT940Dialect::Triodos:
            SubfieldForm(info, row);
            break;
        default:
            // Unknown and F01Cena end here, with the text stored undivided.
            row[Col::Ustrd] = info;
            break;
        }
    } catch (const std::out_of_range &) {
        // The whole text replaces whatever the form had put in Ustrd, so nothing of it is lost;
        // other columns written before the throw keep their values.
        row[Col::Ustrd] = info;
    }
}

} // namespace MT940InfoForms
