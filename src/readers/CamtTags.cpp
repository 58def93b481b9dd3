#include "readers/CamtTags.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace camt {

namespace {

constexpr std::string_view kTagNames[tTagCount] = {
    "",
    "Document",
    "BkToCstmrStmt",
    "BkToCstmrAcctRpt",
    "BkToCstmrDbtCdtNtfctn",
    "GrpHdr",
    "Stmt",
    "Rpt",
    "Ntfctn",
    "Ntry",
    "Bal",
    "MsgId",
    "CreDtTm",
    "Nm",
    "Id",
    "ElctrncSeqNb",
    "Acct",
    "IBAN",
    "Othr",
    "Ccy",
    "TxsSummry",
    "TtlNtries",
    "NbOfNtries",
    "BIC",
    "BICFI",
    "NtryRef",
    "Amt",
    "CdtDbtInd",
    "AddtlNtryInf",
    "BookgDt",
    "ValDt",
    "Dt",
    "DtTm",
    "BkTxCd",
    "Domn",
    "Cd",
    "Fmly",
    "SubFmlyCd",
    "Prtry",
    "Issr",
    "Tp",
    "CdOrPrtry",
    "NtryDtls",
    "TxDtls",
    "RltdPties",
    "RltdAgts",
    "Dbtr",
    "DbtrAcct",
    "DbtrAgt",
    "Cdtr",
    "CdtrAcct",
    "CdtrAgt",
    "UltmtDbtr",
    "UltmtCdtr",
    "InitgPty",
    "Pty",
    "Refs",
    "AcctSvcrRef",
    "EndToEndId",
    "MndtId",
    "AmtDtls",
    "TxAmt",
    "CntrValAmt",
    "AnncdPstngAmt",
    "InstdAmt",
    "PrtryAmt",
    "CcyXchg",
    "SrcCcy",
    "TrgtCcy",
    "UnitCcy",
    "XchgRate",
    "RmtInf",
    "Ustrd",
    "PstlAdr",
    "Ctry",
    "AdrLine",
    "OrgId",
    "BICOrBEI",
    "AnyBIC",
    "FinInstnId",
};

constexpr size_t kLongestTag = 24;

constexpr bool namesFit()
{
    for (std::string_view name : kTagNames)
        if (name.size() > kLongestTag)
            return false;
    return true;
}
static_assert(namesFit(), "the table holds names of at most kLongestTag bytes");

constexpr bool lettersOnly()
{
    for (std::string_view name : kTagNames)
        for (char c : name)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                return false;
    return true;
}
static_assert(lettersOnly(), "the names fold to lower case by one OR");

// Element names compare without regard to letter case, like every text of
// the readers; they are ASCII. A name is folded to lower case into
// zero-padded words of eight bytes; its first word and its length pick one
// slot of a table in which no two known names meet (the multiplier of the
// hash is searched for once, when the table is built), so a look-up is one
// slot and a comparison of words, and a name of eight bytes or fewer (most
// of them) folds a single word.
class TagTable
{
  public:
    TagTable()
    {
        for (uint8_t t = 1; t < tTagCount; ++t)
            for (size_t k = 0; k < kWords; ++k)
                words_[t][k] = wordOf(kTagNames[t], k);
        for (uint64_t m = 0x9E3779B97F4A7C15ull;;
             m = m * 6364136223846793005ull + 1442695040888963407ull) {
            multiplier_ = m | 1;
            slots_.fill(tOther);
            bool apart = true;
            for (uint8_t t = 1; t < tTagCount && apart; ++t) {
                uint8_t &slot = slots_[slotOf(words_[t][0], kTagNames[t].size())];
                apart = slot == tOther;
                slot = t;
            }
            if (apart)
                break;
        }
    }

    uint8_t Find(std::string_view name) const
    {
        const size_t n = name.size();
        if (n == 0 || n > kLongestTag)
            return tOther;
        const uint64_t first = wordOf(name, 0);
        const uint8_t t = slots_[slotOf(first, n)];
        if (kTagNames[t].size() != n || words_[t][0] != first)
            return tOther;
        for (size_t k = 1; 8 * k < n; ++k)
            if (words_[t][k] != wordOf(name, k))
                return tOther;
        return t;
    }

  private:
    static constexpr size_t kSlotBits = 10;
    static constexpr size_t kWords = kLongestTag / 8;
    // The names are letters only, and a byte ORed with 0x20 is a lower-case
    // letter exactly when it is that letter in either case: so eight bytes
    // fold at once, and a name of other bytes still matches none.
    static uint64_t lowerWord(uint64_t x, size_t n)
    {
        constexpr uint64_t blanks = 0x2020202020202020ull;
        return x | (n >= 8 ? blanks : blanks & ((uint64_t(1) << (8 * n)) - 1));
    }
    // Up to eight bytes into a word, in registers: bytes stored to memory
    // and read back as a word stall the load.
    static uint64_t loadWord(const char *p, size_t n)
    {
        uint64_t word = 0;
        if (n >= 8) {
            std::memcpy(&word, p, 8);
        } else if (n >= 4) {
            uint32_t head, tail; // overlapping, so together they cover n bytes
            std::memcpy(&head, p, 4);
            std::memcpy(&tail, p + n - 4, 4);
            word = head | uint64_t(tail) << (8 * (n - 4));
        } else if (n > 0) {
            word = uint64_t(uint8_t(p[0])) | uint64_t(uint8_t(p[n / 2])) << (8 * (n / 2)) |
                   uint64_t(uint8_t(p[n - 1])) << (8 * (n - 1));
        }
        return word;
    }
    // The k'th eight bytes of the name folded to lower case, zero past its end.
    static uint64_t wordOf(std::string_view name, size_t k)
    {
        const size_t from = 8 * k;
        if (from >= name.size())
            return 0;
        const size_t n = name.size() - from;
        return lowerWord(loadWord(name.data() + from, n), n);
    }
    size_t slotOf(uint64_t first, size_t size) const
    {
        return size_t(((first ^ size) * multiplier_) >> (64 - kSlotBits));
    }
    uint64_t multiplier_ = 0;
    std::array<uint8_t, size_t(1) << kSlotBits> slots_{};
    uint64_t words_[tTagCount][kWords] = {};
};

const TagTable kTags;

} // namespace

uint8_t TagOf(std::string_view name)
{
    return kTags.Find(name);
}

uint8_t TagOfPlain(std::string_view name)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    for (uint8_t t = 1; t < tTagCount; ++t) {
        const std::string_view known = kTagNames[t];
        if (known.size() == name.size() &&
            std::equal(known.begin(), known.end(), name.begin(),
                       [&](char a, char b) { return lower(a) == lower(b); }))
            return t;
    }
    return tOther;
}

std::string_view NameOf(uint8_t tag)
{
    return tag < tTagCount ? kTagNames[tag] : std::string_view();
}

} // namespace camt
