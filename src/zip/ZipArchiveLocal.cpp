// Public operations for local files, folders and MacBinary headers.
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZqsFolderItem.h"

namespace zip {

// Builds a prefix with single slashes and one at the end: "a//b" becomes "a/b/", and an empty path
// becomes "/". Only a result of 0 from the folder walk counts as success.
bool ZipArchive::AddFolderContents(const platform::FolderItem *folder, const std::string &rawPath,
                                   int64_t macFormat, int64_t aliasHandling, bool includeInvisible)
{
    if (!writeMode) {
        z_noWriteMsg();
        return false;
    }
    // Runs of "/" become one.
    std::string prefix;
    for (char c : rawPath + "/")
        if (!(c == '/' && !prefix.empty() && prefix.back() == '/'))
            prefix.push_back(c);
    // aliasHandling goes before macFormat here, the reverse of the public signature; both are
    // int64_t, so the compiler would accept a swap.
    return z_addFolderContents(folder, prefix, aliasHandling, macFormat, includeInvisible, false,
                               true) == 0;
}

int64_t ZipArchive::AddItemToRoot(const platform::FolderItem *item, int64_t macFormat,
                                  bool compress)
{
    if (!item)
        return z_addItem(nullptr, std::string(), macFormat, false, compress);
    ZqsFolderItem z(*item);
    std::string name = d->cleanName(item->Name());
    // A folder is marked by the trailing slash, so "docs" goes in as "docs/". A symbolic link to a
    // folder keeps its plain name.
    if (!z.IsSymlink() && z.IsFolder())
        name += "/";
    return z_addItem(&z, name, macFormat, false, compress);
}

// Passes rawPath on unchanged: no cleaning, and no slash added for a folder, unlike AddItemToRoot.
int64_t ZipArchive::AddItemWithRawPath(const platform::FolderItem *item, const std::string &rawPath,
                                       int64_t macFormat, bool compress)
{
    if (!item)
        return z_addItem(nullptr, rawPath, macFormat, false, compress);
    ZqsFolderItem z(*item);
    return z_addItem(&z, rawPath, macFormat, false, compress);
}

// Runs the same folder walk as AddFolderContents with the last two flags reversed, and does not
// ask for write mode here.
int64_t ZipArchive::CalcFolderSize(const platform::FolderItem *folder, int64_t macFormat,
                                   int64_t aliasHandling, bool includeInvisible)
{
    return z_addFolderContents(folder, std::string(), aliasHandling, macFormat, includeInvisible,
                               true, false);
}

int64_t ZipArchive::CalcItemSize(const platform::FolderItem *item, int64_t macFormat)
{
    if (!item)
        return z_addItem(nullptr, std::string(), macFormat, true, false);
    ZqsFolderItem z(*item);
    return z_addItem(&z, std::string(), macFormat, true, false);
}

// Climbs from item to baseFolder and collects the names, so base "/x" and item "/x/a/b.txt" give
// "a/b.txt". The result is empty when baseFolder is null or no folder, item is null, item is
// baseFolder itself, or the climb never meets baseFolder.
std::string ZipArchive::RawPath(const platform::FolderItem *baseFolder,
                                const platform::FolderItem *item) const
{
    if (!baseFolder || !ZqsFolderItem(*baseFolder).IsFolder())
        return std::string();
    std::vector<std::string> names;
    std::optional<platform::FolderItem> current;
    if (item)
        current = *item;
    while (!current || !ZqsFolderItem::SameFolderItem(&*current, baseFolder)) {
        if (!current || current->IsNil())
            return std::string();
        platform::FolderItem parent = current->Parent();
        // At the top the parent is nil or the item itself; without this test the loop would not
        // end.
        if (parent.IsNil() || ZqsFolderItem::SameFolderItem(&parent, &*current))
            return std::string();
        names.insert(names.begin(), current->Name());
        current = parent;
    }
    return RawPath(names);
}

// Each name is cleaned before joining, so a slash inside it cannot pass for a separator: with
// EmulateOSXRenaming off, "a/b" and "c" give "a-b/c".
std::string ZipArchive::RawPath(const std::vector<std::string> &components) const
{
    std::string p;
    for (const std::string &c : components)
        p += "/" + d->cleanName(c);
    return p.empty() ? p : p.substr(1);
}

void ZipArchive::Event_SetExternalAttributes(ZqsFolderItem &item, const std::string &,
                                             ZipEntry &entry)
{
    applyAttributeRules(item, entry);
}

MemoryBlock ZipArchive::MakeMacBinaryHeader(const platform::FolderItem *)
{
    return MemoryBlock();
}

// Type and modification time come from item, the creator is fixed and the creation time is left
// unset. Without an item the modification time is unset too.
MemoryBlock ZipArchive::MakeMacBinaryHeader(const platform::FolderItem *item, uint64_t dataLength,
                                            int64_t rsrcLength, const std::string &name)
{
    std::optional<int64_t> modified;
    if (item)
        modified = ZqsFolderItem(*item).ModificationTime();
    return z_makeMBHdr(dataLength, rsrcLength, name, ZqsFolderItem::GetMacType(item), "prvw",
                       std::nullopt, modified, item);
}

MemoryBlock ZipArchive::MakeMacBinaryHeader(uint64_t dataLength, int64_t rsrcLength,
                                            const std::string &name, const std::string &type,
                                            const std::string &creator,
                                            std::optional<int64_t> created,
                                            std::optional<int64_t> modified)
{
    return z_makeMBHdr(dataLength, rsrcLength, name, type, creator, created, modified, nullptr);
}

} // namespace zip
