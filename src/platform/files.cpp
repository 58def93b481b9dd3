/*
 * Wraps POSIX file calls and std::filesystem for paths, whole-file reads and writes, buffered
 * streams, background write-out and advisory locks. Path queries answer with a plain value when
 * something fails, while the streams throw IOException with the errno text. Whole-file reads run
 * through InputFile and writes through AtomicFile, and TextInputStream splits lines from an
 * InputFile's blocks. Output stays in a 64 KiB buffer until it fills or Flush or Close is called,
 * so a writer has to finish with Close. WriteBehind runs its own thread, which Stop or the
 * destructor joins.
 */
#include "platform/files.h"

#include "platform/PrivateTempFolder.h"

#include "platform/errors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {
// Reads errno, so it must run before another call can change it.
std::string errnoText(const std::string &what, const std::string &path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

fs::path executableDir()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}
} // namespace

// Looks at the link itself, so a symbolic link with a missing target still exists. Delete relies
// on this to tell whether the link is gone.
bool FolderItem::Exists() const
{
    std::error_code ec;
    return !path_.empty() && fs::exists(fs::symlink_status(path_, ec));
}

// Follows links, unlike Exists: a link to a folder is a folder.
bool FolderItem::IsFolder() const
{
    std::error_code ec;
    return !path_.empty() && fs::is_directory(path_, ec);
}

// A path ending in a slash has an empty last part, so "/a/b/" is cut to "/a/b" first and gives
// "b".
std::string FolderItem::Name() const
{
    fs::path p = path_;
    if (!p.has_filename())
        p = p.parent_path();
    return p.filename().string();
}

FolderItem FolderItem::Parent() const
{
    fs::path p = path_;
    if (!p.has_filename())
        p = p.parent_path();
    return FolderItem(p.parent_path());
}

FolderItem FolderItem::Child(std::string_view name) const
{
    return FolderItem(path_ / fs::path(name));
}

// A missing or unreadable file gives 0, the same as an empty one.
int64_t FolderItem::Length() const
{
    std::error_code ec;
    auto n = fs::file_size(path_, ec);
    return ec ? 0 : int64_t(n);
}

std::optional<std::time_t> FolderItem::ModificationDate() const
{
    struct stat st;
    if (::stat(path_.c_str(), &st) != 0)
        return std::nullopt;
    return st.st_mtime;
}

// Judged by the outcome: a folder that was already there gives true, and missing parents are made
// as well.
bool FolderItem::CreateFolder() const
{
    std::error_code ec;
    fs::create_directories(path_, ec);
    return IsFolder();
}

// Removes a file, a link or an empty folder. A folder with entries stays and gives false; a path
// that was already absent gives true.
bool FolderItem::Delete() const
{
    std::error_code ec;
    fs::remove(path_, ec);
    return !Exists();
}

// Holds the whole file in memory between the read and the write. Failures of either end up in
// error, if given, and do not reach the caller as exceptions.
bool FolderItem::CopyFileTo(const FolderItem &target, std::string *error) const
{
    try {
        std::string bytes = ReadFileBytes(path_);
        WriteFileBytes(target.Path(), bytes);
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = e.what();
        return false;
    }
}

