#include "readers/Camt053reader.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/text.h"
#include "readers/CamtCents.h"
#include "readers/CamtOutput.h"
#include "readers/CamtTags.h"
#include "readers/ReaderFrame.h"
#include "readers/ReaderMessages.h"
#include "readers/ValueForms.h"
#include "statements/CAMTMT940.h"
#include "statements/Money.h"

using namespace camt;

namespace {

// The date part of a Dt or DtTm text: a time or a time zone after the day
// is passed over.
std::string datePart(const std::string &text)
{
    std::string t(readers::TrimWhiteSpace(text));
    const bool more =
        t.size() > 10 && (t[10] == 'T' || t[10] == 'Z' || t[10] == '+' || t[10] == '-');
    return more ? t.substr(0, 10) : t;
}

using Col = StatementSchema::Col;

// Sets a column only when the value was given; the others stay NULL.
void copySet(StatementRow &to, const StatementRow &from, Col c)
{
    if (from.IsSet(c))
        to.Set(c, from.Text(c));
}

// The values the group header and a statement give.
constexpr Col kGroupColumns[] = {Col::MsgId, Col::CreDtTm, Col::Nm};
constexpr Col kStatementColumns[] = {Col::StmtId,   Col::StmtElctrncSeqNb, Col::StmtCreDtTm,
                                     Col::StmtIBAN, Col::StmtCcy,          Col::StmtBIC};
// The entry's own columns of its rows.
constexpr Col kEntryColumns[] = {Col::NtryRef, Col::Amt,      Col::CdtDbtInd, Col::BookgDt,
                                 Col::ValDt,   Col::DomnCd,   Col::FmlyCd,    Col::SubFmlyCd,
                                 Col::PrtryCd, Col::PrtryIssr};
// The detail's columns of its row; empty text where the detail has none.
constexpr Col kDetailColumns[] = {
    Col::RefsMsgId,  Col::RefsAcctSvcrRef, Col::RefsEndToEndId, Col::RefsMndtId,
    Col::AmtDtlsAmt, Col::Ustrd,           Col::InitgPtyNm,     Col::PrtryTp,
    Col::PrvtId,     Col::InstdAmt,        Col::SrcCcy,         Col::TrgtCcy,
    Col::UnitCcy,    Col::XchgRate,        Col::PrtryAmtTp,     Col::PartyUltmtNm};

constexpr size_t kMessage = 1;   // Document/BkToCstmrStmt
constexpr size_t kStatement = 2; // .../Stmt, Rpt or Ntfctn
constexpr size_t kDetail = 5;    // .../Ntry/NtryDtls/TxDtls

} // namespace

Camt053reader::Camt053reader(readers::CamtOutput &frame, const std::string &encoding)
    : platform::XmlEventReader(encoding), frame_(frame)
{
    SetEndNames(false); // the tag stack says which element ends
    tags_.reserve(32);
}

bool Camt053reader::at(size_t base, const uint8_t *path, size_t length) const
{
    return PathAt(tags_.data(), tags_.size(), base, path, length);
}

bool Camt053reader::take(Scope scope, size_t base, std::string &text)
{
    for (const PathRule *rule : RulesOf(scope, tags_.back()))
        if (at(base, rule->path.data(), rule->length)) {
            put(*rule, base, text);
            return true;
        }
    return false;
}

std::string Camt053reader::pathFrom(size_t base) const
{
    std::string path;
    for (size_t i = base; i < tags_.size(); ++i) {
        if (!path.empty())
            path += '/';
        path += NameOf(tags_[i]);
    }
    return path;
}

void Camt053reader::currencyOfStatement(std::string_view currency)
{
    const std::string_view ccy = platform::TrimView(currency);
    if (!ccy.empty() && platform::TrimView(head_.Text(Col::StmtCcy)).empty())
        head_.Set(Col::StmtCcy, ccy);
}

