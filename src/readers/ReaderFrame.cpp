#include "readers/ReaderFrame.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include <charconv>
#include <cmath>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text.h"
#include "statements/CAMTMT940.h"

namespace readers {

// --- Value forms ---

std::string DateText(int year, int month, int day)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

std::string DecimalText(int64_t value)
{
    return std::to_string(value);
}

double NumberValue(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i;
    bool any = i > digits;
    if (i < s.size() && s[i] == '.') {
        size_t f = i + 1;
        while (f < s.size() && s[f] >= '0' && s[f] <= '9')
            ++f;
        if (f > i + 1) {
            any = true;
            i = f;
        }
    }
    if (!any)
        return 0;
    // from_chars, not strtod: a decimal-comma locale would stop it at the point.
    if (s[start] == '+')
        ++start;
    double value = 0;
    std::from_chars(s.data() + start, s.data() + i, value);
    return value;
}

// --- Text of the input ---

std::string DecodeStatementText(std::string_view bytes, std::string_view declared)
{
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    std::string enc = platform::Lowercase(platform::Trim(declared));
    if (enc == "utf-8" || enc == "utf8") {
        if (platform::IsValidUTF8(bytes))
            return std::string(bytes);
        return platform::Windows1252ToUTF8(bytes);
    }
    if (enc == "iso-8859-1" || enc == "latin-1" || enc == "latin1" || enc == "8859-1")
        return platform::Latin1ToUTF8(bytes);
    if (enc == "windows-1252" || enc == "cp1252" || enc == "1252")
        return platform::Windows1252ToUTF8(bytes);
    return platform::DecodeUTF8OrWindows1252(bytes);
}

std::string TakeStatementText(std::string &&bytes, std::string_view declared)
{
    std::string enc = platform::Lowercase(platform::Trim(declared));
    const bool utf8 = enc.empty() || enc == "utf-8" || enc == "utf8";
    std::string_view body(bytes);
    if (body.size() >= 3 && body.substr(0, 3) == "\xEF\xBB\xBF")
        body.remove_prefix(3);
    if (utf8 && platform::IsValidUTF8(body)) {
        if (body.size() != bytes.size())
            bytes.erase(0, 3);
        return std::move(bytes);
    }
    return DecodeStatementText(std::string_view(bytes), declared);
}

Lines::Lines(std::initializer_list<std::string_view> lines)
{
    for (std::string_view l : lines)
        text_ += l;
    size_t at = 0;
    for (std::string_view l : lines) {
        AddAt(at, l.size());
        at += l.size();
    }
}

void Lines::AddAt(size_t offset, size_t length)
{
    constexpr uint64_t kNarrow = 0xFFFFFFFFu;
    if (wide_.empty() && (offset > kNarrow || length > kNarrow || text_.size() > kNarrow)) {
        wide_.assign(narrow_.begin(), narrow_.end());
        narrow_ = {};
    }
    if (wide_.empty()) {
        narrow_.push_back(uint32_t(offset));
        narrow_.push_back(uint32_t(length));
    } else {
        wide_.push_back(offset);
        wide_.push_back(length);
    }
}

void Lines::Reserve(size_t count)
{
    if (wide_.empty() && text_.size() <= 0xFFFFFFFFu)
        narrow_.reserve(2 * count);
    else
        wide_.reserve(2 * count);
}

void Lines::ShrinkToFit()
{
    narrow_.shrink_to_fit();
    wide_.shrink_to_fit();
}

bool Lines::operator==(const Lines &o) const
{
    if (size() != o.size())
        return false;
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i] != o[i])
            return false;
    return true;
}

std::vector<std::string> Lines::Copy() const
{
    std::vector<std::string> out;
    out.reserve(size());
    for (std::string_view l : *this)
        out.emplace_back(l);
    return out;
}

Lines ReadStatementLines(const std::filesystem::path &file)
{
    return SplitLines(TakeStatementText(platform::ReadFileBytes(file)));
}

Lines SplitLines(std::string text)
{
    const size_t n = text.size();
    // Lines end mostly at LF: counting those (a fast scan) spares the growing
    // list its copies.
    size_t feeds = 0;
    for (const char *p = text.data(), *e = p + n;
         (p = static_cast<const char *>(std::memchr(p, '\n', size_t(e - p)))); ++p)
        ++feeds;
    Lines lines(std::move(text));
    const char *t = lines.Text().data();
    lines.Reserve(feeds + 1);
    size_t start = 0;
    while (start < n) {
        const void *lf = std::memchr(t + start, '\n', n - start);
        const size_t end = lf ? size_t(static_cast<const char *>(lf) - t) : n;
        // A CR ends a line too, alone or before the LF.
        size_t from = start;
        while (const void *cr = std::memchr(t + from, '\r', end - from)) {
            const size_t at = size_t(static_cast<const char *>(cr) - t);
            lines.AddAt(from, at - from);
            from = at + 1;
        }
        const bool crlf = from == end && end > start && t[end - 1] == '\r';
        if (end < n ? !crlf : from < n)
            lines.AddAt(from, end - from);
        start = end + 1;
    }
    return lines;
}

void AppendReaderError(const std::string &message)
{
    if (message.empty())
        return;
    if (!CAMTMT940::sERROR.Empty())
        CAMTMT940::AddError("\n\n" + std::string(87, '-') + "\n\n");
    CAMTMT940::AddError(message);
}

std::string FileFailureText(const std::string &fileName, const std::string &what)
{
    return "Het bestand \"" + fileName + "\" kon niet worden ingelezen: " + what +
           "\nEr is niets uit dit bestand opgeslagen.";
}

