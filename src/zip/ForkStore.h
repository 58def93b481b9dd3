#pragma once
// Resource forks and Finder information, which this system's volumes do not
// have. The fork streams reach them through the current store: by default
// one that answers as a volume without forks (no item has a fork reference);
// tests plug in a store over extended attributes or AppleDouble companions.
// Result codes follow the File Manager: 0 success, negative errors.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zip {

class ForkStore
{
  public:
    static constexpr int16_t noErr = 0;
    static constexpr int16_t ioErr = -36;
    static constexpr int16_t eofErr = -39;
    static constexpr int16_t fnfErr = -43;
    static constexpr int16_t paramErr = -50;
    static constexpr int16_t rfNumErr = -51;
    static constexpr int16_t wrPermErr = -61;

    virtual ~ForkStore() = default;

    // Whether the store can reach the forks of the item at path (the stand-in
    // for a File Manager reference).
    virtual bool HasReference(const std::string &path) = 0;
    virtual int16_t OpenFork(const std::string &path, bool forWriting, int16_t &refnum) = 0;
    virtual int16_t GetForkSize(int16_t refnum, int64_t &size) = 0;
    virtual int16_t SetForkSize(int16_t refnum, int64_t size) = 0;
    virtual int16_t ReadFork(int16_t refnum, size_t count, uint8_t *buffer, size_t &actual) = 0;
    virtual int16_t WriteFork(int16_t refnum, size_t count, const uint8_t *buffer,
                              size_t &actual) = 0;
    virtual int16_t GetForkPosition(int16_t refnum, int64_t &position) = 0;
    virtual int16_t SetForkPosition(int16_t refnum, int64_t position) = 0;
    virtual int16_t CloseFork(int16_t refnum) = 0;
    // The 32 bytes of Finder information; empty when there are none.
    virtual std::string GetFinderInfo(const std::string &path) = 0;
    virtual bool SetFinderInfo(const std::string &path, const std::string &info) = 0;

    static std::shared_ptr<ForkStore> Current();
    // nullptr restores the default store without forks.
    static void SetCurrent(std::shared_ptr<ForkStore> store);
};

// A volume without forks.
class NoForkStore : public ForkStore
{
  public:
    bool HasReference(const std::string &) override { return false; }
    int16_t OpenFork(const std::string &, bool, int16_t &) override { return fnfErr; }
    int16_t GetForkSize(int16_t, int64_t &) override { return rfNumErr; }
    int16_t SetForkSize(int16_t, int64_t) override { return rfNumErr; }
    int16_t ReadFork(int16_t, size_t, uint8_t *, size_t &actual) override;
    int16_t WriteFork(int16_t, size_t, const uint8_t *, size_t &actual) override;
    int16_t GetForkPosition(int16_t, int64_t &) override { return rfNumErr; }
    int16_t SetForkPosition(int16_t, int64_t) override { return rfNumErr; }
    int16_t CloseFork(int16_t) override { return rfNumErr; }
    std::string GetFinderInfo(const std::string &) override { return {}; }
    bool SetFinderInfo(const std::string &, const std::string &) override { return false; }
};

// A store that holds an open fork in memory and loads and saves it whole;
// subclasses say where the bytes live.
class BufferedForkStore : public ForkStore
{
  public:
    bool HasReference(const std::string &path) override;
    int16_t OpenFork(const std::string &path, bool forWriting, int16_t &refnum) override;
    int16_t GetForkSize(int16_t refnum, int64_t &size) override;
    int16_t SetForkSize(int16_t refnum, int64_t size) override;
    int16_t ReadFork(int16_t refnum, size_t count, uint8_t *buffer, size_t &actual) override;
    int16_t WriteFork(int16_t refnum, size_t count, const uint8_t *buffer, size_t &actual) override;
    int16_t GetForkPosition(int16_t refnum, int64_t &position) override;
    int16_t SetForkPosition(int16_t refnum, int64_t position) override;
    int16_t CloseFork(int16_t refnum) override;

  protected:
    // The fork's bytes (empty when it has none); false when unreachable.
    virtual bool loadFork(const std::string &path, std::string &bytes) = 0;
    virtual bool saveFork(const std::string &path, const std::string &bytes) = 0;

  private:
    struct Open
    {
        std::string path;
        std::string bytes;
        int64_t position = 0;
        bool writing = false;
        bool dirty = false;
    };
    std::mutex mutex_;
    std::map<int16_t, Open> open_;
    int16_t next_ = 1;
};

// Forks and Finder information in the user extended attributes
// "user.com.apple.ResourceFork" and "user.com.apple.FinderInfo".
class XattrForkStore : public BufferedForkStore
{
  public:
    static constexpr const char *kResourceForkAttr = "user.com.apple.ResourceFork";
    static constexpr const char *kFinderInfoAttr = "user.com.apple.FinderInfo";
    std::string GetFinderInfo(const std::string &path) override;
    bool SetFinderInfo(const std::string &path, const std::string &info) override;

  protected:
    bool loadFork(const std::string &path, std::string &bytes) override;
    bool saveFork(const std::string &path, const std::string &bytes) override;
};

// Forks and Finder information in AppleDouble "._name" files beside the item.
class AppleDoubleForkStore : public BufferedForkStore
{
  public:
    std::string GetFinderInfo(const std::string &path) override;
    bool SetFinderInfo(const std::string &path, const std::string &info) override;
    static std::string CompanionPath(const std::string &path);

  protected:
    bool loadFork(const std::string &path, std::string &bytes) override;
    bool saveFork(const std::string &path, const std::string &bytes) override;
};

} // namespace zip
