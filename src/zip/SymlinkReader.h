#pragma once
// A sequential source over a symbolic link itself: its bytes are the link's
// target exactly as stored, read once at Open and whole, however long.
#include "platform/files.h"
#include "zip/SeqDataInputStream.h"

namespace zip {

class SymlinkReader : public SeqDataInputStream
{
  public:
    explicit SymlinkReader(platform::FolderItem item);
    ~SymlinkReader() override;

    void ClearError() override { error = false; }
    void Close() override;
    bool Eof() override;
    // -1 and "open or read error" when latched.
    void GetErrorDescription(int64_t &code, std::string &text) override;
    bool HadError() override { return error; }
    bool Open() override;
    std::string Read(int64_t count) override;
    bool Skip(uint64_t count) override;

  private:
    bool error = false;
    bool mOpened = false;
    std::string mSymlinkData;
    platform::FolderItem f;
    uint64_t mReadOfs = 0;
};

} // namespace zip
