/*
 * Finds statements that more than one file of an import brought, and turns the outcome of the
 * import into a message text. The search runs over the finished database: rows are assigned to
 * files by entry number, gathered into statements with their date span, and then matched across
 * files. The found repeats hold indexes into the file list, which the text later uses to look up
 * names. The files must therefore be added first, in import order, then searched, and the list
 * left unchanged until the text is made.
 */
#include "bankjob/ImportReport.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "bankjob/JobMessages.h"
#include "platform/db.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"

namespace {

std::string text(const JobMessages::Numbered &t)
{
    return JobMessages::Text(t);
}

std::string withNumber(const JobMessages::Numbered &t, size_t n)
{
    return JobMessages::WithNumber(t, int64_t(n));
}

// A list that fits a message box: the first names, then how many more.
constexpr size_t kNamed = 10;

std::string fileList(const std::vector<std::string> &names)
{
    std::string out;
    // Up to twelve names are shown in full; thirteen give ten names and a remainder of 3, so the
    // remainder is never just 1 or 2.
    const size_t named = names.size() > kNamed + 2 ? kNamed : names.size();
    for (size_t k = 0; k < named; ++k)
        out += (k ? ", " : "") + names[k];
    if (named < names.size())
        out += ", " + withNumber(JobMessages::kAndMore, names.size() - named);
    return out;
}

} // namespace

void ImportReport::FindRepeatedStatements(const std::filesystem::path &database)
{
    // Cleared before the early returns, so a repeated call cannot leave the previous result
    // standing.
    repeats_.clear();
    // A statement can only come again from a second file with rows.
    const auto stored =
        std::count_if(files_.begin(), files_.end(), [](const File &f) { return f.rows > 0; });
    if (stored < 2)
        return;
    platform::Database db(database);
    if (!db.Connect())
        return;
    // A table that cannot be read says nothing of repeats; the summary
    // reports its own failure.
    try {
        findRepeats(db);
    } catch (const platform::DatabaseException &) {
        repeats_.clear();
    }
}

void ImportReport::findRepeats(platform::Database &db)
{
    // Per file, per account and statement number: its first and last booking date.
    using Statement = std::pair<std::string, std::string>;
    using Days = std::pair<std::string, std::string>;
    // Indexed like files_, so the position of a map tells which file its statements came from.
    std::vector<std::map<Statement, Days>> statements(files_.size());
    platform::Statement rows =
        db.Prepare("SELECT NTRYcount, StmtIBAN, StmtElctrncSeqNb, BookgDt FROM Transactions");
    std::map<Statement, Days>::iterator last;
    // An index no file has: the first row then takes the lookup below before last, still unset, is
    // read.
    size_t lastFile = files_.size();
    for (int64_t n = 1; rows.Step(); ++n) {
        if (n % 65536 == 0)
            CAMTMT940::Checkpoint();
        const int64_t entry = rows.ColumnInt(0);
        // The file whose entry numbers hold the row's: they rise file by file.
        const auto after =
            std::lower_bound(files_.begin(), files_.end(), entry,
                             [](const File &f, int64_t number) { return f.entriesAfter < number; });
        // With files covering 1 to 5, nothing, and 6 to 9, entry 6 skips the first two because
        // both end at 5, and lands in the third. An entry at or below the found file's start, or
        // past the last file's end, belongs to no file and is skipped.
        if (after == files_.end() || entry <= after->entriesBefore)
            continue;
        const size_t file = size_t(after - files_.begin());
        const std::string_view account = rows.ColumnView(1), number = rows.ColumnView(2);
        if (platform::TrimView(account).empty())
            continue;
        // Rows of one statement come one after the other: the last one found is
        // nearly always the one.
        if (file != lastFile || last->first.first != account || last->first.second != number) {
            // An existing statement is found again rather than replaced, so scattered rows still
            // widen the same date span. Map iterators survive later insertions, which keeps last
            // usable.
            last = statements[file]
                       .try_emplace(Statement(std::string(account), std::string(number)))
                       .first;
            lastFile = file;
        }
        const std::string_view day = rows.ColumnView(3);
        Days &days = last->second;
        // Empty means no date yet, so the first row sets both ends; the comparison is by text.
        if (days.first.empty() || day < days.first)
            days.first = day;
        if (days.second.empty() || day > days.second)
            days.second = day;
    }
    std::map<std::tuple<Statement, Days>, size_t> seen;
    for (size_t file = 0; file < statements.size(); ++file)
        for (const auto &[statement, days] : statements[file]) {
            // The first file to bring a statement keeps its place: if files 0, 1 and 2 all hold
            // it, the repeats are 1 of 0 and 2 of 0. The same number with another date span is a
            // different key.
            const auto [at, first] = seen.try_emplace({statement, days}, file);
            if (!first)
                repeats_.push_back({file, at->second, statement.first, statement.second});
        }
}

std::string ImportReport::Text() const
{
    std::vector<std::string> stored, notStored, empty;
    for (const File &f : files_) {
        const std::string name = platform::ShownText(f.name, 120);
        if (f.rows > 0)
            stored.push_back(f.failed ? name + " (" + text(JobMessages::kUpToTheError) + ")"
                                      : name);
        else if (f.failed)
            notStored.push_back(name);
        else
            empty.push_back(name);
    }
    // A file that failed part way is listed among the stored ones, so the two other lists alone
    // would not reveal it.
    const bool partly = std::any_of(files_.begin(), files_.end(),
                                    [](const File &f) { return f.failed && f.rows > 0; });
    if (notStored.empty() && empty.empty() && !partly && repeats_.empty())
        return {};
    std::string out;
    auto line = [&out](const std::string &s) {
        if (!out.empty())
            out += '\n';
        out += s;
    };
    if (!stored.empty())
        line(text(JobMessages::kStored) + " " + fileList(stored));
    if (!notStored.empty())
        line(text(JobMessages::kNotStored) + " " + fileList(notStored));
    if (!empty.empty())
        line(text(JobMessages::kWithoutEntries) + " " + fileList(empty));
    line(text(replaced_ ? JobMessages::kReplaced : JobMessages::kUnchanged));
    if (repeats_.empty())
        return out;
    // Together with the break that line() adds, this leaves a blank line before the repeats.
    out += '\n';
    line(repeats_.size() == 1 ? text(JobMessages::kOneRepeated)
                              : withNumber(JobMessages::kRepeated, repeats_.size()));
    const size_t named = repeats_.size() > kNamed + 2 ? kNamed : repeats_.size();
    for (size_t k = 0; k < named; ++k) {
        const Repeat &r = repeats_[k];
        line(platform::ShownText(files_[r.file].name, 120) + ": " +
             platform::ShownText(r.account, 60) + ", " + text(JobMessages::kStatement) + " " +
             platform::ShownText(r.statement, 60) + " (" + text(JobMessages::kAlsoIn) + " " +
             platform::ShownText(files_[r.earlier].name, 120) + ")");
    }
    if (named < repeats_.size())
        line(withNumber(JobMessages::kAndMore, repeats_.size() - named));
    return out;
}
