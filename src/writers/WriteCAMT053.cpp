// The camt.053 export: the statements under the main filter as indented text
// lines in the layout of the chosen bank. Every value is escaped, and an
// optional element that would be empty is left out, so the file passes the
// ISO 20022 schema its Document names.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "statements/CAMTMT940.h"
#include "writers/ExportFrame.h"
#include "writers/StatementWriters.h"
#include "writers/WriterText.h"

namespace writers {

namespace {

// The columns read beyond the frame's own, in this order.
enum Extra {
    kStmtId,
    kMsgId,
    kNtryRef,
    kDomnCd,
    kFmlyCd,
    kSubFmlyCd,
    kPrtryCd,
    kPrtryIssr,
    kRefsMsgId,
    kRefsAcctSvcrRef,
    kRefsEndToEndId,
    kRefsMndtId,
    kPartyType,
    kPartyBIC,
};

constexpr std::string_view kTabs = "\t\t\t\t\t\t\t\t\t\t\t\t";

bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The form the schema allows for an IBAN; anything else goes in Othr/Id.
bool IsIBAN(std::string_view s)
{
    if (s.size() < 5 || s.size() > 34 || !isUpper(s[0]) || !isUpper(s[1]) || !isDigit(s[2]) ||
        !isDigit(s[3]))
        return false;
    for (size_t i = 4; i < s.size(); ++i)
        if (!isUpper(s[i]) && !isDigit(s[i]) && !(s[i] >= 'a' && s[i] <= 'z'))
            return false;
    return true;
}

// n with at least width digits.
std::string Padded(int64_t n, size_t width)
{
    std::string s = std::to_string(n);
    if (s.size() < width)
        s.insert(0, width - s.size(), '0');
    return s;
}

// The last count characters of a text (all of it when shorter).
std::string_view LastChars(std::string_view s, size_t count)
{
    return s.size() > count ? s.substr(s.size() - count) : s;
}

// UTF-8 text in pieces of at most limit characters, for the schema's text lengths.
std::vector<std::string> Pieces(const std::string &text, size_t limit)
{
    std::vector<std::string> out;
    size_t start = 0, chars = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        const bool boundary =
            i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (!boundary)
            continue;
        if (chars == limit || i == text.size()) {
            out.push_back(text.substr(start, i - start));
            start = i;
            chars = 0;
        }
        ++chars;
    }
    return out;
}

class CAMT053Writer : public StatementWriter
{
  public:
    explicit CAMT053Writer(int64_t bank)
        : bank_(bank), stamp_(platform::LocalTimeStamp()),
          created_(platform::LocalTimeText("%Y-%m-%dT%H:%M:%S") + ".000+01:00"),
          day_(platform::LocalTimeText("%Y-%m-%d"))
    {}

    ExportColumns Columns() const override { return CAMT053Columns(); }

    void First(const ExportRow *first) override
    {
        hasRows_ = first != nullptr;
        if (first) {
            firstAccount_ = std::string(first->account);
            firstMsgId_ = std::string(first->extra[kMsgId]);
        }
    }

