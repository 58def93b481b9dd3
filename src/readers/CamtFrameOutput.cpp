/*
 * Writes the reader's progress to the job's counters and its later corrections to rows already in
 * Transactions. Each update finds its row by rowid, through a statement prepared at first use and
 * kept for the next call; a failed execute becomes a DatabaseException.
 */
#include "readers/CamtFrameOutput.h"

#include "platform/errors.h"
#include "statements/CAMTMT940.h"

namespace readers {

namespace {

// The sql counts only while st is empty, so callers that share a slot must pass the same text, as
// both UpdateAmtDtlsAmt overloads do.
platform::Statement &prepared(std::optional<platform::Statement> &st, const char *sql)
{
    if (!st)
        st.emplace(CAMTMT940::DBbf.Prepare(sql));
    return *st;
}

void execute(platform::Statement &st)
{
    if (!st.Execute())
        throw platform::DatabaseException(st.ErrorMessage(), st.ErrorCode());
}

} // namespace

int64_t CamtFrameOutput::StartEntry(int64_t byteIndex)
{
    const int64_t number = ++CAMTMT940::iNTRYcount;
    ++CAMTMT940::iBANKcurrent;
    CAMTMT940::iBANKbytesRead = byteIndex;
    return number;
}

void CamtFrameOutput::UpdateAddtlNtryInf(int64_t row, std::string_view text)
{
    platform::Statement &st =
        prepared(addtlNtryInf_, "UPDATE Transactions SET AddtlNtryInf = ?1 WHERE rowid = ?2");
    st.Bind(1, text);
    st.Bind(2, row);
    execute(st);
}

void CamtFrameOutput::UpdateAmtDtlsAmt(int64_t row, double value)
{
    platform::Statement &st =
        prepared(amtDtlsAmt_, "UPDATE Transactions SET AmtDtlsAmt = ?1 WHERE rowid = ?2");
    st.Bind(1, value);
    st.Bind(2, row);
    execute(st);
}

void CamtFrameOutput::UpdateAmtDtlsAmt(int64_t row, std::string_view text)
{
    platform::Statement &st =
        prepared(amtDtlsAmt_, "UPDATE Transactions SET AmtDtlsAmt = ?1 WHERE rowid = ?2");
    st.Bind(1, text);
    st.Bind(2, row);
    execute(st);
}

// Keeps a sum over Amt right when an entry has several rows: three rows of 90 become 90, 0 and 0,
// as first is true for one of them only.
void CamtFrameOutput::UpdateEntryAmountOnce(int64_t row, bool first, bool amountless)
{
    platform::Statement &st = prepared(
        amountOnce_,
        "UPDATE Transactions SET Details = 'false', Amt = CASE WHEN ?1 THEN Amt ELSE 0 END, "
        "AmtDtlsAmt = CASE WHEN ?2 THEN NULL ELSE AmtDtlsAmt END WHERE rowid = ?3");
    st.Bind(1, int64_t(first));
    st.Bind(2, int64_t(amountless));
    st.Bind(3, row);
    execute(st);
}

} // namespace readers
