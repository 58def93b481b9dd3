/*
 * Passes sequential reads to a BinaryStream that Open creates, or that a subclass has put in place
 * beforehand. Read and Skip need an open stream and raise without one, while Eof answers true and
 * Close does nothing.
 */
#include "zip/FileReader.h"

#include "platform/errors.h"
#include "zip/FileBinaryStream.h"

namespace zip {

FileReader::FileReader(platform::FolderItem item) : f(std::move(item)) {}

FileReader::~FileReader()
{
    try {
        // The qualified name states that this class's Close runs, as virtual calls do in a
        // destructor anyway.
        FileReader::Close();
    } catch (...) {
    }
}

bool FileReader::Open()
{
    if (bs)
        return true;
    if (f.IsNil())
        throw platform::NilObjectException();
    bs = FileBinaryStream::Open(f.Path(), false);
    error = !bs;
    return !error;
}

std::string FileReader::Read(int64_t count)
{
    if (!bs)
        throw platform::RuntimeException();
    return bs->Read(count);
}

bool FileReader::Skip(uint64_t count)
{
    if (!bs)
        throw platform::RuntimeException();
    uint64_t p = bs->Position();
    uint64_t len = bs->Length();
    // The first half guards p + count against overflow. At position 90 of 100, skipping 10
    // succeeds; skipping 11 returns false without moving or latching an error.
    if (count > UINT64_MAX - p || len < p + count)
        return false;
    uint64_t t = p + count;
    bs->SetPosition(t);
    if (bs->Position() != t)
        error = true;
    return !error;
}

bool FileReader::Eof()
{
    if (!bs)
        return true;
    return bs->EndOfFile();
}

void FileReader::Close()
{
    if (bs) {
        // Moved out first, so the reader counts as closed even if closing raises.
        auto s = std::move(bs);
        s->Close();
    }
}

void FileReader::GetErrorDescription(int64_t &code, std::string &text)
{
    if (error) {
        code = -1;
        text = "open or read error";
    } else {
        code = 0;
        text.clear();
    }
}

} // namespace zip