void Camt053reader::noteDetailCurrency(std::string_view currency)
{
    const std::string_view ccy = platform::TrimView(currency);
    if (ccy.empty())
        return;
    if (entry_.detailCurrency.empty())
        entry_.detailCurrency.assign(ccy);
    else if (!platform::EqualsCI(entry_.detailCurrency, ccy))
        entry_.detailCurrencies = true;
}

void Camt053reader::put(const PathRule &rule, size_t base, std::string &text)
{
    if (rule.scope == Scope::Debtor || rule.scope == Scope::Creditor) {
        Party &p = rule.scope == Scope::Debtor ? debtor_ : creditor_;
        std::string &field = p.fields[rule.target];
        if (rule.form == Form::List && !field.empty())
            field += '|';
        if (rule.form == Form::List)
            field += text;
        else
            field.swap(text);
        p.present = true;
        return;
    }
    const Col c = Col(rule.target);
    StatementRow &values = rule.scope == Scope::Entry     ? entry_.values
                           : rule.scope == Scope::Balance ? frame_.Balance()
                           : rule.scope == Scope::Detail  ? detail_
                                                          : head_;
    // The line and the path of a value are looked up only for a value that
    // fails its check: the check is made again with them for its message.
    const auto where = [&](auto check, std::string_view after = {}) {
        try {
            return check(0, std::string_view());
        } catch (const readers::ValueError &) {
            return check(CurrentLine(), pathFrom(base) + std::string(after));
        }
    };
    switch (rule.form) {
    case Form::Text:
    case Form::List:
        values[c].swap(text); // a leaf's text is held once
        break;
    case Form::Rate:
        values.Set(c, where([&](int64_t line, std::string_view path) {
                       return readers::CheckedRate(text, line, path);
                   }));
        break;
    case Form::Currency:
        values.Set(c, where([&](int64_t line, std::string_view path) {
                       return readers::CheckedCurrency(text, line, path);
                   }));
        break;
    case Form::Mark:
        values.Set(c, where([&](int64_t line, std::string_view path) {
                       return readers::CheckedCreditMark(text, line, path);
                   }));
        break;
    case Form::Amount:
        values.Set(c, where([&](int64_t line, std::string_view path) {
                       return readers::CheckedAmount(text, line, path);
                   }));
        if (rule.scope == Scope::Entry || rule.scope == Scope::Balance || c == Col::Amt ||
            c == Col::AmtDtlsAmt)
            amountCurrency_ = where(
                [&](int64_t line, std::string_view path) {
                    return readers::CheckedCurrency(amountCurrency_, line, path);
                },
                "@Ccy");
        if (rule.scope == Scope::Entry) {
            entry_.currency = amountCurrency_;
            currencyOfStatement(amountCurrency_);
        } else if (rule.scope == Scope::Balance) {
            // A statement without entries has no other currency.
            if (!amountCurrency_.empty())
                values.Set(Col::Ccy, amountCurrency_);
            currencyOfStatement(amountCurrency_);
        } else if (c == Col::Amt) {
            detailAmtCcy_ = amountCurrency_;
        } else if (c == Col::AmtDtlsAmt) {
            detailDtlsCcy_ = amountCurrency_;
        }
        break;
    case Form::Date: {
        const std::string date = datePart(text);
        values.Set(c, where([&](int64_t line, std::string_view path) {
                       return std::string_view(readers::CheckedDate(date, text, line, path));
                   }));
        break;
    }
    case Form::Account:
        frame_.AddAccount(text);
        values[c].swap(text);
        break;
    case Form::EntryCount: {
        // Only a count the progress bar can show: a negative or absurd
        // number from the file must not wrap the total.
        const double count = readers::NumberValue(text);
        if (count >= 0 && count <= 1e12)
            frame_.AddToTotal(int64_t(count));
        break;
    }
    case Form::EntryInfo:
        setAddtlNtryInf(text);
        break;
    }
}

void Camt053reader::ResetDBtransaction()
{
    detail_.Clear();
    detailAmtCcy_.clear();
    detailDtlsCcy_.clear();
    debtor_.Clear();
    creditor_.Clear();
}

