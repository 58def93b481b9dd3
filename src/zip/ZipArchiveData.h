#pragma once
// The state of one open archive that the archive object, its members and
// their extra fields share: byte stream, file, member list, name encoding,
// dirty flag, folder tree, progress observer; and the rules for member names.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "zip/MemoryBlock.h"

namespace zip {

class BinaryStream;
class ZipEntry;
class ZipFolderItem;
class ZipProgressNotifier;

// The encodings member names can be stored in.
enum class ZipTextEncoding { None, UTF8, DOSLatinUS, WinLatin1, MacRoman };

class ZipArchiveData
{
  public:
    ZipArchiveData();
    virtual ~ZipArchiveData() = default;

    ZipTextEncoding archiveEncoding = ZipTextEncoding::UTF8;
    int64_t copyChunkSize = 0;
    int64_t defaultOSMadeBy = 0;
    bool dirty = false;
    bool dittoFormat = false;
    ZipTextEncoding dosLatinUS = ZipTextEncoding::DOSLatinUS;
    // Members counted from 1; element 0 stays empty.
    std::vector<std::shared_ptr<ZipEntry>> entries_1;
    ZipTextEncoding filenameEncoding = ZipTextEncoding::UTF8;
    std::shared_ptr<ZipProgressNotifier> monitor;
    std::optional<platform::FolderItem> theFile;
    std::shared_ptr<BinaryStream> zipStream;
    std::shared_ptr<ZipFolderItem> tree;

    int64_t EntryCount() const { return int64_t(entries_1.size()) - 1; }

    // Stored names of the directory reader mapped to their members.
    using NameDictionary = std::map<std::string, std::shared_ptr<ZipEntry>>;
    static std::string DictionaryKey(std::string_view storedName);

    virtual void mergeDittoEntries(NameDictionary &dict);
    virtual std::string cleanName(std::string_view name) const;
    // Stored bytes to text (UTF-8); utf8Flag marks bytes as UTF-8 whatever
    // the archive encoding says.
    virtual std::string decodeFromZip(std::string_view stored, bool utf8Flag = false) const;
    virtual std::string encodeForZip(std::string_view text) const;
    virtual ZipTextEncoding findFileNameEncoding() const { return ZipTextEncoding::UTF8; }
    virtual bool isFakeEntry(const MemoryBlock &record, int64_t localFlags);
    virtual int64_t lastInStr(std::string_view text, std::string_view pattern) const;
    virtual int64_t lookup(std::string_view storedName, int64_t start) const;
    virtual void setArchiveEncoding(ZipTextEncoding enc);
    virtual void cleanup();

    static int64_t ShiftLeft16(int64_t value);
    static int64_t ShiftRight16(int64_t value);
};

// Text conversion between UTF-8 and the name encodings.
std::string ConvertFromUTF8(std::string_view utf8, ZipTextEncoding to);
std::string ConvertToUTF8(std::string_view bytes, ZipTextEncoding from);

} // namespace zip