    void Head(ExportOutput &out) override
    {
        out_ = &out;
        line(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        if (bank_ == 4)
            line(0, "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.04\" "
                    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                    "xsi:schemaLocation=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.04\">");
        else
            line(0, "<Document xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                    "xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\" "
                    "xsi:schemaLocation=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02 "
                    "camt.053.001.02.xsd\">");
        line(1, "<BkToCstmrStmt>");
        line(2, "<GrpHdr>");
        std::string msgId;
        switch (bank_) {
        case 1:
            msgId = stamp_.substr(0, 8) + "0000000_" + stamp_ + "000";
            break;
        case 2:
            msgId = std::string(LastChars(firstAccount_, 10)) + "." + day_;
            break;
        case 3:
            msgId = "CAMT053PRO000000000001";
            break;
        case 4:
            msgId = stamp_ + "000000000";
            break;
        default:
            msgId = firstMsgId_;
            // Data from MT940 or OFX has none; the schema wants one.
            if (msgId.empty() && hasRows_)
                msgId = stamp_ + "000000000";
            break;
        }
        leaf(3, "MsgId", msgId);
        leaf(3, "CreDtTm", created_);
        if (bank_ == 2 || bank_ == 4) {
            line(3, "<MsgPgntn>");
            line(4, "<PgNb>1</PgNb>");
            line(4, "<LastPgInd>true</LastPgInd>");
            line(3, "</MsgPgntn>");
        }
        if (bank_ == 4)
            line(3, "<AddtlInf>SPS/1.7/PROD</AddtlInf>");
        line(2, "</GrpHdr>");
    }

    void Statement(ExportOutput &out, const ExportStatement &s) override
    {
        out_ = &out;
        const ExportRow &first = s.First();
        const std::string_view currency = first.currency;
        line(2, "<Stmt>");
        const int64_t number = ++statementNumber_;
        switch (bank_) {
        case 1:
            leaf(3, "Id", stamp_ + "0130000001");
            break;
        case 2:
            leaf(3, "Id", std::string(LastChars(first.account, 10)) + "." + day_);
            leaf(3, "ElctrncSeqNb", "0000000000000" + Padded(number, 5));
            break;
        case 3:
            leaf(3, "Id", "CAMT0530000000000000" + Padded(number, 4));
            leaf(3, "ElctrncSeqNb", Padded(number, 5));
            break;
        case 4:
            leaf(3, "Id", stamp_ + "000000000");
            leaf(3, "ElctrncSeqNb", Padded(number, 3));
            break;
        default:
            if (first.extra[kStmtId].empty())
                leaf(3, "Id", stamp_ + Padded(number, 9));
            else
                leaf(3, "Id", first.extra[kStmtId]);
            break;
        }
        leaf(3, "CreDtTm", created_);
        if (bank_ == 1 || bank_ == 4) {
            line(3, "<FrToDt>");
            leaf(4, "FrDtTm", sMinusOnedayDATA(s.firstDay) + "T00:00:00");
            leaf(4, "ToDtTm", s.lastDay + "T23:59:59");
            line(3, "</FrToDt>");
        }
        line(3, "<Acct>");
        account(4, first.account);
        if (bank_ == 1 || bank_ == 99) {
            line(4, "<Tp>");
            line(5, "<Cd>CACC</Cd>");
            line(4, "</Tp>");
        }
        if (!currency.empty())
            leaf(4, "Ccy", currency);
        if (bank_ == 3)
            line(4, "<Nm>company name</Nm>");
        if (bank_ == 4) {
            line(4, "<Ownr>");
            line(5, "<Nm>company name</Nm>");
            line(4, "</Ownr>");
        }
        if (bank_ == 1 || bank_ == 2) {
            line(4, "<Svcr>");
            line(5, "<FinInstnId>");
            line(6, bank_ == 1 ? "<BIC>INGBNL2A</BIC>" : "<BIC>ABNANL2A</BIC>");
            line(5, "</FinInstnId>");
            line(4, "</Svcr>");
        }
        line(3, "</Acct>");

        const int64_t opening = s.openingCents, closing = s.ClosingCents();
        if (bank_ != 4)
            balance("PRCD", opening, currency, s.firstDay);
        if (bank_ == 1 || bank_ == 3 || bank_ == 4)
            balance("OPBD", opening, currency, s.firstDay);
        balance("CLBD", closing, currency, s.firstDay);
        if (bank_ == 1 || bank_ == 3 || bank_ == 4) {
            balance("CLAV", closing, currency, s.firstDay);
            balance("FWAV", closing, currency, s.firstDay);
        }
        if (bank_ == 1 || bank_ == 3 || bank_ == 99)
            summary(s);

        for (size_t k = 0; k < s.count; ++k) {
            const int64_t n = ++CAMTMT940::iBANKcurrent;
            entry(s.rows[k], n, currency);
            CAMTMT940::Checkpoint();
        }
        line(2, "</Stmt>");
    }

    void Tail(ExportOutput &out) override
    {
        out_ = &out;
        line(1, "</BkToCstmrStmt>");
        line(0, "</Document>");
    }

  private:
    std::string &begin(int depth)
    {
        std::string &b = out_->Text();
        b.append(kTabs.data(), size_t(depth));
        return b;
    }
    void line(int depth, std::string_view markup)
    {
        begin(depth).append(markup);
        out_->EndLine();
    }
    // <tag>value</tag>, the value escaped.
    void leaf(int depth, std::string_view tag, std::string_view value)
    {
        std::string &b = begin(depth);
        b.append("<").append(tag).append(">");
        AppendXMLEscaped(b, value);
        b.append("</").append(tag).append(">");
        out_->EndLine();
    }
    // <tag>value</tag> for a value this writer made, which needs no escaping.
    void ownLeaf(int depth, std::string_view tag, std::string_view value)
    {
        std::string &b = begin(depth);
        b.append("<").append(tag).append(">").append(value).append("</").append(tag).append(">");
        out_->EndLine();
    }
    // <tag>n with at least width digits</tag>, then suffix.
    void numberLeaf(int depth, std::string_view tag, int64_t n, size_t width,
                    std::string_view suffix = {})
    {
        std::string &b = begin(depth);
        b.append("<").append(tag).append(">");
        char digits[24];
        const int len = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(n));
        if (size_t(len) < width)
            b.append(width - size_t(len), '0');
        b.append(digits, size_t(len)).append(suffix).append("</").append(tag).append(">");
        out_->EndLine();
    }
    void leafIfAny(int depth, std::string_view tag, std::string_view value)
    {
        if (!value.empty())
            leaf(depth, tag, value);
    }
    void amount(int depth, int64_t cents, std::string_view currency)
    {
        std::string &b = begin(depth);
        b.append("<Amt Ccy=\"");
        AppendXMLEscaped(b, currency);
        b.append("\">");
        AppendCents(b, cents);
        b.append("</Amt>");
        out_->EndLine();
    }
    // An account's Id: its IBAN, or any other identification as Othr/Id.
    void account(int depth, std::string_view id)
    {
        line(depth, "<Id>");
        if (IsIBAN(id)) {
            leaf(depth + 1, "IBAN", id);
        } else {
            line(depth + 1, "<Othr>");
            leaf(depth + 2, "Id", id);
            line(depth + 1, "</Othr>");
        }
        line(depth, "</Id>");
    }

