/*
 * Gives access to a file's resource fork and Finder information through numbered references, in
 * the style of the classic Mac file calls with their result codes. BufferedForkStore loads the
 * whole fork into memory on open, lets reads, writes and resizing work on that copy, and stores it
 * on close if it changed. Its two subclasses decide where the bytes live: in extended attributes
 * or in an AppleDouble companion file. A process-wide current store, guarded by its own mutex,
 * selects the implementation.
 */
#include "zip/ForkStore.h"

#include "zip/AppleDouble.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace zip {

namespace {
std::mutex gCurrentMutex;
std::shared_ptr<ForkStore> gCurrent;

bool exists(const std::string &path)
{
    struct stat st;
    // lstat doesn't follow symbolic links, so a link whose target is gone still counts as
    // existing.
    return ::lstat(path.c_str(), &st) == 0;
}

std::optional<std::string> readWhole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool writeWhole(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test forces buffered bytes out, so that a failure in the last write shows
    // in the stream's state.
    out.close();
    return static_cast<bool>(out);
}

std::optional<std::string> getAttr(const std::string &path, const char *name)
{
    // The first call with size 0 only asks for the length. If the attribute grows before the
    // second call, that one fails and the result is nullopt.
    ssize_t n = ::getxattr(path.c_str(), name, nullptr, 0);
    if (n < 0)
        return std::nullopt;
    std::string v(static_cast<size_t>(n), '\0');
    n = ::getxattr(path.c_str(), name, v.data(), v.size());
    if (n < 0)
        return std::nullopt;
    v.resize(static_cast<size_t>(n));
    return v;
}
} // namespace

// Falls back to a store without forks when none was set or a null one was. Callers share
// ownership, so a store in use survives a later SetCurrent.
std::shared_ptr<ForkStore> ForkStore::Current()
{
    std::lock_guard<std::mutex> lock(gCurrentMutex);
    if (!gCurrent)
        gCurrent = std::make_shared<NoForkStore>();
    return gCurrent;
}

void ForkStore::SetCurrent(std::shared_ptr<ForkStore> store)
{
    std::lock_guard<std::mutex> lock(gCurrentMutex);
    gCurrent = std::move(store);
}

int16_t NoForkStore::ReadFork(int16_t, size_t, uint8_t *, size_t &actual)
{
    actual = 0;
    return rfNumErr;
}

int16_t NoForkStore::WriteFork(int16_t, size_t, const uint8_t *, size_t &actual)
{
    actual = 0;
    return rfNumErr;
}

bool BufferedForkStore::HasReference(const std::string &path)
{
    return exists(path);
}

int16_t BufferedForkStore::OpenFork(const std::string &path, bool forWriting, int16_t &refnum)
{
    std::string bytes;
    if (!exists(path))
        return fnfErr;
    // The fork is loaded before the lock is taken, so slow file access doesn't hold up users of
    // other references.
    if (!loadFork(path, bytes))
        return ioErr;
    std::lock_guard<std::mutex> lock(mutex_);
    // Keeps the references handed out positive: a counter at zero or below restarts at 1.
    if (next_ <= 0)
        next_ = 1;
    refnum = next_++;
    open_[refnum] = Open{path, std::move(bytes), 0, forWriting, false};
    return noErr;
}

int16_t BufferedForkStore::GetForkSize(int16_t refnum, int64_t &size)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = open_.find(refnum);
    if (it == open_.end())
        return rfNumErr;
    size = static_cast<int64_t>(it->second.bytes.size());
    return noErr;
}

int16_t BufferedForkStore::SetForkSize(int16_t refnum, int64_t size)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = open_.find(refnum);
    if (it == open_.end())
        return rfNumErr;
    if (!it->second.writing)
        return wrPermErr;
    if (size < 0)
        return paramErr;
    it->second.bytes.resize(static_cast<size_t>(size), '\0');
    // A position behind the new end moves back to it: cutting 100 bytes to 40 with the position at
    // 70 leaves it at 40.
    it->second.position = std::min<int64_t>(it->second.position, size);
    it->second.dirty = true;
    return noErr;
}

int16_t BufferedForkStore::ReadFork(int16_t refnum, size_t count, uint8_t *buffer, size_t &actual)
{
    std::lock_guard<std::mutex> lock(mutex_);
    actual = 0;
    auto it = open_.find(refnum);
    if (it == open_.end())
        return rfNumErr;
    Open &o = it->second;
    size_t size = o.bytes.size();
    size_t pos = static_cast<size_t>(std::min<int64_t>(o.position, static_cast<int64_t>(size)));
    // A read past the end still delivers what there is: with 10 bytes, position 8 and count 5,
    // actual is 2, the position becomes 10 and the result is eofErr.
    actual = std::min(count, size - pos);
    if (actual)
        std::memcpy(buffer, o.bytes.data() + pos, actual);
    o.position = static_cast<int64_t>(pos + actual);
    return actual < count ? eofErr : noErr;
}

int16_t BufferedForkStore::WriteFork(int16_t refnum, size_t count, const uint8_t *buffer,
                                     size_t &actual)
{
    std::lock_guard<std::mutex> lock(mutex_);
    actual = 0;
    auto it = open_.find(refnum);
    if (it == open_.end())
        return rfNumErr;
    Open &o = it->second;
    if (!o.writing)
        return wrPermErr;
    size_t pos = static_cast<size_t>(o.position);
    // Overwrites in place and grows only for the part beyond the end: 5 bytes at position 8 of a
    // 10-byte fork make it 13 long. The file itself is not touched until CloseFork.
    if (o.bytes.size() < pos + count)
        o.bytes.resize(pos + count, '\0');
    if (count)
        std::memcpy(o.bytes.data() + pos, buffer, count);
    o.position = static_cast<int64_t>(pos + count);
    o.dirty = true;
    actual = count;
    return noErr;
}

