#pragma once
// The shared module: process-wide hand-over values, paths, language texts,
// main-filter state, export settings and the update flags. Values start from
// their initial values at program start; nothing here is stored on disk.
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db.h"
#include "platform/files.h"
#include "shared/Dataset.h"

namespace DECLenFUNCT {

// Program identity and paths (set once by the main window's start-up).
extern std::string sProgvers;
extern std::string sALGkey;
extern platform::FolderItem fappDATA;    // the data folder "Saldivo Analyser"
extern platform::FolderItem DBfolderALG; // main.sqlite
extern platform::FolderItem fSWAPfolder; // folder of the swap copies

// Language.
extern std::string sTaal;
extern std::vector<std::string> sTeksten; // 301 texts, 0..300

// Hand-over between windows.
extern DatasetRef Dshare;
extern DatasetRef DsInput;
extern std::string sInstruct;
extern std::string sWindowName;
extern std::string sExtraInfo;
// Whether the main filter made the next result window's rows, which its title
// then names: false for a smart-filter or pivot result, whose query does not
// read it, and for the data set's own facts. The window takes it and sets it
// back to true.
extern bool bMainFilterApplies;
extern std::string sSHARE;
extern std::string sVALUE;
extern platform::FolderItem Fshare;
extern bool bODS;
extern int64_t iTaskprogressBar;

// Main filter state.
extern std::string sMainFilter;
extern std::vector<std::string> sFILTERoptionsIBAN;
extern std::string sFilteroptionDATE;
extern std::string sStartDATE;
extern std::string sEndDATE;

// Export settings.
extern std::atomic<int64_t> iBankSELECTED;
extern int64_t ISplitSET;

// Update check: bUpdateklaar publishes bUpdate and sUpdate (release/acquire).
extern std::atomic<bool> bUpdate;
extern std::atomic<bool> bUpdateklaar;
extern std::string sUpdate;

// Restores every value to its initial value (program start; tests).
void ResetToInitialValues();

// Text number i of the current language; empty text when out of range.
const std::string &Tekst(int64_t i);
// A text in the interface language: its number in the language table and
// the Dutch text where the table has none (not loaded, or an older table).
struct NumberedText
{
    int number;
    const char *dutch;
};
// The text of the current language, else the Dutch one.
std::string TextOf(const NumberedText &text);
// The same with "%1" to "%9" given as values, in one pass from the left, so a
// value that holds a mark is not filled in again; a translation may place the
// values in another order. A mark without a value stays as it stands.
std::string TextOf(const NumberedText &text, std::initializer_list<std::string_view> values);

// Settings store (table Algemeen of main.sqlite); an absent tag, a tag held by
// two rows and a database that does not open read as empty text.
std::string sGetALGEMEEN(const std::string &tag);
// The same read on a connection of the caller's (another thread's, whose
// store connection is its own).
std::string AlgemeenValue(platform::Database &db, const std::string &tag);
void SetALGEMEEN(const std::string &tag, const std::string &value);

// Every byte of 128 or more replaced by a blank: pure 7-bit text of the same
// byte length, for clipboard copies.
std::string NonASCIIReplace(const std::string &text);

} // namespace DECLenFUNCT