// A folder that cannot be read gives an empty list, and an error midway ends the list there.
// Sorting by name makes the order repeatable, since directory order is arbitrary.
std::vector<FolderItem> FolderItem::Children() const
{
    std::vector<FolderItem> out;
    std::error_code ec;
    for (auto it = fs::directory_iterator(path_, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        out.emplace_back(it->path());
    std::sort(out.begin(), out.end(),
              [](const FolderItem &a, const FolderItem &b) { return a.Name() < b.Name(); });
    return out;
}

namespace SpecialFolder {
FolderItem Home()
{
    const char *h = std::getenv("HOME");
    return FolderItem(h && *h ? fs::path(h) : fs::temp_directory_path());
}
FolderItem ApplicationData()
{
    const char *x = std::getenv("XDG_DATA_HOME");
    if (x && *x)
        return FolderItem(fs::path(x));
    return FolderItem(Home().Path() / ".local" / "share");
}
FolderItem Documents()
{
    FolderItem d(Home().Path() / "Documents");
    return d.IsFolder() ? d : Home();
}
FolderItem Desktop()
{
    FolderItem d(Home().Path() / "Desktop");
    return d.IsFolder() ? d : Home();
}
FolderItem Temporary()
{
    return FolderItem(fs::temp_directory_path());
}
// Looks in three places in order: the environment variable, a resources folder beside the
// executable, then share next to the executable's folder, so a program in /usr/bin looks under
// /usr/share. The last is returned without a check that it exists.
FolderItem Resources()
{
    const char *r = std::getenv("SALDIVO_RESOURCES");
    if (r && *r)
        return FolderItem(fs::path(r));
    fs::path beside = executableDir() / "resources";
    if (fs::is_directory(beside))
        return FolderItem(beside);
    return FolderItem(executableDir().parent_path() / "share" / "saldivo-analyser");
}
} // namespace SpecialFolder

InputFile::InputFile(const fs::path &p) : path_(p.string())
{
    // Without O_NONBLOCK, opening a named pipe that has no writer would hang here before the type
    // check below could refuse it.
    fd_ = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        throw IOException(errnoText("Cannot open", path_), errno);
    struct stat st;
    // The destructor does not run when a constructor throws, so the descriptor is closed by hand.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw IOException("Not a regular file: " + path_);
    }
    // The size as of the open; later growth does not change it.
    size_ = uint64_t(st.st_size);
    // Reads of a regular file wait for the disk as usual.
    int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
}

InputFile::~InputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// One read from the current position, which it advances. It may return fewer than n bytes before
// the end; 0 means the end when n is not zero.
size_t InputFile::Read(char *into, size_t n)
{
    while (true) {
        ssize_t r = ::read(fd_, into, n);
        if (r >= 0)
            return size_t(r);
        if (errno != EINTR)
            throw IOException(errnoText("Cannot read", path_), errno);
    }
}

// Loops until n bytes are in or the file ends, so a short count means the end was reached. pread
// leaves the position used by Read alone.
size_t InputFile::ReadAt(uint64_t offset, char *into, size_t n) const
{
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd_, into + got, n - got, off_t(offset + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            throw IOException(errnoText("Cannot read", path_), errno);
        if (r == 0)
            break;
        got += size_t(r);
    }
    return got;
}

bool SyncToDisk(const fs::path &p)
{
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    // close may overwrite errno; keeping it lets the caller see why fsync failed.
    const int e = errno;
    ::close(fd);
    errno = e;
    return ok;
}

// Shared by the owner and the thread. The mutex guards stop, turns is atomic so it can be read
// without it, and file is set before the thread starts.
struct WriteBehind::State
{
    std::filesystem::path file;
    std::mutex m;
    std::condition_variable wake;
    bool stop = false;
    std::atomic<int64_t> turns{0};
    std::thread thread;

    void run()
    {
        int fd = -1;
        std::unique_lock<std::mutex> lock(m);
        // Wakes every 100 ms for a turn and leaves as soon as stop is set. The lock is dropped
        // during the file calls so that Stop can set the flag meanwhile.
        while (!wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop; })) {
            lock.unlock();
            // The file may not exist yet, so a failed open is tried again on the next turn.
            if (fd < 0)
                fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
#ifdef __linux__
            // Only starts the writes of pages not yet on their way; the
            // kernel would otherwise hold them until the final sync.
            if (fd >= 0 && ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0)
                ++turns;
#endif
            lock.lock();
        }
        if (fd >= 0)
            ::close(fd);
    }
};

WriteBehind::WriteBehind(std::filesystem::path file) : state_(std::make_unique<State>())
{
    state_->file = std::move(file);
    // The thread keeps a raw pointer to the state, which stays valid because the destructor joins
    // before the state is freed.
    state_->thread = std::thread([s = state_.get()] { s->run(); });
}

WriteBehind::~WriteBehind()
{
    Stop();
}

// A second call finds the thread already joined and returns. Setting stop under the mutex keeps
// the wake-up from falling between the thread's check and its wait.
void WriteBehind::Stop()
{
    if (!state_->thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(state_->m);
        state_->stop = true;
    }
    state_->wake.notify_all();
    state_->thread.join();
}

