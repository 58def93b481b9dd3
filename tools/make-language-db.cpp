// Build tool: turns the reviewable text table resources/Language.tsv into the
// SQLite file Language.db (table language: ID, NL, EN, DE, FR) that the
// program reads its interface texts from.
//
// Usage: make-language-db <table.tsv> <Language.db>
// Lines starting with "#" and empty lines are skipped; the first other line is
// the header "ID<tab>NL<tab>EN<tab>DE<tab>FR". Any malformed row, an ID
// outside 0..300 or an ID given twice stops the build with file:line: reason.
#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kLastTextNumber = 300;

struct Row
{
    int id = 0;
    std::vector<std::string> texts; // NL, EN, DE, FR
};

std::vector<std::string> splitTabs(const std::string &line)
{
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == '\t')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

bool parseId(const std::string &s, int &id)
{
    if (s.empty() || s.size() > 3)
        return false;
    id = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        id = id * 10 + (c - '0');
    }
    return id <= kLastTextNumber;
}

[[noreturn]] void fail(const std::string &where, const std::string &why)
{
    std::cerr << where << ": " << why << "\n";
    std::exit(1);
}

std::vector<Row> readTable(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail(path, "cannot be read");
    std::vector<Row> rows;
    std::set<int> seen;
    bool header = false;
    std::string line;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::string where = path + ":" + std::to_string(lineNo);
        std::vector<std::string> fields = splitTabs(line);
        if (!header) {
            if (fields != std::vector<std::string>{"ID", "NL", "EN", "DE", "FR"})
                fail(where, "header must be ID, NL, EN, DE, FR separated by tabs");
            header = true;
            continue;
        }
        if (fields.size() != 5)
            fail(where, "expected 5 tab-separated fields, found " + std::to_string(fields.size()));
        Row row;
        if (!parseId(fields[0], row.id))
            fail(where, "ID '" + fields[0] + "' is not a number from 0 to 300");
        if (!seen.insert(row.id).second)
            fail(where, "ID " + fields[0] + " appears twice");
        row.texts.assign(fields.begin() + 1, fields.end());
        rows.push_back(std::move(row));
    }
    if (!header)
        fail(path, "no header line");
    return rows;
}

void check(sqlite3 *db, int rc, const std::string &what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        fail(what, sqlite3_errmsg(db));
}

void writeDatabase(const std::vector<Row> &rows, const std::string &target)
{
    // Written beside the target and renamed, so a failed run leaves no half file.
    std::string temp = target + ".tmp";
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(target).parent_path(), ec);
    std::filesystem::remove(temp, ec);
    sqlite3 *db = nullptr;
    if (sqlite3_open(temp.c_str(), &db) != SQLITE_OK)
        fail(temp, db ? sqlite3_errmsg(db) : "cannot be created");
    check(db,
          sqlite3_exec(
              db, "BEGIN; CREATE TABLE language (ID INTEGER, NL TEXT, EN TEXT, DE TEXT, FR TEXT);",
              nullptr, nullptr, nullptr),
          temp);
    sqlite3_stmt *st = nullptr;
    check(db,
          sqlite3_prepare_v2(db, "INSERT INTO language VALUES (?, ?, ?, ?, ?)", -1, &st, nullptr),
          temp);
    for (const Row &row : rows) {
        sqlite3_bind_int(st, 1, row.id);
        for (int i = 0; i < 4; ++i)
            sqlite3_bind_text(st, i + 2, row.texts[i].c_str(), int(row.texts[i].size()),
                              SQLITE_TRANSIENT);
        check(db, sqlite3_step(st), temp);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), temp);
    sqlite3_close(db);
    std::filesystem::rename(temp, target, ec);
    if (ec)
        fail(target, ec.message());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: make-language-db <table.tsv> <Language.db>\n";
        return 2;
    }
    writeDatabase(readTable(argv[1]), argv[2]);
    return 0;
}
