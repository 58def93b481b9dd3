/*
 * Holds the import's state as namespace globals, with helpers to reset it, stop a job, collect
 * errors and wait. The counters and flags are atomic, so one thread can read them while another
 * writes; the plain containers, strings and filter values need their users to keep to one thread
 * at a time. Stopping is cooperative: SetStopFlag lends a flag, and Checkpoint throws once that
 * flag is true.
 */
#include "statements/CAMTMT940.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace CAMTMT940 {

std::vector<platform::FolderItem> fBankFiles;
platform::SharedText sBANKactie;
platform::SharedText sBANKtype;
platform::SharedText sBANKstatus;
std::atomic<bool> bBANKklaar{false};
std::atomic<int64_t> iBANKcurrent{0};
std::atomic<int64_t> iBANKtotal{0};
std::atomic<int64_t> iBANKbytesRead{0};
std::atomic<int64_t> iBANKbytesTotal{0};
std::atomic<int64_t> iJOBbytesBefore{0};
std::atomic<int64_t> iJOBbytesFile{0};
std::atomic<int64_t> iJOBbytesTotal{0};
std::atomic<int64_t> iBANKfileCurrent{0};
std::atomic<int64_t> iBANKfileCount{0};
platform::SharedText sERROR;
std::atomic<int64_t> iNTRYcount{0};
std::atomic<int64_t> iDETAILcount{0};
AccountList sIBANread;
platform::Database DBbf;
platform::FolderItem fDATAdb;
std::atomic<int64_t> iBANKSCRxtop{0};
std::atomic<int64_t> iBANKSCRytop{0};
std::atomic<int64_t> iBANKSCRwidth{0};
std::atomic<int64_t> iBANKSCRheight{0};
std::atomic<bool> bJOBsucceeded{false};
int64_t getal = 0;
std::vector<std::string> filterVELD;
std::vector<std::string> filterOPERATOR;
std::vector<std::string> filterWAARDE;
std::vector<std::string> filterveldenAAN;
int64_t filterTABLElistindex = 0;
bool filterBamt2saldo = false;
bool filterDRAAIaan = false;
std::vector<int64_t> filterDRAAIproperties;
std::string filterDRAAIcolField;
std::string filterDRAAIrowField;
std::string filterDRAAIvalueField;
std::string filterDRAAIbewerkingField;

int64_t iXMLfase = 0;

namespace {
// Borrowed, not owned: the flag must stay alive until another pointer or null replaces it. Null
// means no stop can be requested.
std::atomic<const std::atomic<bool> *> gStopFlag{nullptr};
}

// Repeats the starting value of each variable above, so a new one needs its line here too. The
// reset is not one atomic step; another thread could see it half done, so no job should be
// running.
void ResetToInitialValues()
{
    fBankFiles.clear();
    sBANKactie.Clear();
    sBANKtype.Clear();
    sBANKstatus.Clear();
    bBANKklaar = false;
    iBANKcurrent = 0;
    iBANKtotal = 0;
    iBANKbytesRead = 0;
    iBANKbytesTotal = 0;
    iJOBbytesBefore = 0;
    iJOBbytesFile = 0;
    iJOBbytesTotal = 0;
    iBANKfileCurrent = 0;
    iBANKfileCount = 0;
    sERROR.Clear();
    iNTRYcount = 0;
    iDETAILcount = 0;
    sIBANread.clear();
    DBbf.Close();
    fDATAdb = platform::FolderItem();
    iBANKSCRxtop = 0;
    iBANKSCRytop = 0;
    iBANKSCRwidth = 0;
    iBANKSCRheight = 0;
    bJOBsucceeded = false;
    getal = 0;
    filterVELD.clear();
    filterOPERATOR.clear();
    filterWAARDE.clear();
    filterveldenAAN.clear();
    filterTABLElistindex = 0;
    filterBamt2saldo = false;
    filterDRAAIaan = false;
    filterDRAAIproperties.clear();
    filterDRAAIcolField.clear();
    filterDRAAIrowField.clear();
    filterDRAAIvalueField.clear();
    filterDRAAIbewerkingField.clear();
    iXMLfase = 0;
    gStopFlag = nullptr;
}

void SetStopFlag(const std::atomic<bool> *flag)
{
    // Release pairs with the acquire in StopRequested, so a thread that sees the pointer also sees
    // the flag as it was set up before.
    gStopFlag.store(flag, std::memory_order_release);
}

bool StopRequested()
{
    const std::atomic<bool> *f = gStopFlag.load(std::memory_order_acquire);
    return f && f->load(std::memory_order_acquire);
}

// The exception unwinds the caller, so call this only where the work can be abandoned.
void Checkpoint()
{
    if (StopRequested())
        throw JobCancelled();
}

// An account already in the list is left where it is.
void AddIBANread(const std::string &account)
{
    sIBANread.Add(account);
}

void AddError(const std::string &message)
{
    sERROR.Append(message);
}

// Yields in a loop instead of sleeping, so the thread stays runnable throughout. The steady clock
// ignores changes of the system time; zero or a negative value returns at once.
void Wacht(int64_t milliseconds)
{
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    const auto limit = std::chrono::microseconds(milliseconds * 1000);
    while (clock::now() - start < limit)
        std::this_thread::yield();
}

} // namespace CAMTMT940
