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
    CAMTMT940::UnsyncedWhenBuilding(CAMTMT940::DBbf);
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

void ReaderFrame::countEntryRow()
{
    ++CAMTMT940::iDETAILcount;
}

int64_t ReaderFrame::lastRowId() const
{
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
    CAMTMT940::sIBANread.Truncate(startAccounts_);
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

std::string LongTextsText(const std::string &fileName, size_t count, uint64_t firstLine)
{
    const std::string limit = std::to_string(kLongestField >> 20) + " MB";
    if (count == 1)
        return "Het bestand \"" + fileName + "\": de tekst op regel " + std::to_string(firstLine) +
               " is langer dan " + limit + " en is ingekort; de rest ervan is niet opgeslagen.";
    return "Het bestand \"" + fileName + "\": " + std::to_string(count) +
           " teksten zijn langer dan " + limit + " en zijn ingekort (de eerste op regel " +
           std::to_string(firstLine) + "); de rest ervan is niet opgeslagen.";
}

void RunLineReader(const platform::FolderItem &file, const platform::FolderItem &database,
                   const LineHandler &handle, const LineOptions &options)
{
    ReaderFrame frame(file, database);
    try {
        if (!frame.Open())
            return;
        Lines::FileOptions read;
        read.form = options.form;
        if (options.declaredEncoding)
            read.declaredEncoding =
                options.declaredEncoding(platform::ReadFileHead(frame.FilePath(), 1024));
        read.checkpoint = [&frame] { frame.Checkpoint(); };
        Lines lines = Lines::OfFile(frame.FilePath(), std::move(read));
        frame.SetTotal(int64_t(lines.size()) - 1);
        frame.SetStatus("TRAN");
        for (size_t i = 0; i < lines.size(); ++i) {
            handle(frame, lines, i);
            frame.Checkpoint();
            lines.Release(i + 1);
        }
        lines.CheckComplete();
        if (lines.CutLines() > 0)
            AppendReaderError(
                LongTextsText(frame.FileName(), lines.CutLines(), lines.FirstCutLine()));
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
