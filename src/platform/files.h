#pragma once
// Files and folders by path, byte and text streams that report every failure,
// the special folders and locks; the confined write of output files is
// PrivateTempFolder.h.
#include <cstdint>
#include <ctime>
#include <filesystem>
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
    void writeAll(std::string_view bytes);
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

// An exclusive advisory lock (flock) on a lock file or on a folder itself,
// held until the object ends or the process does. The descriptor is not
// inherited by programs this one starts, so no child keeps the lock after the
// program has gone.
class FileLock
{
  public:
    enum class Result { Locked, HeldElsewhere, Failed };
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Creates the lock file when missing and takes the lock without waiting;
    // Failed when the name no longer leads to the locked file.
    Result Lock(const std::filesystem::path &file);
    // Takes the lock on the folder without waiting. Unlike a lock file, a
    // folder with files in it cannot be deleted by hand and made anew while
    // the lock is held.
    Result LockFolder(const std::filesystem::path &folder);
    void Unlock();
    bool Held() const { return fd_ >= 0; }
    // Whether p leads to the file or folder this lock is held on.
    bool HeldOn(const std::filesystem::path &p) const;

  private:
    int fd_ = -1;
};

} // namespace platform
