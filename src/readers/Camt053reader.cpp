#include "readers/Camt053reader.h"

#include "platform/text.h"
#include "readers/ReaderFrame.h"
#include "statements/CAMTMT940.h"

namespace {

// Element names compare without regard to letter case, like every text of
// the readers; they are ASCII.
bool same(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool oneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    for (std::string_view n : names)
        if (same(name, n))
            return true;
    return false;
}

bool isPartyWrapper(std::string_view name)
{
    return oneOf(name, {"Dbtr", "Cdtr", "UltmtDbtr", "UltmtCdtr", "InitgPty"});
}

// The date part of a Dt or DtTm text.
std::string datePart(const std::string &text)
{
    std::string t = platform::Trim(text);
    return t.size() > 10 && t[10] == 'T' ? t.substr(0, 10) : t;
}

// Sets a column only when the file gave its value; the others stay NULL.
void put(RowInserter &row, std::string_view column, const std::optional<std::string> &value)
{
    if (value)
        row.Set(column, *value);
}

constexpr size_t kMessage = 1;   // Document/BkToCstmrStmt
constexpr size_t kStatement = 2; // .../Stmt, Rpt or Ntfctn
constexpr size_t kEntry = 3;     // .../Ntry, also Bal, Acct, TxsSummry
constexpr size_t kDetail = 5;    // .../Ntry/NtryDtls/TxDtls

} // namespace

Camt053reader::Camt053reader(readers::ReaderFrame &frame, const std::string &encoding)
    : platform::XmlEventReader(encoding), frame_(frame)
{}

bool Camt053reader::at(size_t base, std::initializer_list<std::string_view> path) const
{
    // The element itself first: it rules out nearly every path at once.
    if (stack_.size() <= base + 1 || path.size() == 0 || !same(stack_.back(), *(path.end() - 1)))
        return false;
    auto want = path.begin();
    for (size_t i = base + 1; i < stack_.size(); ++i) {
        // Newer versions wrap a party's fields in Pty; read them alike.
        if (same(stack_[i], "Pty") && isPartyWrapper(stack_[i - 1]) && i > base + 1)
            continue;
        if (want == path.end() || !same(stack_[i], *want))
            return false;
        ++want;
    }
    return want == path.end();
}

void Camt053reader::ResetDBtransaction()
{
    detail_ = Detail{};
}

void Camt053reader::guarded(void (Camt053reader::*step)())
{
    try {
        (this->*step)();
    } catch (const CAMTMT940::JobCancelled &) {
        cancelled_ = true;
        Abort("cancelled");
    } catch (const std::exception &e) {
        writeFailed_ = true;
        Abort(e.what());
    }
}

void Camt053reader::StartElement(std::string_view name)
{
    stack_.emplace_back(name);
    text_.clear();
    const size_t depth = stack_.size() - 1;
    if (depth == 0 || cancelled_)
        return;
    if (depth == kMessage) {
        inMessage_ = same(stack_[0], "Document") &&
                     oneOf(name, {"BkToCstmrStmt", "BkToCstmrAcctRpt", "BkToCstmrDbtCdtNtfctn"});
        if (inMessage_)
            group_ = Group{};
        return;
    }
    if (!inMessage_)
        return;
    if (depth == kStatement) {
        if (same(name, "GrpHdr")) {
            frame_.SetStatus("TRAN");
        } else if (oneOf(name, {"Stmt", "Rpt", "Ntfctn"})) {
            inStatement_ = true;
            stmt_ = Statement{};
        }
        return;
    }
    if (!inStatement_)
        return;
    if (depth == kEntry) {
        if (same(name, "Ntry"))
            guarded(&Camt053reader::startEntry);
        else if (same(name, "Bal")) {
            inBalance_ = true;
            bal_ = Balance{};
        }
        return;
    }
    if (inEntry_ && depth == kDetail && at(kEntry, {"NtryDtls", "TxDtls"})) {
        inDetail_ = true;
        entry_.details = true;
        ResetDBtransaction();
        return;
    }
    if (inDetail_) {
        if (at(kDetail, {"RltdPties", "Dbtr"}) || at(kDetail, {"RltdPties", "DbtrAcct"}) ||
            at(kDetail, {"RltdAgts", "DbtrAgt"}))
            detail_.Dbtr.present = true;
        else if (at(kDetail, {"RltdPties", "Cdtr"}) || at(kDetail, {"RltdPties", "CdtrAcct"}) ||
                 at(kDetail, {"RltdAgts", "CdtrAgt"}))
            detail_.Cdtr.present = true;
    }
}

