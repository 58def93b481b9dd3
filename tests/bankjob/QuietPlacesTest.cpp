// Statements without entries in every place of an export without a date
// filter, found by the export frame as its main query passes them, against
// the roster's own thread that lists every statement with balances and lets
// the writer skip those it wrote: the same bytes, the same refusal, the same
// warning and the same file count, for every export.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bankjob/BankJob.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "support/DataFolder.h"
#include "support/StatementDbBuilder.h"
#include "support/WriterTestSupport.h"
#include "writers/ExportNotes.h"
#include "writers/RosterWriter.h"

namespace fs = std::filesystem;
using testsupport::Cell;
using testsupport::Rows;

namespace {

// Runs eight exports over each of a list of small databases, twice per export, and compares what
// the two runs leave behind. places() describes each database as rows of entries and balances plus
// a filter, and the test builds it, sets the filter and calls run() with writers::gQuietFromRoster
// first true, then false. The run with true is the reference. Filter, flag and results are
// globals, so each is set just before a run and read or cleared after it. The three accounts sort
// as A, B, C, which the places rely on for before and after.
const std::string A = "NL01BANK0000000001", B = "NL02BANK0000000002", C = "NL03BANK0000000003";

// An entry of account and sequence on a day.
std::vector<Cell> entry(const Cell &account, const Cell &sequence, const std::string &day)
{
    // The values stand in the order of the column list the test gives db.Transactions. Account and
    // sequence are cells and not strings, so that a place can leave either one NULL.
    return {account, sequence, "EUR", day, "CRDT", "false", "1.50"};
}

// The opening and closing rows of a statement; an empty day is NULL.
void balances(Rows &rows, const std::string &account, const std::string &sequence,
              const std::string &from, const std::string &to, const std::string &amount = "12.34")
{
    const Cell opening = from.empty() ? Cell() : Cell(from),
               closing = to.empty() ? Cell() : Cell(to);
    // Opening and closing carry the same amount, so a statement without entries adds up, while one
    // that has entries of 1.50 credit does not.
    rows.push_back({account, sequence, "PRCD", opening, amount, "CRDT", "EUR"});
    rows.push_back({account, sequence, "CLBD", closing, amount, "CRDT", "EUR"});
}

struct Place
{
    const char *name;
    Rows entries, balances;
    // Goes into DECLenFUNCT::sMainFilter before the exports of this place run.
    const char *filter = "";
};

std::vector<Place> places()
{
    std::vector<Place> out;
    {
        Place p{"between and after the entries of an account", {}, {}};
        // Without entries are A 2 (in a gap), A 4 (after the account's last entry), B 1 and B 2
        // (an account with no entries, between two that have them) and C 6 (after the last entry
        // of all).
        p.entries = {entry(A, "1", "2024-03-01"), entry(A, "3", "2024-03-03"),
                     entry(C, "5", "2024-03-05")};
        for (const char *s : {"1", "2", "3", "4"})
            balances(p.balances, A, s, "2024-03-0" + std::string(s), "2024-03-0" + std::string(s));
        balances(p.balances, B, "1", "2024-03-01", "2024-03-02");
        balances(p.balances, B, "2", "2024-03-02", "2024-03-03");
        balances(p.balances, C, "5", "2024-03-04", "2024-03-05");
        balances(p.balances, C, "6", "2024-03-05", "2024-03-06");
        out.push_back(std::move(p));
    }
    {
        Place p{"texts of one sequence number", {}, {}};
        // All four balance texts are the number 7, but only 7 and 007 have entries. 07 and 0007
        // must be told apart from them by text, not by value.
        p.entries = {entry(A, "7", "2024-03-07"), entry(A, "007", "2024-03-08"),
                     entry(B, "1", "2024-03-09")};
        for (const char *s : {"07", "7", "0007", "007"})
            balances(p.balances, A, s, "2024-03-06", "2024-03-07");
        out.push_back(std::move(p));
    }
    {
        Place p{"other texts of the last entry's number", {}, {}};
        // 05 and 005 equal the last entry's 5 as numbers, so looking only for higher numbers after
        // it would miss them.
        p.entries = {entry(B, "1", "2024-03-01"), entry(B, "5", "2024-03-05")};
        for (const char *s : {"05", "5", "005"})
            balances(p.balances, B, s, "2024-03-04", "2024-03-05");
        out.push_back(std::move(p));
    }
    {
        Place p{"numbers in order, texts that are no number", {}, {}};
        // Under SQLite's integer cast abc is 0 and 11x is 11, so abc ties with the entry numbered
        // 0. Sorted as text, 10 would come before 2.
        p.entries = {entry(A, "9", "2024-03-09"), entry(A, "0", "2024-03-10")};
        for (const char *s : {"10", "2", "abc", "-1", "0", "9", "11x"})
            balances(p.balances, A, s, "2024-03-01", "2024-03-02");
        out.push_back(std::move(p));
    }
    {
        Place p{"entries without sequence or account", {}, {}};
        // In SQL a NULL equals nothing, so the entries without sequence or account match no
        // balance row. That leaves A 0, A -1, A 3 and B 0 without entries, around rows whose
        // position has no number.
        p.entries = {entry(A, Cell(), "2024-03-01"), entry(Cell(), "4", "2024-03-02"),
                     entry(B, "1", "2024-03-03"), entry(B, Cell(), "2024-03-04")};
        for (const char *s : {"0", "-1", "3"})
            balances(p.balances, A, s, "2024-03-01", "2024-03-02");
        balances(p.balances, B, "0", "2024-03-01", "2024-03-02");
        balances(p.balances, B, "1", "2024-03-02", "2024-03-03");
        out.push_back(std::move(p));
    }
    {
        Place p{"undated ones left out and named", {}, {}};
        p.entries = {entry(A, "1", "2024-03-01")};
        // Undated statements stand before the entry, after it and in a later account.
        balances(p.balances, A, "0", "", "");
        balances(p.balances, A, "2", "", "");
        // Only the opening lacks its date here, the case between fully dated and undated.
        balances(p.balances, A, "3", "", "2024-03-04");
        balances(p.balances, B, "1", "", "");
        out.push_back(std::move(p));
    }
    {
        Place p{"a balance that is no number", {}, {}};
        p.entries = {entry(A, "1", "2024-03-01")};
        // Neither amount reads as a number. Whatever the export makes of that, both runs must make
        // the same of it.
        balances(p.balances, A, "2", "2024-03-01", "2024-03-02", "veel");
        out.push_back(std::move(p));
    }
    {
        Place p{"balances and no entries at all", {}, {}};
        // The main query has no entry to pass, so nothing can be found between entries. B is
        // stored before A, so storage order is not account order.
        balances(p.balances, B, "2", "2024-03-01", "2024-03-02");
        balances(p.balances, A, "1", "", "");
        balances(p.balances, A, "5", "2024-03-05", "2024-03-06", "0.01");
        out.push_back(std::move(p));
    }
    {
        Place p{"the accounts of the main filter", {}, {}};
        // The filter drops A with its entry and its balances. Within it B 1, B 2, B 4 and the
        // whole of C have no entries.
        p.entries = {entry(A, "1", "2024-03-01"), entry(B, "3", "2024-03-03")};
        for (const std::string &account : {A, B, C})
            for (const char *s : {"1", "2", "3", "4"})
                balances(p.balances, account, s, "2024-03-01", "2024-03-02");
        p.filter = "StmtIBAN IN ('NL02BANK0000000002','NL03BANK0000000003')|";
        out.push_back(std::move(p));
    }
    {
        // More statements without entries between two entries than a batch holds.
        Place p{"thousands in one gap", {}, {}};
        // The gap holds 2 to 4999, which is 4998 statements, and 5001 follows the last entry.
        p.entries = {entry(A, "1", "2024-03-01"), entry(A, "5000", "2024-03-02")};
        for (int s = 1; s <= 5001; ++s)
            balances(p.balances, A, std::to_string(s), "2024-03-01", "2024-03-02");
        out.push_back(std::move(p));
    }
    {
        // A statement too long to sum in hand: the rest of the export goes on
        // with the look-ahead.
        Place p{"around a long statement", {}, {}};
        // The dates cycle through the first to the ninth of March, 1000 times each, all in one
        // statement.
        for (int k = 0; k < 9000; ++k)
            p.entries.push_back(entry(A, "2", "2024-03-0" + std::to_string(1 + k % 9)));
        p.entries.push_back(entry(A, "4", "2024-03-09"));
        p.entries.push_back(entry(B, "1", "2024-03-09"));
        // A 1 comes before the long statement. A 3, A 5, B 0 and C 1 come after it, so they show
        // whether the search carries on correctly.
        for (const char *s : {"1", "2", "3", "4", "5"})
            balances(p.balances, A, s, "2024-03-01", "2024-03-09");
        balances(p.balances, B, "0", "2024-03-01", "2024-03-02");
        balances(p.balances, C, "1", "2024-03-01", "2024-03-02");
        out.push_back(std::move(p));
    }
    return out;
}

struct Outcome
{
    std::string bytes, error, warning;
    int64_t files = 0;
};

class QuietPlaces : public writertest::WriterTest
{
  protected:
    // Runs one export with the chosen way of finding the statements and collects its results from
    // the globals before the next run replaces them.
    Outcome run(const char *code, int64_t bank, bool fromRoster)
    {
        writers::gQuietFromRoster = fromRoster;
        Outcome o;
        o.bytes = ExportBytes(code, bank);
        // Put back at once, so that later exports in this process do not inherit the roster's way.
        writers::gQuietFromRoster = false;
        o.error = CAMTMT940::sERROR.Get();
        o.warning = BankJob::WarningText(writers::ExportNotes::Unbalanced());
        o.files = CAMTMT940::iBANKfileCount;
        return o;
    }
};

TEST_F(QuietPlaces, EveryExportWritesThemAsTheRosterDid)
{
    // Type code and layout: 96 is the XHTML report, 11 OFX, 20 MT940 and 10 camt.053.
    const struct
    {
        const char *code;
        int64_t bank;
    } exports[] = {{"96", 1},  {"11", 1}, {"20", 1}, {"20", 3},
                   {"20", 99}, {"10", 1}, {"10", 4}, {"10", 99}};
    for (const Place &p : places()) {
        SCOPED_TRACE(p.name);
        {
            // The inner block destroys the builder before the first export opens the same file.
            testsupport::StatementDbBuilder db(dataFile());
            db.Transactions({"StmtIBAN", "StmtElctrncSeqNb", "StmtCcy", "BookgDt", "CdtDbtInd",
                             "Details", "Amt"},
                            p.entries);
            db.Balances({"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt", "Amt", "CdtDbtInd", "Ccy"},
                        p.balances);
        }
        DECLenFUNCT::sMainFilter = p.filter;
        for (const auto &e : exports) {
            SCOPED_TRACE(std::string(e.code) + "/" + std::to_string(e.bank));
            const Outcome plain = run(e.code, e.bank, true), found = run(e.code, e.bank, false);
            EXPECT_EQ(found.error, plain.error);
            EXPECT_EQ(found.warning, plain.warning);
            EXPECT_EQ(found.files, plain.files);
            // The sizes are compared first, and the bytes as a plain truth value, so that a
            // difference does not print two whole exports.
            ASSERT_EQ(found.bytes.size(), plain.bytes.size());
            EXPECT_TRUE(found.bytes == plain.bytes);
            // Every case writes or refuses something of the statements without entries.
            EXPECT_TRUE(!plain.bytes.empty() || !plain.error.empty());
        }
        // The filter is global and would otherwise outlive the last place and reach other tests.
        DECLenFUNCT::sMainFilter.clear();
    }
}

} // namespace