int16_t BufferedForkStore::GetForkPosition(int16_t refnum, int64_t &position)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = open_.find(refnum);
    if (it == open_.end())
        return rfNumErr;
    position = it->second.position;
    return noErr;
}

int16_t BufferedForkStore::SetForkPosition(int16_t refnum, int64_t position)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = open_.find(refnum);
    if (it == open_.end())
        return rfNumErr;
    if (position < 0)
        return paramErr;
    Open &o = it->second;
    // Moving beyond the end extends a writable fork with zeros, which counts as a change to be
    // saved; a read-only one reports eofErr and keeps its position.
    if (position > static_cast<int64_t>(o.bytes.size())) {
        if (!o.writing)
            return eofErr;
        o.bytes.resize(static_cast<size_t>(position), '\0');
        o.dirty = true;
    }
    o.position = position;
    return noErr;
}

int16_t BufferedForkStore::CloseFork(int16_t refnum)
{
    Open o;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = open_.find(refnum);
        if (it == open_.end())
            return rfNumErr;
        // The entry is taken out under the lock and saved after it is released. The reference is
        // therefore invalid from here on even if saving fails, and ioErr is the caller's notice
        // that the changes were not stored.
        o = std::move(it->second);
        open_.erase(it);
    }
    // A fork opened for writing but not changed leaves the file as it was.
    if (o.dirty && !saveFork(o.path, o.bytes))
        return ioErr;
    return noErr;
}

bool XattrForkStore::loadFork(const std::string &path, std::string &bytes)
{
    if (auto v = getAttr(path, kResourceForkAttr)) {
        bytes = std::move(*v);
        return true;
    }
    bytes.clear();
    // A file without the attribute simply has an empty fork, so ENODATA is success. errno still
    // comes from getxattr, so no call that could alter it may be put in between.
    return errno == ENODATA;
}

bool XattrForkStore::saveFork(const std::string &path, const std::string &bytes)
{
    // An empty fork is stored as no attribute at all; finding it already absent is fine too.
    if (bytes.empty()) {
        int rc = ::removexattr(path.c_str(), kResourceForkAttr);
        return rc == 0 || errno == ENODATA;
    }
    return ::setxattr(path.c_str(), kResourceForkAttr, bytes.data(), bytes.size(), 0) == 0;
}

std::string XattrForkStore::GetFinderInfo(const std::string &path)
{
    return getAttr(path, kFinderInfoAttr).value_or(std::string());
}

bool XattrForkStore::SetFinderInfo(const std::string &path, const std::string &info)
{
    std::string v = info;
    // Stored at exactly 32 bytes: shorter input is padded with zeros, longer input is cut.
    v.resize(32, '\0');
    return ::setxattr(path.c_str(), kFinderInfoAttr, v.data(), v.size(), 0) == 0;
}

std::string AppleDoubleForkStore::CompanionPath(const std::string &path)
{
    std::filesystem::path p(path);
    // The companion lies in the same directory: "dir/a.txt" goes with "dir/._a.txt".
    return (p.parent_path() / AppleDouble::CompanionName(p.filename().string())).string();
}

bool AppleDoubleForkStore::loadFork(const std::string &path, std::string &bytes)
{
    bytes.clear();
    std::string companion = CompanionPath(path);
    // No companion means an empty fork and success, whereas one that can't be read or parsed
    // fails, which OpenFork reports as ioErr.
    if (!exists(companion))
        return true;
    auto raw = readWhole(companion);
    if (!raw)
        return false;
    auto c = AppleDouble::Parse(*raw);
    if (!c)
        return false;
    bytes = std::move(c->resourceFork);
    return true;
}

bool AppleDoubleForkStore::saveFork(const std::string &path, const std::string &bytes)
{
    AppleDouble::Contents c;
    // The companion is rewritten as a whole, so the Finder information has to be fetched first or
    // it would be lost.
    c.finderInfo = GetFinderInfo(path);
    c.resourceFork = bytes;
    return writeWhole(CompanionPath(path), AppleDouble::Build(c));
}

// Returns an empty string alike for a missing, unreadable or malformed companion and for one
// without Finder information.
std::string AppleDoubleForkStore::GetFinderInfo(const std::string &path)
{
    auto raw = readWhole(CompanionPath(path));
    if (!raw)
        return {};
    auto c = AppleDouble::Parse(*raw);
    return c ? c->finderInfo : std::string();
}

bool AppleDoubleForkStore::SetFinderInfo(const std::string &path, const std::string &info)
{
    AppleDouble::Contents c;
    // Starts from the existing contents so that the resource fork survives the rewrite. Forks open
    // in memory are not consulted; this works on the file alone.
    if (auto raw = readWhole(CompanionPath(path)))
        if (auto old = AppleDouble::Parse(*raw))
            c = *old;
    c.finderInfo = info;
    c.finderInfo.resize(32, '\0');
    return writeWhole(CompanionPath(path), AppleDouble::Build(c));
}

} // namespace zip
