/*
 * Writes a resource fork sequentially through the store captured at Open, which must succeed
 * before Write, Skip or Flush. A nonzero refnum marks the open state, and errCode latches a
 * failure so that later writes and skips are refused. Close releases the fork even after an error
 * and reports whether all went well.
 */
#include "zip/RsrcForkWriter.h"

#include "platform/errors.h"

namespace zip {

RsrcForkWriter::RsrcForkWriter(platform::FolderItem item) : f(std::move(item)) {}

RsrcForkWriter::~RsrcForkWriter()
{
    RsrcForkWriter::Close();
}

bool RsrcForkWriter::Open()
{
    if (refnum != 0)
        return true;
    errCode = 0;
    refnum = 0;
    store_ = ForkStore::Current();
    // A missing item or fork reference returns false with errCode still 0, so callers can tell it
    // from a store failure.
    if (f.IsNil() || !store_->HasReference(f.NativePath()))
        return false;
    int16_t ref = 0;
    int16_t rc = store_->OpenFork(f.NativePath(), true, ref);
    if (rc == 0) {
        // Emptying the fork keeps old bytes from surviving behind shorter new data; if that fails,
        // the fork is closed again below.
        rc = store_->SetForkSize(ref, 0);
        if (rc == 0) {
            refnum = ref;
            return true;
        }
        store_->CloseFork(ref);
    }
    errCode = rc;
    return false;
}

bool RsrcForkWriter::Write(std::string_view data)
{
    if (errCode != 0)
        return false;
    if (refnum == 0)
        throw platform::RuntimeException();
    size_t actual = 0;
    int64_t rc = store_->WriteFork(static_cast<int16_t>(refnum), data.size(),
                                   reinterpret_cast<const uint8_t *>(data.data()), actual);
    // A partial write counts as failure even when the store reports success, latched as -1.
    if (rc == 0 && actual != data.size())
        rc = -1;
    if (rc < 0) {
        errCode = rc;
        return false;
    }
    return true;
}

bool RsrcForkWriter::Skip(uint64_t count)
{
    if (errCode != 0)
        return false;
    if (refnum == 0)
        throw platform::RuntimeException();
    int64_t pos = 0;
    int16_t rc = store_->GetForkPosition(static_cast<int16_t>(refnum), pos);
    if (rc == 0) {
        // The skip is relative: from position 100, a count of 28 leads to 128.
        rc = store_->SetForkPosition(static_cast<int16_t>(refnum),
                                     pos + static_cast<int64_t>(count));
        if (rc == 0)
            return true;
    }
    errCode = rc;
    return false;
}

bool RsrcForkWriter::Flush()
{
    if (refnum == 0)
        throw platform::RuntimeException();
    return errCode == 0;
}

bool RsrcForkWriter::Close()
{
    int16_t rc = 0;
    if (refnum != 0) {
        rc = store_->CloseFork(static_cast<int16_t>(refnum));
        refnum = 0;
    }
    // A failed close shows only in this result, as errCode is left unchanged; closing again
    // reports just the latched state.
    return errCode == 0 && rc == 0;
}

void RsrcForkWriter::GetErrorDescription(int64_t &code, std::string &text)
{
    code = errCode;
    if (errCode == 0)
        text.clear();
    else
        text = "open or write error";
}

} // namespace zip
