#pragma once
// Files and folders by path, byte and text streams that report every failure,
// the special folders, and atomic replacement of output files.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A reference to a file or folder by its path; it may not exist yet.
class FolderItem
{
  public:
    FolderItem() = default;
    explicit FolderItem(std::filesystem::path p) : path_(std::move(p)) {}

    const std::filesystem::path &Path() const { return path_; }
    std::string NativePath() const { return path_.string(); }
    bool IsNil() const { return path_.empty(); }

    bool Exists() const;
    bool IsFolder() const;
    std::string Name() const;
    FolderItem Parent() const;
    FolderItem Child(std::string_view name) const;
    int64_t Length() const; // 0 when missing
    std::optional<std::time_t> ModificationDate() const;

    // Creates the folder (and missing parents); true when it exists afterwards.
    bool CreateFolder() const;
    // Removes a file or an empty folder; true when nothing is left at the path.
    bool Delete() const;
    // Copies this file to target atomically (temporary file, then rename).
    bool CopyFileTo(const FolderItem &target, std::string *error = nullptr) const;
    std::vector<FolderItem> Children() const; // in name order

    bool operator==(const FolderItem &o) const { return path_ == o.path_; }

  private:
    std::filesystem::path path_;
};

namespace SpecialFolder {
FolderItem ApplicationData(); // $XDG_DATA_HOME or ~/.local/share
FolderItem Documents();       // ~/Documents when present, else home
FolderItem Desktop();
FolderItem Temporary();
FolderItem Resources(); // $SALDIVO_RESOURCES, else "resources" beside the program
FolderItem Home();
} // namespace SpecialFolder

// A file opened for reading that is surely a regular file: the open does not
// wait (a FIFO without a writer would block it for ever) and anything but a
// regular file - FIFO, device, socket, folder - is refused with IOException.
class InputFile
{
  public:
    explicit InputFile(const std::filesystem::path &p);
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    // Reads up to n bytes; 0 at the end; throws IOException on a failed read.
    size_t Read(char *into, size_t n);
    // Reads n bytes at offset, fewer only at the end of the file, leaving
    // the place of Read as it was; threads may call it at once. Throws
    // IOException.
    size_t ReadAt(uint64_t offset, char *into, size_t n) const;
    // Reads again from the start (of the same file, whatever became of its name).
    void Rewind();
    // Size when opened.
    uint64_t Size() const { return size_; }

  private:
    int fd_ = -1;
    uint64_t size_ = 0;
    std::string path_;
};

// Waits until what was written to a file, or to a folder's entries, is on
// the disk; false (errno set) when it cannot.
bool SyncToDisk(const std::filesystem::path &p);