void Camt053reader::Characters(std::string_view text)
{
    text_.append(text);
}

void Camt053reader::EndElement(std::string_view name)
{
    if (stack_.empty())
        return;
    const size_t depth = stack_.size() - 1;
    const std::string text = std::move(text_);
    text_.clear();
    if (!cancelled_ && !writeFailed_ && inMessage_)
        try {
            if (depth == kMessage) {
                inMessage_ = false;
            } else if (depth > kStatement && same(stack_[kStatement], "GrpHdr")) {
                if (at(kStatement, {"MsgId"}))
                    group_.MsgId = text;
                else if (at(kStatement, {"CreDtTm"}))
                    group_.CreDtTm = text;
                else if (same(name, "Nm"))
                    group_.Nm = text;
            } else if (depth == kStatement) {
                inStatement_ = false;
            } else if (inStatement_ && inDetail_ && depth > kDetail) {
                endDetailLeaf(text);
            } else if (inStatement_ && inDetail_ && depth == kDetail) {
                inDetail_ = false;
                endDetail();
            } else if (inStatement_ && inEntry_ && depth > kEntry) {
                if (at(kEntry, {"NtryRef"}))
                    entry_.NtryRef = text;
                else if (at(kEntry, {"Amt"}))
                    entry_.Amt = text;
                else if (at(kEntry, {"CdtDbtInd"}))
                    entry_.CdtDbtInd = text;
                else if (at(kEntry, {"AddtlNtryInf"}))
                    setAddtlNtryInf(text);
                else if (at(kEntry, {"BookgDt", "Dt"}) || at(kEntry, {"BookgDt", "DtTm"}))
                    entry_.BookgDt = datePart(text);
                else if (at(kEntry, {"ValDt", "Dt"}) || at(kEntry, {"ValDt", "DtTm"}))
                    entry_.ValDt = datePart(text);
                else if (at(kEntry, {"BkTxCd", "Domn", "Cd"}))
                    entry_.DomnCd = text;
                else if (at(kEntry, {"BkTxCd", "Domn", "Fmly", "Cd"}))
                    entry_.FmlyCd = text;
                else if (at(kEntry, {"BkTxCd", "Domn", "Fmly", "SubFmlyCd"}))
                    entry_.SubFmlyCd = text;
                else if (at(kEntry, {"BkTxCd", "Prtry", "Cd"}))
                    entry_.PrtryCd = text;
                else if (at(kEntry, {"BkTxCd", "Prtry", "Issr"}))
                    entry_.PrtryIssr = text;
            } else if (inStatement_ && inEntry_ && depth == kEntry) {
                inEntry_ = false;
                endEntry();
            } else if (inStatement_ && inBalance_ && depth > kEntry) {
                if (at(kEntry, {"Tp", "CdOrPrtry", "Cd"}))
                    bal_.Tp = text;
                else if (at(kEntry, {"Amt"}))
                    bal_.Amt = text;
                else if (at(kEntry, {"CdtDbtInd"}))
                    bal_.CdtDbtInd = text;
                else if (at(kEntry, {"Dt", "Dt"}) || at(kEntry, {"Dt", "DtTm"}))
                    bal_.Dt = datePart(text);
            } else if (inStatement_ && inBalance_ && depth == kEntry) {
                inBalance_ = false;
                endBalance();
            } else if (inStatement_ && depth > kStatement) {
                if (at(kStatement, {"Id"}))
                    stmt_.Id = text;
                else if (at(kStatement, {"ElctrncSeqNb"}))
                    stmt_.ElctrncSeqNb = text;
                else if (at(kStatement, {"CreDtTm"}))
                    stmt_.CreDtTm = text;
                else if (at(kStatement, {"Acct", "Id", "IBAN"}) ||
                         at(kStatement, {"Acct", "Id", "Othr", "Id"})) {
                    stmt_.IBAN = text;
                    frame_.AddAccount(text);
                } else if (at(kStatement, {"Acct", "Ccy"}))
                    stmt_.Ccy = text;
                else if (at(kStatement, {"TxsSummry", "TtlNtries", "NbOfNtries"}))
                    frame_.AddToTotal(int64_t(readers::NumberValue(text)));
                else if (oneOf(name, {"BIC", "BICFI"}) &&
                         !oneOf(stack_[kEntry], {"Acct", "Bal", "TxsSummry", "Ntry"}))
                    stmt_.BIC = text;
            }
        } catch (const CAMTMT940::JobCancelled &) {
            cancelled_ = true;
            Abort("cancelled");
        } catch (const std::exception &e) {
            writeFailed_ = true;
            Abort(e.what());
        }
    stack_.pop_back();
}

