// Extraction through the folder tree: a branch into a local folder, a file
// into memory. A child never leads out of its destination: ".." maps to the
// destination itself and a symbolic link is never entered.
#include "zip/MemoryBlock.h"
#include "zip/ZipEntry.h"
#include "zip/ZipFolderItem.h"
#include "zip/ZqsFolderItem.h"

#include <sys/stat.h>

namespace zip {

namespace {
// The local name of a child: the same rule as for member paths.
std::string localName(const std::string &name)
{
    std::string n = name;
    for (char &c : n) {
        if (c == '/')
            c = ':';
        else if (c == '\0')
            c = '_';
    }
    return n;
}
} // namespace

bool ZipFolderItem::ExtractInto(const platform::FolderItem &destination)
{
    resetError();
    if (!mIsFolder) {
        if (!mEntry->Extract(&destination)) {
            mErrMsg = mEntry->ErrorMessage();
            return false;
        }
        return true;
    }
    struct stat st;
    std::string path = destination.NativePath();
    bool created = false;
    if (::lstat(path.c_str(), &st) != 0)
        created = ::mkdir(path.c_str(), 0777) == 0;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        mErrMsg = "destination exists but is not a folder as required: " + path;
        return false;
    }
    for (const auto &child : mChildrenArray) {
        std::string n = localName(child->Name());
        platform::FolderItem target =
            (n == ".." || n == "." || n.empty()) ? destination : destination.Child(n);
        if (child->Directory()) {
            struct stat cs;
            if (::lstat(target.NativePath().c_str(), &cs) == 0 && S_ISLNK(cs.st_mode)) {
                mErrMsg =
                    "destination exists but is not a folder as required: " + target.NativePath();
                return false;
            }
        }
        if (!child->ExtractInto(target)) {
            mErrMsg = child->LastErrorMessage();
            return false;
        }
    }
    if (!mEntry)
        return true;
    if (!mEntry->Extract(&destination, true, true, false, false, created)) {
        mErrMsg = mEntry->ErrorMessage();
        return false;
    }
    return true;
}

bool ZipFolderItem::ExtractToString(std::string &data)
{
    resetError();
    if (mIsFolder || !mEntry) {
        mErrMsg = "can only extract files into strings, not dirs: " + RawPath();
        return false;
    }
    MemoryBlock block = mEntry->Extract(true);
    if (block.IsNil()) {
        mErrMsg = mEntry->ErrorMessage();
        return false;
    }
    data = block.ToString();
    return true;
}

} // namespace zip
