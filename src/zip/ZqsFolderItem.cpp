/*
 * Answers questions about a local item from a cached lstat result and changes the item through
 * POSIX calls. Queries that use the cache call update() while mNeedsUpdate is set, and the
 * operations that change the item set it again. Since update() also resets lastError,
 * LastErrorCode has to be read right after an operation, before the next such query. Visible and
 * Writeable do not use the cache.
 */
#include "zip/ZqsFolderItem.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errors.h"

namespace zip {

namespace {
bool gHasLchmod = false;
bool gLchmodChecked = false;
} // namespace

void ZqsFolderItem::update()
{
    lastError = 0;
    mPath = platform::FolderItem::NativePath();
    struct stat st
    {
    };
    // On failure mNeedsUpdate stays set, so the next query tries again. mPath is already filled by
    // then, which CreateSymlink relies on for a path that does not exist yet.
    if (::lstat(mPath.c_str(), &st) != 0) {
        lastError = errno;
        return;
    }
    mMode = int64_t(st.st_mode & 0xFFFF);
    // The top four bits hold the file type: a link with mode 0xA1FF gives 0xA000, a regular file
    // with 0x81A4 gives 0x8000.
    mIsSymlink = (mMode & 0xF000) == 0xA000;
    mSize = int64_t(st.st_size);
    mMTime = int64_t(st.st_mtime);
    if (!mIsSymlink)
        mIsAlias = false; // no Finder aliases on this platform
    mNeedsUpdate = false;
}

// Copies the cached facts but not lastError. If other is stale, this item becomes stale too and
// refreshes on its next query.
void ZqsFolderItem::updateFrom(const ZqsFolderItem &other)
{
    mIsAlias = other.mIsAlias;
    mIsSymlink = other.mIsSymlink;
    mNeedsUpdate = other.mNeedsUpdate;
    mMode = other.mMode;
    mPath = other.mPath;
    mSize = other.mSize;
    mMTime = other.mMTime;
}

bool ZqsFolderItem::IsMacAlias()
{
    if (mNeedsUpdate)
        update();
    return mIsAlias;
}

bool ZqsFolderItem::IsSymlink()
{
    if (mNeedsUpdate)
        update();
    return mIsSymlink;
}

std::string ZqsFolderItem::UnixPath()
{
    if (mNeedsUpdate)
        update();
    return mPath;
}

uint16_t ZqsFolderItem::UnixStatMode()
{
    if (mNeedsUpdate)
        update();
    return uint16_t(mMode);
}

// Only the low 12 bits count, so 0100644 becomes 0644. lchmod is looked up at run time; without it
// chmod is used, but not for a link, because chmod would change the link's target.
void ZqsFolderItem::SetUnixPermissions(uint16_t mode)
{
    mode &= 07777;
    if (mNeedsUpdate)
        update();
    if (!gLchmodChecked) {
        gLchmodChecked = true;
        gHasLchmod = true;
    }
    int result = 0;
    if (gHasLchmod) {
        using Fn = int (*)(const char *, mode_t);
        auto fn = reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, "lchmod"));
        if (!fn)
            gHasLchmod = false;
        else
            result = fn(mPath.c_str(), mode);
    }
    if (!gHasLchmod && !IsSymlink())
        result = ::chmod(mPath.c_str(), mode);
    lastError = result != 0 ? errno : 0;
    mNeedsUpdate = true;
}

void ZqsFolderItem::CreateSymlink(const std::string &target)
{
    if (mNeedsUpdate)
        update();
    int result = ::symlink(target.c_str(), mPath.c_str());
    lastError = result != 0 ? errno : 0;
    mNeedsUpdate = true;
}

void ZqsFolderItem::Delete()
{
    // unlink removes the link itself and leaves its target alone.
    if (IsSymlink())
        ::unlink(mPath.c_str());
    else
        platform::FolderItem::Delete();
    mNeedsUpdate = true;
}

uint64_t ZqsFolderItem::Length()
{
    if (IsSymlink())
        return uint64_t(mSize);
    return uint64_t(platform::FolderItem::Length());
}

bool ZqsFolderItem::Exists()
{
    if (mNeedsUpdate) {
        update();
        return !mNeedsUpdate;
    }
    struct stat st
    {
    };
    return ::stat(mPath.c_str(), &st) == 0;
}

std::optional<int64_t> ZqsFolderItem::ModificationTime()
{
    if (mNeedsUpdate)
        update();
    // Still set after update() means that lstat failed, so there is no time to report.
    if (mNeedsUpdate)
        return std::nullopt;
    return mMTime;
}

bool ZqsFolderItem::Visible() const
{
    std::string n = Name();
    return n.empty() || n[0] != '.';
}

bool ZqsFolderItem::Writeable() const
{
    // The owner's write bit, as the read-only attribute of the zip format
    // means it; access() would answer yes to the superuser for every file.
    struct stat st
    {
    };
    if (::lstat(platform::FolderItem::NativePath().c_str(), &st) != 0)
        return false;
    return (st.st_mode & S_IWUSR) != 0;
}

std::string ZqsFolderItem::NativePath(const platform::FolderItem *item)
{
    if (!item)
        throw platform::NilObjectException("");
    return item->NativePath();
}

bool ZqsFolderItem::SameFolderItem(const platform::FolderItem *a, const platform::FolderItem *b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return a->NativePath() == b->NativePath();
}

std::string ZqsFolderItem::GetMacType(const platform::FolderItem *)
{
    return std::string(4, '\0');
}

void ZqsFolderItem::SetMacType(const platform::FolderItem *, const std::string &) {}

MemoryBlock ZqsFolderItem::FSRefOfFolderItem(const platform::FolderItem *)
{
    return MemoryBlock();
}

std::string ZqsFolderItem::FSRefMakePath(const MemoryBlock &)
{
    return std::string();
}

int64_t ZqsFolderItem::Errno()
{
    return errno;
}

} // namespace zip