void Camt053reader::guarded(void (Camt053reader::*step)())
{
    try {
        (this->*step)();
    } catch (const CAMTMT940::JobCancelled &) {
        cancelled_ = true;
        Abort("cancelled");
    } catch (const readers::ValueError &e) {
        valueFailure_ = e.what();
        Abort(e.what());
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
    if (tag == tAmt)
        amountCurrency_.assign(Attribute("Ccy"));
    const size_t depth = tags_.size() - 1;
    if (depth == 0 || cancelled_)
        return;
    if (depth == kMessage) {
        inMessage_ = tags_[0] == tDocument && (tag == tBkToCstmrStmt || tag == tBkToCstmrAcctRpt ||
                                               tag == tBkToCstmrDbtCdtNtfctn);
        if (inMessage_)
            for (Col c : kGroupColumns)
                head_.Unset(c);
        return;
    }
    if (!inMessage_)
        return;
    if (depth == kStatement) {
        if (tag == tGrpHdr) {
            frame_.SetStatus("TRAN");
        } else if (tag == tStmt || tag == tRpt || tag == tNtfctn) {
            inStatement_ = true;
            for (Col c : kStatementColumns)
                head_.Unset(c);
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
            balanceLine_ = CurrentLine();
            frame_.Balance().Clear();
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
            debtor_.present = true;
        break;
    case tDbtrAgt:
        if (at(kDetail, {tRltdAgts, tDbtrAgt}))
            debtor_.present = true;
        break;
    case tCdtr:
    case tCdtrAcct:
        if (at(kDetail, {tRltdPties, tag}))
            creditor_.present = true;
        break;
    case tCdtrAgt:
        if (at(kDetail, {tRltdAgts, tCdtrAgt}))
            creditor_.present = true;
        break;
    default:
        break;
    }
}

void Camt053reader::Characters(std::string_view text)
{
    // A text longer than a column keeps is cut there; the rest is not held.
    if (text_.empty())
        textCut_ = false;
    if (textCut_)
        return;
    // Nearly every text fits at once.
    if (text_.size() + text.size() <= readers::kLongestField) {
        text_.append(text);
        return;
    }
    if (readers::AppendWithin(text_, 0, text, readers::kLongestField))
        return;
    textCut_ = true;
    if (cutTexts_++ == 0)
        firstCutLine_ = CurrentLine();
}

void Camt053reader::EndElement(std::string_view)
{
    if (tags_.empty())
        return;
    const size_t depth = tags_.size() - 1;
    std::string &text = text_;
    if (!cancelled_ && !writeFailed_ && valueFailure_.empty() && inMessage_)
        try {
            if (depth == kMessage) {
                inMessage_ = false;
            } else if (depth > kStatement && tags_[kStatement] == tGrpHdr) {
                take(Scope::Group, kStatement, text);
            } else if (depth == kStatement) {
                inStatement_ = false;
            } else if (inStatement_ && inDetail_ && depth > kDetail) {
                endDetailLeaf(text);
            } else if (inStatement_ && inDetail_ && depth == kDetail) {
                inDetail_ = false;
                endDetail();
            } else if (inStatement_ && inEntry_ && depth > kEntry) {
                take(Scope::Entry, kEntry, text);
            } else if (inStatement_ && inEntry_ && depth == kEntry) {
                inEntry_ = false;
                endEntry();
            } else if (inStatement_ && inBalance_ && depth > kEntry) {
                take(Scope::Balance, kEntry, text);
            } else if (inStatement_ && inBalance_ && depth == kEntry) {
                inBalance_ = false;
                endBalance();
            } else if (inStatement_ && depth > kStatement) {
                endStatementLeaf(text);
            }
        } catch (const CAMTMT940::JobCancelled &) {
            cancelled_ = true;
            Abort("cancelled");
        } catch (const readers::ValueError &e) {
            valueFailure_ = e.what();
            Abort(e.what());
        } catch (const std::exception &e) {
            writeFailed_ = true;
            Abort(e.what());
        }
    tags_.pop_back();
    text_.clear();
}

void Camt053reader::endStatementLeaf(std::string &text)
{
    const uint8_t leaf = tags_.back();
    if (leaf == tBIC || leaf == tBICFI) {
        // The bank's BIC wherever the statement gives one outside its parts.
        const uint8_t below = tags_[kEntry];
        if (below != tAcct && below != tBal && below != tTxsSummry && below != tNtry)
            head_[Col::StmtBIC].swap(text);
        return;
    }
    take(Scope::Statement, kStatement, text);
}

void Camt053reader::endDetailLeaf(std::string &text)
{
    // A private id of a proprietary party, however deep below it.
    if (tags_.back() == tId && tags_.size() > kDetail + 4 && tags_[kDetail + 1] == tRltdPties &&
        tags_[kDetail + 2] == tPrtry && tags_[tags_.size() - 2] == tOthr) {
        detail_[Col::PrvtId].swap(text);
        return;
    }
    take(Scope::Detail, kDetail, text);
}

void Camt053reader::startEntry()
{
    inEntry_ = true;
    inDetail_ = false;
    entry_.values.Clear();
    entry_.details = false;
    entry_.rowids.clear();
    entry_.givenCents = 0;
    entry_.amountlessHeld.reset();
    entry_.amountlessRow.reset();
    entry_.rowAmountless.clear();
    entry_.currency.clear();
    entry_.detailCurrency.clear();
    entry_.detailCurrencies = false;
    entry_.number = frame_.StartEntry(CurrentByteIndex());
    entry_.numberText = readers::DecimalText(entry_.number);
    entry_.line = CurrentLine();
    heldCount_ = 0;
    ResetDBtransaction();
    frame_.Checkpoint();
}

void Camt053reader::putSeqNb(StatementRow &row) const
{
    const Col seqNb =
        head_.IsSet(Col::StmtElctrncSeqNb) && !head_.Text(Col::StmtElctrncSeqNb).empty()
            ? Col::StmtElctrncSeqNb
            : Col::StmtId;
    if (head_.IsSet(seqNb))
        row.Set(Col::StmtElctrncSeqNb, head_.Text(seqNb));
}

void Camt053reader::fillEntryColumns(StatementRow &row)
{
    // The detail's values move into the row (the detail is filled anew for
    // the next one); the message's, statement's and entry's values, the
    // entry's number and the file's name are shown in it at its insert
    // (insertLent).
    row.Clear();
    for (Col c : kDetailColumns) {
        if (c == Col::AmtDtlsAmt)
            row.Set(c, detail_.Text(c));
        else if (detail_.StateOf(c) == StatementRow::State::Text)
            row[c].swap(detail_[c]);
        else
            row[c].clear();
    }
    for (Col c : {Col::PartyType, Col::PartyNm, Col::PartyIBAN, Col::PartyBIC, Col::PartyCtry,
                  Col::PartyAdress})
        row[c].clear();
}

int64_t Camt053reader::insertLent(const StatementRow &row, bool counted)
{
    // The row's own values and the message's, statement's and entry's are
    // read where they are held: none is copied, and a held row keeps nothing
    // of them. Of those only a text is shown; a column that holds none is NULL.
    readers::CamtRow &out = out_;
    out.TakeAll(row);
    out.SetText(Col::NTRYcount, entry_.numberText);
    out.SetText(Col::FileName, frame_.FileName());
    for (Col c : kGroupColumns)
        out.TakeText(c, head_);
    for (Col c : kStatementColumns)
        if (c != Col::StmtElctrncSeqNb)
            out.TakeText(c, head_);
    // The sequence number of the statement: its ElctrncSeqNb, its Id where it has none.
    if (head_.StateOf(Col::StmtElctrncSeqNb) == StatementRow::State::Text &&
        !head_.Text(Col::StmtElctrncSeqNb).empty())
        out.TakeText(Col::StmtElctrncSeqNb, head_);
    else
        out.TakeText(Col::StmtElctrncSeqNb, head_, Col::StmtId);
    for (Col c : kEntryColumns) {
        if (c == Col::Amt && !counted)
            out.SetText(Col::Amt, "0.00");
        else
            out.TakeText(c, entry_.values);
    }
    // The entry's AddtlNtryInf as it stands, empty text where it has none.
    if (entry_.values.StateOf(Col::AddtlNtryInf) == StatementRow::State::Text)
        out.TakeText(Col::AddtlNtryInf, entry_.values);
    else
        out.SetText(Col::AddtlNtryInf, {});
    return frame_.InsertEntryRow(out);
}

void Camt053reader::insertHeld(bool spill, bool entryAmountOnce)
{
    // With the entry's last AddtlNtryInf, as the update of rows already
    // written gives them, and its other values as they stand now.
    const bool firstWritten = !entry_.rowids.empty();
    for (size_t i = 0; i < heldCount_; ++i) {
        const bool amountless = held_[i].StateOf(Col::AmtDtlsAmt) == StatementRow::State::Number;
        if (entryAmountOnce) {
            held_[i].Set(Col::Details, "false");
            if (amountless)
                held_[i].Unset(Col::AmtDtlsAmt);
        }
        const int64_t id = insertLent(held_[i], !entryAmountOnce || (i == 0 && !firstWritten));
        if (spill) {
            entry_.rowids.push_back(id);
            entry_.rowAmountless.push_back(amountless);
        }
        if (spill && entry_.amountlessHeld == i) {
            entry_.amountlessHeld.reset();
            entry_.amountlessRow = id;
        }
    }
    heldCount_ = 0;
}

void Camt053reader::shareEntryAmount()
{
    if (!entry_.amountlessHeld && !entry_.amountlessRow)
        return;
    // The rows of an entry never sum to more than the entry: the first detail
    // without an amount takes what the others leave, every further one 0.
    const std::string &amount = entry_.values.Text(Col::Amt);
    const std::string rest =
        Money::AbsoluteText(std::max<int64_t>(0, readers::CamtCents(amount) - entry_.givenCents));
    if (entry_.amountlessHeld) {
        StatementRow &row = held_[*entry_.amountlessHeld];
        if (entry_.givenCents == 0)
            row.SetNumber(Col::AmtDtlsAmt, readers::NumberValue(amount));
        else
            row.Set(Col::AmtDtlsAmt, rest);
        return;
    }
    if (entry_.givenCents == 0)
        frame_.UpdateAmtDtlsAmt(*entry_.amountlessRow, readers::NumberValue(amount));
    else
        frame_.UpdateAmtDtlsAmt(*entry_.amountlessRow, std::string_view(rest));
}

bool Camt053reader::detailsAddUp() const
{
    // Without an amount of its own the entry has nothing else to count.
    if (!entry_.values.IsSet(Col::Amt))
        return true;
    if (entry_.detailCurrencies ||
        (!entry_.detailCurrency.empty() && !platform::TrimView(entry_.currency).empty() &&
         !platform::EqualsCI(entry_.detailCurrency, platform::TrimView(entry_.currency))))
        return false;
    const int64_t entryCents = readers::CamtCents(entry_.values.Text(Col::Amt));
    const bool amountless = entry_.amountlessHeld || entry_.amountlessRow;
    return amountless ? entry_.givenCents <= entryCents : entry_.givenCents == entryCents;
}

void Camt053reader::entryAmountOnce()
{
    // Rows already written: the first keeps the entry's amount, the others
    // get 0; a detail that gave no amount shows none.
    for (size_t i = 0; i < entry_.rowids.size(); ++i)
        frame_.UpdateEntryAmountOnce(entry_.rowids[i], i == 0, entry_.rowAmountless[i]);
    insertHeld(false, true);
}

void Camt053reader::endEntry()
{
    // Every row of the entry takes its mark (a detail's own one only says
    // which party is the other side); without it each would count as a debit.
    if (!entry_.values.IsSet(Col::CdtDbtInd))
        throw readers::MissingMark(ReaderMessages::kAtEntry, entry_.line, pathFrom(kEntry));
    if (entry_.details) {
        if (detailsAddUp()) {
            shareEntryAmount();
            insertHeld(false);
        } else {
            entryAmountOnce();
        }
        return;
    }
    ResetDBtransaction();
    fillEntryColumns(row_);
    row_.Set(Col::Details, "false");
    insertLent(row_);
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
    StatementRow &row = hold ? held_[heldCount_] : row_;
    fillEntryColumns(row);
    row.Set(Col::Details, "true");
    StatementRow &d = detail_;
    const bool amountless = d.Text(Col::AmtDtlsAmt).empty() && d.Text(Col::Amt).empty();
    const bool firstAmountless = amountless && !entry_.amountlessHeld && !entry_.amountlessRow;
    if (amountless) {
        // 0 until the entry ends; then the first of these takes its share.
        row.SetNumber(Col::AmtDtlsAmt, 0);
        if (firstAmountless && hold)
            entry_.amountlessHeld = heldCount_;
    } else {
        const bool own = d.Text(Col::AmtDtlsAmt).empty();
        if (own)
            row.Set(Col::AmtDtlsAmt, d.Text(Col::Amt));
        entry_.givenCents += readers::CamtCents(own ? d.Text(Col::Amt) : d.Text(Col::AmtDtlsAmt));
        noteDetailCurrency(own ? detailAmtCcy_ : detailDtlsCcy_);
    }
    // The counter-party is the other side of the booking: the debtor of a
    // credit, the creditor of a debit; the only party given when there is one.
    const std::string &ind = d.Text(Col::CdtDbtInd).empty() ? entry_.values.Text(Col::CdtDbtInd)
                                                            : d.Text(Col::CdtDbtInd);
    bool debtorSide = platform::EqualsCI(platform::TrimView(ind), "CRDT");
    if (debtorSide ? !debtor_.present && creditor_.present : !creditor_.present && debtor_.present)
        debtorSide = !debtorSide;
    Party &p = debtorSide ? debtor_ : creditor_;
    row.Set(Col::PartyType, debtorSide ? "Dbtr" : "Cdtr");
    row[Col::PartyNm].swap(p.fields[pNm]);
    row[Col::PartyIBAN].swap(p.fields[pIBAN]);
    row[Col::PartyBIC].swap(p.fields[pAgentBIC].empty() ? p.fields[pOwnBIC] : p.fields[pAgentBIC]);
    row[Col::PartyCtry].swap(p.fields[pCtry]);
    row[Col::PartyAdress].swap(p.fields[pAdress]);
    if (hold) {
        ++heldCount_;
    } else {
        entry_.rowids.push_back(insertLent(row));
        entry_.rowAmountless.push_back(amountless);
    }
    if (firstAmountless && !hold)
        entry_.amountlessRow = entry_.rowids.back();
}

void Camt053reader::setAddtlNtryInf(std::string &text)
{
    entry_.values[Col::AddtlNtryInf].swap(text);
    // Held rows take it when they go in; rows already written are updated by rowid.
    if (entry_.rowids.empty())
        return;
    for (int64_t id : entry_.rowids)
        frame_.UpdateAddtlNtryInf(id, entry_.values.Text(Col::AddtlNtryInf));
}

void Camt053reader::endBalance()
{
    // Tp, Amt, CdtDbtInd and Dt came as the balance's elements ended.
    StatementRow &row = frame_.Balance();
    if (!row.IsSet(Col::CdtDbtInd))
        throw readers::MissingMark(ReaderMessages::kAtBalance, balanceLine_, pathFrom(kEntry));
    copySet(row, head_, Col::StmtIBAN);
    copySet(row, head_, Col::StmtId);
    putSeqNb(row);
    row.Set(Col::FileName, frame_.FileName());
    frame_.InsertBalance();
}