    void balance(std::string_view code, int64_t cents, std::string_view currency,
                 const std::string &day)
    {
        line(3, "<Bal>");
        line(4, "<Tp>");
        line(5, "<CdOrPrtry>");
        leaf(6, "Cd", code);
        line(5, "</CdOrPrtry>");
        line(4, "</Tp>");
        amount(4, cents < 0 ? -cents : cents, currency);
        line(4, cents >= 0 ? "<CdtDbtInd>CRDT</CdtDbtInd>" : "<CdtDbtInd>DBIT</CdtDbtInd>");
        line(4, "<Dt>");
        leaf(5, "Dt", day);
        line(4, "</Dt>");
        line(3, "</Bal>");
    }

    void summary(const ExportStatement &s)
    {
        int64_t credits = 0, debits = 0, creditCents = 0, debitCents = 0;
        for (size_t k = 0; k < s.count; ++k) {
            if (s.rows[k].Credit()) {
                ++credits;
                creditCents += s.rows[k].cents;
            } else {
                ++debits;
                debitCents += s.rows[k].cents;
            }
        }
        auto totals = [&](int depth, int64_t count, int64_t cents) {
            numberLeaf(depth, "NbOfNtries", count, 1);
            ownLeaf(depth, "Sum", CentsText(cents));
        };
        line(3, "<TxsSummry>");
        line(4, "<TtlNtries>");
        totals(5, credits + debits, creditCents + debitCents);
        line(4, "</TtlNtries>");
        line(4, "<TtlCdtNtries>");
        totals(5, credits, creditCents);
        line(4, "</TtlCdtNtries>");
        line(4, "<TtlDbtNtries>");
        totals(5, debits, debitCents);
        line(4, "</TtlDbtNtries>");
        if (bank_ == 3) {
            auto perCode = [&](bool credit, int64_t count, int64_t cents) {
                line(4, "<TtlNtriesPerBkTxCd>");
                totals(5, count, cents);
                ownLeaf(5, "TtlNetNtryAmt", CentsText(cents));
                line(5, credit ? "<CdtDbtInd>CRDT</CdtDbtInd>" : "<CdtDbtInd>DBIT</CdtDbtInd>");
                line(5, "<BkTxCd>");
                line(6, "<Domn>");
                line(7, "<Cd>PMNT</Cd>");
                line(7, "<Fmly>");
                line(8, credit ? "<Cd>RCDT</Cd>" : "<Cd>ICDT</Cd>");
                line(8, "<SubFmlyCd>ESCT</SubFmlyCd>");
                line(7, "</Fmly>");
                line(6, "</Domn>");
                line(6, "<Prtry>");
                line(7, "<Cd>501</Cd>");
                line(7, "<Issr>RABOBANK</Issr>");
                line(6, "</Prtry>");
                line(5, "</BkTxCd>");
                line(4, "</TtlNtriesPerBkTxCd>");
            };
            if (debits > 0)
                perCode(false, debits, debitCents);
            if (credits > 0)
                perCode(true, credits, creditCents);
        }
        line(3, "</TxsSummry>");
    }

