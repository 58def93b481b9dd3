/*
 * Serves a link's target string as a byte stream. Open loads the whole target and sets the offset
 * to zero; Read and Skip then move that offset, which stays within the text while open. Close
 * drops the text, after which Read and Skip throw and Eof is true.
 */
#include "zip/SymlinkReader.h"

#include "platform/errors.h"
#include "zip/PosixCalls.h"

namespace zip {

SymlinkReader::SymlinkReader(platform::FolderItem item) : f(std::move(item)) {}

SymlinkReader::~SymlinkReader()
{
    SymlinkReader::Close();
}

bool SymlinkReader::Open()
{
    if (mOpened)
        return true;
    try {
        if (!f.IsNil()) {
            if (auto target = Posix::ReadLink(f.NativePath())) {
                mSymlinkData = std::move(*target);
                mReadOfs = 0;
                mOpened = true;
            }
        }
    } catch (...) {
        // Open reports every failure through its result.
    }
    // Success also clears an error latched by an earlier try; a nil item, no target or an
    // exception sets it.
    error = !mOpened;
    return mOpened;
}

std::string SymlinkReader::Read(int64_t count)
{
    if (!mOpened)
        throw platform::RuntimeException();
    if (count <= 0)
        return {};
    // Cannot wrap, as the offset stays within the text: 8 bytes at offset 6 leave 2, whatever
    // larger count is asked.
    uint64_t left = mSymlinkData.size() - mReadOfs;
    uint64_t n = std::min<uint64_t>(left, static_cast<uint64_t>(count));
    std::string out = mSymlinkData.substr(static_cast<size_t>(mReadOfs), static_cast<size_t>(n));
    mReadOfs += n;
    return out;
}

bool SymlinkReader::Skip(uint64_t count)
{
    if (!mOpened)
        throw platform::RuntimeException();
    if (count > mSymlinkData.size() - mReadOfs)
        return false;
    mReadOfs += count;
    return true;
}

bool SymlinkReader::Eof()
{
    return !mOpened || mSymlinkData.size() <= mReadOfs;
}

void SymlinkReader::Close()
{
    mOpened = false;
    mSymlinkData.clear();
    mSymlinkData.shrink_to_fit();
}

void SymlinkReader::GetErrorDescription(int64_t &code, std::string &text)
{
    if (error) {
        code = -1;
        text = "open or read error";
    } else {
        code = 0;
        text.clear();
    }
}

} // namespace zip
