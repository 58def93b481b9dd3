/*
 * Serves prefix, stream body and suffix as one run of bytes. Read cuts the request to what is left
 * and books it, then fetch drains the three parts in order, keeping its place in the shrinking
 * lengths. The body comes from wherever the stream stands, so nothing else may move it between
 * calls.
 */
#include "zip/ZipBinaryStreamReader.h"

#include "platform/errors.h"

namespace zip {

// Each length is taken before its string is moved, which holds because the class declares the
// lengths first.
ZipBinaryStreamReader::ZipBinaryStreamReader(BinaryStream &stream, int64_t length,
                                             std::string prefix, std::string suffix)
    : prefixLen(static_cast<uint32_t>(prefix.size())), prefixStr(std::move(prefix)),
      streamLen(length < 0 ? 0 : length), suffixLen(static_cast<uint32_t>(suffix.size())),
      suffixStr(std::move(suffix)), theStream(stream)
{
    leftToRead = prefixLen + streamLen + suffixLen;
}

std::string ZipBinaryStreamReader::Read(int64_t count)
{
    try {
        int64_t n = count;
        // A request past the end is shortened; -39 is set only when nothing at all was left.
        if (leftToRead < count) {
            n = leftToRead;
            if (n == 0)
                errCode = -39;
        }
        if (n <= 0)
            return {};
        n = std::min<int64_t>(n, UINT32_MAX);
        leftToRead -= n;
        return fetch(static_cast<uint32_t>(n));
    } catch (const platform::RuntimeException &) {
        errCode = -1;
        return {};
    }
}

std::string ZipBinaryStreamReader::fetch(uint32_t count)
{
    std::string result;
    // With a 4-byte prefix, 10-byte body and 2-byte suffix, asking for 6 gives the prefix and 2
    // body bytes.
    do {
        if (prefixLen > 0) {
            uint32_t k = std::min(prefixLen, count);
            count -= k;
            prefixLen -= k;
            result.append(prefixStr, 0, k);
            prefixStr.erase(0, k);
        } else if (streamLen > 0) {
            uint32_t k = static_cast<uint32_t>(std::min<int64_t>(streamLen, count));
            count -= k;
            streamLen -= k;
            if (result.empty())
                result = theStream.Read(k);
            else
                result += theStream.Read(k);
        } else if (suffixLen > 0) {
            uint32_t k = std::min(suffixLen, count);
            count -= k;
            suffixLen -= k;
            result.append(suffixStr, 0, k);
            suffixStr.erase(0, k);
        } else {
            break;
        }
    } while (count > 0);
    return result;
}

} // namespace zip
