/*
 * Reads a resource fork sequentially, counting bytesRead against the length taken at Open. Open
 * must succeed before Read or Skip; a nonzero refnum marks the open state. A store failure is kept
 * in errCode, which makes later reads and skips fail until it is cleared or a fresh Open resets
 * it.
 */
#include "zip/RsrcForkReader.h"

#include "platform/errors.h"

namespace zip {

RsrcForkReader::RsrcForkReader(platform::FolderItem item) : f(std::move(item)) {}

RsrcForkReader::~RsrcForkReader()
{
    // The qualified call names this class's Close explicitly, as virtual dispatch no longer
    // reaches a subclass during destruction.
    RsrcForkReader::Close();
}

bool RsrcForkReader::Open()
{
    // Opening again while open keeps the position and any latched error.
    if (refnum != 0)
        return true;
    errCode = 0;
    refnum = 0;
    length = 0;
    bytesRead = 0;
    // Holding the store keeps it alive and ties refnum to the store that issued it, even if the
    // current store is replaced.
    store_ = ForkStore::Current();
    if (f.IsNil() || !store_->HasReference(f.NativePath()))
        return false;
    int16_t ref = 0;
    int16_t rc = store_->OpenFork(f.NativePath(), false, ref);
    if (rc == 0) {
        int64_t size = 0;
        rc = store_->GetForkSize(ref, size);
        if (rc == 0) {
            length = size;
            refnum = ref;
            return true;
        }
        store_->CloseFork(ref);
    }
    errCode = rc;
    return false;
}

std::string RsrcForkReader::Read(int64_t count)
{
    if (errCode != 0)
        return {};
    if (refnum == 0)
        throw platform::RuntimeException();
    int64_t n = count;
    // Cut the request to what is left: with length 10 and bytesRead 8, a count of 5 reads 2.
    if (length < bytesRead + n)
        n = length - bytesRead;
    if (n < 1)
        return {};
    std::string buf(static_cast<size_t>(n), '\0');
    size_t actual = 0;
    int64_t rc = store_->ReadFork(static_cast<int16_t>(refnum), static_cast<size_t>(n),
                                  reinterpret_cast<uint8_t *>(buf.data()), actual);
    // The request was already cut to fit, so a short count despite success is treated as an error.
    if (rc == 0 && actual != static_cast<size_t>(n))
        rc = -1;
    if (rc < 0) {
        errCode = rc;
        return {};
    }
    bytesRead += static_cast<int64_t>(actual);
    buf.resize(actual);
    return buf;
}

bool RsrcForkReader::Skip(uint64_t count)
{
    if (errCode != 0)
        return false;
    if (refnum == 0)
        throw platform::RuntimeException();
    if (count <= static_cast<uint64_t>(length - bytesRead)) {
        bytesRead += static_cast<int64_t>(count);
        int16_t rc = store_->SetForkPosition(static_cast<int16_t>(refnum), bytesRead);
        if (rc < 0) {
            errCode = rc;
            return false;
        }
        return true;
    }
    // Too long a skip moves to the end and returns false without latching an error, so Eof then
    // holds.
    store_->SetForkPosition(static_cast<int16_t>(refnum), length);
    bytesRead = length;
    return false;
}

void RsrcForkReader::Close()
{
    if (refnum != 0) {
        store_->CloseFork(static_cast<int16_t>(refnum));
        refnum = 0;
    }
}

void RsrcForkReader::GetErrorDescription(int64_t &code, std::string &text)
{
    code = errCode;
    if (errCode == 0)
        text.clear();
    else
        text = "open or read error (" + std::to_string(errCode) + ")";
}

} // namespace zip
