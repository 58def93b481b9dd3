#pragma once
// The confined write: where every writer of the program puts its bytes before
// they replace the target. A private folder beside the target holds the new
// file; only a complete file is renamed over the target, and nothing another
// user of a shared target folder put there is ever written to or read from.
#include "platform/files.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// The files of one write, in a private folder beside the target: made by
// mkdtemp ("<name>.tmp-XXXXXX", mode 0700) and, once opened, checked on its
// descriptor to be a folder of this user's with no group or other bits (else
// the write fails), so no other user of a shared target folder can put a file
// or a link inside; reached through its descriptor, so that a rename of its
// entry does not send a write elsewhere either. While it lives it holds a lock
// on the folder, which tells a later write that it is not a leftover. Commit
// renames one file of it over the target (a link at the target is replaced,
// never followed); the folder and all in it go with Remove or when the object
// ends. Before it makes its folder it removes what killed writes left in the
// target folder (RemoveTempLeftovers).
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
    // Creates name inside with O_EXCL, empty; returns the descriptor, open for
    // writing, which the caller closes. Its mode is that of the file it will
    // replace when that is a regular file of this user's (seen with lstat,
    // never through a link), without setuid, setgid and sticky bits; else the
    // mode a new file gets (0666 less the umask, or the folder's default ACL).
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
// one and holds it open, before anything is written in it (an empty function
// for none).
void SetTempFolderHook(std::function<void(const std::filesystem::path &)> hook);
// For tests: called with the path right after mkdtemp made the folder, before
// it is opened.
void SetTempFolderMadeHook(std::function<void(const std::filesystem::path &)> hook);

// Writes a file in a PrivateTempFolder beside the target and renames it over
// the target only on Commit(); otherwise the temporary file is removed and the
// old target stays as it was. A replaced file of this user's keeps its mode, a
// new one follows the umask.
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

// Whether name is one the program gives a temporary file or folder beside a
// target ("<target>.tmp-" and six letters or digits).
bool IsTempName(std::string_view name);
// Removes what a killed write left at p: a regular file, or a leftover folder
// as RemoveTempLeftovers takes one; anything else stays. True when nothing is
// left at p.
bool RemoveTempLeftover(const std::filesystem::path &p);
// Removes the private folders that killed writes left in folder: those with a
// temporary name that are folders of this user's, hold only regular files, and
// are locked by no living PrivateTempFolder. Files with such a name, other
// users' folders and every other name stay. Does nothing while a write of this
// program is making its folder there. Returns how many went.
int RemoveTempLeftovers(const std::filesystem::path &folder);

} // namespace platform
