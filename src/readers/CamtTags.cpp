#include "readers/CamtTags.h"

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

// Element names compare without regard to letter case, like every text of
// the readers; they are ASCII. An open-addressing table of the lower-case
// names, built once; a name is folded into three zero-padded words, so a
// probe compares words, not bytes.
class TagTable
{
  public:
    TagTable()
    {
        for (uint8_t t = 1; t < tTagCount; ++t) {
            Key key;
            fold(kTagNames[t], key);
            size_t at = key.hash % kSlots;
            while (slots_[at].tag != tOther)
                at = (at + 1) % kSlots;
            slots_[at].tag = t;
            slots_[at].size = uint8_t(kTagNames[t].size());
            std::memcpy(slots_[at].words, key.words, sizeof key.words);
        }
    }

    uint8_t Find(std::string_view name) const
    {
        if (name.empty() || name.size() > kLongestTag)
            return tOther;
        Key key;
        fold(name, key);
        for (size_t at = key.hash % kSlots;; at = (at + 1) % kSlots) {
            const Slot &s = slots_[at];
            if (s.tag == tOther)
                return tOther;
            if (s.size == name.size() && s.words[0] == key.words[0] && s.words[1] == key.words[1] &&
                s.words[2] == key.words[2])
                return s.tag;
        }
    }

  private:
    static constexpr size_t kSlots = 256;
    struct Key
    {
        uint64_t words[kLongestTag / 8] = {};
        size_t hash = 0;
    };
    // Eight letters at a time: 0x20 added to each byte 'A'..'Z'.
    static uint64_t lowerWord(uint64_t x)
    {
        constexpr uint64_t ones = 0x0101010101010101ull;
        const uint64_t low7 = x & (0x7F * ones);
        const uint64_t aboveZ = low7 + (0x7F - 'Z') * ones; // high bit: byte > 'Z'
        const uint64_t fromA = low7 + (0x80 - 'A') * ones;  // high bit: byte >= 'A'
        const uint64_t upper = fromA & ~aboveZ & ~x & (0x80 * ones);
        return x | (upper >> 2);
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
    // The name (at most kLongestTag bytes) folded a word at a time, zero
    // past its end; the hash mixes whole words.
    static void fold(std::string_view name, Key &key)
    {
        for (size_t k = 0; k < kLongestTag / 8; ++k) {
            const size_t from = 8 * k;
            key.words[k] = from < name.size()
                               ? lowerWord(loadWord(name.data() + from, name.size() - from))
                               : 0;
        }
        const uint64_t h = key.words[0] * 0x9E3779B97F4A7C15ull ^
                           key.words[1] * 0xC2B2AE3D27D4EB4Full ^
                           key.words[2] * 0x165667B19E3779F9ull;
        key.hash = size_t(h >> 56);
    }
    struct Slot
    {
        uint8_t tag = tOther;
        uint8_t size = 0;
        uint64_t words[kLongestTag / 8] = {};
    };
    Slot slots_[kSlots];
};

const TagTable kTags;

} // namespace

uint8_t TagOf(std::string_view name)
{
    return kTags.Find(name);
}

std::string_view NameOf(uint8_t tag)
{
    return tag < tTagCount ? kTagNames[tag] : std::string_view();
}

} // namespace camt
