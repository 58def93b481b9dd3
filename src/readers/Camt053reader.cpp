#include "readers/Camt053reader.h"

#include "platform/errors.h"
#include "platform/text.h"
#include "readers/CamtTags.h"
#include "readers/ReaderFrame.h"
#include "statements/CAMTMT940.h"

using namespace camt;

namespace {

bool isPartyWrapper(uint8_t tag)
{
    return tag == tDbtr || tag == tCdtr || tag == tUltmtDbtr || tag == tUltmtCdtr ||
           tag == tInitgPty;
}

// The date part of a Dt or DtTm text.
// A leaf's text goes to its field without a copy: a long value is held once.
// A text field hands its old memory back, so the next leaf reuses it.
void store(std::string &field, std::string &text)
{
    field.swap(text);
}
void store(std::optional<std::string> &field, std::string &text)
{
    if (!field)
        field.emplace();
    field->swap(text);
}

std::string datePart(const std::string &text)
{
    std::string t = platform::Trim(text);
    return t.size() > 10 && t[10] == 'T' ? t.substr(0, 10) : t;
}

// The reader's columns of Transactions, in the order a row is filled.
enum Column : uint8_t {
    cMsgId,
    cCreDtTm,
    cNm,
    cStmtId,
    cStmtElctrncSeqNb,
    cStmtCreDtTm,
    cStmtIBAN,
    cStmtCcy,
    cStmtBIC,
    cNTRYcount,
    cNtryRef,
    cAmt,
    cCdtDbtInd,
    cBookgDt,
    cValDt,
    cDomnCd,
    cFmlyCd,
    cSubFmlyCd,
    cPrtryCd,
    cPrtryIssr,
    cFileName,
    cRefsMsgId,
    cRefsAcctSvcrRef,
    cRefsEndToEndId,
    cRefsMndtId,
    cAmtDtlsAmt,
    cUstrd,
    cInitgPtyNm,
    cPrtryTp,
    cPrvtId,
    cAddtlNtryInf,
    cInstdAmt,
    cSrcCcy,
    cTrgtCcy,
    cUnitCcy,
    cXchgRate,
    cPrtryAmtTp,
    cPartyUltmtNm,
    cPartyType,
    cPartyNm,
    cPartyIBAN,
    cPartyBIC,
    cPartyCtry,
    cPartyAdress,
    cDetails,
    cColumnCount
};

constexpr const char *kColumnNames[cColumnCount] = {
    "MsgId",        "CreDtTm",      "Nm",        "StmtId",     "StmtElctrncSeqNb", "StmtCreDtTm",
    "StmtIBAN",     "StmtCcy",      "StmtBIC",   "NTRYcount",  "NtryRef",          "Amt",
    "CdtDbtInd",    "BookgDt",      "ValDt",     "DomnCd",     "FmlyCd",           "SubFmlyCd",
    "PrtryCd",      "PrtryIssr",    "FileName",  "RefsMsgId",  "RefsAcctSvcrRef",  "RefsEndToEndId",
    "RefsMndtId",   "AmtDtlsAmt",   "Ustrd",     "InitgPtyNm", "PrtryTp",          "PrvtId",
    "AddtlNtryInf", "InstdAmt",     "SrcCcy",    "TrgtCcy",    "UnitCcy",          "XchgRate",
    "PrtryAmtTp",   "PartyUltmtNm", "PartyType", "PartyNm",    "PartyIBAN",        "PartyBIC",
    "PartyCtry",    "PartyAdress",  "Details",
};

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

static_assert(size_t(cColumnCount) == Camt053reader::kColumns);

Camt053reader::Camt053reader(readers::ReaderFrame &frame, const std::string &encoding)
    : platform::XmlEventReader(encoding), frame_(frame)
{
    SetEndNames(false); // the tag stack says which element ends
    tags_.reserve(32);
}

bool Camt053reader::at(size_t base, std::initializer_list<uint8_t> path) const
{
    // The element itself first: it rules out nearly every path at once.
    if (tags_.size() <= base + 1 || path.size() == 0 || tags_.back() != *(path.end() - 1))
        return false;
    auto want = path.begin();
    for (size_t i = base + 1; i < tags_.size(); ++i) {
        // Newer versions wrap a party's fields in Pty; read them alike.
        if (tags_[i] == tPty && isPartyWrapper(tags_[i - 1]) && i > base + 1)
            continue;
        if (want == path.end() || tags_[i] != *want)
            return false;
        ++want;
    }
    return want == path.end();
}

void Camt053reader::ResetDBtransaction()
{
    detail_.Clear();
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
    const uint8_t tag = TagOf(name);
    tags_.push_back(tag);
    text_.clear();
    const size_t depth = tags_.size() - 1;
    if (depth == 0 || cancelled_)
        return;
    if (depth == kMessage) {
        inMessage_ = tags_[0] == tDocument && (tag == tBkToCstmrStmt || tag == tBkToCstmrAcctRpt ||
                                               tag == tBkToCstmrDbtCdtNtfctn);
        if (inMessage_)
            group_ = Group{};
        return;
    }
    if (!inMessage_)
        return;
    if (depth == kStatement) {
        if (tag == tGrpHdr) {
            frame_.SetStatus("TRAN");
        } else if (tag == tStmt || tag == tRpt || tag == tNtfctn) {
            inStatement_ = true;
            stmt_ = Statement{};
        }
        return;
    }
    if (!inStatement_)
        return;
    if (depth == kEntry) {
        if (tag == tNtry)
            guarded(&Camt053reader::startEntry);
        else if (tag == tBal) {
            inBalance_ = true;
            bal_ = Balance{};
        }
        return;
    }
    if (inEntry_ && depth == kDetail && at(kEntry, {tNtryDtls, tTxDtls})) {
        inDetail_ = true;
        entry_.details = true;
        ResetDBtransaction();
        return;
    }
    if (!inDetail_)
        return;
    switch (tag) {
    case tDbtr:
    case tDbtrAcct:
        if (at(kDetail, {tRltdPties, tag}))
            detail_.Dbtr.present = true;
        break;
    case tDbtrAgt:
        if (at(kDetail, {tRltdAgts, tDbtrAgt}))
            detail_.Dbtr.present = true;
        break;
    case tCdtr:
    case tCdtrAcct:
        if (at(kDetail, {tRltdPties, tag}))
            detail_.Cdtr.present = true;
        break;
    case tCdtrAgt:
        if (at(kDetail, {tRltdAgts, tCdtrAgt}))
            detail_.Cdtr.present = true;
        break;
    default:
        break;
    }
}

void Camt053reader::Characters(std::string_view text)
{
    text_.append(text);
}

void Camt053reader::EndElement(std::string_view)
{
    if (tags_.empty())
        return;
    const size_t depth = tags_.size() - 1;
    std::string &text = text_;
    if (!cancelled_ && !writeFailed_ && inMessage_)
        try {
            if (depth == kMessage) {
                inMessage_ = false;
            } else if (depth > kStatement && tags_[kStatement] == tGrpHdr) {
                if (at(kStatement, {tMsgId}))
                    store(group_.MsgId, text);
                else if (at(kStatement, {tCreDtTm}))
                    store(group_.CreDtTm, text);
                else if (tags_.back() == tNm)
                    store(group_.Nm, text);
            } else if (depth == kStatement) {
                inStatement_ = false;
            } else if (inStatement_ && inDetail_ && depth > kDetail) {
                endDetailLeaf(text);
            } else if (inStatement_ && inDetail_ && depth == kDetail) {
                inDetail_ = false;
                endDetail();
            } else if (inStatement_ && inEntry_ && depth > kEntry) {
                endEntryLeaf(text);
            } else if (inStatement_ && inEntry_ && depth == kEntry) {
                inEntry_ = false;
                endEntry();
            } else if (inStatement_ && inBalance_ && depth > kEntry) {
                endBalanceLeaf(text);
            } else if (inStatement_ && inBalance_ && depth == kEntry) {
                inBalance_ = false;
                endBalance();
            } else if (inStatement_ && depth > kStatement) {
                endStatementLeaf(text);
            }
        } catch (const CAMTMT940::JobCancelled &) {
            cancelled_ = true;
            Abort("cancelled");
        } catch (const std::exception &e) {
            writeFailed_ = true;
            Abort(e.what());
        }
    tags_.pop_back();
    text_.clear();
}

void Camt053reader::endEntryLeaf(std::string &text)
{
    const uint8_t leaf = tags_.back();
    switch (leaf) {
    case tNtryRef:
        if (at(kEntry, {tNtryRef}))
            store(entry_.NtryRef, text);
        break;
    case tAmt:
        if (at(kEntry, {tAmt}))
            store(entry_.Amt, text);
        break;
    case tCdtDbtInd:
        if (at(kEntry, {tCdtDbtInd}))
            store(entry_.CdtDbtInd, text);
        break;
    case tAddtlNtryInf:
        if (at(kEntry, {tAddtlNtryInf}))
            setAddtlNtryInf(text);
        break;
    case tDt:
    case tDtTm:
        if (at(kEntry, {tBookgDt, leaf}))
            entry_.BookgDt = datePart(text);
        else if (at(kEntry, {tValDt, leaf}))
            entry_.ValDt = datePart(text);
        break;
    case tCd:
        if (at(kEntry, {tBkTxCd, tDomn, tCd}))
            store(entry_.DomnCd, text);
        else if (at(kEntry, {tBkTxCd, tDomn, tFmly, tCd}))
            store(entry_.FmlyCd, text);
        else if (at(kEntry, {tBkTxCd, tPrtry, tCd}))
            store(entry_.PrtryCd, text);
        break;
    case tSubFmlyCd:
        if (at(kEntry, {tBkTxCd, tDomn, tFmly, tSubFmlyCd}))
            store(entry_.SubFmlyCd, text);
        break;
    case tIssr:
        if (at(kEntry, {tBkTxCd, tPrtry, tIssr}))
            store(entry_.PrtryIssr, text);
        break;
    default:
        break;
    }
}

void Camt053reader::endBalanceLeaf(std::string &text)
{
    const uint8_t leaf = tags_.back();
    switch (leaf) {
    case tCd:
        if (at(kEntry, {tTp, tCdOrPrtry, tCd}))
            store(bal_.Tp, text);
        break;
    case tAmt:
        if (at(kEntry, {tAmt}))
            store(bal_.Amt, text);
        break;
    case tCdtDbtInd:
        if (at(kEntry, {tCdtDbtInd}))
            store(bal_.CdtDbtInd, text);
        break;
    case tDt:
    case tDtTm:
        if (at(kEntry, {tDt, leaf}))
            bal_.Dt = datePart(text);
        break;
    default:
        break;
    }
}

void Camt053reader::endStatementLeaf(std::string &text)
{
    const uint8_t leaf = tags_.back();
    switch (leaf) {
    case tId:
        if (at(kStatement, {tId}))
            store(stmt_.Id, text);
        else if (at(kStatement, {tAcct, tId, tOthr, tId})) {
            frame_.AddAccount(text);
            store(stmt_.IBAN, text);
        }
        break;
    case tElctrncSeqNb:
        if (at(kStatement, {tElctrncSeqNb}))
            store(stmt_.ElctrncSeqNb, text);
        break;
    case tCreDtTm:
        if (at(kStatement, {tCreDtTm}))
            store(stmt_.CreDtTm, text);
        break;
    case tIBAN:
        if (at(kStatement, {tAcct, tId, tIBAN})) {
            frame_.AddAccount(text);
            store(stmt_.IBAN, text);
        }
        break;
    case tCcy:
        if (at(kStatement, {tAcct, tCcy}))
            store(stmt_.Ccy, text);
        break;
    case tNbOfNtries:
        if (at(kStatement, {tTxsSummry, tTtlNtries, tNbOfNtries})) {
            // Only a count the progress bar can show: a negative or absurd
            // number from the file must not wrap the total.
            const double count = readers::NumberValue(text);
            if (count >= 0 && count <= 1e12)
                frame_.AddToTotal(int64_t(count));
        }
        break;
    case tBIC:
    case tBICFI: {
        const uint8_t below = tags_[kEntry];
        if (below != tAcct && below != tBal && below != tTxsSummry && below != tNtry)
            store(stmt_.BIC, text);
        break;
    }
    default:
        break;
    }
}

void Camt053reader::endDetailLeaf(std::string &text)
{
    Detail &d = detail_;
    const uint8_t leaf = tags_.back();
    switch (leaf) {
    case tMsgId:
        if (at(kDetail, {tRefs, tMsgId}))
            store(d.RefsMsgId, text);
        break;
    case tAcctSvcrRef:
        if (at(kDetail, {tRefs, tAcctSvcrRef}))
            store(d.RefsAcctSvcrRef, text);
        break;
    case tEndToEndId:
        if (at(kDetail, {tRefs, tEndToEndId}))
            store(d.RefsEndToEndId, text);
        break;
    case tMndtId:
        if (at(kDetail, {tRefs, tMndtId}))
            store(d.RefsMndtId, text);
        break;
    case tAmt:
        if (at(kDetail, {tAmt}))
            store(d.Amt, text);
        else if (at(kDetail, {tAmtDtls, tTxAmt, tAmt}) ||
                 at(kDetail, {tAmtDtls, tCntrValAmt, tAmt}) ||
                 at(kDetail, {tAmtDtls, tAnncdPstngAmt, tAmt}))
            store(d.AmtDtlsAmt, text);
        else if (at(kDetail, {tAmtDtls, tInstdAmt, tAmt}))
            store(d.InstdAmt, text);
        break;
    case tCdtDbtInd:
        if (at(kDetail, {tCdtDbtInd}))
            store(d.CdtDbtInd, text);
        break;
    case tTp:
        if (at(kDetail, {tAmtDtls, tPrtryAmt, tTp}))
            store(d.PrtryAmtTp, text);
        else if (at(kDetail, {tRltdPties, tPrtry, tTp}))
            store(d.PrtryTp, text);
        break;
    case tSrcCcy:
    case tTrgtCcy:
    case tUnitCcy:
    case tXchgRate:
        if (tags_.size() == kDetail + 5 && tags_[kDetail + 1] == tAmtDtls &&
            (tags_[kDetail + 2] == tTxAmt || tags_[kDetail + 2] == tCntrValAmt ||
             tags_[kDetail + 2] == tAnncdPstngAmt) &&
            tags_[kDetail + 3] == tCcyXchg)
            store(leaf == tSrcCcy    ? d.SrcCcy
                  : leaf == tTrgtCcy ? d.TrgtCcy
                  : leaf == tUnitCcy ? d.UnitCcy
                                     : d.XchgRate,
                  text);
        break;
    case tUstrd:
        if (at(kDetail, {tRmtInf, tUstrd}))
            store(d.Ustrd, text);
        break;
    case tNm:
        if (at(kDetail, {tRltdPties, tUltmtDbtr, tNm}))
            store(d.PartyUltmtNm, text);
        else if (at(kDetail, {tRltdPties, tInitgPty, tNm}))
            store(d.InitgPtyNm, text);
        else
            endPartyLeaf(text);
        break;
    case tId:
        if (tags_.size() > kDetail + 4 && tags_[kDetail + 1] == tRltdPties &&
            tags_[kDetail + 2] == tPrtry && tags_[tags_.size() - 2] == tOthr)
            store(d.PrvtId, text);
        else
            endPartyLeaf(text);
        break;
    case tCtry:
    case tAdrLine:
    case tBICOrBEI:
    case tAnyBIC:
    case tIBAN:
    case tBIC:
    case tBICFI:
        endPartyLeaf(text);
        break;
    default:
        break;
    }
}

void Camt053reader::endPartyLeaf(std::string &text)
{
    for (int side = 0; side < 2; ++side) {
        Party &p = side == 0 ? detail_.Dbtr : detail_.Cdtr;
        const uint8_t party = side == 0 ? tDbtr : tCdtr;
        const uint8_t acct = side == 0 ? tDbtrAcct : tCdtrAcct;
        const uint8_t agent = side == 0 ? tDbtrAgt : tCdtrAgt;
        if (at(kDetail, {tRltdPties, party, tNm}))
            store(p.Nm, text);
        else if (at(kDetail, {tRltdPties, party, tPstlAdr, tCtry}))
            store(p.Ctry, text);
        else if (at(kDetail, {tRltdPties, party, tPstlAdr, tAdrLine})) {
            if (!p.Adress.empty())
                p.Adress += '|';
            p.Adress += text;
        } else if (at(kDetail, {tRltdPties, party, tId, tOrgId, tBICOrBEI}) ||
                   at(kDetail, {tRltdPties, party, tId, tOrgId, tAnyBIC}))
            store(p.OwnBIC, text);
        else if (at(kDetail, {tRltdPties, acct, tId, tIBAN}) ||
                 at(kDetail, {tRltdPties, acct, tId, tOthr, tId}))
            store(p.IBAN, text);
        else if (at(kDetail, {tRltdAgts, agent, tFinInstnId, tBIC}) ||
                 at(kDetail, {tRltdAgts, agent, tFinInstnId, tBICFI}))
            store(p.AgentBIC, text);
        else
            continue;
        p.present = true;
        break;
    }
}

void Camt053reader::startEntry()
{
    inEntry_ = true;
    inDetail_ = false;
    entry_ = Entry{};
    entry_.number = ++CAMTMT940::iNTRYcount;
    ++CAMTMT940::iBANKcurrent;
    heldCount_ = 0;
    ResetDBtransaction();
    frame_.Checkpoint();
}

namespace {

using Row = Camt053reader::Row;

void setText(Row &row, Column column, std::string_view value)
{
    auto &cell = row[column];
    cell.text.assign(value);
    cell.state = 1;
}

// A value that outlives the row's insert: the entry's, the statement's and the
// message's values are only pointed at.
void setView(Row &row, Column column, std::string_view value)
{
    auto &cell = row[column];
    // Never a null pointer: that would go in as NULL, not as empty text.
    cell.view = value.data() ? value : std::string_view("", 0);
    cell.state = 3;
}

// A detail's value moves into the row; the detail is filled anew for the next one.
void takeText(Row &row, Column column, std::string &value)
{
    auto &cell = row[column];
    cell.text.clear();
    cell.text.swap(value);
    cell.state = 1;
}

void setNumber(Row &row, Column column, double value)
{
    auto &cell = row[column];
    cell.number = value;
    cell.state = 2;
}

void put(Row &row, Column column, const std::optional<std::string> &value)
{
    if (value)
        setView(row, column, *value);
}

} // namespace

void Camt053reader::fillEntryColumns(Row &row)
{
    for (Cell &cell : row)
        cell.state = 0;
    fillEntryValues(row);
    setText(row, cNTRYcount, readers::DecimalText(entry_.number));
    setView(row, cFileName, frame_.FileName());

    Detail &d = detail_;
    takeText(row, cRefsMsgId, d.RefsMsgId);
    takeText(row, cRefsAcctSvcrRef, d.RefsAcctSvcrRef);
    takeText(row, cRefsEndToEndId, d.RefsEndToEndId);
    takeText(row, cRefsMndtId, d.RefsMndtId);
    setText(row, cAmtDtlsAmt, d.AmtDtlsAmt);
    takeText(row, cUstrd, d.Ustrd);
    takeText(row, cInitgPtyNm, d.InitgPtyNm);
    takeText(row, cPrtryTp, d.PrtryTp);
    takeText(row, cPrvtId, d.PrvtId);
    setAddtlNtryInfView(row);
    takeText(row, cInstdAmt, d.InstdAmt);
    takeText(row, cSrcCcy, d.SrcCcy);
    takeText(row, cTrgtCcy, d.TrgtCcy);
    takeText(row, cUnitCcy, d.UnitCcy);
    takeText(row, cXchgRate, d.XchgRate);
    takeText(row, cPrtryAmtTp, d.PrtryAmtTp);
    takeText(row, cPartyUltmtNm, d.PartyUltmtNm);
    for (Column c : {cPartyType, cPartyNm, cPartyIBAN, cPartyBIC, cPartyCtry, cPartyAdress})
        setText(row, c, {});
}

void Camt053reader::fillEntryValues(Row &row)
{
    put(row, cMsgId, group_.MsgId);
    put(row, cCreDtTm, group_.CreDtTm);
    put(row, cNm, group_.Nm);
    put(row, cStmtId, stmt_.Id);
    put(row, cStmtElctrncSeqNb, stmt_.SeqNb());
    put(row, cStmtCreDtTm, stmt_.CreDtTm);
    put(row, cStmtIBAN, stmt_.IBAN);
    put(row, cStmtCcy, stmt_.Ccy);
    put(row, cStmtBIC, stmt_.BIC);
    put(row, cNtryRef, entry_.NtryRef);
    put(row, cAmt, entry_.Amt);
    put(row, cCdtDbtInd, entry_.CdtDbtInd);
    put(row, cBookgDt, entry_.BookgDt);
    put(row, cValDt, entry_.ValDt);
    put(row, cDomnCd, entry_.DomnCd);
    put(row, cFmlyCd, entry_.FmlyCd);
    put(row, cSubFmlyCd, entry_.SubFmlyCd);
    put(row, cPrtryCd, entry_.PrtryCd);
    put(row, cPrtryIssr, entry_.PrtryIssr);
}

void Camt053reader::setAddtlNtryInfView(Row &row)
{
    setView(row, cAddtlNtryInf,
            entry_.AddtlNtryInf ? std::string_view(*entry_.AddtlNtryInf) : std::string_view());
}

int64_t Camt053reader::insertRow(const Row &row)
{
    RowInserter &out = frame_.Entry();
    // A table without one of the columns fails at the first row, as a
    // failed insert does.
    if (positions_.empty()) {
        std::vector<int> positions;
        for (const char *name : kColumnNames)
            positions.push_back(out.Column(name));
        positions_ = std::move(positions);
    }
    out.Clear();
    // The row's texts and the values it points at outlive the insert.
    for (size_t c = 0; c < kColumns; ++c) {
        const Cell &cell = row[c];
        if (cell.state == 1)
            out.SetViewAt(positions_[c], cell.text);
        else if (cell.state == 3)
            out.SetViewAt(positions_[c], cell.view);
        else if (cell.state == 2)
            out.SetAt(positions_[c], cell.number);
    }
    return frame_.InsertEntryRow();
}

void Camt053reader::insertHeld(bool spill)
{
    // A held row takes the entry's values as they stand at its insert (what
    // it pointed at may have moved since), with the entry's last
    // AddtlNtryInf, as the update of rows already written gives them.
    for (size_t i = 0; i < heldCount_; ++i) {
        fillEntryValues(held_[i]);
        setAddtlNtryInfView(held_[i]);
        const int64_t id = insertRow(held_[i]);
        if (spill)
            entry_.rowids.push_back(id);
    }
    heldCount_ = 0;
}

void Camt053reader::endEntry()
{
    if (entry_.details) {
        insertHeld(false);
        return;
    }
    detail_.Clear();
    fillEntryColumns(row_);
    setText(row_, cDetails, "false");
    insertRow(row_);
}

void Camt053reader::endDetail()
{
    // Held while the entry has room; past that, the held rows and every
    // further one go in now and a later AddtlNtryInf updates them.
    const bool hold = entry_.rowids.empty() && heldCount_ < kHeldRows;
    if (!hold && heldCount_ > 0)
        insertHeld(true);
    if (hold && heldCount_ == held_.size())
        held_.emplace_back();
    Row &row = hold ? held_[heldCount_] : row_;
    fillEntryColumns(row);
    setText(row, cDetails, "true");
    Detail &d = detail_;
    if (d.AmtDtlsAmt.empty()) {
        if (!d.Amt.empty())
            setText(row, cAmtDtlsAmt, d.Amt);
        else
            setNumber(row, cAmtDtlsAmt, readers::NumberValue(entry_.Amt.value_or("")));
    }
    // The counter-party is the other side of the booking: the debtor of a
    // credit, the creditor of a debit; the only party given when there is one.
    const std::string &ind = d.CdtDbtInd.empty() ? entry_.CdtDbtInd.value_or("") : d.CdtDbtInd;
    bool debtorSide = platform::EqualsCI(platform::Trim(ind), "CRDT");
    if (debtorSide ? !d.Dbtr.present && d.Cdtr.present : !d.Cdtr.present && d.Dbtr.present)
        debtorSide = !debtorSide;
    Party &p = debtorSide ? d.Dbtr : d.Cdtr;
    setText(row, cPartyType, debtorSide ? "Dbtr" : "Cdtr");
    takeText(row, cPartyNm, p.Nm);
    takeText(row, cPartyIBAN, p.IBAN);
    takeText(row, cPartyBIC, p.AgentBIC.empty() ? p.OwnBIC : p.AgentBIC);
    takeText(row, cPartyCtry, p.Ctry);
    takeText(row, cPartyAdress, p.Adress);
    if (hold)
        ++heldCount_;
    else
        entry_.rowids.push_back(insertRow(row));
}

void Camt053reader::setAddtlNtryInf(std::string &text)
{
    store(entry_.AddtlNtryInf, text);
    // Held rows take it when they go in; rows already written are updated by rowid.
    if (entry_.rowids.empty())
        return;
    if (!update_)
        update_.emplace(
            CAMTMT940::DBbf.Prepare("UPDATE Transactions SET AddtlNtryInf = ?1 WHERE rowid = ?2"));
    for (int64_t id : entry_.rowids) {
        update_->Bind(1, std::string_view(*entry_.AddtlNtryInf));
        update_->Bind(2, id);
        if (!update_->Execute())
            throw platform::DatabaseException(update_->ErrorMessage(), update_->ErrorCode());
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
