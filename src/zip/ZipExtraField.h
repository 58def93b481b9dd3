#pragma once
// A member's extra field: the raw blocks, with the Mac "ZPIT" block (type,
// creator, name) and a lone Info-ZIP Unix "UX" block read out of them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zip {

class ZipArchiveData;

class ZipExtraField
{
  public:
    ZipExtraField(std::shared_ptr<ZipArchiveData> d, std::string_view raw);
    virtual ~ZipExtraField() = default;

    virtual std::string AsData() const { return data; }
    virtual bool GetTypeCreatorName(std::string &type, std::string &creator,
                                    std::string &name) const;
    virtual bool GetUnixTimes(int64_t &accessTime, int64_t &modTime) const;
    virtual bool IsLocked() const { return locked; }
    virtual bool IsUnixType1Only() const { return hasUXonly; }
    virtual void Lock() { locked = true; }

    // The bytes of one Mac block.
    static std::string MacBlock(std::string_view type, std::string_view creator,
                                std::string_view encodedName);

  private:
    int64_t accTime = 0;
    std::shared_ptr<ZipArchiveData> d;
    std::string data;
    bool hasUXonly = false;
    bool locked = false;
    int64_t modTime = 0;
    int64_t zpit_rec = -1;
};

} // namespace zip
