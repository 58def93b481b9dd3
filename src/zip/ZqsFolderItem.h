#pragma once
// A local file, folder or link as the zip code sees it: the item itself (not
// what a link points to), its Unix mode, and the POSIX operations the archive
// needs. The lstat facts are cached until an operation changes the item.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/files.h"
#include "zip/MemoryBlock.h"

namespace zip {

class ZqsFolderItem : public platform::FolderItem
{
  public:
    ZqsFolderItem() = default;
    explicit ZqsFolderItem(const platform::FolderItem &item) : platform::FolderItem(item) {}
    ZqsFolderItem(const ZqsFolderItem &other) = default;
    ZqsFolderItem &operator=(const ZqsFolderItem &other) = default;
    virtual ~ZqsFolderItem() = default;

    void update();
    void updateFrom(const ZqsFolderItem &other);

    virtual bool IsMacAlias();
    virtual bool IsSymlink();
    virtual std::string UnixPath();
    virtual uint16_t UnixStatMode();
    virtual uint16_t UnixPermissions() { return UnixStatMode() & 07777; }
    virtual void SetUnixPermissions(uint16_t mode);
    virtual void CreateSymlink(const std::string &target);
    virtual void Delete();
    // A link's length is that of its target text, which is what gets stored.
    virtual uint64_t Length();
    virtual bool Exists();
    // The item's own modification time (a link's, not its target's).
    std::optional<int64_t> ModificationTime();
    // Not hidden: the name does not begin with ".".
    bool Visible() const;
    bool Writeable() const;
    int LastErrorCode() const { return lastError; }

    static std::string NativePath(const platform::FolderItem *item);
    static bool SameFolderItem(const platform::FolderItem *a, const platform::FolderItem *b);
    static std::string GetMacType(const platform::FolderItem *item);
    static void SetMacType(const platform::FolderItem *item, const std::string &type);
    // No File Manager on this system: always nil.
    static MemoryBlock FSRefOfFolderItem(const platform::FolderItem *item);
    static std::string FSRefMakePath(const MemoryBlock &ref);
    static int64_t Errno();

  private:
    bool mIsAlias = false;
    bool mIsSymlink = false;
    std::string mPath;
    int64_t mMode = 0;
    bool mNeedsUpdate = true;
    int64_t mSize = 0;
    int64_t mMTime = 0;
    int lastError = 0;
};

} // namespace zip
