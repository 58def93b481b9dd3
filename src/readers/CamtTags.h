#pragma once
// The element names of camt.053, camt.052 and camt.054 that the reader looks
// at, as small tags: a name is looked up once, when its element starts, and
// the handlers compare tags instead of texts.
#include <cstdint>
#include <string_view>

namespace camt {

// The element names the reader knows; every other name is tOther.
enum Tag : uint8_t {
    tOther,
    tDocument,
    tBkToCstmrStmt,
    tBkToCstmrAcctRpt,
    tBkToCstmrDbtCdtNtfctn,
    tGrpHdr,
    tStmt,
    tRpt,
    tNtfctn,
    tNtry,
    tBal,
    tMsgId,
    tCreDtTm,
    tNm,
    tId,
    tElctrncSeqNb,
    tAcct,
    tIBAN,
    tOthr,
    tCcy,
    tTxsSummry,
    tTtlNtries,
    tNbOfNtries,
    tBIC,
    tBICFI,
    tNtryRef,
    tAmt,
    tCdtDbtInd,
    tAddtlNtryInf,
    tBookgDt,
    tValDt,
    tDt,
    tDtTm,
    tBkTxCd,
    tDomn,
    tCd,
    tFmly,
    tSubFmlyCd,
    tPrtry,
    tIssr,
    tTp,
    tCdOrPrtry,
    tNtryDtls,
    tTxDtls,
    tRltdPties,
    tRltdAgts,
    tDbtr,
    tDbtrAcct,
    tDbtrAgt,
    tCdtr,
    tCdtrAcct,
    tCdtrAgt,
    tUltmtDbtr,
    tUltmtCdtr,
    tInitgPty,
    tPty,
    tRefs,
    tAcctSvcrRef,
    tEndToEndId,
    tMndtId,
    tAmtDtls,
    tTxAmt,
    tCntrValAmt,
    tAnncdPstngAmt,
    tInstdAmt,
    tPrtryAmt,
    tCcyXchg,
    tSrcCcy,
    tTrgtCcy,
    tUnitCcy,
    tXchgRate,
    tRmtInf,
    tUstrd,
    tPstlAdr,
    tCtry,
    tAdrLine,
    tOrgId,
    tBICOrBEI,
    tAnyBIC,
    tFinInstnId,
    tTagCount
};

// The tag of an element's local name, letter case ignored (the names are
// ASCII); tOther for every name not listed.
uint8_t TagOf(std::string_view name);
// The same by a comparison with every name, as a reference.
uint8_t TagOfPlain(std::string_view name);
// The element name of a tag; "" for tOther.
std::string_view NameOf(uint8_t tag);

} // namespace camt