// While it lives, a thread of its own starts the disk writes of what was
// written to a file, a few times a second, so that the SyncToDisk at its end
// waits for little. It waits for nothing and promises nothing itself; a file
// that does not exist yet is looked for again at the next turn.
class WriteBehind
{
  public:
    explicit WriteBehind(std::filesystem::path file);
    ~WriteBehind();
    WriteBehind(const WriteBehind &) = delete;
    WriteBehind &operator=(const WriteBehind &) = delete;
    // Ends the thread; later calls do nothing.
    void Stop();
    // How many turns started writes (for tests).
    int64_t Turns() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Whole-file helpers; they throw IOException on failure (and on anything that
// is not a regular file).
std::string ReadFileBytes(const std::filesystem::path &p);
// Reads at most n bytes from the start of a file.
std::string ReadFileHead(const std::filesystem::path &p, size_t n);
void WriteFileBytes(const std::filesystem::path &p, std::string_view bytes); // atomic

// A buffered output file whose every failed write, flush or close throws.
class BinaryOutputStream
{
  public:
    explicit BinaryOutputStream(const std::filesystem::path &p, bool append = false);
    // Writes through fd, which it then owns; name is for messages.
    BinaryOutputStream(int fd, std::string name);
    ~BinaryOutputStream(); // closes without throwing; call Close() to see errors
    BinaryOutputStream(const BinaryOutputStream &) = delete;
    BinaryOutputStream &operator=(const BinaryOutputStream &) = delete;

    void Write(std::string_view bytes);
    void WriteLine(std::string_view text, std::string_view eol = "\n");
    void Flush();
    void Close();
    uint64_t Position() const { return written_; }

  private:
    void flushBuffer();
    int fd_ = -1;
    std::string buf_;
    uint64_t written_ = 0;
    std::string path_;
};

// Line-by-line reader over a file; lines end at LF, CR LF or CR, without the end.
class TextInputStream
{
  public:
    explicit TextInputStream(const std::filesystem::path &p);
    ~TextInputStream();
    TextInputStream(const TextInputStream &) = delete;
    TextInputStream &operator=(const TextInputStream &) = delete;

    bool ReadLine(std::string &line); // false at the end
    bool EndOfFile();
    uint64_t BytesRead() const { return consumed_; }

  private:
    bool fill();
    InputFile file_;
    std::string buf_;
    size_t pos_ = 0;
    bool eof_ = false;
    uint64_t consumed_ = 0;
};

// The files of one write, in a private folder beside the target: made by
// mkdtemp ("<name>.tmp-XXXXXX", mode 0700), so no other user of a shared
// target folder can put a file or a link inside, and reached through its
// descriptor, so that a rename of its entry does not send a write elsewhere
// either. Commit renames one file of it over the target (a link at the target
// is replaced, never followed); the folder and all in it go with Remove or
// when the object ends.
class PrivateTempFolder
{
  public:
    explicit PrivateTempFolder(const std::filesystem::path &target);
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder &) = delete;
    PrivateTempFolder &operator=(const PrivateTempFolder &) = delete;

    // The folder and a name in it as a library that opens by name takes them:
    // through /proc/self/fd where there is one, else by the folder's path.
    std::filesystem::path Path() const;
    std::filesystem::path PathOf(std::string_view name) const;
    // Creates name inside with O_EXCL, empty, with the mode the target has
    // when it is a file (else 0666 less the umask); returns the descriptor,
    // open for writing, which the caller closes.
    int Create(std::string_view name);
    // Syncs name and renames it over the target; throws IOException.
    void Commit(std::string_view name);
    // Removes all inside and the folder itself; safe to call again.
    void Remove();

  private:
    std::filesystem::path target_;
    std::filesystem::path made_;
    int fd_ = -1;
    uint64_t dev_ = 0, ino_ = 0;
};

// For tests: called with the folder's path each time a PrivateTempFolder made
// one, before anything is written in it (an empty function for none).
void SetTempFolderHook(std::function<void(const std::filesystem::path &)> hook);

// Writes a file in a PrivateTempFolder beside the target and renames it over
// the target only on Commit(); otherwise the temporary file is removed and the
// old target stays as it was. A replaced file keeps its mode, a new one
// follows the umask.
class AtomicFile
{
  public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // The temporary file for a library that opens it by name.
    const std::filesystem::path &TempPath() const { return temp_; }
    const std::filesystem::path &Target() const { return target_; }
    // Writes through the descriptor that created the temporary file.
    BinaryOutputStream &Stream();
    // Closes the stream if open, syncs and renames; throws IOException on failure.
    void Commit();
    void Discard();

  private:
    std::filesystem::path target_;
    std::string name_;
    std::unique_ptr<PrivateTempFolder> folder_;
    std::filesystem::path temp_;
    int fd_ = -1;
    std::unique_ptr<BinaryOutputStream> stream_;
    bool done_ = false;
};

// An exclusive advisory lock (flock) on a lock file, held until the object
// ends or the process does. The descriptor is not inherited by programs this
// one starts, so no child keeps the lock after the program has gone.
class FileLock
{
  public:
    enum class Result { Locked, HeldElsewhere, Failed };
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Creates the lock file when missing and takes the lock without waiting.
    Result Lock(const std::filesystem::path &file);
    void Unlock();
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// Whether name is one the program gives a temporary file or folder beside a
// target ("<target>.tmp-" and six letters or digits).
bool IsTempName(std::string_view name);
// Removes what a killed write left at p: a regular file, or a folder of this
// user's with the files in it; a link or anything else stays. True when
// nothing is left at p.
bool RemoveTempLeftover(const std::filesystem::path &p);

} // namespace platform
