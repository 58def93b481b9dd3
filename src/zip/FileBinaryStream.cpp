/*
 * Reads and writes a file through two buffers, one for pending writes and one for cached reads,
 * using pread and pwrite so that the descriptor's own offset plays no part. The buffers must not
 * disagree: writing drops the read cache, and reading or resizing first flushes the pending bytes.
 * Because writes are delayed, a disk error may surface in a later call, at the latest in Close,
 * which is the place to learn whether the data arrived.
 */
#include "zip/FileBinaryStream.h"

#include "platform/errors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zip {

namespace {
constexpr size_t kBufferSize = 65536;
// Kept per thread, so opens running in parallel don't overwrite each other's reason for failing.
thread_local int gLastOpenErrno = 0;
} // namespace

FileBinaryStream::FileBinaryStream(int fd, bool writeable, std::string path)
    : fd_(fd), writeable_(writeable), path_(std::move(path))
{}

std::unique_ptr<FileBinaryStream> FileBinaryStream::Open(const std::filesystem::path &p,
                                                         bool writeable)
{
    int fd = ::open(p.c_str(), (writeable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        gLastOpenErrno = errno;
        return nullptr;
    }
    struct stat st;
    // Opening a directory for reading succeeds on POSIX systems, so it is turned away here with
    // the error that opening it for writing would give.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        gLastOpenErrno = EISDIR;
        return nullptr;
    }
    gLastOpenErrno = 0;
    return std::unique_ptr<FileBinaryStream>(new FileBinaryStream(fd, writeable, p.string()));
}

std::unique_ptr<FileBinaryStream> FileBinaryStream::Create(const std::filesystem::path &p)
{
    // O_EXCL makes the existence check and the creation one atomic step; an existing file is left
    // untouched.
    int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        gLastOpenErrno = errno;
        return nullptr;
    }
    gLastOpenErrno = 0;
    return std::unique_ptr<FileBinaryStream>(new FileBinaryStream(fd, true, p.string()));
}

int FileBinaryStream::LastOpenErrno()
{
    return gLastOpenErrno;
}

FileBinaryStream::~FileBinaryStream()
{
    if (fd_ >= 0) {
        // An exception leaving a destructor would end the program, so a failed last flush is
        // swallowed here.
        try {
            flushWrites();
        } catch (...) {
        }
        ::close(fd_);
    }
}

// Takes the reason from errno, so callers must invoke it before anything else can change errno, or
// set errno themselves first.
void FileBinaryStream::fail(const char *what) const
{
    throw platform::IOException(
        std::string(what) + " failed for " + path_ + ": " + std::strerror(errno), errno);
}

// Loops because pwrite may accept only part of the bytes; done counts what has been written so
// far.
void FileBinaryStream::flushWrites()
{
    size_t done = 0;
    while (done < wbuf_.size()) {
        ssize_t n = ::pwrite(fd_, wbuf_.data() + done, wbuf_.size() - done,
                             static_cast<off_t>(wstart_ + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A zero return sets no errno, so one is supplied for the message.
            if (n == 0)
                errno = EIO;
            // The pending bytes are given up before raising; otherwise the destructor or the next
            // call would try the same failing write again.
            wbuf_.clear();
            fail("write");
        }
        done += static_cast<size_t>(n);
    }
    wbuf_.clear();
}

// Repeats until n bytes are read or the file ends, so a count below n means end of file.
size_t FileBinaryStream::readAt(uint64_t offset, uint8_t *dest, size_t n)
{
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(fd_, dest + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            fail("read");
        if (r == 0)
            break;
        done += static_cast<size_t>(r);
    }
    return done;
}

void FileBinaryStream::writeAt(uint64_t offset, const uint8_t *src, size_t n)
{
    if (!writeable_) {
        errno = EBADF;
        fail("write");
    }
    rbuf_.clear();
    // Only writes that join on are gathered: with 50 bytes pending from offset 100, a write at 150
    // is appended, while one at 120 flushes first and starts a new run.
    if (!wbuf_.empty() && wstart_ + wbuf_.size() != offset)
        flushWrites();
    if (wbuf_.empty())
        wstart_ = offset;
    wbuf_.append(reinterpret_cast<const char *>(src), n);
    if (wbuf_.size() >= kBufferSize)
        flushWrites();
}

std::string FileBinaryStream::Read(int64_t count)
{
    checkOpen();
    if (count <= 0)
        return {};
    // pread would not see bytes still waiting in wbuf_.
    flushWrites();
    std::string out;
    uint64_t want = static_cast<uint64_t>(count);
    while (out.size() < want) {
        uint64_t need = want - out.size();
        if (pos_ >= rstart_ && pos_ < rstart_ + rbuf_.size()) {
            size_t off = static_cast<size_t>(pos_ - rstart_);
            size_t k = static_cast<size_t>(std::min<uint64_t>(need, rbuf_.size() - off));
            out.append(rbuf_, off, k);
            pos_ += k;
            continue;
        }
        // Large requests go straight into the result and skip the cache. readAt has already tried
        // until the end, so the loop can stop here whatever the count.
        if (need >= kBufferSize) {
            size_t before = out.size();
            out.resize(before + need);
            size_t got = readAt(pos_, reinterpret_cast<uint8_t *>(out.data() + before), need);
            out.resize(before + got);
            pos_ += got;
            break;
        }
        // Refills the cache from the current position; the next round then serves the request from
        // it. An empty refill means end of file.
        rbuf_.resize(kBufferSize);
        size_t got = readAt(pos_, reinterpret_cast<uint8_t *>(rbuf_.data()), kBufferSize);
        rbuf_.resize(got);
        rstart_ = pos_;
        if (got == 0)
            break;
    }
    return out;
}

void FileBinaryStream::Write(std::string_view data)
{
    checkOpen();
    if (data.empty())
        return;
    writeAt(pos_, reinterpret_cast<const uint8_t *>(data.data()), data.size());
    pos_ += data.size();
}

void FileBinaryStream::SetPosition(uint64_t pos)
{
    checkOpen();
    pos_ = pos;
}

uint64_t FileBinaryStream::Length()
{
    checkOpen();
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        fail("stat");
    // The file on disk may be shorter than what has been written to the stream, so pending bytes
    // count as well.
    uint64_t len = static_cast<uint64_t>(st.st_size);
    if (!wbuf_.empty())
        len = std::max<uint64_t>(len, wstart_ + wbuf_.size());
    return len;
}

void FileBinaryStream::SetLength(uint64_t length)
{
    checkOpen();
    // Bytes flushed after the cut could make the file longer again, so they go out first.
    flushWrites();
    rbuf_.clear();
    // Tested before the write permission, so asking a read-only stream for its present length
    // succeeds.
    if (Length() == length)
        return;
    if (!writeable_) {
        errno = EBADF;
        fail("truncate");
    }
    if (::ftruncate(fd_, static_cast<off_t>(length)) != 0)
        fail("truncate");
}

bool FileBinaryStream::EndOfFile()
{
    return pos_ >= Length();
}

void FileBinaryStream::Flush()
{
    checkOpen();
    flushWrites();
}

void FileBinaryStream::Close()
{
    if (fd_ < 0)
        return;
    int fd = fd_;
    try {
        flushWrites();
    } catch (...) {
        ::close(fd);
        // The descriptor is given up even when the flush fails, so that the destructor doesn't
        // close the same number twice, by then perhaps another file's.
        fd_ = -1;
        closed_ = true;
        throw;
    }
    fd_ = -1;
    closed_ = true;
    if (::close(fd) != 0)
        fail("close");
}

} // namespace zip