int64_t WriteBehind::Turns() const
{
    return state_->turns.load();
}

// Moves the position Read uses; ReadAt does not depend on it.
void InputFile::Rewind()
{
    if (::lseek(fd_, 0, SEEK_SET) != 0)
        throw IOException(errnoText("Cannot read", path_), errno);
}

namespace {
// Read may return less than asked, so it is repeated until n bytes are in or the file ends, and
// the text is cut to what arrived.
std::string readUpTo(InputFile &in, size_t n)
{
    std::string out;
    out.resize(n);
    size_t got = 0;
    while (got < n) {
        size_t r = in.Read(out.data() + got, n - got);
        if (r == 0)
            break;
        got += r;
    }
    out.resize(got);
    return out;
}
} // namespace

std::string ReadFileHead(const fs::path &p, size_t n)
{
    InputFile in(p);
    return readUpTo(in, n);
}

// Reads up to the size taken at the open: bytes added later are left out, and a file that shrank
// gives a shorter text.
std::string ReadFileBytes(const fs::path &p)
{
    InputFile in(p);
    return readUpTo(in, size_t(in.Size()));
}

// Commit comes last, so a write that throws leaves without reaching it.
void WriteFileBytes(const fs::path &p, std::string_view bytes)
{
    AtomicFile f(p);
    f.Stream().Write(bytes);
    f.Commit();
}

BinaryOutputStream::BinaryOutputStream(const fs::path &p, bool append) : path_(p.string())
{
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    fd_ = ::open(p.c_str(), flags, 0666); // a new file's mode follows the umask
    if (fd_ < 0)
        throw IOException(errnoText("Cannot create", path_), errno);
    buf_.reserve(1 << 16);
}

// Takes over the descriptor and closes it in the end; the name serves error messages.
BinaryOutputStream::BinaryOutputStream(int fd, std::string name) : fd_(fd), path_(std::move(name))
{
    buf_.reserve(1 << 16);
}

// Drops bytes still in the buffer, with no flush and no error. Call Close first to keep them and
// to learn of failures.
BinaryOutputStream::~BinaryOutputStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// write may accept part of the data, so it goes on from the offset reached.
void BinaryOutputStream::writeAll(std::string_view bytes)
{
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t w = ::write(fd_, bytes.data() + off, bytes.size() - off);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            throw IOException(errnoText("Cannot write", path_), errno);
        }
        off += size_t(w);
    }
}

void BinaryOutputStream::flushBuffer()
{
    try {
        writeAll(buf_);
    } catch (...) {
        // Part of the buffer may already be in the file; keeping it would write that part twice on
        // a later flush.
        buf_.clear();
        throw;
    }
    buf_.clear();
}

void BinaryOutputStream::Write(std::string_view bytes)
{
    if (fd_ < 0)
        throw IOException("Write to a closed file " + path_);
    // Counts bytes as accepted, before they are known to reach the file.
    written_ += bytes.size();
    // With 60000 bytes buffered, 10000 more pass 65536, so the buffer goes out first and the new
    // bytes start an empty one. Flushing before a large piece keeps the order of the output.
    if (buf_.size() + bytes.size() > (1 << 16)) {
        flushBuffer();
        // A large piece goes out as it is, without a copy.
        if (bytes.size() > (1 << 16)) {
            writeAll(bytes);
            return;
        }
    }
    buf_.append(bytes);
}

void BinaryOutputStream::WriteLine(std::string_view text, std::string_view eol)
{
    Write(text);
    Write(eol);
}

// Hands the buffer to the kernel without waiting for the disk; does nothing once closed.
void BinaryOutputStream::Flush()
{
    if (fd_ >= 0)
        flushBuffer();
}

void BinaryOutputStream::Close()
{
    if (fd_ < 0)
        return;
    try {
        flushBuffer();
    } catch (...) {
        ::close(fd_);
        fd_ = -1;
        throw;
    }
    int fd = fd_;
    // Cleared before the close, so the destructor does not close the same number again if this one
    // fails.
    fd_ = -1;
    if (::close(fd) != 0)
        throw IOException(errnoText("Cannot close", path_), errno);
}

