/*
 * Picks the rules an ended element's text may fall under and tests their paths against the stack
 * of open tags. The rules are constant tables, one for the scopes up to Detail and one for each
 * party side; RuleIndex sorts pointers to them once by handler and leaf tag, and RulesOf hands out
 * a slice of that list. Each rule's path then goes to PathAt, which compares tag by tag where the
 * lengths agree and leaves a deeper stack to PathAtPlain. The index does not change once built, so
 * threads can read it together without a lock.
 */
#include "readers/CamtPaths.h"

#include <vector>

namespace camt {

namespace {

using C = StatementSchema::Col;

// A scoped enum does not convert by itself, and PathRule::target holds PartyField values as well,
// so it is kept as a plain byte.
constexpr uint8_t col(C c)
{
    return uint8_t(c);
}

// Order matters between rules of one scope and leaf, which are tried from the top. The number
// before each path must equal the tags in it: it locates the leaf, and slots past it are padding.
// An entry's Cd is tried against three paths, DomnCd, FmlyCd and PrtryCd, which differ only in the
// tags above it. Two rules may fill one column, as Dt and DtTm do for BookgDt.
constexpr PathRule kRules[] = {
    {Scope::Group, col(C::MsgId), Form::Text, 1, {tMsgId}},
    {Scope::Group, col(C::CreDtTm), Form::Text, 1, {tCreDtTm}},
    {Scope::Group, col(C::Nm), Form::Text, 2, {tAnyDepth, tNm}},

    {Scope::Statement, col(C::StmtId), Form::Text, 1, {tId}},
    {Scope::Statement, col(C::StmtIBAN), Form::Account, 4, {tAcct, tId, tOthr, tId}},
    {Scope::Statement, col(C::StmtElctrncSeqNb), Form::Text, 1, {tElctrncSeqNb}},
    {Scope::Statement, col(C::StmtCreDtTm), Form::Text, 1, {tCreDtTm}},
    {Scope::Statement, col(C::StmtIBAN), Form::Account, 3, {tAcct, tId, tIBAN}},
    {Scope::Statement, col(C::StmtCcy), Form::Currency, 2, {tAcct, tCcy}},
    {Scope::Statement, 0, Form::EntryCount, 3, {tTxsSummry, tTtlNtries, tNbOfNtries}},

    {Scope::Entry, col(C::NtryRef), Form::Text, 1, {tNtryRef}},
    {Scope::Entry, col(C::Amt), Form::Amount, 1, {tAmt}},
    {Scope::Entry, col(C::CdtDbtInd), Form::Mark, 1, {tCdtDbtInd}},
    {Scope::Entry, col(C::AddtlNtryInf), Form::EntryInfo, 1, {tAddtlNtryInf}},
    {Scope::Entry, col(C::BookgDt), Form::Date, 2, {tBookgDt, tDt}},
    {Scope::Entry, col(C::BookgDt), Form::Date, 2, {tBookgDt, tDtTm}},
    {Scope::Entry, col(C::ValDt), Form::Date, 2, {tValDt, tDt}},
    {Scope::Entry, col(C::ValDt), Form::Date, 2, {tValDt, tDtTm}},
    {Scope::Entry, col(C::DomnCd), Form::Text, 3, {tBkTxCd, tDomn, tCd}},
    {Scope::Entry, col(C::FmlyCd), Form::Text, 4, {tBkTxCd, tDomn, tFmly, tCd}},
    {Scope::Entry, col(C::PrtryCd), Form::Text, 3, {tBkTxCd, tPrtry, tCd}},
    {Scope::Entry, col(C::SubFmlyCd), Form::Text, 4, {tBkTxCd, tDomn, tFmly, tSubFmlyCd}},
    {Scope::Entry, col(C::PrtryIssr), Form::Text, 3, {tBkTxCd, tPrtry, tIssr}},

    {Scope::Balance, col(C::Tp), Form::Text, 3, {tTp, tCdOrPrtry, tCd}},
    {Scope::Balance, col(C::Amt), Form::Amount, 1, {tAmt}},
    {Scope::Balance, col(C::CdtDbtInd), Form::Mark, 1, {tCdtDbtInd}},
    {Scope::Balance, col(C::Dt), Form::Date, 2, {tDt, tDt}},
    {Scope::Balance, col(C::Dt), Form::Date, 2, {tDt, tDtTm}},

    // A detail's own Amt and CdtDbtInd, not the entry's.
    {Scope::Detail, col(C::RefsMsgId), Form::Text, 2, {tRefs, tMsgId}},
    {Scope::Detail, col(C::RefsAcctSvcrRef), Form::Text, 2, {tRefs, tAcctSvcrRef}},
    {Scope::Detail, col(C::RefsEndToEndId), Form::Text, 2, {tRefs, tEndToEndId}},
    {Scope::Detail, col(C::RefsMndtId), Form::Text, 2, {tRefs, tMndtId}},
    {Scope::Detail, col(C::Amt), Form::Amount, 1, {tAmt}},
    {Scope::Detail, col(C::AmtDtlsAmt), Form::Amount, 3, {tAmtDtls, tAnyAmount, tAmt}},
    {Scope::Detail, col(C::InstdAmt), Form::Amount, 3, {tAmtDtls, tInstdAmt, tAmt}},
    {Scope::Detail, col(C::CdtDbtInd), Form::Mark, 1, {tCdtDbtInd}},
    {Scope::Detail, col(C::PrtryAmtTp), Form::Text, 3, {tAmtDtls, tPrtryAmt, tTp}},
    {Scope::Detail, col(C::PrtryTp), Form::Text, 3, {tRltdPties, tPrtry, tTp}},
    {Scope::Detail, col(C::SrcCcy), Form::Currency, 4, {tAmtDtls, tAnyAmount, tCcyXchg, tSrcCcy}},
    {Scope::Detail, col(C::TrgtCcy), Form::Currency, 4, {tAmtDtls, tAnyAmount, tCcyXchg, tTrgtCcy}},
    {Scope::Detail, col(C::UnitCcy), Form::Currency, 4, {tAmtDtls, tAnyAmount, tCcyXchg, tUnitCcy}},
    {Scope::Detail, col(C::XchgRate), Form::Rate, 4, {tAmtDtls, tAnyAmount, tCcyXchg, tXchgRate}},
    {Scope::Detail, col(C::Ustrd), Form::Text, 2, {tRmtInf, tUstrd}},
    {Scope::Detail, col(C::PartyUltmtNm), Form::Text, 3, {tRltdPties, tUltmtDbtr, tNm}},
    {Scope::Detail, col(C::InitgPtyNm), Form::Text, 3, {tRltdPties, tInitgPty, tNm}},
};

// A party's fields: the same paths below the debtor's elements and the creditor's.
constexpr std::array<PathRule, 9> partyRules(Scope side, uint8_t party, uint8_t acct, uint8_t agent)
{
    // The tag that differs between versions gets a rule of its own for the same field, as BICOrBEI
    // and AnyBIC do for pOwnBIC. A Pty level needs no second rule, since PathAtPlain skips it.
    return {{
        {side, pNm, Form::Text, 3, {tRltdPties, party, tNm}},
        {side, pCtry, Form::Text, 4, {tRltdPties, party, tPstlAdr, tCtry}},
        {side, pAdress, Form::List, 4, {tRltdPties, party, tPstlAdr, tAdrLine}},
        {side, pOwnBIC, Form::Text, 5, {tRltdPties, party, tId, tOrgId, tBICOrBEI}},
        {side, pOwnBIC, Form::Text, 5, {tRltdPties, party, tId, tOrgId, tAnyBIC}},
        {side, pIBAN, Form::Text, 4, {tRltdPties, acct, tId, tIBAN}},
        {side, pIBAN, Form::Text, 5, {tRltdPties, acct, tId, tOthr, tId}},
        {side, pAgentBIC, Form::Text, 4, {tRltdAgts, agent, tFinInstnId, tBIC}},
        {side, pAgentBIC, Form::Text, 4, {tRltdAgts, agent, tFinInstnId, tBICFI}},
    }};
}

// The debtor's rules are tried before the creditor's.
constexpr auto kDebtorRules = partyRules(Scope::Debtor, tDbtr, tDbtrAcct, tDbtrAgt);
constexpr auto kCreditorRules = partyRules(Scope::Creditor, tCdtr, tCdtrAcct, tCdtrAgt);

// Checked at compile time over all three tables. PathAtPlain skips a Pty below a party while
// PathAt's direct comparison does not, so a path that named Pty could match in one and fail in the
// other.
constexpr bool namesNoWrapper()
{
    for (const auto *rules : {&kDebtorRules, &kCreditorRules})
        for (const PathRule &r : *rules)
            for (size_t k = 0; k < r.length; ++k)
                if (r.path[k] == tPty)
                    return false;
    for (const PathRule &r : kRules)
        for (size_t k = 0; k < r.length; ++k)
            if (r.path[k] == tPty)
                return false;
    return true;
}
static_assert(namesNoWrapper(), "PathAt compares at once where no wrapper is passed over");

bool isPartyWrapper(uint8_t tag)
{
    return tag == tDbtr || tag == tCdtr || tag == tUltmtDbtr || tag == tUltmtCdtr ||
           tag == tInitgPty;
}

// The elements tAnyAmount stands for. InstdAmt is not among them: its Amt has a rule and a column
// of its own.
bool isAmount(uint8_t tag)
{
    return tag == tTxAmt || tag == tCntrValAmt || tag == tAnncdPstngAmt;
}

constexpr size_t kHandlers = 5; // the scopes up to Detail; the parties go with Detail

// Folds Debtor and Creditor into Detail. This relies on the order of Scope: both parties come
// after Detail, and kHandlers is Detail's number plus one.
constexpr size_t handlerOf(Scope s)
{
    return s > Scope::Detail ? size_t(Scope::Detail) : size_t(s);
}

// The rules by handler and leaf, built once: one list, each handler's
// rules of a leaf side by side in it, in the order they are tried.
class RuleIndex
{
  public:
    RuleIndex()
    {
        using Rules = std::span<const PathRule>;
        for (size_t h = 0; h < kHandlers; ++h)
            for (size_t leaf = 0; leaf < tTagCount; ++leaf) {
                // Offsets are stored, not pointers, because rules_ still grows and may move; Of
                // adds them to the final data().
                spans_[h][leaf].first = uint16_t(rules_.size());
                // The table order here is the order of trial. For Detail and leaf Nm the slice
                // holds four rules: PartyUltmtNm, InitgPtyNm, the debtor's pNm, then the
                // creditor's.
                for (Rules rules : {Rules(kRules), Rules(kDebtorRules), Rules(kCreditorRules)})
                    for (const PathRule &r : rules)
                        if (handlerOf(r.scope) == h && r.path[r.length - 1] == leaf)
                            rules_.push_back(&r);
                spans_[h][leaf].second = uint16_t(rules_.size() - spans_[h][leaf].first);
            }
    }
    std::span<const PathRule *const> Of(Scope scope, uint8_t leaf) const
    {
        // tAnyAmount and tAnyDepth are numbered from tTagCount up and have no row in spans_, so a
        // leaf in that range gets an empty span.
        if (leaf >= tTagCount)
            return {};
        const auto [first, count] = spans_[handlerOf(scope)][leaf];
        return {rules_.data() + first, count};
    }

