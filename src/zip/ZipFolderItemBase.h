#pragma once
// The fields and internal operations of a node of an archive's folder tree.
// Nodes hold their children and members; they refer to their parent and to
// the archive only weakly, so closing the archive releases the tree.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zip {

class ZipArchive;
class ZipArchiveData;
class ZipEntry;
class ZipFolderItem;
class ZqsFolderItem;

// One per tree: the archive and the root it was built for. The archive
// counts as gone once its shared state no longer holds that root (after
// Close, which also runs when the archive object is destroyed).
struct ZipTreeLink
{
    ZipArchive *archive = nullptr;
    std::weak_ptr<ZipArchiveData> data;
    const ZipFolderItem *root = nullptr;
};

class ZipFolderItemBase
{
  public:
    virtual ~ZipFolderItemBase() = default;
    ZipFolderItemBase(const ZipFolderItemBase &) = delete;
    ZipFolderItemBase &operator=(const ZipFolderItemBase &) = delete;

  protected:
    ZipFolderItemBase() = default;
    // Child form.
    void construct(std::shared_ptr<ZipTreeLink> zarRef, std::weak_ptr<ZipFolderItem> parent,
                   std::string name);
    void buildTree(ZipArchiveData &data);

    std::shared_ptr<ZipFolderItem> findItem(const std::vector<std::string> &path, int64_t index,
                                            bool create);
    virtual bool remove();
    // The archive, or a missing-object error once it is gone.
    ZipArchive &zar() const;
    ZipArchive *zarOrNull() const;
    std::shared_ptr<ZipFolderItem> createChild(const std::string &name);
    void setEntry(std::shared_ptr<ZipEntry> entry);
    virtual bool prepareStore(std::string &name, std::string &rawPath);
    virtual bool prepareStore(std::vector<ZqsFolderItem> &items);
    ZipFolderItemBase *treeRoot();
    void resetError() { mErrMsg.clear(); }

    virtual ZipFolderItem &self() = 0;

    std::shared_ptr<ZipTreeLink> mZar;
    std::weak_ptr<ZipFolderItem> mParent;
    std::shared_ptr<ZipEntry> mEntry;
    std::map<std::string, std::shared_ptr<ZipFolderItem>> mChildrenDict;
    std::vector<std::shared_ptr<ZipFolderItem>> mChildrenArray;
    std::vector<std::shared_ptr<ZipEntry>> mPrevInstances;
    bool mIsFolder = false;
    std::string mName;
    std::string mErrMsg;
    bool mHasParent = false;
};

} // namespace zip
