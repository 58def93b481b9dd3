/*
 * Wraps POSIX file calls so that each reports errno directly, read right after the failure before
 * another call can overwrite it. ReadLink differs by returning the target and passing the error
 * through an optional pointer.
 */
#include "zip/PosixCalls.h"

#include <cerrno>
#include <unistd.h>

namespace zip::Posix {

int Lstat(const std::string &path, struct stat &st)
{
    return ::lstat(path.c_str(), &st) == 0 ? 0 : errno;
}

int Stat(const std::string &path, struct stat &st)
{
    return ::stat(path.c_str(), &st) == 0 ? 0 : errno;
}

int Symlink(const std::string &target, const std::string &linkPath)
{
    return ::symlink(target.c_str(), linkPath.c_str()) == 0 ? 0 : errno;
}

int Chmod(const std::string &path, uint32_t mode)
{
    return ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

int Unlink(const std::string &path)
{
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

std::optional<std::string> ReadLink(const std::string &path, int *err)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        int e = errno;
        // When lstat succeeded on something other than a link, errno holds nothing useful; the
        // second lstat tells that case, reported as EINVAL, from a real failure.
        if (err)
            *err = ::lstat(path.c_str(), &st) == 0 ? EINVAL : e;
        return std::nullopt;
    }
    // The size lstat reports can be 0 (some file systems) or stale; grow
    // until the result fits with room to spare.
    size_t size = st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 256;
    for (;;) {
        std::string buf(size, '\0');
        ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
        if (n < 0) {
            if (err)
                *err = errno;
            return std::nullopt;
        }
        // readlink cuts long targets silently, so a full buffer proves nothing. A 300-byte target
        // fills 256 bytes, then fits on the retry with 512.
        if (static_cast<size_t>(n) < buf.size()) {
            buf.resize(static_cast<size_t>(n));
            if (err)
                *err = 0;
            return buf;
        }
        size *= 2;
    }
}

} // namespace zip::Posix
