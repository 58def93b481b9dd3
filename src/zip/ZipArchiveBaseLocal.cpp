// Turning local files and folders into members, and measuring what that
// would store. Children are classified by lstat, so a link is stored as a
// link and never followed into a folder.
#include "platform/errors.h"
#include "zip/FileReader.h"
#include "zip/SymlinkReader.h"
#include "zip/ZipArchiveBase.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipProgressNotifier.h"
#include "zip/ZqsFolderItem.h"

namespace zip {

namespace {

// Turns local files and folders into archive members, or with sizeOnly just adds up the bytes they
// would take. A folder's children are first split into files and subfolders; the files are handled
// first, then the subfolders one by one, each stored before its own contents. Every item stored
// passes through z_addItem, which opens a reader, builds optional Mac data, calls z_zip and then
// sets the attributes. When an item fails during a walk, z_abort hands the text in errmsg to the
// monitor, which may let the walk go on.
uint64_t roundUp128(uint64_t v)
{
    // Adding 127 and clearing the low seven bits rounds up without a branch: 129 gives 256, while
    // 128 and 0 stay as they are.
    return (v + 127) & ~uint64_t(127);
}

// A link to a folder gives false, so callers treat it as a file and do not walk into it.
bool isFolderItself(ZqsFolderItem &item)
{
    return !item.IsSymlink() && item.IsFolder();
}

} // namespace

// True means the caller must stop. Without a monitor every failure stops the work; with one, the
// monitor decides, but only where canContinue is true.
bool ZipArchiveBase::z_abort(const platform::FolderItem *item, int64_t code,
                             const std::string &message, bool canContinue)
{
    errmsg = message;
    if (!d->monitor)
        return true;
    bool stop = !canContinue;
    d->monitor->ZipFileError(item, code, message, stop);
    // Testing canContinue again keeps a monitor from clearing stop after a failure that must end
    // the work.
    return stop || !canContinue;
}

// Must run after the member is stored and after SetExternalAttributes: the hidden and read-only
// bits are added to what a subclass has set, while a known mode replaces the upper 16 bits.
void ZipArchiveBase::applyAttributeRules(ZqsFolderItem &item, ZipEntry &entry)
{
    const uint16_t mode = item.UnixStatMode();
    // Host 3 is Unix in the Zip format, where the mode sits in the upper half of the attributes.
    // Mode 0x81A4 (a regular file, rw-r--r--) gives 0x81A40000 plus the low 16 bits already there.
    // A mode of 0 leaves host and attributes alone.
    if (mode != 0) {
        entry.SetOSMadeBy(3);
        int64_t attrs = (ZipArchiveData::ShiftLeft16(mode) & 0xFFFFFFFF) |
                        (entry.ExternalFileAttributes() & 0xFFFF);
        entry.SetExternalFileAttributes(attrs);
    }
    // Value 2 is the DOS hidden attribute, value 1 below the read-only one.
    if (!item.Visible())
        entry.SetExternalFileAttributes(entry.ExternalFileAttributes() | 2);
    // A link has no write permission of its own.
    if (!item.IsSymlink() && !item.Writeable())
        entry.SetExternalFileAttributes(entry.ExternalFileAttributes() | 1);
}

// Gives the new member's index, from 1 up, or with sizeOnly a byte count, where 0 is a valid
// answer for an empty file. When storing, a result below 1 means failure; a caught exception gives
// -1.
int64_t ZipArchiveBase::z_addItem(ZqsFolderItem *item, std::string rawPath, int64_t macFormat,
                                  bool sizeOnly, bool compress)
{
    if (!sizeOnly && !writeMode) {
        z_noWriteMsg();
        return 0;
    }
    if (!item) {
        errmsg = "no file reference given";
        return 0;
    }
    try {
        std::unique_ptr<SeqDataInputStream> data;
        uint64_t length = 0;
        // A folder member is known by its trailing slash and has neither reader nor length.
        if (isFolderItself(*item)) {
            if (rawPath.empty() || rawPath.back() != '/')
                rawPath += "/";
        } else {
            // Measuring needs only the length, so no reader is created for it.
            if (!sizeOnly) {
                if (item->IsSymlink())
                    data = std::make_unique<SymlinkReader>(platform::FolderItem(*item));
                else
                    data = std::make_unique<FileReader>(platform::FolderItem(*item));
            }
            length = item->Length();
        }
        // Format 2 puts a 128-byte header in front and counts the data in 128-byte blocks: 300
        // bytes take 128 + 384 = 512.
        if (sizeOnly)
            return macFormat == 2 ? int64_t(128 + roundUp128(length)) : int64_t(length);

        MemoryBlock header;
        std::shared_ptr<ZipExtraField> extra;
        const std::string type = ZqsFolderItem::GetMacType(item);
        if (macFormat == 2) {
            header = z_makeMBHdr(length, 0, item->Name(), type, "prvw", std::nullopt,
                                 item->ModificationTime(), item);
            // Outside format 2 only the type is kept, in an extra field. A member called mimetype
            // gets none, since formats such as EPUB forbid an extra field there.
            extra = std::make_shared<ZipExtraField>(
                d, ZipExtraField::MacBlock(type, "prvw", d->encodeForZip(item->Name())));
        } else if (mAddMacSpecifica && item->Name() != "mimetype" && !isFolderItself(*item) &&
                   type != std::string(4, '\0')) {
            extra = std::make_shared<ZipExtraField>(d, ZipExtraField::MacBlock(type, "prvw", ""));
        }
        std::optional<ZipConfig::DateValue> date;
        if (auto t = item->ModificationTime())
            date = ZipConfig::DateFromTime(*t);
        // The reader stays owned by data here and is released when this block is left.
        int64_t r =
            z_zip(data.get(), int64_t(length), nullptr, 0, header, rawPath, date, extra, compress);
        if (r < 1)
            return r;
        // Member indices start at 1, so the result of z_zip is used as the subscript unchanged.
        std::shared_ptr<ZipEntry> entry = d->entries_1[size_t(r)];
        if (IsEventImplemented("SetExternalAttributes"))
            SetExternalAttributes(*item, rawPath, *entry);
        applyAttributeRules(*item, *entry);
        return r;
    } catch (const platform::RuntimeException &e) {
        errmsg =
            "An unexpected error occured while storing an item: " + ZipConfig::ShortDescription(&e);
        return -1;
    }
}

// Appends to both lists without clearing them; a null folder adds nothing. With StoreAlias an
// alias falls through and is listed like any other child.
void ZipArchiveBase::z_getAffectedFolderContents(const platform::FolderItem *folder,
                                                 int64_t aliasHandling, bool includeInvisible,
                                                 std::vector<ZqsFolderItem> &files,
                                                 std::vector<ZqsFolderItem> &folders)
{
    if (!folder)
        return;
    // In name order, so that the same tree always gives the same archive.
    for (const platform::FolderItem &child : folder->Children()) {
        ZqsFolderItem item(child);
        if (!includeInvisible && !item.Visible())
            continue;
        if (item.IsMacAlias()) {
            if (aliasHandling == SkipAlias)
                continue;
            if (aliasHandling == ResolveFilesSkipFolders ||
                aliasHandling == ResolveFilesKeepFolders) {
                ZqsFolderItem target(folder->Child(child.Name()));
                // An alias to a file is replaced by its target. One to a folder is dropped under
                // ResolveFilesSkipFolders and stays the alias itself under
                // ResolveFilesKeepFolders.
                if (!isFolderItself(target))
                    item = target;
                else if (aliasHandling == ResolveFilesSkipFolders)
                    continue;
            }
        }
        if (isFolderItself(item))
            folders.push_back(item);
        else
            files.push_back(item);
    }
}

// Collects the children and leaves the storing to the overload that takes the two lists. If
// collecting fails, nothing of this folder has been stored yet.
int64_t ZipArchiveBase::z_addFolderContents(const platform::FolderItem *folder,
                                            const std::string &rawPath, int64_t aliasHandling,
                                            int64_t macFormat, bool includeInvisible, bool sizeOnly,
                                            bool compress)
{
    if (!folder) {
        errmsg = "no folder reference given";
        return -1;
    }
    std::vector<ZqsFolderItem> files, folders;
    try {
        z_getAffectedFolderContents(folder, aliasHandling, includeInvisible, files, folders);
    } catch (const platform::RuntimeException &) {
        z_abort(folder, -1, "Unexpected error (exception) in 'z_addFolderContents'", false);
        return -1;
    }
    return z_addFolderContents(folder, rawPath, aliasHandling, macFormat, includeInvisible,
                               sizeOnly, compress, files, folders);
}

// Uses up both lists. Gives the byte total with sizeOnly, else 0 on success, and a negative value
// once the walk was stopped; members stored before that are not removed here.
int64_t ZipArchiveBase::z_addFolderContents(const platform::FolderItem *folder,
                                            const std::string &rawPath, int64_t aliasHandling,
                                            int64_t macFormat, bool includeInvisible, bool sizeOnly,
                                            bool compress, std::vector<ZqsFolderItem> &files,
                                            std::vector<ZqsFolderItem> &folders)
{
    const platform::FolderItem *current = nullptr;
    int64_t total = 0;
    try {
        for (ZqsFolderItem &item : files) {
            current = &item;
            if (d->monitor) {
                bool stop = false;
                d->monitor->ZipFileStarting(&item, stop);
                // A stop asked for here ends the whole walk without setting errmsg, as it is no
                // error.
                if (stop)
                    return -1;
            }
            std::string memberPath = sizeOnly ? std::string() : rawPath + d->cleanName(item.Name());
            // An alias still in the list takes format 1, so it never gets the 128-byte header.
            int64_t format = item.IsMacAlias() ? 1 : macFormat;
            int64_t r = z_addItem(&item, memberPath, format, sizeOnly, compress);
            // A 0 is a failure only when storing; when measuring it is an empty file. If the
            // monitor lets a failure pass, the file is left out and the loop goes on.
            if (r < 0 || (r == 0 && !sizeOnly)) {
                if (z_abort(&item, r, errmsg, true))
                    return -1;
            } else if (sizeOnly) {
                total += r;
            }
        }
        files.clear();
        while (!folders.empty()) {
            // Copied before the erase, which would leave a reference to the front element invalid.
            ZqsFolderItem sub = folders.front();
            folders.erase(folders.begin());
            current = &sub;
            std::string memberPath;
            // When measuring, the folder itself counts nothing; only the files below it do.
            if (!sizeOnly) {
                memberPath = rawPath + d->cleanName(sub.Name()) + "/";
                int64_t r = z_addItem(&sub, memberPath, macFormat, false, compress);
                if (r < 1 && z_abort(folder, r, errmsg, true))
                    return -1;
            }
            // The sub-walk has already reported its own failure, so a negative result is just
            // passed up.
            int64_t r = z_addFolderContents(&sub, memberPath, aliasHandling, macFormat,
                                            includeInvisible, sizeOnly, compress);
            if (r < 0)
                return r;
            if (sizeOnly)
                total += r;
        }
        return sizeOnly ? total : 0;
    } catch (const platform::RuntimeException &) {
        z_abort(current, -1, "Unexpected error (exception) in 'z_addFolderContents'", false);
        return -1;
    }
}

// Builds a 128-byte MacBinary header. It throws when the name is empty or when an item is given
// for which FSRefOfFolderItem fails; item itself may be null.
MemoryBlock ZipArchiveBase::z_makeMBHdr(uint64_t dataLength, int64_t rsrcLength,
                                        const std::string &name, const std::string &type,
                                        const std::string &creator, std::optional<int64_t> created,
                                        std::optional<int64_t> modified,
                                        const platform::FolderItem *item)
{
    if (name.empty())
        throw platform::RuntimeException();
    if (item && !ZqsFolderItem::FSRefOfFolderItem(item))
        throw platform::NilObjectException("");
    MemoryBlock h(128);
    // The header's numbers are big-endian, so this must come before the first one is written.
    h.SetLittleEndian(false);
    // At most 63 bytes fit: the name starts at 2 and the type at 65. Byte 1 holds the length after
    // the cut.
    const std::string n = name.substr(0, 63);
    h.SetByte(1, uint8_t(n.size()));
    h.SetStringValue(2, n);
    std::string t = type.substr(0, 4), c = creator.substr(0, 4);
    // Both codes fill exactly four bytes; a shorter one is padded with NULs.
    t.resize(4, '\0');
    c.resize(4, '\0');
    h.SetStringValue(65, t);
    h.SetStringValue(69, c);
    auto macSeconds = [](int64_t unixTime) {
        // The zone offset in force at that very time is added, summer time included. Unix time 0
        // in a zone one hour ahead of UTC gives 2082844800 + 3600 = 2082848400.
        std::time_t tt = std::time_t(unixTime);
        std::tm tm{};
        localtime_r(&tt, &tm);
        // Seconds from 1904-01-01 local time.
        return uint32_t(uint64_t(unixTime + 2082844800LL + tm.tm_gmtoff) & 0xFFFFFFFFu);
    };
    if (created)
        h.SetUInt32Value(91, macSeconds(*created));
    if (modified)
        h.SetUInt32Value(95, macSeconds(*modified));
    // 0x40 in the upper byte of the Finder flags is the invisible flag.
    if (item && !ZqsFolderItem(*item).Visible())
        h.SetByte(73, 0x40);
    h.SetUInt32Value(83, uint32_t(dataLength & 0xFFFFFFFFu));
    h.SetUInt32Value(87, uint32_t(uint64_t(rsrcLength) & 0xFFFFFFFFu));
    // The four bytes spell mBIN, the mark of a MacBinary III header.
    h.SetUInt32Value(102, 0x6D42494E);
    h.SetByte(122, 130);
    h.SetByte(123, 129);
    // Must stay last: the checksum covers bytes 0 to 123, so a field changed after it would make
    // it wrong.
    h.SetUInt16Value(124, ZipConfig::CRC16(h, 124));
    return h;
}

} // namespace zip
