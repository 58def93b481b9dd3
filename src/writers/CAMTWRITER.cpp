/*
 * Turns the statement database into one camt.053 node tree. The first transaction supplies the
 * header and account, two queries supply the balances, and a last query gives an entry per
 * transaction, with transaction details for detail rows only. The small helpers append nodes at
 * the end of their parent, so the order of the calls is the order of the elements in the document.
 * The tree grows in a local variable and reaches CAMTXML in the last step.
 */
#include "writers/CAMTWRITER.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/db.h"
#include "statements/CAMTMT940.h"
#include "statements/Money.h"

namespace {

// Fifteen integer digits at least, two decimals, no sign: 1234.5 gives
// "000000000001234.50".
std::string TreeAmount(int64_t cents)
{
    // The sign is dropped because the direction stands apart in CdtDbtInd. For -5 cents the whole
    // part is "0", padded to fifteen zeros, and the result ends in ".05".
    if (cents < 0)
        cents = -cents;
    std::string whole = std::to_string(cents / 100);
    if (whole.size() < 15)
        whole.insert(0, 15 - whole.size(), '0');
    const int64_t c = cents % 100;
    return whole + "." + char('0' + c / 10) + char('0' + c % 10);
}

// Tests the form only: two capitals, two digits, then at least one letter or digit, 34 characters
// at most. Check digits are not computed, and a space makes it fail.
bool IsIBAN(std::string_view s)
{
    auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The size test comes first, so the four characters read after it exist.
    if (s.size() < 5 || s.size() > 34 || !upper(s[0]) || !upper(s[1]) || !digit(s[2]) ||
        !digit(s[3]))
        return false;
    for (size_t i = 4; i < s.size(); ++i)
        if (!upper(s[i]) && !digit(s[i]) && !(s[i] >= 'a' && s[i] <= 'z'))
            return false;
    return true;
}

// The pieces of text between the separators, empty ones kept; none for "".
std::vector<std::string> Split(const std::string &text, char separator)
{
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    size_t start = 0;
    // "a||b" gives "a", "" and "b"; a separator at the end gives a last empty piece through the
    // push after the loop.
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        pieces.push_back(text.substr(start, at - start));
    pieces.push_back(text.substr(start));
    return pieces;
}

pugi::xml_node Add(pugi::xml_node parent, const char *name)
{
    return parent.append_child(name);
}

// Writes the element even for an empty text; AddIfAny is the one that leaves it out.
pugi::xml_node Add(pugi::xml_node parent, const char *name, const std::string &text)
{
    pugi::xml_node n = parent.append_child(name);
    // pugixml copies the characters, so callers may pass temporaries.
    n.append_child(pugi::node_pcdata).set_value(text.c_str());
    return n;
}

void AddIfAny(pugi::xml_node parent, const char *name, const std::string &text)
{
    if (!text.empty())
        Add(parent, name, text);
}

void AddAmount(pugi::xml_node parent, const std::string &currency, int64_t cents)
{
    pugi::xml_node a = parent.append_child("Amt");
    a.append_attribute("Ccy").set_value(currency.c_str());
    a.append_child(pugi::node_pcdata).set_value(TreeAmount(cents).c_str());
}

// An account's Id: its IBAN, or any other identification as Othr/Id.
void AddAccountId(pugi::xml_node account, const std::string &id)
{
    pugi::xml_node n = Add(account, "Id");
    if (IsIBAN(id))
        Add(n, "IBAN", id);
    else
        Add(Add(n, "Othr"), "Id", id);
}

// The columns of a query's one current row by position; empty texts and 0
// when the query has no row.
struct Row
{
    // A reference, so the statement must outlive the Row, and a further Step changes what Text and
    // Number return. The have flag is set once and does not follow later steps.
    platform::Statement &st;
    bool have;
    std::string Text(int col) const { return have ? st.ColumnText(col) : std::string(); }
    double Number(int col) const { return have ? st.ColumnDouble(col) : 0.0; }
};

} // namespace

