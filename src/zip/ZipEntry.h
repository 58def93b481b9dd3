#pragma once
// One member of an archive: what its central record says, the few things that
// may change after it was written, and its local extra field.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "zip/ZipConfig.h"
#include "zip/ZipEntryBase.h"

namespace zip {

class SeqDataOutputStream;

class ZipEntry : public ZipEntryBase
{
  public:
    ZipEntry() = default;

    virtual std::string Comment() const { return sysEncComment; }
    virtual uint32_t CompressedSize() const { return header.UInt32Value(20); }
    virtual int64_t CompressionMethod() const { return header.UInt16Value(10); }
    virtual void EnableFileLocking(bool on) { lockFiles = on; }
    virtual std::string ErrorMessage() const { return errmsg; }
    virtual int64_t ExternalFileAttributes() const { return header.UInt32Value(38); }
    // The extra field of the member's local header, read from the archive.
    virtual std::shared_ptr<ZipExtraField> ExtraField();
    // The field written to the central directory; raises when not locked.
    virtual std::shared_ptr<ZipExtraField> ExtraFieldInCentralDir() const;
    virtual void GetPath(std::vector<std::string> &out) const { out = path; }
    virtual bool IsDirectory() const { return isFolder; }
    virtual bool IsEncrypted() const { return header.UInt16Value(8) & 1; }
    virtual bool IsTextFile() const { return header.UInt16Value(36) & 1; }
    virtual std::string Name() const { return path.empty() ? std::string() : path.back(); }
    virtual int64_t OSMadeBy() const { return header.Byte(5); }
    virtual std::string RawPath() const { return sysEncName; }
    virtual bool SameRawPath(const std::string &text) const;
    virtual void SetComment(const std::string &text);
    virtual void SetExternalFileAttributes(int64_t value);
    virtual void SetExtraFieldInCentralDir(std::shared_ptr<ZipExtraField> field);
    virtual void SetOSMadeBy(int64_t value) { header.SetByte(5, uint8_t(value & 0xFF)); }
    virtual void SetTextFileFlag(bool on);
    virtual uint32_t Size() const { return header.UInt32Value(24); }
    // The modification time as local time; none when time and date are 0.
    virtual std::optional<ZipConfig::DateValue> Time() const;
    virtual int64_t UTCOffsetInMinutes() const;

    // Extraction into streams and memory (ZipEntryExtract.cpp). The public
    // forms catch every runtime error as "Internal error (exception)".
    virtual bool CanExtract() const;
    virtual bool Extract(bool withMacData, SeqDataOutputStream *dataOut,
                         SeqDataOutputStream *rsrcOut, MemoryBlock &macHeader);
    // The member's bytes; nil on failure.
    virtual MemoryBlock Extract(bool withMacData);
    virtual bool Verify();
    virtual bool GetMacBinaryHeader(MemoryBlock &macHeader);
    virtual void EnableMacBinary1Detection(bool on) { supportMB1 = on; }

    // Extraction to local files (ZipEntryExtractFile.cpp).
    virtual bool Extract(const platform::FolderItem *destination);
    virtual bool Extract(const platform::FolderItem *destination, bool withMacData,
                         bool markExecutable, bool keepOnError, bool ignoreBadMacData);
    // folderIsNew: the caller's extraction has just made the folder of this
    // folder member. A folder takes the member's permission bits only when
    // the extraction created it; one that was there keeps its mode.
    virtual bool Extract(const platform::FolderItem *destination, bool withMacData,
                         bool markExecutable, bool keepOnError, bool ignoreBadMacData,
                         bool folderIsNew);
    // The local item for the member's path below root, never above it and
    // never through a symbolic link; folders on the way are created.
    virtual std::optional<platform::FolderItem> MakeDestination(const platform::FolderItem &root,
                                                                bool resolveAliases);
    virtual std::optional<platform::FolderItem>
    MakeDestinationChild(const platform::FolderItem &parent, const std::string &name,
                         bool resolveAliases);
    virtual void ApplyMacBinaryInformation(const platform::FolderItem &file,
                                           const MemoryBlock &macHeader);

  protected:
    // The extraction engine run on this member (and its companion).
    virtual bool z_unzip(SeqDataOutputStream *dataOut, SeqDataOutputStream *rsrcOut,
                         bool withMacData, bool headerOnly, MemoryBlock &macHeader,
                         bool ignoreBadMacData, bool &aborted, bool rawCopy);
    virtual void z_adjustMacFilename(const std::string &macName, int64_t script,
                                     const platform::FolderItem &file);
};

} // namespace zip
