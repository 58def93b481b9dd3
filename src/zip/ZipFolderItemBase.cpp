/*
 * Builds the folder tree from the archive's entries and takes nodes out of it again. A parent owns
 * its children through both an ordered array and a map keyed by clean name, and the two must
 * change together; children refer back weakly. The nodes of a tree share one link to the archive,
 * which counts as valid only while that tree is the current one.
 */
#include "zip/ZipFolderItemBase.h"

#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZipFolderItem.h"

#include "platform/errors.h"

#include <algorithm>

namespace zip {

void ZipFolderItemBase::construct(std::shared_ptr<ZipTreeLink> zarRef,
                                  std::weak_ptr<ZipFolderItem> parent, std::string name)
{
    mZar = std::move(zarRef);
    // Remembered apart from the weak pointer, so that a node whose parent has died is not mistaken
    // for the root. It must be read before parent is moved from.
    mHasParent = !parent.expired();
    mParent = std::move(parent);
    mName = std::move(name);
}

void ZipFolderItemBase::buildTree(ZipArchiveData &data)
{
    mIsFolder = true;
    // Slot 0 is not used, and empty slots are passed over.
    for (size_t i = 1; i < data.entries_1.size(); ++i) {
        const auto &entry = data.entries_1[i];
        if (!entry)
            continue;
        std::vector<std::string> path;
        entry->GetPath(path);
        auto node = findItem(path, static_cast<int64_t>(path.size()) - 1, true);
        if (node)
            node->setEntry(entry);
        else
            setEntry(entry);
    }
}

std::shared_ptr<ZipFolderItem> ZipFolderItemBase::findItem(const std::vector<std::string> &path,
                                                           int64_t index, bool create)
{
    // The recursion settles the front of the path first: for "a", "b" and index 1 it finds "a" at
    // index 0, which starts from this node at index -1. Without create, a missing step gives null.
    if (index < 0)
        return self().shared_from_this();
    auto parent = findItem(path, index - 1, create);
    if (!parent)
        return nullptr;
    parent->mIsFolder = true;
    const std::string &name = path[static_cast<size_t>(index)];
    // Nodes are entered and found under the same clean key, so a name with
    // "/" or "\" taken from an archive finds its node again.
    std::shared_ptr<ZipFolderItem> child = parent->Child(name);
    if (!child && create)
        child = parent->createChild(name);
    return child;
}

ZipArchive *ZipFolderItemBase::zarOrNull() const
{
    if (!mZar || !mZar->archive)
        return nullptr;
    // The data is held weakly, so a node kept by a caller does not keep a closed archive's data
    // alive.
    auto data = mZar->data.lock();
    if (!data || data->tree.get() != mZar->root)
        return nullptr;
    return mZar->archive;
}

ZipArchive &ZipFolderItemBase::zar() const
{
    ZipArchive *a = zarOrNull();
    if (!a)
        throw platform::NilObjectException("The archive of this folder tree is closed");
    return *a;
}

std::shared_ptr<ZipFolderItem> ZipFolderItemBase::createChild(const std::string &name)
{
    auto child = std::make_shared<ZipFolderItem>(ZipFolderItem::Key{});
    child->construct(mZar, self().weak_from_this(), name);
    // There is no check for an existing child of that name, so callers look first, as findItem
    // does; otherwise the map would lose a node that the array still holds.
    mChildrenArray.push_back(child);
    ZipArchive *a = zarOrNull();
    mChildrenDict[a ? a->CleanName(name) : name] = child;
    return child;
}

void ZipFolderItemBase::setEntry(std::shared_ptr<ZipEntry> entry)
{
    if (entry->IsDirectory())
        mIsFolder = true;
    // When several entries share a path, the latest one becomes current and the earlier ones are
    // kept in order as previous versions.
    if (mEntry)
        mPrevInstances.push_back(mEntry);
    mEntry = std::move(entry);
}

bool ZipFolderItemBase::remove()
{
    // Each child takes itself out of this array when removed, so the walk runs backwards to keep
    // the remaining indexes valid. A failure stops it, and children already removed stay removed.
    for (size_t i = mChildrenArray.size(); i-- > 0;)
        if (!mChildrenArray[i]->remove())
            return false;
    if (!mChildrenArray.empty() || !mChildrenDict.empty())
        throw platform::OutOfBoundsException("Internal error: ZipFolderItemBase.remove failed");
    if (!mEntry && mPrevInstances.empty() && !mHasParent)
        return true; // the root: nothing of its own to remove
    ZipArchive &archive = zar();
    auto removeMember = [&](const std::shared_ptr<ZipEntry> &e) {
        if (!archive.RemoveEntry(archive.IndexOfEntry(e))) {
            mErrMsg = archive.ErrorMessage();
            return false;
        }
        return true;
    };
    if (mEntry) {
        if (!removeMember(mEntry))
            return false;
        // Cleared at once, so that another attempt after a later failure does not remove the same
        // member twice.
        mEntry.reset();
    }
    for (const auto &e : mPrevInstances)
        if (!removeMember(e))
            return false;
    mPrevInstances.clear();
    if (!mHasParent)
        return true;
    // The parent's map and array may hold the last references to this node. Without this one, the
    // erasing below could destroy the object while it is still running.
    auto keepAlive = self().shared_from_this();
    auto parent = mParent.lock();
    if (!parent)
        throw platform::NilObjectException();
    // The search goes by identity, so it does not depend on the key under which the node was
    // entered.
    for (auto it = parent->mChildrenDict.begin(); it != parent->mChildrenDict.end();) {
        if (it->second.get() == this)
            it = parent->mChildrenDict.erase(it);
        else
            ++it;
    }
    auto &arr = parent->mChildrenArray;
    arr.erase(
        std::remove_if(arr.begin(), arr.end(),
                       [this](const std::shared_ptr<ZipFolderItem> &c) { return c.get() == this; }),
        arr.end());
    return true;
}

ZipFolderItemBase *ZipFolderItemBase::treeRoot()
{
    ZipFolderItemBase *node = this;
    while (node->mHasParent) {
        auto p = node->mParent.lock();
        if (!p)
            throw platform::NilObjectException();
        // The result is a bare pointer and does not keep the root alive; the caller has to see to
        // that.
        node = p.get();
    }
    return node;
}

} // namespace zip
