#pragma once
// A sequential source over the data of a local file.
#include "platform/files.h"
#include "zip/BinaryStream.h"
#include "zip/SeqDataInputStream.h"

#include <memory>

namespace zip {

class FileReader : public SeqDataInputStream
{
  public:
    explicit FileReader(platform::FolderItem item);
    ~FileReader() override;

    void ClearError() override { error = false; }
    void Close() override;
    bool Eof() override;
    // -1 and "open or read error" when latched.
    void GetErrorDescription(int64_t &code, std::string &text) override;
    bool HadError() override { return error; }
    bool Open() override;
    std::string Read(int64_t count) override;
    bool Skip(uint64_t count) override;

  protected:
    FileReader() = default;
    // A subclass that fills this before Open reads from it instead of a file.
    std::unique_ptr<BinaryStream> bs;
    bool error = false;
    platform::FolderItem f;
};

} // namespace zip
