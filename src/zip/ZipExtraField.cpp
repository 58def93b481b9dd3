/*
 * Scans an extra field once, at construction, and remembers where the Mac block starts; the
 * getters later read from that offset in the stored copy. GetTypeCreatorName undoes the layout
 * that MacBlock writes, so the two must change together. Blocks with other ids are stepped over
 * but stay in the raw bytes that AsData returns.
 */
#include "zip/ZipExtraField.h"

#include "zip/ZipArchiveData.h"
#include "zip/ZipConfig.h"

namespace zip {

using ZipConfig::Get16;
using ZipConfig::Get32;

ZipExtraField::ZipExtraField(std::shared_ptr<ZipArchiveData> d_, std::string_view raw)
    : d(std::move(d_))
{
    if (raw.empty())
        return;
    data.assign(raw);
    const size_t len = data.size();
    // Blocks are only read within their declared size.
    size_t pos = 0;
    // A block is a two-byte id, a two-byte size and that many bytes. An empty or overrunning block
    // ends the scan, and of several Mac blocks the last one wins.
    while (pos + 4 < len) {
        size_t size = Get16(data, pos + 2);
        if (size == 0 || pos + size + 4 > len)
            break;
        uint16_t id = Get16(data, pos);
        if (size > 11 && data.compare(pos + 4, 4, "ZPIT") == 0 && (id == 0x2605 || id == 0x2705))
            zpit_rec = int64_t(pos);
        pos += size + 4;
    }
    if (zpit_rec < 0 && len == 12 && data.compare(0, 4, std::string("UX\x08\x00", 4)) == 0) {
        hasUXonly = true;
        accTime = int32_t(Get32(data, 4));
        modTime = int32_t(Get32(data, 8));
    }
}

bool ZipExtraField::GetTypeCreatorName(std::string &type, std::string &creator,
                                       std::string &name) const
{
    if (data.empty() || zpit_rec < 0)
        return false;
    const size_t r = size_t(zpit_rec);
    uint16_t id = Get16(data, r);
    uint16_t size = Get16(data, r + 2);
    size_t k = 0;
    std::string n;
    if (id == 0x2605 && size > 12) {
        // With a five-byte name the type starts at r + 14 and the creator at r + 18, so the size
        // field must be at least 18.
        size_t nl = uint8_t(data[r + 8]);
        // The name and the two codes must lie inside the block.
        if (9 + nl + 8 > size_t(size) + 4)
            return false;
        n = data.substr(r + 9, nl);
        k = nl + 1;
    } else if (!(id == 0x2705 && size > 11)) {
        return false;
    }
    type = data.substr(r + 8 + k, 4);
    creator = data.substr(r + 12 + k, 4);
    name = d ? d->decodeFromZip(n) : n;
    return true;
}

bool ZipExtraField::GetUnixTimes(int64_t &accessTime, int64_t &mTime) const
{
    // An access time of zero counts as having no times, even if modTime is set.
    if (accTime == 0)
        return false;
    accessTime = accTime;
    mTime = modTime;
    return true;
}

std::string ZipExtraField::MacBlock(std::string_view type, std::string_view creator,
                                    std::string_view n)
{
    // The one-byte length holds at most 255 name bytes.
    if (n.size() > 255)
        n = n.substr(0, 255);
    // nlen includes the length byte: a five-byte name gives 6, a 22-byte block and a size field of
    // 18.
    size_t nlen = n.empty() ? 0 : n.size() + 1;
    std::string b(nlen + 16, '\0');
    ZipConfig::Put16(b, 0, nlen == 0 ? 0x2705 : 0x2605);
    ZipConfig::Put16(b, 2, uint32_t(b.size() - 4));
    ZipConfig::Put32BE(b, 4, 0x5A504954);
    if (nlen) {
        b[8] = char(n.size());
        b.replace(9, n.size(), n);
    }
    std::string t(type.substr(0, 4)), c(creator.substr(0, 4));
    t.resize(4, '\0');
    c.resize(4, '\0');
    b.replace(nlen + 8, 4, t);
    b.replace(nlen + 12, 4, c);
    return b;
}

} // namespace zip
