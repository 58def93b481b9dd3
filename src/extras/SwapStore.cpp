/*
 * Keeps each saved copy as a pair: a .swap file in the swap folder and a row in table Swap, tied
 * together by a code. Save makes the code from the name, copies the data file out and then adds
 * the row; Choose puts the file in place of the data file; Delete removes both halves. Each of
 * them needs an open settings database and checks the code before it builds a path from it.
 */
#include "extras/SwapStore.h"

#include <cstdio>

#include "platform/clock.h"
#include "platform/db.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace SwapStore {

namespace {
// Characters that would make a code something else than one plain file name.
bool isUnsafeInName(char c)
{
    // Where char is signed, the bytes of accented UTF-8 letters are negative and would pass for
    // control characters; the cast prevents that.
    const auto u = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || u < 0x20 || u == 0x7F;
}

std::string number(int64_t n)
{
    char buf[32];
    // Two digits is the least, not the most: 1 gives 01 and 100 gives 100.
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(n));
    return buf;
}
} // namespace

std::string Repeat(const std::string &text, int64_t count)
{
    std::string out;
    for (int64_t i = 0; i < count; ++i)
        out += text;
    return out;
}

std::string CodeStem(const std::string &name)
{
    // Besides the characters the code has never held, those that a file name
    // cannot hold go too, so every name gives a code that can be saved.
    std::string kept;
    for (char c : name)
        if (std::string_view(" &.'-_").find(c) == std::string_view::npos && !isUnsafeInName(c))
            kept += c;
    // The name "NL 5" loses its space and is padded to NL50; an empty name gives 0000.
    std::string stem = platform::Uppercase(platform::Left(kept, 4));
    return stem + Repeat("0", 4 - platform::Len(stem));
}

bool IsSafeCode(const std::string &code)
{
    if (code.empty() || code == "." || code == ".." || code.size() > kLongestCode)
        return false;
    for (char c : code)
        if (isUnsafeInName(c))
            return false;
    return true;
}

// Counts up from 01 until no row has the code: with NL9101 and NL9102 taken, the answer is NL9103.
// A number freed by a deletion is used again. NIL marks a failure and cannot be a real code, since
// those end in digits.
std::string sUniekID(platform::Database *db, const std::string &name)
{
    if (!db || !db->IsOpen())
        return "NIL";
    std::string stem = CodeStem(name);
    for (int64_t n = 1;; ++n) {
        std::string candidate = stem + number(n);
        auto count = db->ScalarText("SELECT count(*) FROM Swap WHERE Code = ?", {candidate});
        if (!count)
            return "NIL";
        if (*count == "0")
            return candidate;
    }
}

fs::path CopyFile(const fs::path &folder, const std::string &code)
{
    return folder / (code + ".swap");
}

std::string Today()
{
    return platform::LocalTimeText("%Y-%m-%d");
}

std::vector<Row> List(platform::Database *db)
{
    std::vector<Row> rows;
    if (!db || !db->IsOpen())
        return rows;
    platform::RecordSet rs = db->Select("SELECT Code, IBAN, LastDT, Datum FROM Swap");
    // The field index counts from 1, in the order of the SELECT.
    for (; !rs.AtEnd(); rs.MoveNext())
        rows.push_back({rs.IdxField(1), rs.IdxField(2), rs.IdxField(3), rs.IdxField(4)});
    return rows;
}

SaveResult Save(platform::Database *db, const fs::path &dataFile, const fs::path &folder,
                const std::string &name, const std::string &period, const std::string &today)
{
    SaveResult r;
    if (!db || !db->IsOpen()) {
        r.status = SaveResult::NoSettings;
        return r;
    }
    std::error_code ec;
    if (!fs::is_regular_file(dataFile, ec)) {
        r.status = SaveResult::NoDatabase;
        return r;
    }
    r.code = sUniekID(db, name);
    // A failed lookup gives no code to store under.
    if (r.code == "NIL") {
        r.status = SaveResult::NoSettings;
        return r;
    }
    if (!IsSafeCode(r.code)) {
        r.status = SaveResult::UnsafeCode;
        return r;
    }
    fs::path file = CopyFile(folder, r.code);
    // The file is written before the row, so a failed copy leaves no row that points to nothing.
    DatabaseTransfer::Result copied = DatabaseTransfer::CopyOut(dataFile, file);
    if (!copied.Ok()) {
        r.status = copied.status == DatabaseTransfer::Result::NoDatabase ? SaveResult::NoDatabase
                                                                         : SaveResult::CopyFailed;
        r.error = copied.error;
        return r;
    }
    if (!db->Execute("INSERT INTO Swap (Code, IBAN, LastDT, Datum) VALUES (?, ?, ?, ?)",
                     {r.code, name, period, today})) {
        // Without its row the copy would never show up in the list, so the file is taken away
        // again.
        fs::remove(file, ec);
        r.status = SaveResult::CopyFailed;
        r.error = db->ErrorMessage();
    }
    return r;
}

ChooseResult Choose(platform::Database *db, const fs::path &folder, const std::string &code,
                    const fs::path &dataFile, const Replace &replace)
{
    ChooseResult r;
    if (!db || !db->IsOpen()) {
        r.status = ChooseResult::NoSettings;
        return r;
    }
    if (!IsSafeCode(code)) {
        r.status = ChooseResult::UnsafeCode;
        return r;
    }
    // Only a copy whose file is surely gone loses its row.
    std::error_code ec;
    // Looks at the entry itself, so a link whose target is gone still counts as present. An error
    // such as denied access gives another type than not_found, and the row stays.
    const fs::file_status there = fs::symlink_status(CopyFile(folder, code), ec);
    if (there.type() == fs::file_type::not_found) {
        db->Execute("DELETE FROM Swap WHERE Code = ?", {code});
        r.status = ChooseResult::Missing;
        return r;
    }
    DatabaseTransfer::Result replaced =
        replace ? replace(CopyFile(folder, code), dataFile)
                : DatabaseTransfer::ReplaceWith(CopyFile(folder, code), dataFile);
    // Kept apart from Failed, so that the window can stay silent when the user stopped the work.
    if (replaced.status == DatabaseTransfer::Result::Cancelled) {
        r.status = ChooseResult::Cancelled;
    } else if (!replaced.Ok()) {
        r.status = ChooseResult::Failed;
        r.error = replaced.error;
    }
    return r;
}

bool Delete(platform::Database *db, const fs::path &folder, const std::string &code)
{
    if (!db || !db->IsOpen())
        return false;
    bool ok = true;
    // An unsafe code never becomes a path, but its row is still deleted below, so such a row can
    // be cleared from the list.
    if (IsSafeCode(code)) {
        std::error_code ec;
        fs::path file = CopyFile(folder, code);
        // A file that is already gone is no failure; the row alone then has to go.
        if (fs::exists(fs::symlink_status(file, ec)))
            ok = fs::remove(file, ec);
    }
    // The statement stands before ok so that it runs even when the file could not be removed; the
    // result is still false then.
    return db->Execute("DELETE FROM Swap WHERE Code = ?", {code}) && ok;
}

} // namespace SwapStore
