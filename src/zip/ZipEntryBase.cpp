/*
 * Builds a member's state from its central record and stored strings. The constructor keeps the
 * stored bytes, decodes them according to the UTF-8 flag, and then derives the path from the
 * decoded name, so decoding must come before z_checkRawPath. z_setup runs last and supplies a
 * blank record where none was given.
 */
#include "zip/ZipEntryBase.h"

#include "zip/ZipArchiveData.h"
#include "zip/ZipConfig.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"

#include <mutex>

namespace zip {

MemoryBlock ZipEntryBase::zlib_prefix;

void ZipEntryBase::Constructor(std::shared_ptr<ZipArchiveData> d_, MemoryBlock record,
                               const std::string &name, std::shared_ptr<ZipExtraField> extra_,
                               const std::string &comment)
{
    d = std::move(d_);
    header = std::move(record);
    extra = std::move(extra_);
    zipEncName = name;
    zipEncComment = comment;
    // Bit 11 of the flags says the name and comment are UTF-8.
    bool utf8 = header && header.Size() >= 10 && (header.UInt16Value(8) & 0x0800);
    sysEncName = d ? d->decodeFromZip(zipEncName, utf8) : zipEncName;
    sysEncComment = d ? d->decodeFromZip(zipEncComment, utf8) : zipEncComment;
    // Locked at once, as ExtraFieldInCentralDir raises for a field that is missing or unlocked.
    if (!extra) {
        extra = std::make_shared<ZipExtraField>(d, std::string());
        extra->Lock();
    }
    z_checkRawPath();
    z_setup();
}

void ZipEntryBase::z_checkRawPath()
{
    path.clear();
    isFolder = false;
    std::string comp;
    const std::string &n = sysEncName;
    // With OS X renaming off, "a/./b:c/" yields the components "a" and "b-c" and marks a folder:
    // the "." is dropped, and the final "/" sets the flag. A doubled "/" leaves an empty
    // component.
    for (size_t i = 0; i < n.size(); ++i) {
        char c = n[i];
        if (c == '/') {
            if (i + 1 == n.size())
                isFolder = true;
            if (comp != ".")
                path.push_back(comp);
            comp.clear();
        } else if (c == ':') {
            comp.push_back(ZipConfig::EmulateOSXRenaming ? '/' : '-');
        } else {
            comp.push_back(c);
        }
    }
    if (!comp.empty())
        path.push_back(comp);
    // Taken from the whole name, not from path: for "a/._b" it is "._b", but for a name ending in
    // "/" it is empty, so just the "__MACOSX" test can mark such a member.
    std::string last;
    size_t slash = n.rfind('/');
    last = slash == std::string::npos ? n : n.substr(slash + 1);
    if (last.rfind("._", 0) == 0 || (!path.empty() && path.front() == "__MACOSX"))
        z_hasDittoName = true;
}

void ZipEntryBase::z_setup()
{
    maxIntPlus1 = 2147483648.0;
    // Made once: members are built on more than one thread, and a class-wide
    // block replaced by each of them would be a data race.
    static std::once_flag once;
    std::call_once(once, [] {
        MemoryBlock prefix(2);
        prefix.SetLittleEndian(true);
        prefix.SetByte(0, 0x78);
        prefix.SetByte(1, 0x9C);
        zlib_prefix = prefix;
    });
    if (!header) {
        header = MemoryBlock(46);
        header.SetLittleEndian(true);
    }
}

void ZipEntryBase::z_setError(int64_t code)
{
    if (code == -1)
        errmsg = "Incomplete";
    else if (code == -3)
        errmsg = "Damaged";
    else
        errmsg = "Deflation error: " + std::to_string(code);
}

double ZipEntryBase::z_ulongToDouble(int64_t value) const
{
    if (value >= 0)
        return double(value);
    // Undoes a 32-bit wrap by adding 2^31 twice: -1 becomes 4294967295.
    return double(value) + maxIntPlus1 + maxIntPlus1;
}

void ZipEntryBase::z_setAppleDoubleEntry(std::shared_ptr<ZipEntry> companion)
{
    // The flag goes on the companion and the link on this member; null removes the link.
    if (companion)
        companion->thisIsTheAppleDoubleEntry = true;
    appleDoubleEntry = std::move(companion);
}

} // namespace zip
