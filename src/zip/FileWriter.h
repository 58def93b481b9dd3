#pragma once
// A sequential sink over the data of a local file: Open empties or creates
// it, PreAllocate grows it to the announced size at once and Close cuts off
// what was not written.
#include "platform/files.h"
#include "zip/BinaryStream.h"
#include "zip/SeqDataOutputStream.h"

#include <memory>

namespace zip {

class FileWriter : public SeqDataOutputStream
{
  public:
    explicit FileWriter(platform::FolderItem item);
    ~FileWriter() override;

    void ClearError() override { error = false; }
    bool Close() override;
    bool Flush() override;
    // -1 and "open or write error" when latched.
    void GetErrorDescription(int64_t &code, std::string &text) override;
    bool Open() override;
    bool Skip(uint64_t count) override;
    bool Write(std::string_view data) override;
    void PreAllocate(uint64_t size) override;

  private:
    std::unique_ptr<BinaryStream> bs;
    bool error = false;
    platform::FolderItem f;
    uint64_t written = 0;
    int64_t mPreAllocated = 0;
};

} // namespace zip
