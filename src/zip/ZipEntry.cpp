/*
 * Reads and patches the member's central record at fixed byte offsets, and fetches the local
 * header's extra field from the archive stream on request. A new comment or central extra field
 * also sets the archive's dirty flag, while the attribute setters change just the record. Text
 * bound for the archive goes through the archive's encoder, or is taken unchanged when no archive
 * data is attached.
 */
#include "zip/ZipEntry.h"

#include <ctime>

#include "platform/errors.h"
#include "platform/text.h"
#include "zip/BinaryStream.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipExtraField.h"

namespace zip {

std::shared_ptr<ZipExtraField> ZipEntry::ExtraField()
{
    std::shared_ptr<BinaryStream> s = d ? d->zipStream : nullptr;
    if (!s) {
        errmsg = "Archive is closed";
        return nullptr;
    }
    // The stream belongs to the archive, so its position is put back on both the bad-signature
    // exit and the normal one.
    const uint64_t saved = s->Position();
    const uint64_t offset = header.UInt32Value(42);
    s->SetPosition(offset);
    if (s->ReadUInt32() != ZipConfig::kLocalHeaderSig) {
        s->SetPosition(saved);
        errmsg = "Invalid Local File Header signature (archive appears to be severely corrupted)";
        return nullptr;
    }
    // The lengths come from the local header itself, because its extra field may differ in size
    // from the central one. With a 9-byte name the extra bytes start at offset + 39.
    s->SetPosition(offset + 26);
    uint16_t nameLen = s->ReadUInt16();
    uint16_t extraLen = s->ReadUInt16();
    s->SetPosition(offset + 30 + nameLen);
    std::string bytes = s->Read(extraLen);
    auto field = std::make_shared<ZipExtraField>(d, bytes);
    field->Lock();
    s->SetPosition(saved);
    return field;
}

std::shared_ptr<ZipExtraField> ZipEntry::ExtraFieldInCentralDir() const
{
    if (!extra || !extra->IsLocked())
        throw platform::RuntimeException();
    return extra;
}

bool ZipEntry::SameRawPath(const std::string &text) const
{
    std::string enc = d ? d->encodeForZip(text) : text;
    return platform::EqualsCI(enc, zipEncName);
}

void ZipEntry::SetComment(const std::string &text)
{
    sysEncComment = text;
    zipEncComment = d ? d->encodeForZip(text) : text;
    if (d)
        d->dirty = true;
}

void ZipEntry::SetExternalFileAttributes(int64_t value)
{
    header.SetUInt32Value(38, uint32_t(uint64_t(value) & 0xFFFFFFFFu));
}

void ZipEntry::SetExtraFieldInCentralDir(std::shared_ptr<ZipExtraField> field)
{
    if (!field)
        field = std::make_shared<ZipExtraField>(d, std::string());
    // Locked before it is stored, since ExtraFieldInCentralDir raises for an unlocked field; the
    // length at 30 must follow the new bytes.
    field->Lock();
    extra = field;
    header.SetUInt16Value(30, uint16_t(extra->AsData().size() & 0xFFFF));
    if (d)
        d->dirty = true;
}

void ZipEntry::SetTextFileFlag(bool on)
{
    uint16_t v = header.UInt16Value(36);
    header.SetUInt16Value(36, on ? uint16_t(v | 1) : uint16_t(v & ~1u));
}

std::optional<ZipConfig::DateValue> ZipEntry::Time() const
{
    // Date 0x5A21 gives year 45 + 1980 = 2025, month 1, day 1; time 0x6BD0 gives 13:30:32, seconds
    // being held in steps of two.
    uint16_t t = header.UInt16Value(12);
    uint16_t v = header.UInt16Value(14);
    if (t == 0 && v == 0)
        return std::nullopt;
    ZipConfig::DateValue r;
    r.year = ((v & 0xFE00) >> 9) + 1980;
    r.month = (v & 0x1E0) / 32;
    r.day = v & 31;
    r.hour = (t & 0xF800) >> 11;
    r.minute = (t & 0x7E0) / 32;
    r.second = 2 * (t & 31);
    return r;
}

// The offset in force now, not at the member's own date: tm_gmtoff 7200 gives 120.
int64_t ZipEntry::UTCOffsetInMinutes() const
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return int64_t(tm.tm_gmtoff) / 60;
}

} // namespace zip
