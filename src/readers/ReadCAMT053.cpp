// The camt.053, camt.052 and camt.054 reader: the file is fed to the event
// reader in blocks, inside one transaction; a file that is not well-formed,
// or ends before its document does, keeps none of its rows.
#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/errors.h"
#include "platform/files.h"
#include "readers/Camt053reader.h"
#include "readers/CamtFrameOutput.h"
#include "readers/ReaderFrame.h"
#include "readers/ReaderMessages.h"
#include "readers/Readers.h"
#include "statements/CAMTMT940.h"

namespace {

constexpr size_t kBlock = 5'000'000;
constexpr size_t kCheckBlock = 1 << 20;

const char *const kCharacterError =
    "Er is een fout opgetreden doordat een niet toegestaan teken is gebruikt in het CAMT "
    "bestand. Probeer de optie om speciale tekens te verwijderen bij import! De import is "
    "afgebroken.";
const char *const kOtherError = "Er is een onbekende fout opgetreden. De import is afgebroken.";

// expat's code for a character that is not allowed where it stands.
constexpr int kInvalidToken = 4;

// The encoding to read a document in: its declaration when it has one,
// otherwise UTF-8 when the bytes are valid UTF-8, else windows-1252.
std::string DocumentEncoding(const std::filesystem::path &file)
{
    if (!platform::XmlEventReader::DeclaredEncoding(platform::ReadFileHead(file, 4096)).empty())
        return {};
    platform::InputFile in(file);
    readers::Utf8Check check;
    // No larger than the file: small inputs are common and should cost little.
    std::string block(std::min<size_t>(kCheckBlock, size_t(in.Size()) + 1), '\0');
    while (size_t got = in.Read(block.data(), block.size())) {
        if (!check.Feed(std::string_view(block.data(), got)))
            return "windows-1252";
    }
    return check.Complete() ? "UTF-8" : "windows-1252";
}

// Where the parse stopped, in Dutch, and after it the parser's own phrase.
std::string Where(const std::string &fileName, const Camt053reader &reader)
{
    using namespace ReaderMessages;
    std::string where = std::string(kCamtWhere) + " \"" + fileName + "\"";
    if (reader.ErrorLine() > 0)
        where += ", " + std::string(kCamtLine) + " " + std::to_string(reader.ErrorLine()) + ", " +
                 kCamtColumn + " " + std::to_string(reader.ErrorColumn());
    where += ". " + std::string(kNothingStored);
    if (!reader.ErrorMessage().empty())
        where += "\n" + std::string(kParserSays) + " " + reader.ErrorMessage();
    return where;
}

} // namespace

void readers::ReadCAMT053Serial(const platform::FolderItem &file,
                                const platform::FolderItem &database)
{
    readers::ReaderFrame frame(file, database);
    try {
        if (!frame.Open())
            return;
        frame.SetTotal(0);
        CAMTMT940::iXMLfase = 0;
        std::optional<platform::InputFile> opened;
        std::string encoding;
        try {
            encoding = DocumentEncoding(frame.FilePath());
            opened.emplace(frame.FilePath());
        } catch (const platform::IOException &) {
            throw platform::IOException("het bestand kan niet worden geopend.");
        }
        platform::InputFile &in = *opened;
        std::string failure;
        bool cancelled = false;
        {
            readers::CamtFrameOutput output(frame);
            Camt053reader reader(output, encoding);
            const size_t block = std::min<size_t>(kBlock, size_t(in.Size()) + 1);
            CAMTMT940::iBANKbytesTotal = int64_t(in.Size());
            bool ok = true;
            while (ok) {
                // Read straight into the parser's buffer: no copy of the file.
                char *buffer = reader.Buffer(block);
                if (!buffer) {
                    ok = false;
                    break;
                }
                size_t got = 0;
                try {
                    got = in.Read(buffer, block);
                } catch (const platform::IOException &) {
                    throw platform::IOException("het bestand kan niet worden gelezen.");
                }
                if (got == 0)
                    break;
                ok = reader.ParseBuffer(got, false);
                frame.Checkpoint();
            }
            // The document must be complete: a file cut off inside an entry
            // is a broken file, not a shorter statement.
            if (ok)
                ok = reader.Parse({}, true);
            cancelled = reader.Cancelled();
            if (!ok && !cancelled && !reader.ValueFailure().empty())
                failure = FileFailureText(frame.FileName(), reader.ValueFailure());
            else if (!ok && !cancelled)
                failure = std::string(reader.ErrorCode() == kInvalidToken ? kCharacterError
                                                                          : kOtherError) +
                          "\n" + Where(frame.FileName(), reader);
            else if (reader.CutTexts() > 0)
                readers::AppendReaderError(readers::LongTextsText(
                    frame.FileName(), reader.CutTexts(), uint64_t(reader.FirstCutLine())));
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
