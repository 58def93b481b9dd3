// The "Bestand" menu's database file commands: export the statement database
// as one "ZRV" file, and import such a file in its place.
#include <filesystem>

#include "analysis/FendrixShow.h"
#include "platform_ui/ui.h"
#include "shared/DECLenFUNCT.h"
#include "shared/LayoutText.h"
#include "shell/Hoofdscherm.h"
#include "statements/CAMTMT940.h"
#include "statements/DatabaseTransfer.h"

namespace fs = std::filesystem;

namespace {

// The folder stored under tag, or Documents when none is stored or it is gone.
fs::path startFolder(const char *tag)
{
    std::string stored = DECLenFUNCT::sGetALGEMEEN(tag);
    platform::FolderItem folder(stored);
    if (stored.empty() || !folder.IsFolder())
        return platform::SpecialFolder::Documents().Path();
    return folder.Path();
}

void tell(const std::string &text)
{
    platform::dialogs().Message(platform::MessageKind::Warning, "", text);
}

} // namespace

// NOLINTBEGIN(bugprone-reserved-identifier)
bool Hoofdscherm::_MexportDatabase_Action()
{
    // Each path returns true, a cancelled or failed command included, and the menu connection
    // drops the value; failures reach the user through tell.
    if (!Fendrix::AwaitPreparedList())
        return true;
    using namespace DECLenFUNCT;
    const std::vector<platform::FileType> types = {{"ZRV database", {"ZRV"}},
                                                   {"Alle bestanden", {"*"}}};
    std::optional<fs::path> target = platform::dialogs().SaveFile(
        LayoutText::Or(201, "Database exporteren als"), startFolder("SaveFolder"),
        LayoutText::Or(13, "Export database"), types);
    if (!target)
        return true;
    // Noted before CopyOut, which may create the target itself: afterwards the file's presence
    // would not tell whether an old one had stood there.
    bool existed = fs::exists(*target);
    DatabaseTransfer::Result r =
        DatabaseTransfer::CopyOut(CAMTMT940::StatementDatabaseFile().Path(), *target);
    if (r.status == DatabaseTransfer::Result::NoDatabase) {
        tell("Er is geen database geladen die kan worden geëxporteerd.");
        return true;
    }
    // Text 235 is used only when an old target existed and the chosen language has that text;
    // otherwise the fixed Dutch sentence is shown.
    if (!r.Ok()) {
        // The copy is written beside the target first, so an old target stays whole.
        tell(existed && !Tekst(235).empty()
                 ? Tekst(235) + "\n" + r.error
                 : "De database kon niet worden geëxporteerd: " + r.error);
    }
    // Reached after a failed copy as well, so the next dialog starts in the folder just chosen.
    // Cancelling, or having no database, leaves the stored folder alone.
    SetALGEMEEN("SaveFolder", target->parent_path().string());
    return true;
}

bool Hoofdscherm::_MimportDatabase_Action()
{
    if (!Fendrix::AwaitPreparedList())
        return true;
    using namespace DECLenFUNCT;
    const std::vector<platform::FileType> types = {{"Saldivo database", {"ZRV"}}};
    std::vector<fs::path> chosen = platform::dialogs().OpenFiles(
        LayoutText::Or(14, "Import database"), startFolder("OpenFolder"), types, false);
    if (chosen.empty())
        return true;
    // Stored before the import is tried, so a refused file moves the start folder too.
    SetALGEMEEN("OpenFolder", chosen.front().parent_path().string());
    // Only the first chosen file is used.
    DatabaseTransfer::Result r =
        DatabaseTransfer::ReplaceWith(chosen.front(), CAMTMT940::StatementDatabaseFile().Path());
    if (r.status == DatabaseTransfer::Result::NotAStatementDatabase)
        tell("Het gekozen bestand is geen Saldivo database. De geladen gegevens blijven "
             "behouden.");
    else if (!r.Ok())
        tell("De database kon niet worden ingelezen: " + r.error +
             ". De geladen gegevens blijven behouden.");
    // Runs whatever the outcome: the summary is read anew from the database now in place, which
    // after a refused file is still the old one.
    updateFileOpen();
    return true;
}
// NOLINTEND(bugprone-reserved-identifier)
