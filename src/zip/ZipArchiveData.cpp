/*
 * Holds the shared state of one open archive and settles how member names are stored, compared and
 * tidied. Names pass between UTF-8 text and stored bytes through the two conversion functions,
 * which the member methods call with the current archive encoding. Positions count from 1, and
 * slot 0 stays an empty placeholder. Once a directory has been read, mergeDittoEntries folds
 * AppleDouble companions into their owners, matching names through DictionaryKey.
 */
#include "zip/ZipArchiveData.h"

#include "platform/text.h"
#include "zip/BinaryStream.h"
#include "zip/TextEncodings.h"
#include "zip/ZipConfig.h"
#include "zip/ZipEntry.h"

namespace zip {

namespace {

uint32_t code(ZipTextEncoding e)
{
    switch (e) {
    case ZipTextEncoding::DOSLatinUS:
        return TextEncodings::kDOSLatinUS;
    case ZipTextEncoding::WinLatin1:
        return TextEncodings::kWindowsLatin1;
    case ZipTextEncoding::MacRoman:
        return TextEncodings::kMacRoman;
    default:
        return TextEncodings::kUTF8;
    }
}

} // namespace

std::string ConvertFromUTF8(std::string_view utf8, ZipTextEncoding to)
{
    if (to == ZipTextEncoding::UTF8 || to == ZipTextEncoding::None || platform::IsAscii(utf8))
        return std::string(utf8);
    return TextEncodings::FromUTF8(utf8, code(to));
}

std::string ConvertToUTF8(std::string_view bytes, ZipTextEncoding from)
{
    if (from == ZipTextEncoding::UTF8 || from == ZipTextEncoding::None || platform::IsAscii(bytes))
        return std::string(bytes);
    return TextEncodings::ToUTF8(bytes, code(from));
}

ZipArchiveData::ZipArchiveData()
{
    // Slot 0 has to exist from the start, or EntryCount() would return -1.
    entries_1.resize(1);
    dosLatinUS = ZipTextEncoding::DOSLatinUS;
    filenameEncoding = ZipArchiveData::findFileNameEncoding();
    ZipArchiveData::setArchiveEncoding(ZipTextEncoding::UTF8);
}

// Folders and files share one key form: "docs/" and "docs" both give "docs". Only one slash is
// removed.
std::string ZipArchiveData::DictionaryKey(std::string_view storedName)
{
    if (!storedName.empty() && storedName.back() == '/')
        storedName.remove_suffix(1);
    return std::string(storedName);
}

// None falls back to filenameEncoding, so that has to be set first, as the constructor does.
void ZipArchiveData::setArchiveEncoding(ZipTextEncoding enc)
{
    archiveEncoding = enc == ZipTextEncoding::None ? filenameEncoding : enc;
}

std::string ZipArchiveData::encodeForZip(std::string_view text) const
{
    // Text in this program is UTF-8; code page 437 takes the same characters
    // as a conversion from Windows Latin 1 would give.
    return ConvertFromUTF8(text, archiveEncoding);
}

std::string ZipArchiveData::decodeFromZip(std::string_view stored, bool utf8Flag) const
{
    return ConvertToUTF8(stored, utf8Flag ? ZipTextEncoding::UTF8 : archiveEncoding);
}

std::string ZipArchiveData::cleanName(std::string_view name) const
{
    if (ZipConfig::EmulateOSXRenaming)
        return platform::ReplaceAll(name, "/", ":");
    return platform::ReplaceAll(platform::ReplaceAll(name, "/", "-"), "\\", "-");
}

// Returns the 1-based position of the last match, or 0 for none. The search restarts one character
// further on, so overlapping matches count.
int64_t ZipArchiveData::lastInStr(std::string_view text, std::string_view pattern) const
{
    int64_t last = 0;
    int64_t p = platform::InStrCS(1, text, pattern);
    while (p > 0) {
        last = p;
        p = platform::InStrCS(p + 1, text, pattern);
    }
    return last;
}

int64_t ZipArchiveData::lookup(std::string_view storedName, int64_t start) const
{
    for (int64_t i = std::max<int64_t>(start, 1); i <= EntryCount(); ++i) {
        const auto &e = entries_1[size_t(i)];
        if (e && platform::EqualsCI(e->z_origEncodedName(), storedName))
            return i;
    }
    return 0;
}

// Spots a member whose central record has bit 3 set while its local header has the same flags
// without it, for example 0x0808 against 0x0800. Passing -1 makes the method read the local flags
// itself, which moves the stream position.
bool ZipArchiveData::isFakeEntry(const MemoryBlock &record, int64_t localFlags)
{
    uint16_t central = record.UInt16Value(8);
    if (!(central & 8))
        return false;
    if (localFlags == -1) {
        if (!zipStream)
            return false;
        zipStream->SetPosition(uint64_t(record.UInt32Value(42)) + 6);
        localFlags = zipStream->ReadUInt16();
    }
    return uint16_t(central & 0xFFF7) == uint16_t(localFlags);
}

void ZipArchiveData::mergeDittoEntries(NameDictionary &dict)
{
    // Runs backwards so that erasing element i leaves the positions still to be visited unchanged.
    for (int64_t i = EntryCount(); i >= 1; --i) {
        std::shared_ptr<ZipEntry> member = entries_1[size_t(i)];
        if (!member || !member->z_hasDittoName)
            continue;
        std::string n = member->z_origEncodedName();
        if (n.size() >= 9 && platform::EqualsCI(n.substr(0, 9), "__MACOSX/")) {
            n.erase(0, 9);
            if (n.empty() || n.back() == '/') {
                entries_1.erase(entries_1.begin() + i);
                continue;
            }
        }
        // "__MACOSX/docs/._a.txt" has become "docs/._a.txt" here; with the slash added, "/._" is
        // found at p = 6 and the target is "docs/a.txt". The extra slash lets a root name such as
        // "._a.txt" match too.
        std::string withSlash = "/" + n;
        int64_t p = lastInStr(withSlash, "/._");
        if (p == 0)
            continue;
        // p counts in withSlash, whose first character is the added "/".
        std::string target = withSlash.substr(1, size_t(p - 1)) + withSlash.substr(size_t(p + 2));
        auto it = dict.find(DictionaryKey(target));
        if (it == dict.end())
            continue;
        std::shared_ptr<ZipEntry> owner = it->second;
        dict.erase(it);
        if (owner == member)
            continue;
        entries_1.erase(entries_1.begin() + i);
        owner->z_setAppleDoubleEntry(member);
        dittoFormat = true;
    }
}

void ZipArchiveData::cleanup()
{
    if (zipStream) {
        // The member is emptied before Close, so the closing stream can no longer be reached
        // through this object.
        std::shared_ptr<BinaryStream> s = std::move(zipStream);
        zipStream.reset();
        s->Close();
    }
    entries_1.resize(1);
    entries_1[0].reset();
    tree.reset();
    monitor.reset();
    theFile.reset();
}

// Sign-extends the 32-bit result: 1 gives 65536 and 0x8000 gives -2147483648.
int64_t ZipArchiveData::ShiftLeft16(int64_t value)
{
    return int64_t(int32_t(uint32_t(value & 0xFFFF) << 16));
}

// Reads the low 32 bits as unsigned, so -2147483648 comes back as 32768.
int64_t ZipArchiveData::ShiftRight16(int64_t value)
{
    return int64_t((uint64_t(value) & 0xFFFFFFFFu) >> 16);
}

} // namespace zip