void Camt053reader::endDetailLeaf(const std::string &text)
{
    Detail &d = detail_;
    if (at(kDetail, {"Refs", "MsgId"}))
        d.RefsMsgId = text;
    else if (at(kDetail, {"Refs", "AcctSvcrRef"}))
        d.RefsAcctSvcrRef = text;
    else if (at(kDetail, {"Refs", "EndToEndId"}))
        d.RefsEndToEndId = text;
    else if (at(kDetail, {"Refs", "MndtId"}))
        d.RefsMndtId = text;
    else if (at(kDetail, {"Amt"}))
        d.Amt = text;
    else if (at(kDetail, {"CdtDbtInd"}))
        d.CdtDbtInd = text;
    else if (at(kDetail, {"AmtDtls", "TxAmt", "Amt"}) ||
             at(kDetail, {"AmtDtls", "CntrValAmt", "Amt"}) ||
             at(kDetail, {"AmtDtls", "AnncdPstngAmt", "Amt"}))
        d.AmtDtlsAmt = text;
    else if (at(kDetail, {"AmtDtls", "InstdAmt", "Amt"}))
        d.InstdAmt = text;
    else if (at(kDetail, {"AmtDtls", "PrtryAmt", "Tp"}))
        d.PrtryAmtTp = text;
    else if (stack_.size() == kDetail + 5 && same(stack_[kDetail + 1], "AmtDtls") &&
             oneOf(stack_[kDetail + 2], {"TxAmt", "CntrValAmt", "AnncdPstngAmt"}) &&
             same(stack_[kDetail + 3], "CcyXchg")) {
        std::string_view leaf = stack_.back();
        if (same(leaf, "SrcCcy"))
            d.SrcCcy = text;
        else if (same(leaf, "TrgtCcy"))
            d.TrgtCcy = text;
        else if (same(leaf, "UnitCcy"))
            d.UnitCcy = text;
        else if (same(leaf, "XchgRate"))
            d.XchgRate = text;
    } else if (at(kDetail, {"RmtInf", "Ustrd"}))
        d.Ustrd = text;
    else if (at(kDetail, {"RltdPties", "UltmtDbtr", "Nm"}))
        d.PartyUltmtNm = text;
    else if (at(kDetail, {"RltdPties", "InitgPty", "Nm"}))
        d.InitgPtyNm = text;
    else if (at(kDetail, {"RltdPties", "Prtry", "Tp"}))
        d.PrtryTp = text;
    else if (stack_.size() > kDetail + 4 && same(stack_[kDetail + 1], "RltdPties") &&
             same(stack_[kDetail + 2], "Prtry") && same(stack_.back(), "Id") &&
             same(stack_[stack_.size() - 2], "Othr"))
        d.PrvtId = text;
    else {
        for (int side = 0; side < 2; ++side) {
            Party &p = side == 0 ? d.Dbtr : d.Cdtr;
            const std::string_view party = side == 0 ? "Dbtr" : "Cdtr";
            const std::string_view acct = side == 0 ? "DbtrAcct" : "CdtrAcct";
            const std::string_view agent = side == 0 ? "DbtrAgt" : "CdtrAgt";
            if (at(kDetail, {"RltdPties", party, "Nm"}))
                p.Nm = text;
            else if (at(kDetail, {"RltdPties", party, "PstlAdr", "Ctry"}))
                p.Ctry = text;
            else if (at(kDetail, {"RltdPties", party, "PstlAdr", "AdrLine"}))
                p.Adress = p.Adress.empty() ? text : p.Adress + "|" + text;
            else if (at(kDetail, {"RltdPties", party, "Id", "OrgId", "BICOrBEI"}) ||
                     at(kDetail, {"RltdPties", party, "Id", "OrgId", "AnyBIC"}))
                p.OwnBIC = text;
            else if (at(kDetail, {"RltdPties", acct, "Id", "IBAN"}) ||
                     at(kDetail, {"RltdPties", acct, "Id", "Othr", "Id"}))
                p.IBAN = text;
            else if (at(kDetail, {"RltdAgts", agent, "FinInstnId", "BIC"}) ||
                     at(kDetail, {"RltdAgts", agent, "FinInstnId", "BICFI"}))
                p.AgentBIC = text;
            else
                continue;
            p.present = true;
            break;
        }
    }
}

