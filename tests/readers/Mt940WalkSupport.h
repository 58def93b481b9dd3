/*
 * Test helpers that stand at both ends of the MT940 walk: text goes in as readers::Lines, and the
 * sink keeps what comes out in public members for comparison.
 */
#pragma once
// A sink that records what the MT940 walk hands out, and fixture loading.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "readers/MT940Walker.h"

class RecordingSink : public MT940Sink
{
  public:
    int64_t BeginEntry() override { return ++entries; }
    void InsertEntry(const StatementRow &row) override { rows.push_back(row); }
    void InsertBalance(const StatementRow &row) override { balances.push_back(row); }
    void AccountMet(const std::string &account) override { accounts.push_back(account); }
    // Returns false at checkpoint number stopAfter to ask for a stop; with -1 that never happens,
    // as the count starts at 1.
    bool Checkpoint() override { return ++checkpoints != stopAfter; }

    int64_t entries = 0;
    int64_t checkpoints = 0;
    int64_t stopAfter = -1;
    std::vector<StatementRow> rows, balances;
    std::vector<std::string> accounts;
};

// The lines are stored as offset and length in one joined string without line ends, so the offsets
// must add up exactly.
inline readers::Lines SplitLines(const std::string &text)
{
    std::vector<std::string> pieces;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        pieces.push_back(l);
    }
    std::string all;
    for (const std::string &p : pieces)
        all += p;
    readers::Lines lines(std::move(all));
    size_t at = 0;
    for (const std::string &p : pieces) {
        lines.AddAt(at, p.size());
        at += p.size();
    }
    return lines;
}

// A file that cannot be opened gives an empty string, not an error.
inline std::string FixtureText(const std::string &name)
{
    std::ifstream in(std::string(SALDIVO_FIXTURES) + "/mt940/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
