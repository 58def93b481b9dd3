#pragma once
// The analyses that show their result at once in a new result window: the
// data-set information and the drill-downs of a result window's double-click.
// A query that fails on an open database is shown as a message instead.
#include <cstdint>
#include <functional>
#include <string>

#include "shared/Dataset.h"

namespace Fendrix {

// The hand-off: Dshare, sInstruct "1", sWindowName and bMainFilterApplies
// set, then a new result window shown modally on top of the active one;
// returns when it is closed. mainFilterApplies: the main filter made ds.
void OpenResult(DatasetRef ds, const std::string &windowName, bool mainFilterApplies = true);
// OpenResult, or the database's message when error is not empty.
void ShowResult(DatasetRef ds, const std::string &windowName, const std::string &error);

// Runs analysis on the general status window's worker, which shows with
// its Cancel once the analysis has taken 0.3 s, and then ShowResult; after
// Cancel nothing opens.
void ShowAnalysis(const std::function<DatasetRef(std::string *error)> &analysis,
                  const std::string &windowName);
// How long long work runs before the status window shows.
inline constexpr int kShowWorkAfterMs = 300;
// Waits for the build of the list's index that an import left under way
// (PrepareTransactionList), on the status window's worker, which shows with
// its Cancel as for an analysis; false when the user cancelled the wait (the
// build goes on), so that the caller leaves everything as it was.
bool AwaitPreparedList();

void ShowInfo();
void ShowIBAN(const std::string &account);
void Showweekdaytransactions(const std::string &digit, const std::string &field);
void ShowAMNT(const std::string &amount);
void ShowGetalfreqentie(int64_t digit, bool fromInput);

} // namespace Fendrix
