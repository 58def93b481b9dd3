#pragma once
// A sequential source over the resource fork of a local file, reached through
// the current ForkStore; on a volume without forks Open answers False without
// an error. The error is the store's result code of the last failure.
#include "platform/files.h"
#include "zip/ForkStore.h"
#include "zip/SeqDataInputStream.h"

namespace zip {

class RsrcForkReader : public SeqDataInputStream
{
  public:
    explicit RsrcForkReader(platform::FolderItem item);
    ~RsrcForkReader() override;

    void ClearError() override { errCode = 0; }
    void Close() override;
    bool Eof() override { return !(refnum != 0 && length > bytesRead); }
    // The code, and "open or read error (code)" when latched.
    void GetErrorDescription(int64_t &code, std::string &text) override;
    bool HadError() override { return errCode != 0; }
    bool Open() override;
    std::string Read(int64_t count) override;
    bool Skip(uint64_t count) override;

  private:
    int64_t bytesRead = 0;
    int64_t errCode = 0;
    platform::FolderItem f;
    int64_t length = 0;
    int64_t refnum = 0;
    std::shared_ptr<ForkStore> store_;
};

} // namespace zip
