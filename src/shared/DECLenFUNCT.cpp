/*
 * Holds the process-wide values that windows hand to one another, and the lookups built on them:
 * numbered interface texts and tagged settings. Texts come from the list in memory, with a Dutch
 * fallback in TextOf, while settings go to the database on each call. Only the selected bank and
 * the two update flags are atomic; the other values have no locking of their own.
 */
#include "shared/DECLenFUNCT.h"

#include "shared/SettingsStore.h"

namespace DECLenFUNCT {

std::string sProgvers;
std::string sALGkey;
platform::FolderItem fappDATA;
platform::FolderItem DBfolderALG;
platform::FolderItem fSWAPfolder;

std::string sTaal;
// The size sets which text numbers exist: loading a language fills existing places only and does
// not lengthen the list.
std::vector<std::string> sTeksten(301);

DatasetRef Dshare;
DatasetRef DsInput;
std::string sInstruct;
std::string sWindowName;
std::string sExtraInfo;
bool bMainFilterApplies = true;
std::string sSHARE;
std::string sVALUE;
platform::FolderItem Fshare;
bool bODS = false;
int64_t iTaskprogressBar = 0;

std::string sMainFilter;
std::vector<std::string> sFILTERoptionsIBAN;
std::string sFilteroptionDATE = "false||";
std::string sStartDATE;
std::string sEndDATE;

std::atomic<int64_t> iBankSELECTED{99};
int64_t ISplitSET = 500000;

std::atomic<bool> bUpdate{false};
std::atomic<bool> bUpdateklaar{false};
std::string sUpdate;

// Repeats the initial values given in the definitions above, so a changed or added value must be
// changed in both places.
void ResetToInitialValues()
{
    sProgvers.clear();
    sALGkey.clear();
    fappDATA = {};
    DBfolderALG = {};
    fSWAPfolder = {};
    sTaal.clear();
    sTeksten.assign(301, std::string());
    Dshare.reset();
    DsInput.reset();
    sInstruct.clear();
    sWindowName.clear();
    sExtraInfo.clear();
    bMainFilterApplies = true;
    sSHARE.clear();
    sVALUE.clear();
    Fshare = {};
    bODS = false;
    iTaskprogressBar = 0;
    sMainFilter.clear();
    sFILTERoptionsIBAN.clear();
    sFilteroptionDATE = "false||";
    sStartDATE.clear();
    sEndDATE.clear();
    iBankSELECTED.store(99);
    ISplitSET = 500000;
    bUpdate.store(false);
    bUpdateklaar.store(false);
    sUpdate.clear();
}

const std::string &Tekst(int64_t i)
{
    // Static, because the function returns a reference that must outlive the call. A reference
    // into sTeksten holds only until that list is reassigned.
    static const std::string empty;
    if (i < 0 || i >= int64_t(sTeksten.size()))
        return empty;
    return sTeksten[size_t(i)];
}

std::string TextOf(const NumberedText &text)
{
    const std::string &own = Tekst(text.number);
    return own.empty() ? std::string(text.dutch) : own;
}

std::string TextOf(const NumberedText &text, std::initializer_list<std::string_view> values)
{
    const std::string pattern = TextOf(text);
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        // A character that is no digit from 1 to 9, or the end of the pattern, sets n to
        // values.size(), which means no value. With the values "a" and "b", "%2 of %1" gives "b of
        // a", while "%3" and a closing "%" are copied unchanged.
        const char mark = i + 1 < pattern.size() ? pattern[i + 1] : 0;
        const size_t n = mark >= '1' && mark <= '9' ? size_t(mark - '1') : values.size();
        if (pattern[i] == '%' && n < values.size()) {
            out += values.begin()[n];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string sGetALGEMEEN(const std::string &tag)
{
    platform::Database *db = SettingsStore::Connection(DBfolderALG.Path(), sALGkey);
    return db ? AlgemeenValue(*db, tag) : std::string();
}

std::string AlgemeenValue(platform::Database &db, const std::string &tag)
{
    platform::RecordSet rs = db.Select("SELECT Info FROM Algemeen WHERE Tag = ?", {tag});
    // Only a tag held by exactly one row has a value.
    if (rs.RecordCount() != 1)
        return {};
    return rs.IdxField(1);
}

void SetALGEMEEN(const std::string &tag, const std::string &value)
{
    platform::Database *db = SettingsStore::Connection(DBfolderALG.Path(), sALGkey);
    if (!db)
        return;
    // All rows of the tag go first, so that the insert leaves one, the only count AlgemeenValue
    // accepts. If the delete fails nothing is inserted, since a second row would make the tag read
    // as empty.
    if (!db->Execute("DELETE FROM Algemeen WHERE Tag = ?", {tag}))
        return;
    db->Execute("INSERT INTO Algemeen (Tag, Info) VALUES (?, ?)", {tag, value});
}

std::string NonASCIIReplace(const std::string &text)
{
    std::string out = text;
    // Works on bytes, not characters: a two-byte UTF-8 "é" becomes two blanks. The cast is needed
    // because a signed char holds such bytes as negative numbers.
    for (char &c : out)
        if (static_cast<unsigned char>(c) >= 128)
            c = ' ';
    return out;
}

} // namespace DECLenFUNCT