TextInputStream::TextInputStream(const fs::path &p) : file_(p) {}

TextInputStream::~TextInputStream() = default;

// Drops the consumed front and appends up to 64 KiB, keeping an unfinished line. Positions in buf_
// shift, so callers must start again from pos_.
bool TextInputStream::fill()
{
    if (eof_)
        return false;
    if (pos_ > 0) {
        buf_.erase(0, pos_);
        pos_ = 0;
    }
    size_t old = buf_.size();
    buf_.resize(old + (1 << 16));
    size_t r;
    try {
        r = file_.Read(buf_.data() + old, 1 << 16);
    } catch (...) {
        // Takes back the room added for the read, or its zero bytes would pass for text.
        buf_.resize(old);
        throw;
    }
    buf_.resize(old + r);
    if (r == 0)
        eof_ = true;
    return r > 0;
}

// Ends lines at LF, CR or CRLF and leaves the end out of line, while consumed_ includes it:
// "a\r\nb" gives "a" with 3 bytes consumed, then "b" with 1.
bool TextInputStream::ReadLine(std::string &line)
{
    while (true) {
        for (size_t i = pos_; i < buf_.size(); ++i) {
            char c = buf_[i];
            if (c == '\n' || c == '\r') {
                if (c == '\r' && i + 1 >= buf_.size() && !eof_) {
                    // A CR at the end of the buffer may be followed by LF.
                    break;
                }
                line.assign(buf_, pos_, i - pos_);
                size_t next = i + 1;
                if (c == '\r' && next < buf_.size() && buf_[next] == '\n')
                    ++next;
                consumed_ += next - pos_;
                pos_ = next;
                return true;
            }
        }
        if (!fill()) {
            // The last line may lack a line end. A text that does end in one gives no extra empty
            // line.
            if (pos_ < buf_.size()) {
                line.assign(buf_, pos_, std::string::npos);
                consumed_ += buf_.size() - pos_;
                pos_ = buf_.size();
                return true;
            }
            return false;
        }
    }
}

// May read a block to find out, as an empty buffer alone does not mean the end.
bool TextInputStream::EndOfFile()
{
    if (pos_ < buf_.size())
        return false;
    return !fill();
}

FileLock::~FileLock()
{
    Unlock();
}

namespace {
// Device and inode together identify a file whatever its path; a negative descriptor matches
// nothing.
bool sameFile(int fd, const fs::path &p)
{
    struct stat held, named;
    return fd >= 0 && ::fstat(fd, &held) == 0 && ::stat(p.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Takes the lock on fd without waiting; closes fd when it is not taken.
FileLock::Result takeLock(int fd)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        // Taken before close can change errno.
        const bool elsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return elsewhere ? FileLock::Result::HeldElsewhere : FileLock::Result::Failed;
    }
    return FileLock::Result::Locked;
}
} // namespace

// Gives up the lock held so far, even if the new one fails. The lock belongs to this open of the
// file, so a second FileLock in the same process is refused too. The file stays behind after
// Unlock.
FileLock::Result FileLock::Lock(const fs::path &file)
{
    Unlock();
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Result::Failed;
    const Result r = takeLock(fd);
    if (r != Result::Locked)
        return r;
    // A lock file deleted or replaced between the open and the lock holds
    // nobody off.
    if (!sameFile(fd, file)) {
        ::close(fd);
        return Result::Failed;
    }
    fd_ = fd;
    return Result::Locked;
}

// Locks the folder's own descriptor, so no lock file is created in it.
FileLock::Result FileLock::LockFolder(const fs::path &folder)
{
    Unlock();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Result::Failed;
    const Result r = takeLock(fd);
    if (r != Result::Locked)
        return r;
    if (!sameFile(fd, folder)) {
        ::close(fd);
        return Result::Failed;
    }
    fd_ = fd;
    return Result::Locked;
}

bool FileLock::HeldOn(const fs::path &p) const
{
    return sameFile(fd_, p);
}

// Harmless when nothing is held. The explicit LOCK_UN releases the lock even if a forked child
// still has a copy of the descriptor.
void FileLock::Unlock()
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace platform