void Camt053reader::startEntry()
{
    inEntry_ = true;
    inDetail_ = false;
    entry_ = Entry{};
    entry_.number = ++CAMTMT940::iNTRYcount;
    ++CAMTMT940::iBANKcurrent;
    ResetDBtransaction();
    frame_.Checkpoint();
}

void Camt053reader::fillEntryColumns()
{
    RowInserter &row = frame_.Entry();
    row.Clear();
    put(row, "MsgId", group_.MsgId);
    put(row, "CreDtTm", group_.CreDtTm);
    put(row, "Nm", group_.Nm);
    put(row, "StmtId", stmt_.Id);
    put(row, "StmtElctrncSeqNb", stmt_.SeqNb());
    put(row, "StmtCreDtTm", stmt_.CreDtTm);
    put(row, "StmtIBAN", stmt_.IBAN);
    put(row, "StmtCcy", stmt_.Ccy);
    put(row, "StmtBIC", stmt_.BIC);
    row.Set("NTRYcount", readers::DecimalText(entry_.number));
    put(row, "NtryRef", entry_.NtryRef);
    put(row, "Amt", entry_.Amt);
    put(row, "CdtDbtInd", entry_.CdtDbtInd);
    put(row, "BookgDt", entry_.BookgDt);
    put(row, "ValDt", entry_.ValDt);
    put(row, "DomnCd", entry_.DomnCd);
    put(row, "FmlyCd", entry_.FmlyCd);
    put(row, "SubFmlyCd", entry_.SubFmlyCd);
    put(row, "PrtryCd", entry_.PrtryCd);
    put(row, "PrtryIssr", entry_.PrtryIssr);
    row.Set("FileName", frame_.FileName());

    const Detail &d = detail_;
    row.Set("RefsMsgId", d.RefsMsgId);
    row.Set("RefsAcctSvcrRef", d.RefsAcctSvcrRef);
    row.Set("RefsEndToEndId", d.RefsEndToEndId);
    row.Set("RefsMndtId", d.RefsMndtId);
    row.Set("AmtDtlsAmt", d.AmtDtlsAmt);
    row.Set("Ustrd", d.Ustrd);
    row.Set("InitgPtyNm", d.InitgPtyNm);
    row.Set("PrtryTp", d.PrtryTp);
    row.Set("PrvtId", d.PrvtId);
    row.Set("AddtlNtryInf", entry_.AddtlNtryInf.value_or(""));
    row.Set("InstdAmt", d.InstdAmt);
    row.Set("SrcCcy", d.SrcCcy);
    row.Set("TrgtCcy", d.TrgtCcy);
    row.Set("UnitCcy", d.UnitCcy);
    row.Set("XchgRate", d.XchgRate);
    row.Set("PrtryAmtTp", d.PrtryAmtTp);
    row.Set("PartyUltmtNm", d.PartyUltmtNm);
    for (const char *column :
         {"PartyType", "PartyNm", "PartyIBAN", "PartyBIC", "PartyCtry", "PartyAdress"})
        row.Set(column, "");
}

