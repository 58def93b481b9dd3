#include "platform/PrivateTempFolder.h"

#include "platform/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {
std::string errnoText(const std::string &what, const std::string &path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

std::function<void(const fs::path &)> &tempFolderHook()
{
    static std::function<void(const fs::path &)> hook;
    return hook;
}

std::function<void(const fs::path &)> &madeHook()
{
    static std::function<void(const fs::path &)> hook;
    return hook;
}

bool haveProcFd()
{
    static const bool have = ::access("/proc/self/fd", X_OK) == 0;
    return have;
}

std::string procPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}
} // namespace

void SetTempFolderHook(std::function<void(const fs::path &)> hook)
{
    tempFolderHook() = std::move(hook);
}

void SetTempFolderMadeHook(std::function<void(const fs::path &)> hook)
{
    madeHook() = std::move(hook);
}

bool IsTempName(std::string_view name)
{
    constexpr std::string_view mark = ".tmp-";
    if (name.size() < mark.size() + 7)
        return false;
    const std::string_view tail = name.substr(name.size() - 6);
    if (name.substr(name.size() - 6 - mark.size(), mark.size()) != mark)
        return false;
    return std::all_of(tail.begin(), tail.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

bool RemoveTempLeftover(const fs::path &p)
{
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0)
        return errno == ENOENT;
    if (S_ISREG(st.st_mode))
        return ::unlink(p.c_str()) == 0;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (DIR *d = ::fdopendir(fd)) {
        std::vector<std::string> names;
        while (const dirent *e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.emplace_back(e->d_name);
        for (const std::string &n : names) {
            struct stat in;
            if (::fstatat(::dirfd(d), n.c_str(), &in, AT_SYMLINK_NOFOLLOW) == 0 &&
                !S_ISDIR(in.st_mode))
                ::unlinkat(::dirfd(d), n.c_str(), 0);
        }
        ::closedir(d);
    } else {
        ::close(fd);
    }
    return ::rmdir(p.c_str()) == 0;
}

PrivateTempFolder::PrivateTempFolder(const fs::path &target) : target_(target)
{
    fs::path dir = target.parent_path();
    if (dir.empty())
        dir = ".";
    std::string name = (dir / (target.filename().string() + ".tmp-XXXXXX")).string();
    if (!::mkdtemp(name.data()))
        throw IOException(errnoText("Cannot create a temporary file in", dir.string()), errno);
    made_ = name;
    if (madeHook())
        madeHook()(made_);
    fd_ = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        const int e = errno;
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        ::rmdir(name.c_str());
        throw IOException(errnoText("Cannot open the temporary folder", name), e);
    }
    dev_ = uint64_t(st.st_dev);
    ino_ = uint64_t(st.st_ino);
    if (tempFolderHook())
        tempFolderHook()(made_);
}

PrivateTempFolder::~PrivateTempFolder()
{
    Remove();
}

fs::path PrivateTempFolder::Path() const
{
    return haveProcFd() ? fs::path(procPath(fd_)) : made_;
}

fs::path PrivateTempFolder::PathOf(std::string_view name) const
{
    return Path() / fs::path(name);
}

int PrivateTempFolder::Create(std::string_view name)
{
    if (fd_ < 0)
        throw IOException("The temporary folder is gone: " + made_.string());
    // The finished file gets the mode the target would have had: a replaced
    // file keeps its own (bank data kept private stays private), a new one
    // takes 0666 through the umask and the folder's default ACL, as the
    // kernel gives it on creation (mkstemp's 0600 would ignore both).
    struct stat old;
    const bool replaces = ::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const std::string n(name);
    const int fd =
        ::openat(fd_, n.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        throw IOException(errnoText("Cannot create a temporary file in", made_.string()), errno);
    if (replaces && ::fchmod(fd, old.st_mode & 07777) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlinkat(fd_, n.c_str(), 0);
        errno = e;
        throw IOException(errnoText("Cannot set the mode of", (made_ / n).string()), e);
    }
    return fd;
}

void PrivateTempFolder::Commit(std::string_view name)
{
    const std::string n(name);
    if (fd_ < 0)
        throw IOException("The temporary folder is gone: " + made_.string());
    // Only a file of this folder's own goes over the target, never a link.
    const int fd = ::openat(fd_, n.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int e = fd < 0 ? errno : EINVAL;
        if (fd >= 0)
            ::close(fd);
        throw IOException(errnoText("Cannot replace", target_.string()), e);
    }
    if (::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        errno = e;
        throw IOException(errnoText("Cannot sync", target_.string()), e);
    }
    ::close(fd);
    if (::renameat(fd_, n.c_str(), AT_FDCWD, target_.c_str()) != 0)
        throw IOException(errnoText("Cannot replace", target_.string()), errno);
}

void PrivateTempFolder::Remove()
{
    if (fd_ < 0)
        return;
    // What a library left inside (a journal, a spill file) goes first.
    if (const int walk = ::dup(fd_); walk >= 0) {
        if (DIR *d = ::fdopendir(walk)) {
            std::vector<std::string> names;
            while (const dirent *e = ::readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    names.emplace_back(e->d_name);
            ::closedir(d);
            for (const std::string &n : names)
                ::unlinkat(fd_, n.c_str(), 0);
        } else {
            ::close(walk);
        }
    }
    // The folder by the name it has now, and only when that name still is it.
    fs::path now = made_;
    if (haveProcFd()) {
        std::error_code ec;
        fs::path link = fs::read_symlink(procPath(fd_), ec);
        if (!ec)
            now = link;
    }
    struct stat st;
    if (::lstat(now.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && uint64_t(st.st_dev) == dev_ &&
        uint64_t(st.st_ino) == ino_)
        ::rmdir(now.c_str());
    ::close(fd_);
    fd_ = -1;
}

AtomicFile::AtomicFile(fs::path target) : target_(std::move(target))
{
    name_ = target_.filename().string();
    if (name_.empty() || name_ == "." || name_ == "..")
        name_ = "file";
    folder_ = std::make_unique<PrivateTempFolder>(target_);
    fd_ = folder_->Create(name_);
    temp_ = folder_->PathOf(name_);
}

AtomicFile::~AtomicFile()
{
    Discard();
}

BinaryOutputStream &AtomicFile::Stream()
{
    if (!stream_) {
        if (fd_ < 0)
            throw IOException("Write to a closed file " + target_.string());
        stream_ = std::make_unique<BinaryOutputStream>(fd_, target_.string());
        fd_ = -1;
    }
    return *stream_;
}

void AtomicFile::Commit()
{
    if (done_)
        throw IOException("File already committed or discarded: " + target_.string());
    try {
        if (stream_)
            stream_->Close();
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        folder_->Commit(name_);
        done_ = true;
        folder_->Remove();
    } catch (...) {
        Discard();
        throw;
    }
}

void AtomicFile::Discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    stream_.reset();
    if (folder_)
        folder_->Remove();
    done_ = true;
}

} // namespace platform