    void entry(const ExportRow &r, int64_t n, std::string_view currency)
    {
        const auto x = [&](Extra e) { return r.extra[size_t(e)]; };
        line(3, "<Ntry>");
        if (bank_ == 1)
            numberLeaf(4, "NtryRef", n, 27);
        else if (bank_ == 4)
            numberLeaf(4, "NtryRef", n, 17);
        else if (bank_ == 99)
            leafIfAny(4, "NtryRef", x(kNtryRef));
        // A detail row's amount is its own part of the batch.
        amount(4, r.cents, currency);
        leaf(4, "CdtDbtInd", r.indicator);
        if (bank_ == 4)
            line(4, "<RvslInd>false</RvslInd>");
        line(4, "<Sts>BOOK</Sts>");
        line(4, "<BookgDt>");
        leaf(5, "Dt", r.bookingDate);
        line(4, "</BookgDt>");
        if (!r.valueDate.empty()) {
            line(4, "<ValDt>");
            leaf(5, "Dt", r.valueDate);
            line(4, "</ValDt>");
        }
        if (bank_ == 1)
            numberLeaf(4, "AcctSvcrRef", n, 32);
        else if (bank_ == 2)
            numberLeaf(4, "AcctSvcrRef", n, 19);
        else if (bank_ == 3)
            numberLeaf(4, "AcctSvcrRef", n, 9, ":CI000DI");

        line(4, "<BkTxCd>");
        const std::string_view family = r.Credit() ? "<Cd>RCDT</Cd>" : "<Cd>ICDT</Cd>";
        auto domain = [&](std::string_view domn, std::string_view fmly, std::string_view sub) {
            line(5, "<Domn>");
            leaf(6, "Cd", domn);
            line(6, "<Fmly>");
            line(7, fmly);
            line(7, sub);
            line(6, "</Fmly>");
            line(5, "</Domn>");
        };
        auto proprietary = [&](std::string_view cd, std::string_view issr) {
            if (cd.empty())
                return;
            line(5, "<Prtry>");
            leaf(6, "Cd", cd);
            leafIfAny(6, "Issr", issr);
            line(5, "</Prtry>");
        };
        switch (bank_) {
        case 1:
            domain("PMNT", family, "<SubFmlyCd>ESCT</SubFmlyCd>");
            proprietary("00100", "ING Group");
            break;
        case 2:
            domain("PMNT", family, "<SubFmlyCd>ESCT</SubFmlyCd>");
            proprietary("N654", "ABNAMRO");
            break;
        case 3:
            if (!x(kDomnCd).empty())
                domain(x(kDomnCd), family, "<SubFmlyCd>ESCT</SubFmlyCd>");
            proprietary("501", "RABOBANK");
            break;
        case 4:
            domain("PMNT", family, "<SubFmlyCd>AUTT</SubFmlyCd>");
            proprietary(x(kPrtryCd), x(kPrtryIssr));
            break;
        default:
            if (!x(kDomnCd).empty() && !x(kFmlyCd).empty() && !x(kSubFmlyCd).empty()) {
                std::string fmly = "<Cd>", sub = "<SubFmlyCd>";
                AppendXMLEscaped(fmly, x(kFmlyCd));
                fmly += "</Cd>";
                AppendXMLEscaped(sub, x(kSubFmlyCd));
                sub += "</SubFmlyCd>";
                domain(x(kDomnCd), fmly, sub);
            }
            proprietary(x(kPrtryCd), x(kPrtryIssr));
            break;
        }
        line(4, "</BkTxCd>");
        details(r, currency);
        leafIfAny(4, "AddtlNtryInf", r.addtlNtryInf);
        line(3, "</Ntry>");
    }

