/*
 * Every write passes through myWrite, which calls the handler first and adds to the length only if
 * it reported no error. An error stays recorded, but later writes are still delivered.
 */
#include "zip/ZipSeqOutputStream.h"

namespace zip {

ZipSeqOutputStream::ZipSeqOutputStream()
    : MemoryBinaryStream(std::string()), mBuffer32(4), mBuffer16(2)
{
    mBuffer16.SetLittleEndian(true);
    mBuffer32.SetLittleEndian(true);
}

void ZipSeqOutputStream::myWrite(const MemoryBlock &data)
{
    bool hadError = false;
    if (HasWriteEvent())
        OnWrite(data, hadError);
    if (!hadError)
        mCurrLength += data.Size();
    else
        mError = true;
}

void ZipSeqOutputStream::Write(std::string_view data)
{
    myWrite(MemoryBlock::FromString(data));
}

// The two-byte buffer is reused by each call, so a handler that needs the bytes later must copy
// them.
void ZipSeqOutputStream::WriteUInt16(uint16_t value)
{
    mBuffer16.SetUInt16Value(0, value);
    myWrite(mBuffer16);
}

void ZipSeqOutputStream::WriteUInt32(uint32_t value)
{
    mBuffer32.SetUInt32Value(0, value);
    myWrite(mBuffer32);
}

void ZipSeqOutputStream::Close()
{
    if (HasCloseEvent())
        OnClose();
}

bool ZipSeqOutputStream::IsEventImplemented(const std::string &name) const
{
    if (name == "Write")
        return HasWriteEvent();
    if (name == "Close")
        return HasCloseEvent();
    return false;
}

} // namespace zip
