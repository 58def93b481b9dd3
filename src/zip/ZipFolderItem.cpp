/*
 * Lets callers find, measure and delete the nodes of a folder tree that is built once and kept in
 * the archive's data. Lookups by name need the archive to clean the name, so they throw once the
 * archive is closed or the tree has been replaced. Totals are computed afresh by recursion on each
 * call.
 */
#include "zip/ZipFolderItem.h"

#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"

#include "platform/errors.h"

namespace zip {

std::shared_ptr<ZipFolderItem> ZipFolderItem::Tree(ZipArchive &archive, bool rebuild)
{
    if (!archive.IsOpen())
        throw platform::RuntimeException();
    auto data = archive.Data();
    if (!data->tree || rebuild) {
        auto root = std::make_shared<ZipFolderItem>(Key{});
        auto link = std::make_shared<ZipTreeLink>();
        link->archive = &archive;
        link->data = data;
        link->root = root.get();
        root->construct(link, std::weak_ptr<ZipFolderItem>(), std::string());
        // The root must be stored before buildTree runs: building looks up children through zar(),
        // which throws unless the data's tree is this very root. After a rebuild, nodes of the old
        // tree fail that same test.
        data->tree = root;
        root->buildTree(*data);
    }
    return data->tree;
}

std::shared_ptr<ZipFolderItem> ZipFolderItem::Child(const std::string &name) const
{
    auto it = mChildrenDict.find(zar().CleanName(name));
    return it == mChildrenDict.end() ? nullptr : it->second;
}

bool ZipFolderItem::HasChild(const std::string &name) const
{
    return mChildrenDict.count(zar().CleanName(name)) != 0;
}

bool ZipFolderItem::DeleteChild(const std::string &name)
{
    resetError();
    auto child = Child(name);
    if (!child) {
        mErrMsg = "item not found: " + name;
        return false;
    }
    return child->remove();
}

std::vector<std::string> ZipFolderItem::Path() const
{
    std::vector<std::string> out;
    if (mEntry) {
        mEntry->GetPath(out);
        return out;
    }
    // An implicit folder has no entry to ask, so its path is gathered by climbing to the root,
    // which adds no name. hold keeps the current parent alive during the climb.
    const ZipFolderItem *node = this;
    std::shared_ptr<ZipFolderItem> hold;
    while (node->mHasParent) {
        out.insert(out.begin(), node->mName);
        hold = node->mParent.lock();
        if (!hold)
            throw platform::NilObjectException();
        node = hold.get();
    }
    return out;
}

std::string ZipFolderItem::RawPath() const
{
    std::string s;
    auto parts = Path();
    for (size_t i = 0; i < parts.size(); ++i) {
        // Separators go only between parts: "a" and "b" give "a/b", with no slash at either end.
        if (i)
            s += "/";
        s += parts[i];
    }
    return s;
}

int64_t ZipFolderItem::TotalItemLength() const
{
    // A folder's own entry is ignored and only its children are summed; previous versions of a
    // member are not counted.
    if (!mIsFolder)
        return mEntry ? static_cast<int64_t>(mEntry->Size()) : 0;
    int64_t sum = 0;
    for (const auto &c : mChildrenArray)
        sum += c->TotalItemLength();
    return sum;
}

int64_t ZipFolderItem::TotalCompressedBytes() const
{
    if (!mIsFolder)
        return mEntry ? static_cast<int64_t>(mEntry->CompressedSize()) : 0;
    int64_t sum = 0;
    for (const auto &c : mChildrenArray)
        sum += c->TotalCompressedBytes();
    return sum;
}

int64_t ZipFolderItem::TotalItemCount() const
{
    // The root does not count itself: a root with one folder holding two files gives 3.
    int64_t n = mHasParent ? 1 : 0;
    if (mIsFolder)
        for (const auto &c : mChildrenArray)
            n += c->TotalItemCount();
    return n;
}

int64_t ZipFolderItem::Length() const
{
    return mEntry && !mEntry->IsDirectory() ? static_cast<int64_t>(mEntry->Size()) : 0;
}

bool ZipFolderItem::Delete()
{
    resetError();
    return remove();
}

std::shared_ptr<ZipFolderItem> ZipFolderItem::Item(int64_t index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return mChildrenArray[static_cast<size_t>(index)];
}

std::optional<ZipConfig::DateValue> ZipFolderItem::ModificationDate() const
{
    // An implicit folder has no entry and thus no date.
    if (!mEntry)
        return std::nullopt;
    return mEntry->Time();
}

} // namespace zip
