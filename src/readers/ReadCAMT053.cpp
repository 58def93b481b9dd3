// The camt.053, camt.052 and camt.054 reader: the file is fed to the event
// reader in blocks, inside one transaction; a file that is not well-formed,
// or ends before its document does, keeps none of its rows.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/errors.h"
#include "platform/files.h"
#include "readers/Camt053reader.h"
#include "readers/ReaderFrame.h"
#include "readers/Readers.h"
#include "statements/CAMTMT940.h"

namespace {

constexpr size_t kBlock = 5'000'000;
constexpr size_t kCheckBlock = 1 << 20;

const char *const kCharacterError =
    "Er is een fout opgetreden doordat een niet toegestaan teken is gebruikt in het CAMT "
    "bestand. Probeer de optie om speciale tekens te verwijderen bij import! De import is "
    "afgebroken.";
const char *const kOtherError = "Er is een onbekende fout omgetreden. De import is afgebroken.";

// expat's code for a character that is not allowed where it stands.
constexpr int kInvalidToken = 4;

// Checks UTF-8 across block boundaries.
class Utf8Check
{
  public:
    bool Feed(std::string_view bytes)
    {
        for (unsigned char b : bytes) {
            if (need_ == 0) {
                if (b < 0x80)
                    continue;
                if (b >= 0xC2 && b <= 0xDF)
                    need_ = 1, lo_ = 0x80, hi_ = 0xBF;
                else if (b >= 0xE0 && b <= 0xEF)
                    need_ = 2, lo_ = b == 0xE0 ? 0xA0 : 0x80, hi_ = b == 0xED ? 0x9F : 0xBF;
                else if (b >= 0xF0 && b <= 0xF4)
                    need_ = 3, lo_ = b == 0xF0 ? 0x90 : 0x80, hi_ = b == 0xF4 ? 0x8F : 0xBF;
                else
                    return false;
            } else {
                if (b < lo_ || b > hi_)
                    return false;
                lo_ = 0x80, hi_ = 0xBF;
                --need_;
            }
        }
        return true;
    }
    bool Complete() const { return need_ == 0; }

  private:
    int need_ = 0;
    unsigned char lo_ = 0x80, hi_ = 0xBF;
};

// The encoding to read a document in: its declaration when it has one,
// otherwise UTF-8 when the bytes are valid UTF-8, else windows-1252.
std::string DocumentEncoding(const std::filesystem::path &file)
{
    if (!platform::XmlEventReader::DeclaredEncoding(platform::ReadFileHead(file, 4096)).empty())
        return {};
    std::ifstream in(file, std::ios::binary);
    Utf8Check check;
    // No larger than the file: small inputs are common and should cost little.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    std::string block(ec ? kCheckBlock : std::min<size_t>(kCheckBlock, size_t(size) + 1), '\0');
    while (in) {
        in.read(block.data(), std::streamsize(block.size()));
        if (!check.Feed(std::string_view(block.data(), size_t(in.gcount()))))
            return "windows-1252";
    }
    return check.Complete() ? "UTF-8" : "windows-1252";
}

std::string Where(const std::string &fileName, const Camt053reader &reader)
{
    std::string where = "Bestand \"" + fileName + "\"";
    if (reader.ErrorLine() > 0)
        where += ", regel " + std::to_string(reader.ErrorLine()) + ", kolom " +
                 std::to_string(reader.ErrorColumn());
    return where + ": " + reader.ErrorMessage() + ". Er is niets uit dit bestand opgeslagen.";
}

} // namespace

void readers::ReadCAMT053(const platform::FolderItem &file, const platform::FolderItem &database)
{
    readers::ReaderFrame frame(file, database);
    try {
        if (!frame.Open())
            return;
        frame.SetTotal(0);
        CAMTMT940::iXMLfase = 0;
        const std::string encoding = DocumentEncoding(frame.FilePath());
        std::ifstream in(frame.FilePath(), std::ios::binary);
        if (!in)
            throw platform::IOException("het bestand kan niet worden geopend.");
        std::string failure;
        bool cancelled = false;
        {
            Camt053reader reader(frame, encoding);
            std::error_code ec;
            const auto size = std::filesystem::file_size(frame.FilePath(), ec);
            const size_t block = ec ? kBlock : std::min<size_t>(kBlock, size_t(size) + 1);
            CAMTMT940::iBANKbytesTotal = ec ? 0 : int64_t(size);
            bool ok = true;
            while (ok && in) {
                // Read straight into the parser's buffer: no copy of the file.
                char *buffer = reader.Buffer(block);
                if (!buffer) {
                    ok = false;
                    break;
                }
                in.read(buffer, std::streamsize(block));
                if (in.bad())
                    throw platform::IOException("het bestand kan niet worden gelezen.");
                ok = reader.ParseBuffer(size_t(in.gcount()), false);
                frame.Checkpoint();
            }
            // The document must be complete: a file cut off inside an entry
            // is a broken file, not a shorter statement.
            if (ok)
                ok = reader.Parse({}, true);
            cancelled = reader.Cancelled();
            if (!ok && !cancelled)
                failure = std::string(reader.ErrorCode() == kInvalidToken ? kCharacterError
                                                                          : kOtherError) +
                          "\n" + Where(frame.FileName(), reader);
        }
        if (cancelled)
            throw CAMTMT940::JobCancelled();
        if (!failure.empty()) {
            frame.FailWithText(failure);
            return;
        }
        frame.Commit();
    } catch (const CAMTMT940::JobCancelled &) {
        frame.Fail({});
        throw;
    } catch (const std::exception &e) {
        frame.Fail(e.what());
    }
}