void Camt053reader::endEntry()
{
    if (entry_.details)
        return;
    detail_ = Detail{};
    fillEntryColumns();
    frame_.Entry().Set("Details", "false");
    frame_.InsertEntryRow();
}

void Camt053reader::endDetail()
{
    fillEntryColumns();
    RowInserter &row = frame_.Entry();
    row.Set("Details", "true");
    const Detail &d = detail_;
    if (d.AmtDtlsAmt.empty()) {
        if (!d.Amt.empty())
            row.Set("AmtDtlsAmt", d.Amt);
        else
            row.Set("AmtDtlsAmt", readers::NumberValue(entry_.Amt.value_or("")));
    }
    // The counter-party is the other side of the booking: the debtor of a
    // credit, the creditor of a debit; the only party given when there is one.
    const std::string &ind = d.CdtDbtInd.empty() ? entry_.CdtDbtInd.value_or("") : d.CdtDbtInd;
    bool debtorSide = platform::EqualsCI(platform::Trim(ind), "CRDT");
    if (debtorSide ? !d.Dbtr.present && d.Cdtr.present : !d.Cdtr.present && d.Dbtr.present)
        debtorSide = !debtorSide;
    const Party &p = debtorSide ? d.Dbtr : d.Cdtr;
    row.Set("PartyType", debtorSide ? "Dbtr" : "Cdtr");
    row.Set("PartyNm", p.Nm);
    row.Set("PartyIBAN", p.IBAN);
    row.Set("PartyBIC", p.AgentBIC.empty() ? p.OwnBIC : p.AgentBIC);
    row.Set("PartyCtry", p.Ctry);
    row.Set("PartyAdress", p.Adress);
    entry_.rowids.push_back(frame_.InsertEntryRow());
}

void Camt053reader::setAddtlNtryInf(const std::string &text)
{
    entry_.AddtlNtryInf = text;
    if (entry_.rowids.empty())
        return;
    // It follows the entry's details: update the rows already written, by rowid.
    if (!update_)
        update_.emplace(
            CAMTMT940::DBbf.Prepare("UPDATE Transactions SET AddtlNtryInf = ?1 WHERE rowid = ?2"));
    for (int64_t id : entry_.rowids) {
        update_->Bind(1, std::string_view(text));
        update_->Bind(2, id);
        update_->Execute();
    }
}

void Camt053reader::endBalance()
{
    RowInserter &row = frame_.Balance();
    row.Clear();
    put(row, "StmtIBAN", stmt_.IBAN);
    put(row, "Tp", bal_.Tp);
    put(row, "Amt", bal_.Amt);
    put(row, "CdtDbtInd", bal_.CdtDbtInd);
    put(row, "Dt", bal_.Dt);
    put(row, "StmtId", stmt_.Id);
    put(row, "StmtElctrncSeqNb", stmt_.SeqNb());
    row.Set("FileName", frame_.FileName());
    frame_.InsertBalance();
}
