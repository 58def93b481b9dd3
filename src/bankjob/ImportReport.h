#pragma once
// What an import did with each of its files, said at its end: which files
// were stored and which not, which held no entries, whether the loaded data
// set was replaced, and which statements came in a second time (same account
// and statement number, same first and last booking date as one an earlier
// file brought), so a user who did not mean that can undo the import.
//
//   ImportReport report;
//   report.AddFile({"a.xml", rows, failed, entriesBefore, entriesAfter});
//   report.FindRepeatedStatements(database);   // after the last file
//   report.SetReplaced(true);                  // the new data set was installed
//   std::string text = report.Text();          // "" when all went as asked
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {
class Database;
}

class ImportReport
{
  public:
    struct File
    {
        std::string name;
        int64_t rows = 0;    // Transactions rows the file added
        bool failed = false; // its reader reported a problem
        // The entry numbers of the import before and after the file: its
        // rows carry the numbers above the first, up to the last.
        int64_t entriesBefore = 0, entriesAfter = 0;
    };
    // A statement of one file that an earlier file of the import already brought.
    struct Repeat
    {
        size_t file = 0, earlier = 0; // indexes into Files()
        std::string account, statement;
    };

    void AddFile(File file) { files_.push_back(std::move(file)); }
    // Reads the statements of the import's rows from the statement database
    // being built; a database that cannot be read finds none.
    void FindRepeatedStatements(const std::filesystem::path &database);
    void SetReplaced(bool replaced) { replaced_ = replaced; }
    bool Replaced() const { return replaced_; }

    const std::vector<File> &Files() const { return files_; }
    const std::vector<Repeat> &Repeats() const { return repeats_; }

    // The summary in the interface language (the language table's texts,
    // Dutch where it has none); "" when every file was stored whole and no
    // statement came in twice. Main thread: it reads the language texts.
    std::string Text() const;

  private:
    void findRepeats(platform::Database &db);
    std::vector<File> files_;
    std::vector<Repeat> repeats_;
    bool replaced_ = false;
};
