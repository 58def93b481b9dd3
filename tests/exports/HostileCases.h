#pragma once
// The hostile and gappy statements every export is judged on: texts that
// forge or break a file, statements with gaps, and figures that do not add up
// the way a naive writer assumes. Each case says what the bank meant: its
// entries' signed amounts and its closing balance per statement.
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace hostile {

struct Case
{
    const char *name;
    // Writes the statement database from field maps; nullptr when the case
    // is a statement file of tests/fixtures/hostile that the program imports.
    void (*build)(const std::filesystem::path &dataFile);
    const char *fixture;
    // The signed amount of every entry in cents, as the bank booked it.
    std::vector<int64_t> entries;
    // The bank's closing balance of every statement, in cents.
    std::vector<int64_t> closings;
    // A text that every re-import of a format with room for it holds
    // somewhere (empty: none asked).
    std::string survives = {};
    // A text that no re-import may hold (empty: none asked).
    std::string never = {};
    // The exports that refuse the case (Export bits), each naming the
    // statement (number 5 of refusalNames' first, its account) and the rest
    // of refusalNames, and leave the old target as it was.
    int refusedBy = 0;
    std::vector<std::string> refusalNames = {};
    // A date the statement workbook holds as a text cell, as it stands,
    // for no day number of the sheet is that date (empty: none asked).
    std::string dateAsText = {};
};

enum Export { kCamt = 1, kMt940 = 2, kOfx = 4, kXhtml = 8, kWorkbook = 16 };

// Every account of the cases keeps its statements in this currency.
inline constexpr const char *kCurrency = "EUR";

const std::vector<Case> &Cases();
// A case is named in test output by its name.
void PrintTo(const Case &c, std::ostream *os);

// The sum of a case's entries in cents.
int64_t SignedSum(const Case &c);

} // namespace hostile
