#include "extras/SwapStore.h"

#include <cstdio>

#include "platform/clock.h"
#include "platform/db.h"
#include "statements/DatabaseTransfer.h"

namespace fs = std::filesystem;

namespace SwapStore {

namespace {
bool isAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string number(int64_t n)
{
    char buf[32];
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
    // Only ASCII letters and digits: no separator, dot or other character can
    // turn the code into a path or a name the file system refuses.
    std::string stem;
    for (char c : name) {
        if (stem.size() == 4)
            break;
        if (isAsciiAlnum(c))
            stem += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    return stem + Repeat("0", int64_t(4 - stem.size()));
}

bool IsSafeCode(const std::string &code)
{
    if (code.empty() || code.size() > 32)
        return false;
    for (char c : code)
        if (!isAsciiAlnum(c))
            return false;
    return true;
}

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
    if (r.code == "NIL" || !IsSafeCode(r.code)) {
        r.status = SaveResult::NoSettings;
        return r;
    }
    fs::path file = CopyFile(folder, r.code);
    DatabaseTransfer::Result copied = DatabaseTransfer::CopyOut(dataFile, file);
    if (!copied.Ok()) {
        r.status = copied.status == DatabaseTransfer::Result::NoDatabase ? SaveResult::NoDatabase
                                                                         : SaveResult::CopyFailed;
        r.error = copied.error;
        return r;
    }
    if (!db->Execute("INSERT INTO Swap (Code, IBAN, LastDT, Datum) VALUES (?, ?, ?, ?)",
                     {r.code, name, period, today})) {
        fs::remove(file, ec);
        r.status = SaveResult::CopyFailed;
        r.error = db->ErrorMessage();
    }
    return r;
}

ChooseResult Choose(platform::Database *db, const fs::path &folder, const std::string &code,
                    const fs::path &dataFile)
{
    ChooseResult r;
    if (!db || !db->IsOpen()) {
        r.status = ChooseResult::NoSettings;
        return r;
    }
    std::error_code ec;
    if (!IsSafeCode(code) || !fs::is_regular_file(CopyFile(folder, code), ec)) {
        db->Execute("DELETE FROM Swap WHERE Code = ?", {code});
        r.status = ChooseResult::Missing;
        return r;
    }
    DatabaseTransfer::Result replaced =
        DatabaseTransfer::ReplaceWith(CopyFile(folder, code), dataFile);
    if (!replaced.Ok()) {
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
    if (IsSafeCode(code)) {
        std::error_code ec;
        fs::path file = CopyFile(folder, code);
        if (fs::exists(fs::symlink_status(file, ec)))
            ok = fs::remove(file, ec);
    }
    return db->Execute("DELETE FROM Swap WHERE Code = ?", {code}) && ok;
}

} // namespace SwapStore
