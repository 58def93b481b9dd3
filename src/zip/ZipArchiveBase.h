#pragma once
// State of one archive object and the engine operations behind the public
// ones: writing members and the central directory, reading the directory,
// compaction helpers, adding local files. Clients use ZipArchive.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "zip/MemoryBlock.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipConfig.h"

namespace zip {

class BinaryStream;
class SeqDataInputStream;
class ZipEntry;
class ZipExtraField;
class ZqsFolderItem;

class ZipArchiveBase
{
  public:
    virtual ~ZipArchiveBase() = default;
    ZipArchiveBase(const ZipArchiveBase &) = delete;
    ZipArchiveBase &operator=(const ZipArchiveBase &) = delete;

    // How a folder walk treats a Finder alias among a folder's children.
    enum MacAliasHandling : int64_t {
        StoreAlias = 0,
        SkipAlias = 1,
        ResolveFilesSkipFolders = 2,
        ResolveFilesKeepFolders = 3
    };

    // The format's limits; what goes beyond them is refused, never truncated.
    static constexpr uint64_t kMaxMemberSize = 0xFFFFFFFFull;
    static constexpr int64_t kMaxEntries = 65535;
    static constexpr size_t kMaxFieldLength = 65535;

    // Engine operations (used by the archive, its members and its tree).
    virtual bool z_abort(const platform::FolderItem *item, int64_t code, const std::string &message,
                         bool canContinue);
    virtual int64_t z_addFolderContents(const platform::FolderItem *folder,
                                        const std::string &rawPath, int64_t aliasHandling,
                                        int64_t macFormat, bool includeInvisible, bool sizeOnly,
                                        bool compress);
    virtual int64_t z_addFolderContents(const platform::FolderItem *folder,
                                        const std::string &rawPath, int64_t aliasHandling,
                                        int64_t macFormat, bool includeInvisible, bool sizeOnly,
                                        bool compress, std::vector<ZqsFolderItem> &files,
                                        std::vector<ZqsFolderItem> &folders);
    virtual int64_t z_addItem(ZqsFolderItem *item, std::string rawPath, int64_t macFormat,
                              bool sizeOnly, bool compress);
    virtual void z_ArrayQuickSort(int64_t lo, int64_t hi);
    static MemoryBlock z_cloneMB(const MemoryBlock &block);
    virtual int64_t z_Compare(int64_t i, int64_t j) const;
    static ZipConfig::LongFileHeader z_convertShortToLongHeader(ZipConfig::ShortFileHeader h);
    virtual void z_copy(int64_t from, int64_t to, int64_t count);
    static int64_t z_dblToLong(double v);
    virtual bool z_findEndOfData(BinaryStream &s, MemoryBlock &record, bool &cancel);
    virtual bool z_findPreviousEntry(int64_t compressedSize, int64_t pos, MemoryBlock &record);
    virtual void z_getAffectedFolderContents(const platform::FolderItem *folder,
                                             int64_t aliasHandling, bool includeInvisible,
                                             std::vector<ZqsFolderItem> &files,
                                             std::vector<ZqsFolderItem> &folders);
    virtual MemoryBlock z_makeMBHdr(uint64_t dataLength, int64_t rsrcLength,
                                    const std::string &name, const std::string &type,
                                    const std::string &creator, std::optional<int64_t> created,
                                    std::optional<int64_t> modified,
                                    const platform::FolderItem *item);
    virtual void z_noWriteMsg() { errmsg = "Archive was opened read-only"; }
    virtual int64_t z_partition(int64_t lo, int64_t hi);
    virtual std::string z_pathToEncName(const std::string &path) const;
    virtual void z_readDirectory(bool recovery, bool ditto, bool &cancel);
    virtual void z_setup();
    virtual void z_Swap(int64_t i, int64_t j);
    virtual bool z_writeDirectory();
    virtual int64_t z_zip(SeqDataInputStream *data, int64_t dataLength, SeqDataInputStream *rsrc,
                          int64_t rsrcLength, const MemoryBlock &macBinHeader,
                          const std::string &rawPath, std::optional<ZipConfig::DateValue> date,
                          const std::shared_ptr<ZipExtraField> &extra, bool compress);
    virtual uint64_t z_zipStreamPos() const;

    // Hands member bytes on as they come, in pieces of any size.
    using MemberWrite = std::function<void(std::string_view bytes)>;
    using MemberProducer = std::function<void(const MemberWrite &write)>;
    // A member whose data produce writes while it is stored: deflated (with
    // compress) straight into the archive, its CRC and sizes written when
    // produce returns, so its length need not be known before and its bytes
    // are never held whole. The member's index, or 0 or less as z_zip. An
    // exception of produce passes on; the member is then not in the archive.
    int64_t z_zipStream(const std::string &rawPath, std::optional<ZipConfig::DateValue> date,
                        bool compress, const MemberProducer &produce);

    // Raised after a local file was stored, so that a subclass can set the
    // member's attributes; does nothing unless a subclass handles it.
    virtual void SetExternalAttributes(ZqsFolderItem &, const std::string &, ZipEntry &) {}
    virtual bool IsEventImplemented(const std::string &name) const;

    std::shared_ptr<ZipArchiveData> Data() const { return d; }

  protected:
    ZipArchiveBase();
    std::shared_ptr<ZipEntry> entryAt(int64_t i) const;
    void applyAttributeRules(ZqsFolderItem &item, ZipEntry &entry);

    bool centralDirCorrupted = false;
    std::string comment_;
    std::vector<MemoryBlock> compactEntries;
    std::vector<int64_t> compactOffset;
    std::shared_ptr<ZipArchiveData> d;
    bool entriesRead = false;
    std::string errmsg;
    bool justCreated = false;
    bool mAddMacSpecifica = false;
    int64_t markDirStart = 0;
    bool marked = false;
    int64_t markEntries = 0;
    int64_t startOfDirInArchive = 0;
    bool writeMode = false;
    bool writeSequentially = false;

  private:
    // A member's central record before its data: version, flags, method,
    // date, name and extra field lengths, attributes; CRC and sizes of total.
    MemoryBlock z_centralRecord(const std::string &stored, const std::string &rawPath,
                                std::optional<ZipConfig::DateValue> date, bool deflating,
                                uint64_t total, size_t extraLength) const;
    // Whether a member of that stored name fits the format's limits (errmsg when not).
    bool z_roomForMember(const std::string &stored);
    // Writes a member's local header at start (CRC 0); where a CRC and sizes
    // written later go, 0 on a sequential output.
    uint64_t z_writeLocalHeader(uint64_t start, const MemoryBlock &rec, const std::string &stored,
                                const std::string &extra, uint32_t compressed, uint32_t size);
    // Writes what follows a member's data at end: its descriptor on a
    // sequential output (end moves past it), else its CRC and sizes into its
    // local header at crcPos. False, with errmsg, when the output lost bytes.
    bool z_finishMember(uint64_t crcPos, uint32_t crc, uint64_t compressed, uint64_t total,
                        uint64_t &end);
    bool copyMemberData(SeqDataInputStream *src, int64_t length, int64_t firstChunk,
                        class ZipMemberOutput &out, ZipEntry *member, int64_t total, int64_t &done,
                        bool &stop);
    // Data start of members whose end was not confirmed during recovery.
    std::map<int64_t, int64_t> pendingDataStarts_; // data start -> member index
    std::map<int64_t, int64_t> pendingByIndex_;    // member index -> data start
};

} // namespace zip
