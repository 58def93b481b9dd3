#pragma once
// The job state shared by the job starter, the worker, the readers and writers
// and the job window's timer, and the routines of the statement database.
//
// Threads: the worker (with the reader or writer it calls) writes the state
// while the window's timer reads it on the main thread. Scalars are atomics;
// texts are SharedText, always read and replaced whole. The lists
// (fBankFiles, sIBANread) and the connection DBbf belong to the worker while
// a job runs.
//
// How a reader uses it (see CAMTMT940class.h for the whole protocol):
//   DBbf = platform::Database(fDatabase.Path()); DBbf.Connect(); DBbf.Begin();
//   sBANKstatus.Set("START"); ... iBANKtotal = n; sBANKstatus.Set("TRAN");
//   per entry: ++iNTRYcount; per Transactions row: ++iDETAILcount;
//              ++iBANKcurrent; AddIBANread(account); Checkpoint();
//   problems: AddError(text) (or sERROR.Set(text) where a reader replaces it);
//   end: DBbf.Commit(); DBbf.Close(); bBANKklaar = true.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/jobs.h"
#include "statements/AccountList.h"

namespace CAMTMT940 {

// Statement type codes (import) and export codes.
inline constexpr std::string_view kTypeUnknown = "00";
inline constexpr std::string_view kTypeCAMT = "10";
inline constexpr std::string_view kTypeOFX = "11";
inline constexpr std::string_view kTypeMT940 = "20";
inline constexpr std::string_view kTypeCODA = "30";
inline constexpr std::string_view kExportXLSX = "95";
inline constexpr std::string_view kExportHTML = "96";

// --- The job ---
extern std::vector<platform::FolderItem> fBankFiles; // import: input files; export: the target
extern platform::SharedText sBANKactie;              // "READ" or "WRITE"
extern platform::SharedText sBANKtype;   // type code of the current file, or export code
extern platform::SharedText sBANKstatus; // "START", "TRAN", "HEAD", "SQL", "FINISH" or ""
extern std::atomic<bool> bBANKklaar;     // the current reader or writer call has ended
extern std::atomic<int64_t> iBANKcurrent;
extern std::atomic<int64_t> iBANKtotal;
// Bytes of the current file read so far and its size, for readers whose
// total gives no progress (a camt file that declares no entry count); both 0
// when the reader does not report them.
extern std::atomic<int64_t> iBANKbytesRead;
extern std::atomic<int64_t> iBANKbytesTotal;
// The bytes of an import's files: of those read before the current one, of
// the current one, and of all of them; 0 outside an import.
extern std::atomic<int64_t> iJOBbytesBefore;
extern std::atomic<int64_t> iJOBbytesFile;
extern std::atomic<int64_t> iJOBbytesTotal;
extern std::atomic<int64_t> iBANKfileCurrent;
extern std::atomic<int64_t> iBANKfileCount;
extern platform::SharedText sERROR; // appended to; cleared when a job starts
extern std::atomic<int64_t> iNTRYcount;
extern std::atomic<int64_t> iDETAILcount;
extern AccountList sIBANread;
extern platform::Database DBbf; // the reader's connection on the statement database
extern platform::FolderItem fDATAdb;
extern std::atomic<int64_t> iBANKSCRxtop;
extern std::atomic<int64_t> iBANKSCRytop;
extern std::atomic<int64_t> iBANKSCRwidth;
extern std::atomic<int64_t> iBANKSCRheight;
// Set by the worker as it ends: the job's reader or writer ran to its end
// without an error and without a cancel.
extern std::atomic<bool> bJOBsucceeded;

// The leading digit the digit-frequency drill-down was asked for.
extern int64_t getal;

// --- The smart-filter and pivot definition (kept while the program runs) ---
// Filter rows as three parallel lists: field, operator word, value.
extern std::vector<std::string> filterVELD;
extern std::vector<std::string> filterOPERATOR;
extern std::vector<std::string> filterWAARDE;
extern std::vector<std::string> filterveldenAAN; // the fields to show, in order
extern int64_t filterTABLElistindex;             // 0 no table, 1 Transactions, 2 Balansen
extern bool filterBamt2saldo;
extern bool filterDRAAIaan; // pivot table instead of a list
// Positions of the column, row, value and operation pop-ups (-1 for none).
extern std::vector<int64_t> filterDRAAIproperties;
extern std::string filterDRAAIcolField;
extern std::string filterDRAAIrowField;
extern std::string filterDRAAIvalueField;
extern std::string filterDRAAIbewerkingField;

// --- CAMT reader state ---
extern int64_t iXMLfase;

// Restores every property to its value at program start (tests).
void ResetToInitialValues();

// --- Job protocol helpers for readers and writers ---

// Thrown by Checkpoint() when the job was cancelled. Readers and writers let it
// pass: their RAII (transaction, AtomicFile) undoes the unfinished work and
// the worker closes DBbf.
class JobCancelled : public platform::RuntimeException
{
  public:
    JobCancelled() : platform::RuntimeException("Job cancelled") {}
};

// The stop request of the running job; the worker sets it up, Cancel raises it.
void SetStopFlag(const std::atomic<bool> *flag);
bool StopRequested();
// A checkpoint of a loop: throws JobCancelled when a stop was requested.
void Checkpoint();
// Appends an account to sIBANread unless it is already there.
void AddIBANread(const std::string &account);
// Appends a message to sERROR.
void AddError(const std::string &message);

// --- Statement database routines (data.sqlite in DECLenFUNCT::fappDATA) ---

platform::FolderItem StatementDatabaseFile();
// Where an import builds its new statement database, beside data.sqlite.
platform::FolderItem BuildDatabaseFile();
// A connection to the database an import builds does not wait for the disk
// at each commit: the job syncs the file once before it replaces data.sqlite,
// and a crash leaves a file that the next import removes first.
void UnsyncedWhenBuilding(platform::Database &db);
// Makes the statement database file with the tables it lacks. False, with the
// reason in sERROR, when the file cannot be created. A new file gets pages of
// BuildPageSize() bytes.
bool CreateDatabase(const platform::FolderItem &fDatabase);
// The page size of the files CreateDatabase makes: StatementSchema::kPageSize
// unless a benchmark chose another (a power of two from 512 to 65536; 0 for
// SQLite's default).
int BuildPageSize();
void SetBuildPageSize(int bytes);
// Adds each of the six later columns that Transactions lacks; never raises.
void UPDATEbankDB();
// The same on an open connection to data.sqlite.
void UPDATEbankDB(platform::Database &db);
bool bBestaatKOLOM(const std::string &table, const std::string &column);
void SetBANKalgemeen(const std::string &key, const std::string &value);
// The same on another statement database (the one an import is building).
void SetBANKalgemeen(const platform::FolderItem &database, const std::string &key,
                     const std::string &value);
// The same on an open connection, inside its caller's transaction: many keys
// cost one commit. False when a statement failed.
bool SetBANKalgemeen(platform::Database &db, const std::string &key, const std::string &value);
// Empty text when absent, held by several rows, or when the file does not open.
std::string sGetBANKalgemeen(const std::string &key);
// The same on an open connection to a statement database.
std::string sGetBANKalgemeen(platform::Database &db, const std::string &key);

// --- Type detection ---

// Type code of fBankFiles[index] from its first 5000 bytes; "00" when unknown
// or unreadable.
std::string sGetTypeBank(int64_t index);
std::string TypeOfFile(const platform::FolderItem &file);
std::string TypeOfHead(std::string_view head);

// A busy wait that yields between polls of the clock.
void Wacht(int64_t milliseconds);

} // namespace CAMTMT940