  private:
    std::vector<const PathRule *> rules_;
    std::array<std::array<std::pair<uint16_t, uint16_t>, tTagCount>, kHandlers> spans_{};
};

// Built during static initialization from tables that are compile-time constants and so are ready
// before it. Another source file's static initializer may run earlier and must not call RulesOf.
const RuleIndex kIndex;

} // namespace

std::span<const PathRule *const> RulesOf(Scope scope, uint8_t leaf)
{
    return kIndex.Of(scope, leaf);
}

bool PathAtPlain(const uint8_t *tags, size_t depth, size_t base, const uint8_t *path, size_t length)
{
    // The element itself first: it rules out nearly every path at once.
    if (depth <= base + 1 || length == 0 || tags[depth - 1] != path[length - 1])
        return false;
    // Only the leaf has been compared by now, so a path that starts with tAnyDepth must be just
    // that and the leaf; a tag between them would go unchecked.
    if (path[0] == tAnyDepth)
        return true;
    const uint8_t *want = path, *end = path + length;
    // With RltdPties, Dbtr, Pty, Nm below base and the path RltdPties, party, Nm, the first two
    // match, Pty is skipped because Dbtr precedes it, and Nm uses up the path. The test i > base +
    // 1 keeps the base element itself from counting as that party.
    for (size_t i = base + 1; i < depth; ++i) {
        // Newer versions wrap a party's fields in Pty; read them alike.
        if (tags[i] == tPty && isPartyWrapper(tags[i - 1]) && i > base + 1)
            continue;
        const uint8_t tag = tags[i];
        // The end is tested first, so an element deeper than the path fails without a read past
        // the path's last tag.
        if (want == end || (tag != *want && !(*want == tAnyAmount && isAmount(tag))))
            return false;
        ++want;
    }
    // Tags may be left over: a lone Dt below a balance passes the leaf test and the first
    // comparison of the path Dt, Dt, and is turned down here.
    return want == end;
}

bool PathAt(const uint8_t *tags, size_t depth, size_t base, const uint8_t *path, size_t length)
{
    if (depth <= base + 1 || length == 0 || tags[depth - 1] != path[length - 1])
        return false;
    if (path[0] == tAnyDepth)
        return true;
    // A wrapper passed over leaves fewer elements, never more: as many as
    // the path has can only be the path itself.
    const size_t below = depth - (base + 1);
    if (below < length)
        return false;
    // A deeper stack can still match by way of a skipped Pty: RltdPties, Dbtr, Pty, Nm is four
    // elements against a path of three.
    if (below > length)
        return PathAtPlain(tags, depth, base, path, length);
    for (size_t k = 0; k < length; ++k) {
        const uint8_t tag = tags[base + 1 + k], want = path[k];
        if (tag != want && !(want == tAnyAmount && isAmount(tag)))
            return false;
    }
    return true;
}

} // namespace camt
