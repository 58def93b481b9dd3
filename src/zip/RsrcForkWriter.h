#pragma once
// A sequential sink over the resource fork of a local file, reached through
// the current ForkStore. Open empties the fork.
#include "platform/files.h"
#include "zip/ForkStore.h"
#include "zip/SeqDataOutputStream.h"

namespace zip {

class RsrcForkWriter : public SeqDataOutputStream
{
  public:
    explicit RsrcForkWriter(platform::FolderItem item);
    ~RsrcForkWriter() override;

    void ClearError() override { errCode = 0; }
    bool Close() override;
    bool Flush() override;
    // The code, and "open or write error" when latched.
    void GetErrorDescription(int64_t &code, std::string &text) override;
    bool Open() override;
    bool Skip(uint64_t count) override;
    bool Write(std::string_view data) override;
    void PreAllocate(uint64_t) override {}

  private:
    int64_t errCode = 0;
    platform::FolderItem f;
    int64_t refnum = 0;
    std::shared_ptr<ForkStore> store_;
};

} // namespace zip
