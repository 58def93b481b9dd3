/*
 * Collects written bytes in one growable block and counts them apart from the block's size, so
 * spare room never shows in the count. Write and Skip need a prior Open and advance the count;
 * both enlarge the block through allocSpace. Close cuts the block to the counted length.
 */
#include "zip/StringWriter.h"

#include "platform/errors.h"

#include <algorithm>
#include <cstring>

namespace zip {

StringWriter::StringWriter() : mBuffer(0) {}

StringWriter::~StringWriter()
{
    StringWriter::Close();
}

bool StringWriter::Open()
{
    mWritten = 0;
    mOpened = true;
    return true;
}

void StringWriter::GetErrorDescription(int64_t &code, std::string &text)
{
    code = 0;
    text.clear();
}

void StringWriter::setCapacity(uint64_t size)
{
    if (size > SIZE_MAX)
        throw std::bad_alloc();
    if (mBuffer.Size() < size)
        mBuffer.SetSize(static_cast<size_t>(size));
}

void StringWriter::PreAllocate(uint64_t size)
{
    if (size > static_cast<uint64_t>(INT64_MAX))
        return; // negative as a signed size: never larger than the block
    setCapacity(std::min(size, std::max<uint64_t>(kPreAllocateCap, mWritten)));
}

void StringWriter::allocSpace(uint64_t needed)
{
    uint64_t c = mBuffer.Size();
    if (c >= needed)
        return;
    // Growth is by half, with a floor, so many small writes rarely reallocate: a full block of
    // 200000 bytes asked for 200001 becomes 300000.
    uint64_t g = std::max<uint64_t>(c / 2, 65636);
    setCapacity(std::max(c + g, needed));
}

bool StringWriter::Write(std::string_view data)
{
    if (!mOpened)
        throw platform::RuntimeException();
    allocSpace(mWritten + data.size());
    mBuffer.SetStringValue(static_cast<size_t>(mWritten), data);
    mWritten += data.size();
    return true;
}

bool StringWriter::Skip(uint64_t count)
{
    if (!mOpened)
        throw platform::RuntimeException();
    // Checked before adding, since a wrapped sum would look small and pass allocSpace.
    if (count > UINT64_MAX - mWritten)
        throw std::bad_alloc();
    mWritten += count;
    allocSpace(mWritten);
    return true;
}

bool StringWriter::Close()
{
    if (!mOpened)
        return true;
    if (mBuffer.Size() != mWritten)
        mBuffer.SetSize(static_cast<size_t>(mWritten));
    mOpened = false;
    return true;
}

} // namespace zip
