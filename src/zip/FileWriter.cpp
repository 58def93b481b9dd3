/*
 * Writes a file front to back while counting in written how far the data reaches, which may be
 * less than the file's length after PreAllocate. Flush and Close compare the two to detect a file
 * of unexpected size, and Close cuts the file to the count. Open must come before writing,
 * skipping, preallocating or flushing.
 */
#include "zip/FileWriter.h"

#include "platform/errors.h"
#include "zip/FileBinaryStream.h"

namespace zip {

FileWriter::FileWriter(platform::FolderItem item) : f(std::move(item)) {}

FileWriter::~FileWriter()
{
    try {
        FileWriter::Close();
    } catch (...) {
    }
}

bool FileWriter::Open()
{
    if (bs)
        return true;
    if (f.IsNil())
        throw platform::NilObjectException();
    if (f.Exists())
        bs = FileBinaryStream::Open(f.Path(), true);
    else
        bs = FileBinaryStream::Create(f.Path());
    if (bs)
        bs->SetLength(0);
    error = !bs || bs->Length() > 0;
    return !error;
}

bool FileWriter::Write(std::string_view data)
{
    if (!bs)
        throw platform::RuntimeException();
    written += data.size();
    bs->Write(data);
    return true;
}

bool FileWriter::Skip(uint64_t count)
{
    if (!bs)
        throw platform::RuntimeException();
    written += count;
    // Skipping past the end extends the file; within a preallocated file it just moves the
    // position.
    if (bs->Length() < written)
        bs->SetLength(written);
    bs->SetPosition(written);
    return true;
}

void FileWriter::PreAllocate(uint64_t size)
{
    // The upper limit keeps the size representable in the signed mPreAllocated.
    if (!bs || size > static_cast<uint64_t>(INT64_MAX))
        throw platform::RuntimeException();
    mPreAllocated = static_cast<int64_t>(size);
    if (bs->Length() < size)
        bs->SetLength(size);
}

bool FileWriter::Flush()
{
    if (!bs)
        throw platform::RuntimeException();
    bs->Flush();
    uint64_t len = bs->Length();
    // Two lengths are legitimate: exactly what was written, or the still uncut preallocated size.
    if (len != written && len != static_cast<uint64_t>(mPreAllocated))
        error = true;
    return !error;
}

bool FileWriter::Close()
{
    if (!bs)
        return true;
    auto s = std::move(bs);
    uint64_t len = s->Length();
    // After PreAllocate(1000) and 600 bytes written, the length 1000 matches the preallocation, so
    // no error is latched and the file is cut to 600. Any other mismatch latches the error but is
    // cut or extended just the same.
    if (len != written) {
        if (len != static_cast<uint64_t>(mPreAllocated))
            error = true;
        s->SetLength(written);
    }
    s->Close();
    return !error;
}

void FileWriter::GetErrorDescription(int64_t &code, std::string &text)
{
    if (error) {
        code = -1;
        text = "open or write error";
    } else {
        code = 0;
        text.clear();
    }
}

} // namespace zip
