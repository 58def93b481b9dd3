#pragma once
// Reads the central directory of a test archive just far enough to hand the
// extraction engine its members' records, and patches bytes of archives to
// make broken variants.
#include "zip/BinaryStream.h"
#include "zip/ZipExtractionEngine.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ziptest {

struct FixtureMember
{
    std::string name;
    zip::ZipMemberState state;
    uint32_t localOffset = 0;
};

class ZipFixture
{
  public:
    explicit ZipFixture(std::string bytes);
    static ZipFixture FromFile(const std::filesystem::path &p);

    std::vector<FixtureMember> &Members() { return members_; }
    FixtureMember &Member(const std::string &name);
    zip::MemoryBinaryStream &Stream() { return *stream_; }
    zip::ZipArchiveAccess Access() { return zip::ZipArchiveAccess{stream_.get(), 16384, {}}; }
    const std::string &Bytes() const { return stream_->Data(); }

  private:
    std::unique_ptr<zip::MemoryBinaryStream> stream_;
    std::vector<FixtureMember> members_;
};

// Little-endian patches of an archive's bytes.
void put16(std::string &b, size_t o, uint16_t v);
void put32(std::string &b, size_t o, uint32_t v);
uint32_t get32(const std::string &b, size_t o);
// Offset of the central record of the named member.
size_t centralOffset(const std::string &zipBytes, const std::string &name);

} // namespace ziptest
