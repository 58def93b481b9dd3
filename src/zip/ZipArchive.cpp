/*
 * Opens a zip archive over a file, a stream or a sequential output, answers questions about its
 * entries and adds to it until Close. A successful open sets entriesRead, which the lookups
 * require, while writeMode decides whether changes are accepted. Entries are numbered from 1,
 * which leaves 0 free for "none" or "refused". Flush and Close both write the directory through
 * z_writeDirectory; Close then releases the stream and clears the flags, so the object can be
 * opened again. Expected failures return false or 0 with a text in errmsg, and misuse mostly
 * raises an exception.
 */
#include "zip/ZipArchive.h"

#include "platform/errors.h"
#include "platform/text.h"
#include "zip/FileBinaryStream.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipFolderItem.h"
#include "zip/ZipSeqOutputStream.h"
#include "zip/ZqsFolderItem.h"

namespace zip {

// No exception may leave a destructor, so a failed Close goes unnoticed here; a caller who needs
// the outcome calls Close first.
ZipArchive::~ZipArchive()
{
    try {
        Close();
    } catch (...) {
    }
}

bool ZipArchive::Open(const platform::FolderItem *file, bool create)
{
    return Open(file, create, EncodedAsUnicode(), false, true);
}

// Opening an archive that is already open raises inside the try block, so the caller sees false
// and the general error text, and the open archive stays as it was.
bool ZipArchive::Open(const platform::FolderItem *file, bool create, ZipTextEncoding encoding,
                      bool recovery, bool ditto)
{
    errmsg.clear();
    try {
        if (entriesRead)
            throw platform::RuntimeException(); // already open
        if (!file || file->IsNil()) {
            errmsg = "No file specified";
            return false;
        }
        d->theFile = *file;
        d->setArchiveEncoding(encoding);
        bool result = false;
        std::error_code ec;
        // symlink_status looks at the link itself, so a link with a missing target counts as
        // present and is opened below instead of being created.
        if (create && !std::filesystem::exists(std::filesystem::symlink_status(file->Path(), ec))) {
            std::unique_ptr<FileBinaryStream> s = FileBinaryStream::Create(file->Path());
            if (!s) {
                errmsg = "Creating the archive file failed";
                return false;
            }
            s->SetLittleEndian(true);
            d->zipStream = std::move(s);
            // A new file has no directory to read, so it counts as read at once; justCreated later
            // lets Close delete it on failure.
            entriesRead = true;
            justCreated = true;
            result = true;
        } else {
            std::unique_ptr<FileBinaryStream> s = FileBinaryStream::Open(file->Path(), create);
            if (!s) {
                errmsg = "Opening the archive file failed";
                return false;
            }
            s->SetLittleEndian(true);
            d->zipStream = std::move(s);
            bool cancel = false;
            z_readDirectory(recovery, ditto, cancel);
            result = !cancel && entriesRead;
            if (!result)
                openFailed();
        }
        // A damaged central directory still opens but only for reading: create true with
        // centralDirCorrupted set returns true and leaves writeMode false.
        writeMode = create && result && !centralDirCorrupted;
        if (writeMode)
            d->dirty = true;
        return result;
    } catch (const platform::RuntimeException &) {
        errmsg = "Unexpected error (exception)";
        return false;
    }
}

// Puts the object back to closed after a failed directory read. It also closes a stream that the
// caller passed in.
bool ZipArchive::openFailed()
{
    entriesRead = false;
    // Slot 0 is a placeholder that keeps the numbering from 1, so one element means no entries.
    d->entries_1.resize(1);
    if (d->zipStream) {
        // The stream is moved out before closing, so even when its Close throws, a later
        // ZipArchive::Close finds none and writes no directory.
        std::shared_ptr<BinaryStream> s = std::move(d->zipStream);
        d->zipStream.reset();
        try {
            s->Close();
        } catch (const platform::RuntimeException &) {
        }
    }
    return false;
}

bool ZipArchive::Open(const std::shared_ptr<BinaryStream> &stream, bool create,
                      ZipTextEncoding encoding, bool recovery, bool ditto)
{
    errmsg.clear();
    try {
        if (entriesRead)
            throw platform::RuntimeException();
        if (!stream) {
            errmsg = "No stream specified";
            return false;
        }
        // Without a file, ArchiveSize raises NilObjectException and Close has nothing to delete.
        d->theFile.reset();
        d->setArchiveEncoding(encoding);
        d->zipStream = stream;
        stream->SetPosition(0);
        stream->SetLittleEndian(true);
        bool result = false;
        // An empty stream counts as a new archive whatever create says; with create false it opens
        // as an empty archive that refuses changes.
        if (stream->Length() != 0) {
            bool cancel = false;
            z_readDirectory(recovery, ditto, cancel);
            result = !cancel && entriesRead;
            if (!result)
                openFailed();
        } else {
            entriesRead = true;
            justCreated = true;
            result = true;
        }
        writeMode = create && result && !centralDirCorrupted;
        if (writeMode)
            d->dirty = true;
        return result;
    } catch (const platform::RuntimeException &) {
        errmsg = "Unexpected error (exception)";
        return false;
    }
}

bool ZipArchive::OpenForSequentialWriting(const std::shared_ptr<ZipSeqOutputStream> &output,
                                          ZipTextEncoding encoding)
{
    errmsg.clear();
    try {
        if (entriesRead)
            throw platform::RuntimeException();
        if (!output) {
            errmsg = "No output stream specified";
            return false;
        }
        d->theFile.reset();
        d->setArchiveEncoding(encoding);
        output->SetLittleEndian(true);
        d->zipStream = output;
        // There is no create argument and nothing to read back: a sequential output starts as a
        // new, empty and writable archive.
        entriesRead = justCreated = writeMode = writeSequentially = true;
        d->dirty = true;
        return true;
    } catch (const platform::RuntimeException &) {
        errmsg = "Unexpected error (exception)";
        return false;
    }
}

bool ZipArchive::Flush()
{
    // Tested before entriesRead, so a closed archive, whose writeMode Close has cleared, gets
    // false here and not an exception.
    if (!writeMode) {
        z_noWriteMsg();
        return false;
    }
    if (!entriesRead)
        throw platform::RuntimeException();
    return z_writeDirectory();
}

// Writes the directory, releases the stream and resets the flags even when a step reported
// failure. With no stream it skips the writing, so a second call does no harm.
bool ZipArchive::Close()
{
    d->tree.reset();
    // These copies are taken first because the decision to delete the file comes after the cleanup
    // and after justCreated is cleared.
    const bool wasOpen = d->zipStream != nullptr;
    const bool created = justCreated;
    const std::optional<platform::FolderItem> file = d->theFile;
    bool ok = true;
    if (wasOpen)
        ok = z_writeDirectory();
    try {
        d->cleanup();
    } catch (const platform::RuntimeException &) {
        // Buffered bytes that never reached the disk: the archive is not whole.
        if (ok)
            errmsg = "Closing the archive file failed";
        ok = false;
    }
    entriesRead = justCreated = marked = writeMode = writeSequentially = false;
    // An archive this object made and could not complete does not stay behind.
    if (!ok && wasOpen && created && file)
        file->Delete();
    return ok;
}

int64_t ZipArchive::ArchiveSize() const
{
    if (!d->zipStream || !d->theFile)
        throw platform::NilObjectException("");
    // Buffered bytes would otherwise be absent from the length the file system reports.
    d->zipStream->Flush();
    return d->theFile->Length();
}

int64_t ZipArchive::AddItemByStreams(SeqDataInputStream *data, int64_t dataLength,
                                     SeqDataInputStream *rsrc, int64_t rsrcLength,
                                     const MemoryBlock &macBinHeader, const std::string &rawPath,
                                     const std::shared_ptr<ZipExtraField> &extra,
                                     std::optional<ZipConfig::DateValue> date, bool compress)
{
    // This check comes before the writeMode test, so rsrc without a header raises even on a
    // read-only archive.
    if (rsrc && !macBinHeader)
        throw platform::RuntimeException();
    if (!writeMode) {
        z_noWriteMsg();
        return 0;
    }
    // z_zip takes the date before the extra field, the reverse of this method's order.
    return z_zip(data, dataLength, rsrc, rsrcLength, macBinHeader, rawPath, date, extra, compress);
}

std::shared_ptr<ZipEntry> ZipArchive::Entry(int64_t index) const
{
    if (!entriesRead)
        throw platform::RuntimeException();
    return entryAt(index);
}

int64_t ZipArchive::EntryCount() const
{
    if (!entriesRead)
        throw platform::RuntimeException();
    return d->EntryCount();
}

int64_t ZipArchive::EntryIdxByRawPath(const std::string &rawPath, int64_t start) const
{
    if (!entriesRead)
        throw platform::RuntimeException();
    // One past the last entry is allowed, so a search can go on from the last hit plus one: with 3
    // entries and a hit at 3, start 4 is accepted and 5 raises.
    if (start < 1 || start > d->EntryCount() + 1)
        throw platform::OutOfBoundsException("");
    return d->lookup(z_pathToEncName(rawPath), start);
}

std::vector<std::string> ZipArchive::AllEntriesAsRawPaths() const
{
    std::vector<std::string> out;
    for (int64_t i = 1; i <= d->EntryCount(); ++i)
        out.push_back(d->entries_1[size_t(i)]->RawPath());
    return out;
}

// Compares object identity, not names, so another entry with the same path is not a match; 0 means
// not found.
int64_t ZipArchive::IndexOfEntry(const std::shared_ptr<ZipEntry> &entry) const
{
    if (!entry)
        return 0;
    for (int64_t i = 1; i <= d->EntryCount(); ++i)
        if (d->entries_1[size_t(i)] == entry)
            return i;
    return 0;
}

// A name is valid when cleanName has nothing to change in it, as judged by EqualsCI.
bool ZipArchive::IsValidName(const std::string &name) const
{
    return platform::EqualsCI(name, d->cleanName(name));
}

std::shared_ptr<ZipFolderItem> ZipArchive::Tree(bool rebuild)
{
    if (!entriesRead)
        throw platform::RuntimeException();
    return ZipFolderItem::Tree(*this, rebuild);
}

bool ZipArchive::SetComment(const std::string &comment)
{
    if (!writeMode) {
        z_noWriteMsg();
        return false;
    }
    // Zip's end record stores the comment length in 16 bits. A refusal leaves the earlier comment
    // in place.
    if (comment.size() > kMaxFieldLength) {
        errmsg = "The archive comment is 64 KiB or longer, which zip archives cannot hold";
        return false;
    }
    comment_ = comment;
    d->dirty = true;
    return true;
}

std::shared_ptr<ZipExtraField> ZipArchive::MakeZipExtraField(const platform::FolderItem *item)
{
    return MakeZipExtraField(item, item ? item->Name() : std::string());
}

std::shared_ptr<ZipExtraField> ZipArchive::MakeZipExtraField(const platform::FolderItem *item,
                                                             const std::string &name)
{
    const std::string type = ZqsFolderItem::GetMacType(item);
    const bool folder = item && ZqsFolderItem(*item).IsFolder();
    // The four zero bytes are built by count, since a literal of zeros would convert to an empty
    // string. A folder with an empty name gets no field, so callers must expect null.
    if (!name.empty() || (!folder && type != std::string(4, '\0')))
        return MakeZipExtraField(type, "prvw", name);
    return nullptr;
}

std::shared_ptr<ZipExtraField> ZipArchive::MakeZipExtraField(const std::string &raw)
{
    return std::make_shared<ZipExtraField>(d, raw);
}

std::shared_ptr<ZipExtraField> ZipArchive::MakeZipExtraField(const std::string &type,
                                                             const std::string &creator,
                                                             const std::string &name)
{
    std::string n;
    if (!name.empty())
        n = platform::IsValidUTF8(name) ? d->encodeForZip(name) : name;
    return MakeZipExtraField(ZipExtraField::MacBlock(type, creator, n));
}

// Adds a second directory entry built from the member's header under another name, copying no file
// data here. Returns the new entry's index, 0 when refused and -1 after an exception.
int64_t ZipArchive::AddFakeDuplicate(const std::shared_ptr<ZipEntry> &member,
                                     const std::string &name,
                                     std::optional<ZipConfig::DateValue> date,
                                     std::shared_ptr<ZipExtraField> extra)
{
    if (!writeMode) {
        z_noWriteMsg();
        return 0;
    }
    if (!member) {
        errmsg = "no entry reference given";
        return 0;
    }
    try {
        const std::string stored = d->encodeForZip(name);
        // Measured after encoding, because the stored bytes count: an accented letter can take 2
        // bytes in UTF-8 and 1 in Windows-1252.
        if (stored.size() > kMaxFieldLength) {
            errmsg = "The name is 64 KiB or longer, which zip archives cannot hold";
            return 0;
        }
        if (d->EntryCount() >= kMaxEntries) {
            errmsg = "The archive holds 65535 members, the most zip archives can hold";
            return 0;
        }
        if (!extra)
            extra = member->ExtraField();
        // The edits below go into a copy, so the member's own header keeps its name length, date
        // and flags.
        MemoryBlock rec = z_cloneMB(member->z_Header());
        if (!rec)
            throw platform::NilObjectException("");
        // Offsets follow zip's central directory record, with the name length at 28 and the extra
        // length at 30; a stored name of 5 bytes puts 5 at 28.
        rec.SetUInt16Value(28, uint16_t(stored.size()));
        rec.SetUInt16Value(30, uint16_t(extra ? extra->AsData().size() : 0));
        if (date) {
            rec.SetUInt16Value(12, ZipConfig::DosTime(*date));
            rec.SetUInt16Value(14, ZipConfig::DosDate(*date));
        }
        // Sets zip's data descriptor flag and keeps the others: 0x0800 becomes 0x0808.
        rec.SetUInt16Value(8, uint16_t(rec.UInt16Value(8) | 8));
        // The extra's length is already in the header, so its data must not change from here on.
        if (extra)
            extra->Lock();
        auto dup = std::make_shared<ZipEntry>();
        dup->Constructor(d, rec, stored, extra, d->encodeForZip(member->Comment()));
        // Appended only once the entry is fully built, so an exception in the steps above leaves
        // the list as it was.
        d->entries_1.push_back(dup);
        d->dirty = true;
        return d->EntryCount();
    } catch (const platform::RuntimeException &e) {
        errmsg = "An unexpected error occured while adding a duplicate item: " +
                 ZipConfig::ShortDescription(&e);
        return -1;
    }
}

} // namespace zip
