#pragma once
// State of one archive member: its 46-byte central record (shared, patched in
// place by the archive), stored name and comment, central extra field and the
// facts derived from its path.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zip/MemoryBlock.h"

namespace zip {

class ZipArchiveData;
class ZipEntry;
class ZipExtraField;

class ZipEntryBase
{
  public:
    virtual ~ZipEntryBase() = default;

    // Keeps record itself (not a copy): values the archive patches into it
    // later are the member's values.
    void Constructor(std::shared_ptr<ZipArchiveData> d, MemoryBlock record, const std::string &name,
                     std::shared_ptr<ZipExtraField> extra, const std::string &comment);

    MemoryBlock z_Header() const { return header; }
    const std::string &z_origEncodedName() const { return zipEncName; }
    const std::string &z_origEncodedComment() const { return zipEncComment; }
    void z_setAppleDoubleEntry(std::shared_ptr<ZipEntry> companion);

    // True for a companion of the ditto layout ("._" name or "__MACOSX" tree).
    bool z_hasDittoName = false;
    // Set by the directory reader when the record cannot be trusted (data out
    // of the file's bounds, a name holding NUL); such a member is not extracted.
    bool z_damaged = false;
    std::string z_damageReason;

  protected:
    virtual void z_checkRawPath();
    virtual void z_setup();
    virtual void z_setError(int64_t code);
    virtual double z_ulongToDouble(int64_t value) const;

    std::shared_ptr<ZipEntry> appleDoubleEntry;
    std::shared_ptr<ZipArchiveData> d;
    bool endsPrematurely = false;
    std::string errmsg;
    std::shared_ptr<ZipExtraField> extra;
    MemoryBlock header;
    bool isFolder = false;
    bool lockFiles = false;
    double maxIntPlus1 = 0;
    std::vector<std::string> path;
    bool supportMB1 = false;
    std::string sysEncComment;
    std::string sysEncName;
    bool thisIsTheAppleDoubleEntry = false;
    std::string zipEncComment;
    std::string zipEncName;
    static MemoryBlock zlib_prefix;
};

} // namespace zip
