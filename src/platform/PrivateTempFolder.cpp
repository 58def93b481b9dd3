#include "platform/PrivateTempFolder.h"

#include "platform/PlatformMessages.h"
#include "platform/errors.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {

std::string errnoText(const std::string &what, const std::string &path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

using Hook = std::function<void(const fs::path &)>;

Hook &openedHook()
{
    static Hook hook;
    return hook;
}

Hook &madeHook()
{
    static Hook hook;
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

bool tryFlock(int fd, int how)
{
    while (::flock(fd, how | LOCK_NB) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

// The names in the folder of fd (without "." and ".."); fd stays open.
std::vector<std::string> namesIn(int fd)
{
    std::vector<std::string> names;
    const int walk = ::dup(fd);
    if (walk < 0)
        return names;
    DIR *d = ::fdopendir(walk);
    if (!d) {
        ::close(walk);
        return names;
    }
    ::rewinddir(d);
    while (const dirent *e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    ::closedir(d);
    return names;
}

// A lock on the target folder itself: shared while a write makes and locks
// its private folder, exclusive while leftovers go, so that no removal takes
// a folder in the moment between its mkdtemp and its own lock. A folder that
// does not open or lock has no gate: its leftovers stay.
class FolderGate
{
  public:
    explicit FolderGate(const fs::path &dir)
        : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {}
    ~FolderGate() { Release(); }
    FolderGate(const FolderGate &) = delete;
    FolderGate &operator=(const FolderGate &) = delete;

    int Fd() const { return fd_; }
    bool Exclusive() { return fd_ >= 0 && tryFlock(fd_, LOCK_EX); }
    // A removal holds the gate only for its few unlinks; a gate that someone
    // else keeps closed delays a write a little, never stops it.
    void Shared()
    {
        for (int i = 0; fd_ >= 0 && i < 200; ++i) {
            if (tryFlock(fd_, LOCK_SH) || errno != EWOULDBLOCK)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void Release()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

// Removes the folder name of dirFd when it is a leftover: a folder of this
// user's that no living PrivateTempFolder locks and that holds only regular
// files (what the writers put there); anything else stays whole.
bool removeLeftoverFolder(int dirFd, const std::string &name)
{
    const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool gone = false;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        tryFlock(fd, LOCK_EX)) {
        const std::vector<std::string> names = namesIn(fd);
        const bool onlyFiles = std::all_of(names.begin(), names.end(), [&](const std::string &n) {
            struct stat in;
            return ::fstatat(fd, n.c_str(), &in, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(in.st_mode);
        });
        if (onlyFiles) {
            for (const std::string &n : names)
                ::unlinkat(fd, n.c_str(), 0);
            // The name goes only while it still leads to this folder.
            struct stat now;
            gone = ::fstatat(dirFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                   now.st_dev == st.st_dev && now.st_ino == st.st_ino &&
                   ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) == 0;
        }
    }
    ::close(fd);
    return gone;
}

int sweep(int dirFd)
{
    int removed = 0;
    for (const std::string &name : namesIn(dirFd))
        if (IsTempName(name) && removeLeftoverFolder(dirFd, name))
            ++removed;
    return removed;
}

fs::path folderOf(const fs::path &target)
{
    fs::path dir = target.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

} // namespace

void SetTempFolderHook(Hook hook)
{
    openedHook() = std::move(hook);
}

void SetTempFolderMadeHook(Hook hook)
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
    if (!S_ISDIR(st.st_mode))
        return false;
    const int dirFd = ::open(folderOf(p).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    const bool gone = removeLeftoverFolder(dirFd, p.filename().string());
    ::close(dirFd);
    return gone;
}

int RemoveTempLeftovers(const fs::path &folder)
{
    FolderGate gate(folder);
    return gate.Exclusive() ? sweep(gate.Fd()) : 0;
}

PrivateTempFolder::PrivateTempFolder(const fs::path &target) : target_(target)
{
    const fs::path dir = folderOf(target);
    FolderGate gate(dir);
    if (gate.Exclusive())
        sweep(gate.Fd());
    gate.Shared();
    std::string name = (dir / (target.filename().string() + ".tmp-XXXXXX")).string();
    if (!::mkdtemp(name.data()))
        throw IOException(errnoText("Cannot create a temporary file in", dir.string()), errno);
    made_ = name;
    if (madeHook())
        madeHook()(made_);
    // The name may lead elsewhere by now: what opened is checked, and on
    // failure nothing is removed by a name that may be another user's.
    fd_ = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        const int e = errno;
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        errno = e;
        throw IOException(errnoText("Cannot open the temporary folder", name), e);
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        ::close(fd_);
        fd_ = -1;
        throw IOException(messages::NotAPrivateFolder(name), EPERM);
    }
    // Held until Remove: a later write sees a folder in use, not a leftover.
    // A file system without flock only loses the removal of its leftovers.
    if (!tryFlock(fd_, LOCK_EX) && errno == EWOULDBLOCK) {
        ::close(fd_);
        fd_ = -1;
        throw IOException(messages::FolderInUse(name), EWOULDBLOCK);
    }
    dev_ = uint64_t(st.st_dev);
    ino_ = uint64_t(st.st_ino);
    gate.Release();
    if (openedHook())
        openedHook()(made_);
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
    // A replaced file of this user's keeps its mode (bank data kept private
    // stays private); a link, another user's file or none at the target
    // chooses nothing: the new file takes 0666 through the umask and the
    // folder's default ACL, as the kernel gives it on creation (mkstemp's 0600
    // would ignore both).
    struct stat old;
    const bool replaces =
        ::lstat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode) && old.st_uid == ::geteuid();
    const std::string n(name);
    const int fd =
        ::openat(fd_, n.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        throw IOException(errnoText("Cannot create a temporary file in", made_.string()), errno);
    if (replaces && ::fchmod(fd, old.st_mode & 0777) != 0) {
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
    for (const std::string &n : namesIn(fd_))
        ::unlinkat(fd_, n.c_str(), 0);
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
