/*
 * Gives callers one object for building, editing and reading an archive, on top of ZipArchiveBase,
 * which does the writing of members and directory. Both layers work on the same state object d,
 * made by the base constructor, so the short queries here simply forward to it. An archive has to
 * be opened first by one of the Open calls; after that members are added or changed, and a failing
 * call leaves its reason in errmsg. Members are addressed by numbers that start at 1.
 */
#pragma once
// A zip archive: create or open one (on a file, a byte stream or a sequential
// output), add, replace and remove members, read them, and write the central
// directory on Flush or Close. Failures are answered by the result, with an
// English text in ErrorMessage().
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zip/ZipArchiveBase.h"

namespace zip {

// A declaration is enough here, because the header only names the type inside a shared_ptr
// reference.
class ZipSeqOutputStream;

class ZipArchive : public ZipArchiveBase
{
  public:
    ZipArchive() = default;
    ~ZipArchive() override;

    // Opening, creating and closing.
    bool Open(const platform::FolderItem *file, bool create);
    bool Open(const platform::FolderItem *file, bool create, ZipTextEncoding encoding,
              bool recovery, bool ditto);
    bool Open(const std::shared_ptr<BinaryStream> &stream, bool create, ZipTextEncoding encoding,
              bool recovery, bool ditto);
    bool OpenForSequentialWriting(const std::shared_ptr<ZipSeqOutputStream> &output,
                                  ZipTextEncoding encoding = ZipTextEncoding::UTF8);
    bool Flush();
    // False when the directory could not be written or the file not closed;
    // an archive this object created is then deleted.
    bool Close();
    int64_t ArchiveSize() const;
    // Read this only after a call has reported failure: the member writers in the base class set
    // the text when they fail but do not clear it when they succeed.
    std::string ErrorMessage() const { return errmsg; }
    // d exists from construction on, so this can be asked before the first Open and then answers
    // false.
    bool IsOpen() const { return d->zipStream != nullptr; }
    // Both conditions are needed, since an archive can be open for reading alone; z_zipStream in
    // the base class refuses to add a member while writeMode is false.
    bool IsWritable() const { return d->zipStream != nullptr && writeMode; }
    bool IsCorrupted() const { return centralDirCorrupted; }

    // Members from streams.
    int64_t AddItemByStreams(SeqDataInputStream *data, int64_t dataLength, SeqDataInputStream *rsrc,
                             int64_t rsrcLength, const MemoryBlock &macBinHeader,
                             const std::string &rawPath,
                             const std::shared_ptr<ZipExtraField> &extra,
                             std::optional<ZipConfig::DateValue> date, bool compress);

    // Local files and folders.
    bool AddFolderContents(const platform::FolderItem *folder, const std::string &rawPath,
                           int64_t macFormat, int64_t aliasHandling, bool includeInvisible);
    int64_t AddItemToRoot(const platform::FolderItem *item, int64_t macFormat, bool compress);
    int64_t AddItemWithRawPath(const platform::FolderItem *item, const std::string &rawPath,
                               int64_t macFormat, bool compress);
    int64_t CalcFolderSize(const platform::FolderItem *folder, int64_t macFormat,
                           int64_t aliasHandling, bool includeInvisible);
    int64_t CalcItemSize(const platform::FolderItem *item, int64_t macFormat);
    std::string RawPath(const platform::FolderItem *baseFolder,
                        const platform::FolderItem *item) const;
    std::string RawPath(const std::vector<std::string> &components) const;
    bool AddMacSpecifica() const { return mAddMacSpecifica; }
    void SetAddMacSpecifica(bool on) { mAddMacSpecifica = on; }
    // The hook a subclass overrides to choose an entry's attributes. The base class knows only
    // SetExternalAttributes, which passes its arguments on to this method unchanged.
    virtual void Event_SetExternalAttributes(ZqsFolderItem &item, const std::string &rawPath,
                                             ZipEntry &entry);
    void SetExternalAttributes(ZqsFolderItem &item, const std::string &rawPath,
                               ZipEntry &entry) override
    {
        Event_SetExternalAttributes(item, rawPath, entry);
    }
    // The base class answers false for every name, so a further forwarded event has to be added to
    // this comparison too. The match is exact and case-sensitive.
    bool IsEventImplemented(const std::string &name) const override
    {
        return name == "SetExternalAttributes";
    }

