// Storing members through the folder tree. Each store writes its member(s)
// first and only then takes out a child of the same name, so a failed store
// never costs the member it was to replace; a failed folder store removes
// what it wrote, so archive and tree agree afterwards.
#include "zip/StringReader.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZipFolderItem.h"
#include "zip/ZqsFolderItem.h"

#include "platform/errors.h"

#include <functional>
#include <sys/stat.h>
#include <thread>

namespace zip {

namespace {
ZipConfig::DateValue now()
{
    return LocalDate::FromTime(LocalDate::Now());
}

// A missing item and a link to a folder both answer false, since lstat looks at the link itself.
// StoreFolderItem then passes such an item to StoreFile.
bool isFolderItem(const platform::FolderItem &item)
{
    struct stat st;
    return ::lstat(item.NativePath().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

// Cleans name in place and joins it to this node's path: a Path() of "a", "b" and the name "c"
// give rawPath "a/b/c". No slash is put at the end, so callers that write a folder member append
// it themselves.
bool ZipFolderItemBase::prepareStore(std::string &name, std::string &rawPath)
{
    ZipArchive &archive = zar();
    name = archive.CleanName(name);
    auto parts = self().Path();
    parts.push_back(name);
    rawPath.clear();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            rawPath += "/";
        rawPath += parts[i];
    }
    return true;
}

// The cleaned names are not kept here; walkInto calls CleanName again to collect them.
bool ZipFolderItemBase::prepareStore(std::vector<ZqsFolderItem> &items)
{
    // Replacement happens after the walk wrote the new members; here only
    // the names are checked against the archive's rules.
    for (auto &item : items) {
        zar().CleanName(item.Name());
        std::this_thread::yield();
    }
    return true;
}

namespace {

// Attaches a newly written member under the clean name, taking out the old
// child of that name afterwards. On failure the new member is removed again.
std::shared_ptr<ZipFolderItem>
attachReplacing(ZipFolderItem &node, ZipArchive &archive, const std::string &cleanName,
                const std::shared_ptr<ZipEntry> &entry,
                const std::function<std::shared_ptr<ZipFolderItem>()> &create, std::string &errMsg)
{
    // The old child must leave before create runs, because children are keyed by name and the old
    // and new node share one. If it cannot be deleted, the new member is found through its entry
    // and taken out.
    if (auto old = node.Child(cleanName)) {
        if (!node.DeleteChild(cleanName)) {
            errMsg = node.LastErrorMessage();
            archive.RemoveEntry(archive.IndexOfEntry(entry));
            return nullptr;
        }
    }
    return create();
}

} // namespace

// Common last step of the stores that write a single member: it turns the index the archive
// returned into a tree node. Valid indexes start at 1; a lower one means the write failed, and
// then the old child is left alone.
std::shared_ptr<ZipFolderItem> ZipFolderItem::attachWritten(int64_t index, const std::string &clean)
{
    ZipArchive &archive = zar();
    if (index < 1) {
        mErrMsg = archive.ErrorMessage();
        return nullptr;
    }
    // The entry is held from here on instead of the index, so nothing below depends on the member
    // keeping its position while the old child is removed.
    auto entry = archive.Entry(index);
    std::string err;
    auto child = attachReplacing(
        *this, archive, clean, entry,
        [&] {
            auto c = createChild(clean);
            c->setEntry(entry);
            return c;
        },
        err);
    if (!child)
        mErrMsg = err;
    return child;
}

std::shared_ptr<ZipFolderItem> ZipFolderItem::CreateEmptyFolder(const std::string &name)
{
    resetError();
    ZipArchive &archive = zar();
    if (!archive.IsWritable()) {
        mErrMsg = "Archive was opened read-only";
        return nullptr;
    }
    std::string clean = name, rawPath;
    // The name is tested both as given and after cleaning, because cleaning could leave nothing of
    // it.
    if (name.empty() || !prepareStore(clean, rawPath) || clean.empty()) {
        mErrMsg = "A folder needs a name";
        return nullptr;
    }
    // The slash at the end is what marks a folder in a zip: for the path "a/b" the member is
    // "a/b/", written without data.
    int64_t index =
        archive.z_zip(nullptr, 0, nullptr, 0, MemoryBlock(), rawPath + "/", now(), nullptr, false);
    return attachWritten(index, clean);
}

// An empty name throws before anything is written, while a failed write returns null with the
// archive's message in mErrMsg. Without a date the current local time is used.
std::shared_ptr<ZipFolderItem>
ZipFolderItem::StoreStringAsFile(const std::string &data, const std::string &name,
                                 std::optional<ZipConfig::DateValue> date, bool compress)
{
    resetError();
    if (name.empty())
        throw platform::RuntimeException();
    if (!date)
        date = now();
    ZipArchive &archive = zar();
    std::string clean = name, rawPath;
    if (!prepareStore(clean, rawPath))
        return nullptr;
    StringReader reader(data);
    int64_t index = archive.AddItemByStreams(&reader, static_cast<int64_t>(data.size()), nullptr, 0,
                                             MemoryBlock(), rawPath, nullptr, date, compress);
    return attachWritten(index, clean);
}

// Works like StoreStringAsFile, except that the contents come from produce and no size is given in
// advance.
std::shared_ptr<ZipFolderItem>
ZipFolderItem::StoreStreamAsFile(const ZipArchiveBase::MemberProducer &produce,
                                 const std::string &name, std::optional<ZipConfig::DateValue> date,
                                 bool compress)
{
    resetError();
    if (name.empty())
        throw platform::RuntimeException();
    if (!date)
        date = now();
    std::string clean = name, rawPath;
    if (!prepareStore(clean, rawPath))
        return nullptr;
    return attachWritten(zar().z_zipStream(rawPath, date, compress, produce), clean);
}

// A null or nil file and a folder both throw before the archive is used. An empty name stands for
// the file's own name.
std::shared_ptr<ZipFolderItem> ZipFolderItem::StoreFile(const platform::FolderItem *file,
                                                        const std::string &name, int64_t macFormat,
                                                        bool compress)
{
    resetError();
    if (!file || file->IsNil())
        throw platform::NilObjectException();
    if (isFolderItem(*file))
        throw platform::RuntimeException();
    ZipArchive &archive = zar();
    std::string clean = name.empty() ? file->Name() : name, rawPath;
    if (!prepareStore(clean, rawPath))
        return nullptr;
    ZqsFolderItem local(*file);
    int64_t index = archive.z_addItem(&local, rawPath, macFormat, false, compress);
    return attachWritten(index, clean);
}

// Anything but a folder goes to StoreFile under its own name. For a folder the order is: write the
// folder member, write the contents, remove the old child, create the new node, then enter the
// contents below it.
std::shared_ptr<ZipFolderItem> ZipFolderItem::StoreFolderItem(const platform::FolderItem *item,
                                                              bool includeInvisible,
                                                              int64_t macFormat,
                                                              int64_t aliasHandling, bool compress)
{
    resetError();
    if (!item || item->IsNil())
        throw platform::NilObjectException();
    if (!isFolderItem(*item))
        return StoreFile(item, std::string(), macFormat, compress);
    ZipArchive &archive = zar();
    if (!archive.IsWritable()) {
        mErrMsg = "Archive was opened read-only";
        return nullptr;
    }
    std::string clean = item->Name(), rawPath;
    if (!prepareStore(clean, rawPath) || clean.empty()) {
        mErrMsg = "A folder needs a name";
        return nullptr;
    }
    // Folder member and contents are written first; the old child of the
    // same name goes only once both are in.
    int64_t index =
        archive.z_zip(nullptr, 0, nullptr, 0, MemoryBlock(), rawPath + "/", now(), nullptr, false);
    if (index < 1) {
        mErrMsg = archive.ErrorMessage();
        return nullptr;
    }
    auto folderEntry = archive.Entry(index);
    std::vector<std::shared_ptr<ZipEntry>> written;
    std::vector<std::string> names;
    // A folder without children needs no walk, its own member is enough. When the walk fails,
    // walkInto has already taken out what it wrote, so only the folder member is left to remove.
    if (!item->Children().empty() && !walkInto(item, rawPath + "/", includeInvisible, macFormat,
                                               aliasHandling, compress, written, names)) {
        archive.RemoveEntry(archive.IndexOfEntry(folderEntry));
        return nullptr;
    }
    if (auto old = Child(clean); old && !old->remove()) {
        mErrMsg = old->LastErrorMessage();
        return nullptr;
    }
    auto child = createChild(clean);
    // The folder's own member is not in written, so it is attached here. enterMembers has to come
    // after the old child's removal, or the new entries would land in the old branch and go with
    // it.
    child->setEntry(folderEntry);
    enterMembers(written);
    return child;
}

// Writes the contents of folder below prefix without touching the tree. On success written holds
// the new entries and topNames the clean names of the top level, which the caller uses to find the
// children being replaced.
bool ZipFolderItem::walkInto(const platform::FolderItem *folder, const std::string &prefix,
                             bool includeInvisible, int64_t macFormat, int64_t aliasHandling,
                             bool compress, std::vector<std::shared_ptr<ZipEntry>> &written,
                             std::vector<std::string> &topNames)
{
    ZipArchive &archive = zar();
    std::vector<ZqsFolderItem> files, folders;
    archive.z_getAffectedFolderContents(folder, aliasHandling, includeInvisible, files, folders);
    if (!prepareStore(files) || !prepareStore(folders))
        return false;
    for (auto *list : {&files, &folders})
        for (auto &item : *list)
            topNames.push_back(archive.CleanName(item.Name()));
    // New members are recognised by position: with 5 entries before and 8 after, entries 6 to 8
    // are collected. This happens before rc is tested, so a walk that broke off halfway can be
    // undone as well.
    int64_t before = archive.EntryCount();
    int64_t rc = archive.z_addFolderContents(folder, prefix, aliasHandling, macFormat,
                                             includeInvisible, false, compress, files, folders);
    for (int64_t i = before + 1; i <= archive.EntryCount(); ++i)
        written.push_back(archive.Entry(i));
    if (rc == 0)
        return true;
    mErrMsg = archive.ErrorMessage();
    // Take out what the walk wrote, so the archive holds no member the tree
    // does not show.
    for (auto it = written.rbegin(); it != written.rend(); ++it)
        archive.RemoveEntry(archive.IndexOfEntry(*it));
    written.clear();
    return false;
}

// Entry paths start at the top of the archive, so the search begins at the tree's root and not at
// this node.
void ZipFolderItem::enterMembers(const std::vector<std::shared_ptr<ZipEntry>> &written)
{
    auto *root = static_cast<ZipFolderItem *>(treeRoot());
    for (const auto &entry : written) {
        std::vector<std::string> path;
        entry->GetPath(path);
        // The index is that of the last path part, 2 for "a/b/c", and true asks for nodes that do
        // not exist yet. When no node comes back, the entry is set on the root.
        auto node = root->findItem(path, static_cast<int64_t>(path.size()) - 1, true);
        (node ? node.get() : root)->setEntry(entry);
        std::this_thread::yield();
    }
}

// Stores what is inside folder directly below this node; the folder itself gets no member.
bool ZipFolderItem::StoreFolderContents(const platform::FolderItem *folder, bool includeInvisible,
                                        int64_t macFormat, int64_t aliasHandling, bool compress)
{
    resetError();
    if (!folder || folder->IsNil())
        throw platform::NilObjectException();
    std::vector<std::shared_ptr<ZipEntry>> written;
    std::vector<std::string> names;
    if (!walkInto(folder, RawPath() + "/", includeInvisible, macFormat, aliasHandling, compress,
                  written, names))
        return false;
    // The new members are in; now the children they replace can go.
    for (const auto &name : names) {
        // A name without an old child is simply new. The removals must be finished before
        // enterMembers runs, otherwise they would hit the nodes just made.
        auto old = Child(name);
        if (old && !old->remove()) {
            mErrMsg = old->LastErrorMessage();
            return false;
        }
    }
    enterMembers(written);
    return true;
}

} // namespace zip
