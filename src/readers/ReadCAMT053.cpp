// The camt.053, camt.052 and camt.054 reader: the file is fed to the event
// reader in blocks, inside one transaction; a file that is not well-formed,
// or ends before its document does, keeps none of its rows.
#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text.h"
#include "readers/Camt053reader.h"
#include "readers/CamtFrameOutput.h"
#include "readers/ReaderFrame.h"
#include "readers/ReaderMessages.h"
#include "readers/Readers.h"
#include "statements/CAMTMT940.h"

namespace {

constexpr size_t kBlock = 5'000'000;
constexpr size_t kCheckBlock = 1 << 20;

// expat's codes: of a document that ends before it is complete, of a
// character that is not allowed where it stands, of an end tag that is not
// its start tag's, of an entity that is not declared, and of memory and
// encodings, which say nothing of the document's form.
constexpr int kCodeNoParser = -1, kCodeNoMemory = 1, kCodeNoElements = 3, kCodeInvalidToken = 4,
              kCodeUnclosedToken = 5, kCodePartialChar = 6, kCodeTagMismatch = 7,
              kCodeUndefinedEntity = 11, kCodeUnknownEncoding = 18, kCodeIncorrectEncoding = 19,
              kCodeUnclosedCdata = 20;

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

// Why the parse stopped, in the interface language: what the parser met and
// where, that nothing of the file was kept, and on a last line the phrase of
// the parser (or of the database) as it gave it.
std::string FailureText(const std::string &fileName, const Camt053reader &reader)
{
    using namespace ReaderMessages;
    const std::string line = std::to_string(std::max<int64_t>(1, reader.ErrorLine()));
    const std::string column = std::to_string(std::max<int64_t>(1, reader.ErrorColumn()));
    std::string why;
    switch (reader.ErrorCode()) {
    case kCodeNoElements:
    case kCodeUnclosedToken:
    case kCodePartialChar:
    case kCodeUnclosedCdata:
        why = Text(kCutOff, line);
        break;
    case kCodeInvalidToken:
        why = Text(kCharacterNotAllowed, line, column);
        break;
    case kCodeTagMismatch:
        why = Text(kTagMismatch, line, column);
        break;
    case kCodeUndefinedEntity:
        why = Text(kUnknownEntity, line, column);
        break;
    case 0:
        why = reader.EntityDeclarationRefused() ? Text(kEntityDeclared, line) : Text(kNotWritten);
        break;
    case kCodeNoParser:
    case kCodeNoMemory:
    case kCodeUnknownEncoding:
    case kCodeIncorrectEncoding:
        why = Text(kUnreadable, line, column);
        break;
    default:
        why = Text(kNotWellFormed, line, column);
        break;
    }
    std::string text =
        Text(kNotRead, platform::ShownText(fileName, 120), why) + "\n" + Text(kNothingKept);
    if (!reader.ErrorMessage().empty())
        text += "\n" + Text(kTechnical) + " " + reader.ErrorMessage();
    return text;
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
            frame.SetBytesTotal(int64_t(in.Size()));
            int64_t fed = 0;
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
                fed += int64_t(got);
                frame.SetBytesRead(fed);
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
                failure = FailureText(frame.FileName(), reader);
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
