#pragma once
// A buffered byte stream over a file descriptor. Every failed or short write,
// flush, positioning or close raises platform::IOException, so a full disk is
// never taken for success.
#include "zip/BinaryStream.h"

#include <filesystem>
#include <memory>
#include <string>

namespace zip {

class FileBinaryStream : public BinaryStream
{
  public:
    // An existing file, for reading only or for reading and writing; nullptr
    // when it cannot be opened (LastOpenErrno() tells why).
    static std::unique_ptr<FileBinaryStream> Open(const std::filesystem::path &p, bool writeable);
    // A new file; nullptr when it exists already or cannot be made.
    static std::unique_ptr<FileBinaryStream> Create(const std::filesystem::path &p);
    static int LastOpenErrno();

    ~FileBinaryStream() override; // closes without raising; call Close() to see errors

    std::string Read(int64_t count) override;
    void Write(std::string_view data) override;
    void SetPosition(uint64_t pos) override;
    uint64_t Length() override;
    void SetLength(uint64_t length) override;
    bool EndOfFile() override;
    void Flush() override;
    void Close() override;
    bool Writeable() const { return writeable_; }

  protected:
    size_t readAt(uint64_t offset, uint8_t *dest, size_t n) override;
    void writeAt(uint64_t offset, const uint8_t *src, size_t n) override;

  private:
    FileBinaryStream(int fd, bool writeable, std::string path);
    void flushWrites();
    void fail(const char *what) const;

    int fd_;
    bool writeable_;
    std::string path_;
    std::string wbuf_; // pending bytes for offset wstart_
    uint64_t wstart_ = 0;
    std::string rbuf_; // cached bytes of offset rstart_
    uint64_t rstart_ = 0;
};

} // namespace zip