// --- The frame ---

ReaderFrame::ReaderFrame(const platform::FolderItem &file, const platform::FolderItem &database)
    : filePath_(file.Path()), databasePath_(database.Path()), fileName_(file.Name())
{
    startEntries_ = CAMTMT940::iNTRYcount.load();
    startDetails_ = CAMTMT940::iDETAILcount.load();
    startAccounts_ = CAMTMT940::sIBANread.size();
}

ReaderFrame::~ReaderFrame()
{
    if (!committed_)
        rollback();
    CAMTMT940::bBANKklaar.store(true);
}

bool ReaderFrame::Open()
{
    CAMTMT940::sBANKstatus.Set("START");
    CAMTMT940::iBANKcurrent.store(0);
    if (!platform::FolderItem(filePath_).Exists()) {
        Fail("het bestand bestaat niet.");
        return false;
    }
    CAMTMT940::DBbf = platform::Database(databasePath_);
    if (!CAMTMT940::DBbf.Connect()) {
        Fail("de database kon niet worden geopend (" + CAMTMT940::DBbf.ErrorMessage() + ").");
        return false;
    }
    open_ = true;
    if (!CAMTMT940::DBbf.Begin()) {
        Fail("de database kon niet worden bijgewerkt (" + CAMTMT940::DBbf.ErrorMessage() + ").");
        return false;
    }
    try {
        entryOut_.emplace(CAMTMT940::DBbf, "Transactions");
        balanceOut_.emplace(CAMTMT940::DBbf, "Balansen");
    } catch (const std::exception &e) {
        Fail(std::string("de database is niet bruikbaar (") + e.what() + ").");
        return false;
    }
    return true;
}

std::string ReaderFrame::ReadBytes() const
{
    return platform::ReadFileBytes(filePath_);
}

void ReaderFrame::StartEntry()
{
    using Col = StatementSchema::Col;
    entry_.Clear();
    int64_t n = ++CAMTMT940::iNTRYcount;
    ++CAMTMT940::iBANKcurrent;
    char digits[24];
    const auto done = std::to_chars(digits, digits + sizeof digits, n);
    entry_.Set(Col::NTRYcount, std::string_view(digits, size_t(done.ptr - digits)));
    entry_.Set(Col::FileName, fileName_);
    entry_.Set(Col::Details, "false");
}

void ReaderFrame::EndEntry()
{
    InsertEntryRow();
}

int64_t ReaderFrame::InsertEntryRow(const StatementRow &row)
{
    ++CAMTMT940::iDETAILcount;
    entryOut_->Insert(row);
    return CAMTMT940::DBbf.LastRowID();
}

void ReaderFrame::InsertBalance(const StatementRow &row)
{
    balanceOut_->Insert(row);
}

void ReaderFrame::AddAccount(const std::string &account)
{
    CAMTMT940::AddIBANread(account);
}

void ReaderFrame::SetStatus(const std::string &status)
{
    CAMTMT940::sBANKstatus.Set(status);
}

void ReaderFrame::SetTotal(int64_t total)
{
    CAMTMT940::iBANKtotal.store(total);
}

void ReaderFrame::AddToTotal(int64_t count)
{
    CAMTMT940::iBANKtotal += count;
}

void ReaderFrame::Checkpoint()
{
    CAMTMT940::Checkpoint();
}

void ReaderFrame::Commit()
{
    entryOut_.reset();
    balanceOut_.reset();
    if (!CAMTMT940::DBbf.Commit())
        throw platform::DatabaseException("commit: " + CAMTMT940::DBbf.ErrorMessage());
    committed_ = true;
    open_ = false;
    CAMTMT940::DBbf.Close();
}

void ReaderFrame::rollback()
{
    entryOut_.reset();
    balanceOut_.reset();
    if (open_) {
        if (CAMTMT940::DBbf.InTransaction())
            CAMTMT940::DBbf.Rollback();
        CAMTMT940::DBbf.Close();
        open_ = false;
    }
    CAMTMT940::iNTRYcount.store(startEntries_);
    CAMTMT940::iDETAILcount.store(startDetails_);
    if (CAMTMT940::sIBANread.size() > startAccounts_)
        CAMTMT940::sIBANread.resize(startAccounts_);
}

void ReaderFrame::Fail(const std::string &message)
{
    rollback();
    committed_ = false;
    if (!message.empty())
        AppendReaderError(FileFailureText(fileName_, message));
}

void ReaderFrame::FailWithText(const std::string &text)
{
    rollback();
    committed_ = false;
    AppendReaderError(text);
}

// --- Line-based readers ---

void RunLineReader(const platform::FolderItem &file, const platform::FolderItem &database,
                   const LineHandler &handle, const LinePreparer &prepare)
{
    ReaderFrame frame(file, database);
    try {
        if (!frame.Open())
            return;
        Lines lines = prepare ? prepare(frame.ReadBytes()) : ReadStatementLines(frame.FilePath());
        frame.SetTotal(int64_t(lines.size()) - 1);
        frame.SetStatus("TRAN");
        for (size_t i = 0; i < lines.size(); ++i) {
            handle(frame, lines, i);
            frame.Checkpoint();
        }
        frame.Commit();
    } catch (const CAMTMT940::JobCancelled &) {
        frame.Fail({});
        throw;
    } catch (const std::exception &e) {
        frame.Fail(e.what());
    } catch (...) {
        frame.Fail("onbekende fout.");
    }
}

} // namespace readers
