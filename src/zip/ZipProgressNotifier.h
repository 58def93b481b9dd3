#pragma once
// Observer of long archive operations; every call may set stop to ask the
// operation to end.
#include <cstdint>
#include <string>

#include "platform/files.h"

namespace zip {
class ZipEntry;

class ZipProgressNotifier
{
  public:
    virtual ~ZipProgressNotifier() = default;
    // A local item could not be stored; stop comes in True when the failure
    // cannot be skipped.
    virtual void ZipFileError(const platform::FolderItem *item, int64_t code,
                              const std::string &message, bool &stop) = 0;
    // A folder walk is about to store this file.
    virtual void ZipFileStarting(const platform::FolderItem *item, bool &stop) = 0;
    // Bytes of a member (or, while reading a directory, of the archive) done.
    virtual void ZipProgress(ZipEntry *member, int64_t total, int64_t done, bool &stop) = 0;
};
} // namespace zip
