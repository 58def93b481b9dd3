// The zip directory reader (normal and recovery mode) and extraction of every
// member to memory, on arbitrary archive bytes.
#include "zip/BinaryStream.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {
void readAll(const uint8_t *data, size_t size, bool recovery)
{
    auto stream = std::make_shared<zip::MemoryBinaryStream>(
        std::string(reinterpret_cast<const char *>(data), size));
    zip::ZipArchive archive;
    if (!archive.Open(stream, false, zip::ZipArchive::EncodedAsUnicode(), recovery, false))
        return;
    const int64_t n = archive.EntryCount();
    for (int64_t i = 1; i <= n && i <= 64; ++i) {
        std::shared_ptr<zip::ZipEntry> e = archive.Entry(i);
        if (e && e->CanExtract())
            e->Extract(true);
    }
    archive.Close();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    readAll(data, size, false);
    readAll(data, size, true);
    return 0;
}