    // MacBinary headers and extra fields.
    MemoryBlock MakeMacBinaryHeader(const platform::FolderItem *item);
    MemoryBlock MakeMacBinaryHeader(const platform::FolderItem *item, uint64_t dataLength,
                                    int64_t rsrcLength, const std::string &name);
    MemoryBlock MakeMacBinaryHeader(uint64_t dataLength, int64_t rsrcLength,
                                    const std::string &name, const std::string &type,
                                    const std::string &creator, std::optional<int64_t> created,
                                    std::optional<int64_t> modified);
    std::shared_ptr<ZipExtraField> MakeZipExtraField(const platform::FolderItem *item);
    std::shared_ptr<ZipExtraField> MakeZipExtraField(const platform::FolderItem *item,
                                                     const std::string &name);
    std::shared_ptr<ZipExtraField> MakeZipExtraField(const std::string &raw);
    std::shared_ptr<ZipExtraField>
    MakeZipExtraField(const std::string &type, const std::string &creator, const std::string &name);

    // Editing.
    bool RemoveEntry(int64_t index);
    std::shared_ptr<ZipEntry> ReplaceEntry(int64_t index, std::shared_ptr<ZipEntry> entry);
    void Mark();
    bool Rollback();
    bool Compact();

    // A second name for a member's data (a second central record only).
    int64_t AddFakeDuplicate(const std::shared_ptr<ZipEntry> &member, const std::string &name,
                             std::optional<ZipConfig::DateValue> date,
                             std::shared_ptr<ZipExtraField> extra);

    // Queries.
    std::shared_ptr<ZipEntry> Entry(int64_t index) const;
    int64_t EntryCount() const;
    // The default start of 1 is the first member, in line with the numbering of entries_1.
    int64_t EntryIdxByRawPath(const std::string &rawPath, int64_t start = 1) const;
    std::vector<std::string> AllEntriesAsRawPaths() const;
    int64_t IndexOfEntry(const std::shared_ptr<ZipEntry> &entry) const;
    bool IsValidName(const std::string &name) const;
    std::string CleanName(const std::string &name) const { return d->cleanName(name); }
    // z_writeDirectory writes these bytes into the end record as they stand, and refuses the whole
    // directory if they exceed the 16-bit length field.
    std::string Comment() const { return comment_; }
    bool SetComment(const std::string &comment);
    int64_t DefaultOSMadeBy() const { return d->defaultOSMadeBy; }
    // Only the low byte reaches a record: z_centralRecord masks the code with 0xFF, so 259 is
    // stored as 3. The record is built when a member is added, so a new code affects later
    // additions through that path.
    void SetDefaultOSMadeBy(int64_t code) { d->defaultOSMadeBy = code; }
    std::shared_ptr<ZipProgressNotifier> ProgressMonitor() const { return d->monitor; }
    // A null pointer switches progress reports off, as the copying code tests the monitor before
    // each call. A monitor can also end the copying of a member by setting the stop flag it is
    // handed.
    void SetProgressMonitor(std::shared_ptr<ZipProgressNotifier> m) { d->monitor = std::move(m); }
    bool UsesAppleDittoFormat() const { return d->dittoFormat; }
    // The root of the folder-tree view, built once; rebuild makes a new one.
    std::shared_ptr<ZipFolderItem> Tree(bool rebuild);

    static ZipTextEncoding EncodedAsDOSLatinUS() { return ZipTextEncoding::DOSLatinUS; }
    static ZipTextEncoding EncodedAsWinLatin1() { return ZipTextEncoding::WinLatin1; }
    static ZipTextEncoding EncodedAsUnicode() { return ZipTextEncoding::UTF8; }
    static ZipTextEncoding EncodedAsMacDefault() { return ZipTextEncoding::MacRoman; }
    static double Version() { return 3.0401; }

  private:
    bool openFailed();
};

} // namespace zip
