#pragma once
// A node of an archive's folder tree: a file member, a folder member or an
// implicit folder. Members are stored, extracted and deleted through it.
#include "zip/ZipArchiveBase.h"
#include "zip/ZipConfig.h"
#include "zip/ZipFolderItemBase.h"

#include "platform/files.h"

#include <optional>

namespace zip {

class ZipFolderItem : public ZipFolderItemBase, public std::enable_shared_from_this<ZipFolderItem>
{
  public:
    // The archive's tree, built when there is none or when asked to; a
    // runtime error when the archive is not open.
    static std::shared_ptr<ZipFolderItem> Tree(ZipArchive &archive, bool rebuild);

    std::vector<std::shared_ptr<ZipFolderItem>> Children() const { return mChildrenArray; }
    std::shared_ptr<ZipEntry> Entry() const { return mEntry; }
    std::shared_ptr<ZipFolderItem> Child(const std::string &name) const;
    std::string Name() const { return mName; }
    bool HasChild(const std::string &name) const;
    bool HasChildren() const { return !mChildrenArray.empty(); }
    std::shared_ptr<ZipFolderItem> Parent() const { return mParent.lock(); }
    std::vector<std::shared_ptr<ZipEntry>> PreviousVersions() const { return mPrevInstances; }
    bool Directory() const { return mIsFolder; }
    bool DeleteChild(const std::string &name);
    std::vector<std::string> Path() const;
    std::string RawPath() const;
    std::string LastErrorMessage() const { return mErrMsg; }
    int64_t Count() const { return static_cast<int64_t>(mChildrenArray.size()); }
    int64_t TotalItemLength() const;
    int64_t TotalCompressedBytes() const;
    int64_t TotalItemCount() const;
    int64_t Length() const;
    // Deleting the root empties it and answers True.
    bool Delete();
    std::shared_ptr<ZipFolderItem> Item(int64_t index) const;
    std::optional<ZipConfig::DateValue> ModificationDate() const;

    // Storing (ZipFolderItemStore.cpp).
    std::shared_ptr<ZipFolderItem> CreateEmptyFolder(const std::string &name);
    std::shared_ptr<ZipFolderItem> StoreStringAsFile(const std::string &data,
                                                     const std::string &name,
                                                     std::optional<ZipConfig::DateValue> date,
                                                     bool compress);
    // A member written by produce while it is stored (ZipArchiveBase::z_zipStream);
    // what produce raises passes on.
    std::shared_ptr<ZipFolderItem> StoreStreamAsFile(const ZipArchiveBase::MemberProducer &produce,
                                                     const std::string &name,
                                                     std::optional<ZipConfig::DateValue> date,
                                                     bool compress);
    std::shared_ptr<ZipFolderItem> StoreFile(const platform::FolderItem *file,
                                             const std::string &name, int64_t macFormat,
                                             bool compress);
    std::shared_ptr<ZipFolderItem> StoreFolderItem(const platform::FolderItem *item,
                                                   bool includeInvisible, int64_t macFormat,
                                                   int64_t aliasHandling, bool compress);
    bool StoreFolderContents(const platform::FolderItem *folder, bool includeInvisible,
                             int64_t macFormat, int64_t aliasHandling, bool compress);

    // Extraction (ZipFolderItemExtract.cpp).
    bool ExtractInto(const platform::FolderItem &destination);
    bool ExtractToString(std::string &data);

    // Use Tree(); public only for make_shared.
    struct Key
    {
    };
    explicit ZipFolderItem(Key) {}

  protected:
    ZipFolderItem &self() override { return *this; }
    // A folder walk below this node under prefix; on failure what it wrote
    // is removed again.
    bool walkInto(const platform::FolderItem *folder, const std::string &prefix,
                  bool includeInvisible, int64_t macFormat, int64_t aliasHandling, bool compress,
                  std::vector<std::shared_ptr<ZipEntry>> &written,
                  std::vector<std::string> &topNames);
    // Puts the member just written at index (0 or less: the archive's error)
    // under clean, in place of a child of that name.
    std::shared_ptr<ZipFolderItem> attachWritten(int64_t index, const std::string &clean);
    // Enters members just written into the tree by their paths.
    void enterMembers(const std::vector<std::shared_ptr<ZipEntry>> &written);
    friend class ZipFolderItemBase;
};

} // namespace zip
