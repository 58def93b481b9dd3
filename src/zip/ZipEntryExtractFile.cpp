// Extraction of a member to a local file, folder or symbolic link, and the
// mapping of member paths to local destinations. A destination never lies
// above the chosen root and is never reached through a symbolic link.
#include "zip/ByteOrder.h"
#include "zip/FileBinaryStream.h"
#include "zip/FileWriter.h"
#include "zip/MacMetadata.h"
#include "zip/RsrcForkWriter.h"
#include "zip/StringWriter.h"
#include "zip/TextEncodings.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"
#include "zip/ZqsFolderItem.h"

#include "platform/text.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace zip {

namespace {

// What is made at the destination. It decides which writer is used, how leftovers are removed and
// which attributes are applied afterwards.
enum class Kind { Folder, Symlink, File };

// Looks at the item itself, so a link whose target is missing still counts as present.
bool lstatOf(const std::string &path, struct stat &st)
{
    return ::lstat(path.c_str(), &st) == 0;
}

// The name as it may appear as one local path component: "/" becomes ":"
// and NUL becomes "_"; "." means the folder itself, like an empty name.
std::string localComponent(std::string name)
{
    for (char &c : name) {
        if (c == '/')
            c = ':';
        else if (c == '\0')
            c = '_';
    }
    if (name == ".")
        name.clear();
    return name;
}

void setTimes(const std::string &path, std::time_t t)
{
    struct timespec times[2];
    times[0].tv_sec = t;
    times[0].tv_nsec = 0;
    // Access and modification time get the same value. The no-follow flag puts it on a link
    // itself, not on its target.
    times[1] = times[0];
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// A moment given as seconds since 1904-01-01 in local time.
std::time_t fromMacLocalSeconds(uint32_t seconds)
{
    // The count is treated as UTC merely to split it into calendar fields without a zone shift;
    // LocalDate then reads those fields as local time. A stored 12:00 stays 12:00 on the local
    // clock, which in a UTC+2 zone is 10:00 UTC.
    std::time_t asUtc = static_cast<std::time_t>(seconds) - MacMetadata::kMacEpochOffset;
    struct tm tm
    {
    };
    gmtime_r(&asUtc, &tm);
    LocalDate d{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    return d.ToTime();
}

} // namespace

// Defaults: Mac data is restored, files without usable permissions are made executable, failed
// output is removed, and bad Mac data counts as an error.
bool ZipEntry::Extract(const platform::FolderItem *destination)
{
    return Extract(destination, true, true, false, false);
}

// Works in three stages: clear the place and open the writers, run z_unzip into them, then apply
// link, times, Mac information and permissions. A symbolic link is made only in the last stage,
// because its target is the member's data.
bool ZipEntry::Extract(const platform::FolderItem *destination, bool withMacData,
                       bool markExecutable, bool keepOnError, bool ignoreBadMacData)
{
    try {
        // With keepOnError a missing destination is allowed: the engine then runs without writers,
        // and its result is returned before any step that needs a path.
        if (!destination && !keepOnError) {
            errmsg = "No destination given";
            return false;
        }
        uint32_t attributes = static_cast<uint32_t>(ExternalFileAttributes());
        // The Unix mode sits in the upper 16 bits: 0x81A40000 gives 0x81A4, a regular file with
        // mode 0644, while 0xA1FF0000 gives a symbolic link.
        uint16_t unixMode = static_cast<uint16_t>(attributes >> 16);
        int64_t host = OSMadeBy();
        // The folder flag, taken from the name's final "/", is tested first and so outranks the
        // mode bits.
        Kind kind = isFolder                        ? Kind::Folder
                    : (unixMode & 0xF000) == 0xA000 ? Kind::Symlink
                                                    : Kind::File;
        std::unique_ptr<SeqDataOutputStream> dataOut, rsrcOut;
        // Not an owner: dataOut holds the writer, so this pointer is good only while dataOut
        // lives.
        StringWriter *linkTarget = nullptr;
        std::optional<ZqsFolderItem> item;
        std::string path;
        if (destination) {
            item.emplace(*destination);
            path = destination->NativePath();
            struct stat st;
            bool present = lstatOf(path, st);
            if (kind == Kind::Folder) {
                if (!present)
                    ::mkdir(path.c_str(), 0777);
                // The result of mkdir is not used; looking again covers its failure and also
                // accepts a folder that something else has just made. A link with a missing target
                // fails here, and a link to an existing item fails the next test.
                present = lstatOf(path, st);
                struct stat target;
                if (!present || (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &target) != 0)) {
                    errmsg = "Folder creation failed";
                    return false;
                }
                // A link to a folder is not reused: its target lies elsewhere.
                if (!S_ISDIR(st.st_mode)) {
                    errmsg = "Archive entry is a folder but a file exists at the destination "
                             "already. Won't replace that.";
                    return false;
                }
            } else {
                if (present && S_ISDIR(st.st_mode)) {
                    errmsg = "Archive entry is a file but a folder exists at the destination "
                             "already. Won't replace that.";
                    return false;
                }
                if (present)
                    ::unlink(path.c_str()); // a link goes itself, never its target
                // Looking again replaces a check of unlink's result: anything still there means
                // that the place could not be cleared.
                if (lstatOf(path, st)) {
                    errmsg = "A file exists already at the destination which can't be deleted";
                    return false;
                }
                if (kind == Kind::Symlink) {
                    auto w = std::make_unique<StringWriter>();
                    linkTarget = w.get();
                    dataOut = std::move(w);
                } else {
                    // The file is created empty and closed first, so SetMacType and both writers,
                    // which are given only the item, find it in place.
                    auto created = FileBinaryStream::Create(path);
                    if (!created) {
                        errmsg = "Creating destination file failed";
                        return false;
                    }
                    created->Close();
                    ZqsFolderItem::SetMacType(destination, std::string(4, '\0'));
                    dataOut = std::make_unique<FileWriter>(*destination);
                    if (withMacData)
                        rsrcOut = std::make_unique<RsrcForkWriter>(*destination);
                }
            }
        }
        MemoryBlock macHeader;
        bool aborted = false;
        bool ok = z_unzip(dataOut.get(), rsrcOut.get(), withMacData, isFolder, macHeader,
                          ignoreBadMacData, aborted, false);
        if (!destination)
            return ok;
        // Aborting overrides keepOnError, so cancelled output is removed in either case. Output
        // kept after an error still goes through the steps below, and the method returns false at
        // the end.
        if (!ok && (!keepOnError || aborted)) {
            if (kind == Kind::Folder)
                ::rmdir(path.c_str()); // only when empty
            else
                ::unlink(path.c_str());
            return false;
        }
        if (kind == Kind::Symlink) {
            std::string target = linkTarget->WrittenData().ToString();
            item->CreateSymlink(target);
            if (item->LastErrorCode() != 0) {
                errmsg = "Creating symbolic link failed";
                return false;
            }
        }
        // Done before the Mac header is applied, so a non-zero modification date in that header
        // wins over the DOS time.
        if (auto t = Time())
            setTimes(path, t->ToTime());
        if (kind != Kind::Symlink) {
            // The Mac header has priority; type and name from the central extra field are used
            // only when the engine returned no header.
            if (!macHeader.IsNil()) {
                ApplyMacBinaryInformation(*destination, macHeader);
            } else if (extra) {
                std::string type, creator, name;
                if (extra->GetTypeCreatorName(type, creator, name)) {
                    ZqsFolderItem::SetMacType(destination, type);
                    if (!name.empty())
                        z_adjustMacFilename(name, 0, *destination);
                }
            }
            // No hidden attribute on this system: a name is hidden by its
            // leading ".", which extraction does not change.
            uint16_t permissions = unixMode & 0xFFF;
            // The mode bits count only for these values of OSMadeBy; for any other value they are
            // ignored and markExecutable may apply.
            bool honoured = host == 0 || host == 3 || host == 11 || host == 7;
            if (permissions != 0 && honoured) {
                item->SetUnixPermissions(unixMode);
            } else if (markExecutable && kind == Kind::File && !IsTextFile()) {
                // Adds execute permission for owner, group and others, so 0644 becomes 0755.
                // Members flagged as text are left out.
                item->SetUnixPermissions(static_cast<uint16_t>(item->UnixPermissions() | 0111));
            }
        }
        return ok;
    } catch (const std::exception &) {
        errmsg = "Internal error (exception)";
        return false;
    }
}

// Walks the path one component at a time through MakeDestinationChild, which creates each missing
// parent. The last component is therefore only named, not created; nullopt means that a link was
// met or a step failed.
std::optional<platform::FolderItem> ZipEntry::MakeDestination(const platform::FolderItem &root,
                                                              bool resolveAliases)
{
    try {
        platform::FolderItem f = root;
        int64_t depth = 0;
        for (size_t i = 0; i < path.size(); ++i) {
            // Decided on the name as it will be written, not as stored.
            std::string n = d ? d->decodeFromZip(d->encodeForZip(path[i])) : path[i];
            n = localComponent(n);
            // depth counts the levels below root, and a ".." at depth 0 is skipped. For
            // "../a/../../b" the first and third ".." are met at depth 0, and the result is "b"
            // directly in root.
            if (n == ".." && depth <= 0)
                continue;
            bool last = i + 1 == path.size();
            // The last component is left out because Extract itself handles whatever stands at the
            // final place.
            if (!last && n != ".." && !n.empty()) {
                struct stat st;
                if (lstatOf(f.Child(n).NativePath(), st) && S_ISLNK(st.st_mode))
                    return std::nullopt;
            }
            auto next = MakeDestinationChild(f, n, resolveAliases);
            if (!next)
                return std::nullopt;
            f = *next;
            // Must match the step just taken: an empty name stays in the same folder and so leaves
            // depth alone.
            if (n == "..")
                --depth;
            else if (!n.empty())
                ++depth;
        }
        return f;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<platform::FolderItem>
ZipEntry::MakeDestinationChild(const platform::FolderItem &parent, const std::string &name, bool)
{
    try {
        std::string n = d ? d->decodeFromZip(d->encodeForZip(name)) : name;
        // Steps up without counting levels; the limit at root is kept by the depth count in
        // MakeDestination.
        if (n == "..")
            return parent.Parent();
        n = localComponent(n);
        if (n.empty())
            return parent;
        struct stat st;
        // On the first step the parent is the root itself, so a missing root is created too. Only
        // one level is made: if the folder above it is missing as well, mkdir fails and the result
        // is nullopt.
        if (!lstatOf(parent.NativePath(), st) && ::mkdir(parent.NativePath().c_str(), 0777) != 0)
            return std::nullopt;
        // No aliases on this system; the child is taken as it is, a link
        // included, never resolved.
        return parent.Child(n);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void ZipEntry::ApplyMacBinaryInformation(const platform::FolderItem &file,
                                         const MemoryBlock &macHeader)
{
    struct stat st;
    // Needs a complete header and an existing item; otherwise nothing is changed.
    if (macHeader.IsNil() || macHeader.Size() < MacMetadata::kHeaderSize ||
        !lstatOf(file.NativePath(), st))
        return;
    // The header stores its numbers big-endian, and a modification date of 0 leaves the time
    // already set.
    uint32_t modified = ByteOrder::BE32(macHeader, 95);
    if (modified != 0)
        setTimes(file.NativePath(), fromMacLocalSeconds(modified));
    // Byte 1 holds the name's length. The limit of 63 keeps the name within bytes 2 to 64, so a
    // length of 200 cannot draw in the type and creator that start at 65.
    std::string macName = macHeader.StringValue(2, std::min<size_t>(macHeader.Byte(1), 63));
    z_adjustMacFilename(macName, macHeader.Byte(106), file);
    // Type and creator are tested together, so the type is set when either one is present. Folders
    // carry neither.
    if (!S_ISDIR(st.st_mode) && macHeader.StringValue(65, 8) != std::string(8, '\0'))
        ZqsFolderItem::SetMacType(&file, macHeader.StringValue(65, 4));
    // Finder flags and the lock need a File Manager reference, which no
    // item has on this system (FSRefOfFolderItem is nil): both are skipped.
}

// Gives the file back its original Mac name where storing it in the archive had altered it. It
// acts only when the present name is the cleaned form of the Mac name and also the member's own
// last path component.
void ZipEntry::z_adjustMacFilename(const std::string &macName, int64_t script,
                                   const platform::FolderItem &file)
{
    // Script 0 (Roman) is the system script here; other scripts have no
    // encoding on this system.
    if ((script & 0x80) && (script & 0x7F) != 0)
        return;
    std::string name = TextEncodings::ToUTF8(macName, TextEncodings::kMacRoman);
    std::string present = file.Name();
    if (name.empty() || platform::EqualsCI(present, name))
        return;
    std::string clean = d ? d->cleanName(name) : name;
    // If cleaning the Mac name does not lead to the present name, the two are unrelated and the
    // file keeps its name.
    if (!platform::EqualsCI(present, clean))
        return;
    // A file that the caller extracted under a name of its own choice is not renamed.
    if (path.empty() || !platform::EqualsCI(present, path.back()))
        return;
    // The new name stays in the same folder: "/" cannot add a level.
    std::string local = localComponent(name);
    // These names would denote the folder itself or the one above, not an item in it.
    if (local.empty() || local == "..")
        return;
    // RENAME_NOREPLACE makes the rename fail if the target exists, so another item is never
    // overwritten. The result is not checked: on failure the file simply keeps its present name.
    std::string target = file.Parent().Child(local).NativePath();
    ::renameat2(AT_FDCWD, file.NativePath().c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
}

} // namespace zip