    void details(const ExportRow &r, std::string_view currency)
    {
        const auto x = [&](Extra e) { return r.extra[size_t(e)]; };
        line(4, "<NtryDtls>");
        line(5, "<TxDtls>");
        const std::string_view svcr = x(kRefsAcctSvcrRef), e2e = x(kRefsEndToEndId),
                               mandate = x(kRefsMndtId), msg = x(kRefsMsgId);
        if (!svcr.empty() || !e2e.empty() || !mandate.empty()) {
            line(6, "<Refs>");
            leafIfAny(7, "AcctSvcrRef", svcr);
            leafIfAny(7, "EndToEndId", e2e);
            leafIfAny(7, "MndtId", mandate);
            line(6, "</Refs>");
        } else if (!msg.empty()) {
            line(6, "<Refs>");
            leaf(7, "MsgId", msg);
            line(6, "</Refs>");
        }
        // The 001.04 form holds the transaction amount right after the references.
        if (bank_ == 4) {
            amount(6, r.cents, currency);
            leaf(6, "CdtDbtInd", r.indicator);
        }
        if (!r.partyName.empty()) {
            // The role is the stored one when it is a role; otherwise a credit's
            // counter-party paid it and a debit's received it.
            std::string_view role = x(kPartyType);
            if (role != "Dbtr" && role != "Cdtr")
                role = r.Credit() ? "Dbtr" : "Cdtr";
            const bool debtor = role == "Dbtr";
            line(6, "<RltdPties>");
            line(7, debtor ? "<Dbtr>" : "<Cdtr>");
            leaf(8, "Nm", r.partyName);
            line(7, debtor ? "</Dbtr>" : "</Cdtr>");
            if (!r.partyIBAN.empty()) {
                line(7, debtor ? "<DbtrAcct>" : "<CdtrAcct>");
                account(8, r.partyIBAN);
                line(8, "<Tp>");
                line(9, "<Prtry>General</Prtry>");
                line(8, "</Tp>");
                leafIfAny(8, "Ccy", currency);
                line(7, debtor ? "</DbtrAcct>" : "</CdtrAcct>");
            }
            line(6, "</RltdPties>");
            if (!r.partyIBAN.empty() && !x(kPartyBIC).empty()) {
                line(6, "<RltdAgts>");
                line(7, debtor ? "<DbtrAgt>" : "<CdtrAgt>");
                line(8, "<FinInstnId>");
                leaf(9, bank_ == 4 ? "BICFI" : "BIC", x(kPartyBIC));
                line(8, "</FinInstnId>");
                line(7, debtor ? "</DbtrAgt>" : "</CdtrAgt>");
                line(6, "</RltdAgts>");
            }
        }
        if ((bank_ == 1 || bank_ == 2 || bank_ == 3) && !r.ustrd.empty()) {
            line(6, "<RmtInf>");
            // The schema holds at most 140 characters in one Ustrd.
            const std::string text = RepairUTF8(r.ustrd);
            for (const std::string &piece : Pieces(text, 140))
                leaf(7, "Ustrd", piece);
            line(6, "</RmtInf>");
        }
        line(5, "</TxDtls>");
        line(4, "</NtryDtls>");
    }

    int64_t bank_;
    std::string stamp_, created_, day_;
    std::string firstAccount_, firstMsgId_;
    bool hasRows_ = false;
    int64_t statementNumber_ = 0;
    ExportOutput *out_ = nullptr;
};

} // namespace

ExportColumns CAMT053Columns()
{
    ExportColumns c{true, true, true};
    c.extra = {"StmtId",         "MsgId",      "NtryRef",   "DomnCd",    "FmlyCd",
               "SubFmlyCd",      "PrtryCd",    "PrtryIssr", "RefsMsgId", "RefsAcctSvcrRef",
               "RefsEndToEndId", "RefsMndtId", "PartyType", "PartyBIC"};
    return c;
}

void WriteCAMT053(const platform::FolderItem &target, const platform::FolderItem &database,
                  int64_t bank)
{
    CAMT053Writer writer(bank);
    RunExport(database, target.Path(), writer);
}

} // namespace writers