void CAMTWRITER::maakbestand()
{
    const platform::FolderItem file = CAMTMT940::StatementDatabaseFile();
    if (!file.Exists())
        return;
    platform::Database db(file.Path());
    if (!db.Connect())
        return;
    auto doc = std::make_shared<pugi::xml_document>();
    // One reading of the clock serves both CreDtTm elements, so header and statement agree.
    const std::string stamp = platform::LocalTimeText("%Y-%m-%dT%H:%M:%S") + ".000+01:00";

    pugi::xml_node document = doc->append_child("Document");
    document.append_attribute("xmlns:xsi").set_value("http://www.w3.org/2001/XMLSchema-instance");
    document.append_attribute("xmlns:xsd").set_value("http://www.w3.org/2001/XMLSchema");
    document.append_attribute("xmlns").set_value("urn:iso:std:iso:20022:tech:xsd:camt.053.001.02");
    document.append_attribute("xsi:schemaLocation")
        .set_value("urn:iso:std:iso:20022:tech:xsd:camt.053.001.02 camt.053.001.02.xsd");
    pugi::xml_node root = Add(document, "BkToCstmrStmt");
    pugi::xml_node header = Add(root, "GrpHdr");

    // Sorted like the entries query below, so the identification comes from the row that sorts
    // first there. The positions 0 to 5 used with h follow this column list.
    platform::Statement head =
        db.Prepare("SELECT MsgId, StmtId, StmtElctrncSeqNb, StmtIBAN, StmtCcy, StmtBIC FROM "
                   "Transactions ORDER BY BookgDt, NTRYcount ASC LIMIT 1");
    // With an empty Transactions table the texts are "", and the plain Add calls below still write
    // their elements, without content.
    const Row h{head, head.Step()};
    const std::string currency = h.Text(4);
    Add(header, "MsgId", h.Text(0));
    Add(header, "CreDtTm", stamp);
    pugi::xml_node pages = Add(header, "MsgPgntn");
    Add(pages, "PgNb", "1");
    Add(pages, "LastPgInd", "true");

    pugi::xml_node stmt = Add(root, "Stmt");
    Add(stmt, "Id", h.Text(1));
    Add(stmt, "ElctrncSeqNb", h.Text(2));
    Add(stmt, "CreDtTm", stamp);
    pugi::xml_node account = Add(stmt, "Acct");
    AddAccountId(account, h.Text(3));
    AddIfAny(account, "Ccy", currency);
    if (const std::string bic = h.Text(5); !bic.empty())
        Add(Add(Add(account, "Svcr"), "FinInstnId"), "BIC", bic);

    const char *balances[][2] = {
        {"PRCD", "SELECT Ccy, Amt, CdtDbtInd, Dt FROM Balansen WHERE Tp = 'PRCD' ORDER BY Dt ASC "
                 "LIMIT 1"},
        {"CLBD", "SELECT Ccy, Amt, CdtDbtInd, Dt FROM Balansen WHERE Tp = 'CLBD' ORDER BY Dt "
                 "DESC LIMIT 1"}};
    // Both queries must select the same four columns in the same order, since one loop body reads
    // them by position.
    for (const auto &b : balances) {
        platform::Statement q = db.Prepare(b[1]);
        // Without a matching balance the Bal element is still written, with amount zero and an
        // empty indicator and date.
        const Row r{q, q.Step()};
        pugi::xml_node bal = Add(stmt, "Bal");
        Add(Add(Add(bal, "Tp"), "CdOrPrtry"), "Cd", b[0]);
        const std::string ccy = r.Text(0);
        // A balance without a currency of its own takes that of the first transaction.
        AddAmount(bal, ccy.empty() ? currency : ccy, Money::Cents(r.Number(1)));
        Add(bal, "CdtDbtInd", r.Text(2));
        Add(Add(bal, "Dt"), "Dt", r.Text(3));
    }

    // The positions in the SELECT below, counted from 0: kAmt is 0 and kCcy is 23. A column added,
    // removed or moved in one must change in the other too.
    enum {
        kAmt,
        kInd,
        kBookg,
        kVal,
        kSvcr,
        kDomn,
        kFmly,
        kSub,
        kPrtry,
        kIssr,
        kDetails,
        kMsgId,
        kE2E,
        kDtlsAmt,
        kType,
        kName,
        kIBAN,
        kBIC,
        kCtry,
        kAdres,
        kUltmt,
        kUstrd,
        kAddtl,
        kCcy
    };
    platform::Statement rows = db.Prepare(
        "SELECT Amt, CdtDbtInd, BookgDt, ValDt, RefsAcctSvcrRef, DomnCd, FmlyCd, SubFmlyCd, "
        "PrtryCd, PrtryIssr, Details, RefsMsgId, RefsEndToEndId, AmtDtlsAmt, PartyType, PartyNm, "
        "PartyIBAN, PartyBIC, PartyCtry, PartyAdress, PartyUltmtNm, Ustrd, AddtlNtryInf, StmtCcy "
        "FROM Transactions ORDER BY BookgDt, NTRYcount ASC");
    while (rows.Step()) {
        const Row r{rows, true};
        // Decides both which amount the entry carries and whether it gets an NtryDtls part.
        const bool detail = Money::IsDetail(r.Text(kDetails));
        const std::string ccy = r.Text(kCcy);
        pugi::xml_node ntry = Add(stmt, "Ntry");
        // A detail row's amount is its own part of the batch.
        AddAmount(ntry, ccy, Money::Cents(r.Number(detail ? kDtlsAmt : kAmt)));
        Add(ntry, "CdtDbtInd", r.Text(kInd));
        Add(ntry, "Sts", "BOOK");
        Add(Add(ntry, "BookgDt"), "Dt", r.Text(kBookg));
        if (const std::string v = r.Text(kVal); !v.empty())
            Add(Add(ntry, "ValDt"), "Dt", v);
        const std::string svcr = r.Text(kSvcr);
        AddIfAny(ntry, "AcctSvcrRef", svcr);
        pugi::xml_node code = Add(ntry, "BkTxCd");
        const std::string domn = r.Text(kDomn), fmly = r.Text(kFmly), sub = r.Text(kSub);
        // The three codes go in together or not at all; one empty code drops the whole Domn.
        if (!domn.empty() && !fmly.empty() && !sub.empty()) {
            pugi::xml_node d = Add(code, "Domn");
            Add(d, "Cd", domn);
            pugi::xml_node f = Add(d, "Fmly");
            Add(f, "Cd", fmly);
            Add(f, "SubFmlyCd", sub);
        }
        // Independent of Domn: a row can have both, or neither, which leaves BkTxCd empty.
        if (const std::string p = r.Text(kPrtry); !p.empty()) {
            pugi::xml_node pr = Add(code, "Prtry");
            Add(pr, "Cd", p);
            AddIfAny(pr, "Issr", r.Text(kIssr));
        }
        if (detail) {
            pugi::xml_node tx = Add(Add(ntry, "NtryDtls"), "TxDtls");
            pugi::xml_node refs = Add(tx, "Refs");
            AddIfAny(refs, "MsgId", r.Text(kMsgId));
            // The same reference as on the entry itself, repeated inside the details.
            AddIfAny(refs, "AcctSvcrRef", svcr);
            AddIfAny(refs, "EndToEndId", r.Text(kE2E));
            // Equal to the entry's own amount, as both read kDtlsAmt for a detail row.
            AddAmount(Add(Add(tx, "AmtDtls"), "TxAmt"), ccy, Money::Cents(r.Number(kDtlsAmt)));
            pugi::xml_node parties = Add(tx, "RltdPties");
            // Any other value, an empty one included, makes the party a creditor.
            const bool debtor = r.Text(kType) == "Dbtr";
            const std::string bic = r.Text(kBIC);
            pugi::xml_node party = Add(parties, debtor ? "Dbtr" : "Cdtr");
            Add(party, "Nm", r.Text(kName));
            if (debtor) {
                pugi::xml_node address = Add(party, "PstlAdr");
                Add(address, "Ctry", r.Text(kCtry));
                // "Street 1|Town" becomes two AdrLine elements; an empty address gives none,
                // though Ctry is written either way.
                for (const std::string &piece : Split(r.Text(kAdres), '|'))
                    Add(address, "AdrLine", piece);
            }
            // An empty account number fails IsIBAN and so ends up as an empty Othr/Id.
            AddAccountId(Add(parties, debtor ? "DbtrAcct" : "CdtrAcct"), r.Text(kIBAN));
            if (debtor)
                Add(Add(parties, "UltmtDbtr"), "Nm", r.Text(kUltmt));
            // The account holder's own bank, then the counter-party's.
            pugi::xml_node agents = Add(tx, "RltdAgts");
            const std::string own = "ABNANL2A";
            // The counter-party's BIC goes to its own side and the fixed one to the other: for a
            // debtor, DbtrAgt gets the row's BIC and CdtrAgt the fixed one. As the fixed one is
            // not empty, only the counter-party's agent can be left out.
            const std::string &dbtrBic = debtor ? bic : own, &cdtrBic = debtor ? own : bic;
            if (!dbtrBic.empty())
                Add(Add(Add(agents, "DbtrAgt"), "FinInstnId"), "BIC", dbtrBic);
            if (!cdtrBic.empty())
                Add(Add(Add(agents, "CdtrAgt"), "FinInstnId"), "BIC", cdtrBic);
            if (const std::string u = r.Text(kUstrd); !u.empty())
                Add(Add(tx, "RmtInf"), "Ustrd", u);
        }
        // Outside the detail branch, so both kinds of row get it, after NtryDtls where that
        // exists.
        AddIfAny(ntry, "AddtlNtryInf", r.Text(kAddtl));
    }
    // Replaces the pointer, not the tree behind it: whoever shares the previous document keeps it
    // unchanged.
    CAMTXML = std::move(doc);
}
