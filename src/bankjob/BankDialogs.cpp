/*
 * Turns a choice in a file dialog into the job state that CAMTMT940 shares with the job window,
 * and then runs that window. An import fills the file list from the dialog; an export puts its
 * single target file in the same list and its format code in sBANKtype, where BankJob picks the
 * writer by it. Everything the job reads has to be set before ShowModal, because the job's outcome
 * is used as soon as that call returns. The folders chosen are remembered as general settings and
 * offered again the next time.
 */
#include "bankjob/BankDialogs.h"

#include <QWidget>
#include <array>

#include "bankjob/JobMessages.h"
#include "bankjob/StatusBANK.h"
#include "platform/files.h"
#include "platform/text.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"

namespace BankDialogs {

namespace {
constexpr std::array<ExportFormat, 5> kFormats = {{
    {"95", "XLSX/Excel", "xlsx", "XLSX"},
    {"96", "HTM/Webpage", "htm", "HTM"},
    {"10", "XML/CAMT053", "xml", "XML"},
    {"20", "TEXT/MT940", "txt", "TXT"},
    {"11", "OFX/Open Financial Exchange", "ofx", "OFX"},
}};

Opener &opener()
{
    // Made on the first call, so it is ready whenever SetOpener or SaveBank first asks for it.
    static Opener o = [](const std::string &path) { return platform::OpenWithSystem(path); };
    return o;
}

// The stored folder, or fallback when none is stored or it is not a folder.
platform::FolderItem startFolder(const std::string &tag, const platform::FolderItem &whenEmpty,
                                 const platform::FolderItem &whenInvalid)
{
    const std::string stored = DECLenFUNCT::sGetALGEMEEN(tag);
    if (stored.empty())
        return whenEmpty;
    // The two fallbacks differ for SaveBank: with nothing stored it starts in Documents, with a
    // stored folder that has since been removed it starts on the Desktop.
    platform::FolderItem f{std::filesystem::path(stored)};
    if (!f.Exists() || !f.IsFolder())
        return whenInvalid;
    return f;
}

// Without a main window all four bounds are stored as 0. The file counters start at 1 of 1, which
// fits an export; an import sets its own count once it runs.
void takeMainWindowBounds()
{
    int64_t x = 0, y = 0, w = 0, h = 0;
    if (QWidget *main = platform::MainWindow()) {
        QRect g = main->geometry();
        x = g.left();
        y = g.top();
        w = g.width();
        h = g.height();
    }
    CAMTMT940::iBANKSCRxtop = x;
    CAMTMT940::iBANKSCRytop = y;
    CAMTMT940::iBANKSCRwidth = w;
    CAMTMT940::iBANKSCRheight = h;
    CAMTMT940::iBANKfileCurrent = 1;
    CAMTMT940::iBANKfileCount = 1;
}
} // namespace

// The result points into the constant table, so it stays valid for the whole run. The code must
// match exactly; null tells SaveBank to stop before its dialog.
const ExportFormat *FindExportFormat(std::string_view code)
{
    for (const auto &f : kFormats)
        if (f.code == code)
            return &f;
    return nullptr;
}

platform::FileType ImportFileType()
{
    return {"bankbestanden",
            {"xml", "txt", "940", "swi", "sta", "pcc", "cod", "coda", "mt940", "ofx"}};
}

Opener SetOpener(Opener o)
{
    Opener previous = std::move(opener());
    opener() = std::move(o);
    return previous;
}

} // namespace BankDialogs

namespace DECLenFUNCT {

void OpenBank()
{
    using namespace CAMTMT940;
    // Cleared before the dialog opens, so a cancelled choice leaves an empty list and not the
    // files of the previous job.
    fBankFiles.clear();
    const platform::FolderItem documents = platform::SpecialFolder::Documents();
    const platform::FolderItem start = BankDialogs::startFolder("OpenFolder", documents, documents);
    const auto chosen =
        platform::dialogs().OpenFiles(JobMessages::Text(JobMessages::kChooseBankFiles),
                                      start.Path(), {BankDialogs::ImportFileType()}, true);
    if (chosen.empty())
        return;
    // Stored before the job runs, so the folder is remembered even when the import fails or is
    // cancelled.
    SetALGEMEEN("OpenFolder", chosen.front().parent_path().string());
    for (const auto &p : chosen)
        fBankFiles.emplace_back(p);
    sBANKactie.Set("READ");
    BankDialogs::takeMainWindowBounds();
    StatusBANK::Instance()->ShowModal();
}

void SaveBank(const std::string &exportCode)
{
    using namespace CAMTMT940;
    sBANKactie.Set("WRITE");
    BankDialogs::takeMainWindowBounds();
    const BankDialogs::ExportFormat *format = BankDialogs::FindExportFormat(exportCode);
    if (!format)
        return;
    sBANKtype.Set(std::string(format->code));
    const platform::FileType type{std::string(format->typeName), {std::string(format->extension)}};

    const platform::FolderItem start = BankDialogs::startFolder(
        "SaveFolder", platform::SpecialFolder::Documents(), platform::SpecialFolder::Desktop());
    // Code "96", for example, suggests output.HTM and filters on htm.
    const auto target =
        platform::dialogs().SaveFile(JobMessages::Text(JobMessages::kSaveAs), start.Path(),
                                     "output." + std::string(format->word), {type});
    fBankFiles.clear();
    if (!target)
        return;
    fDATAdb = StatementDatabaseFile();
    fBankFiles.emplace_back(*target);

    StatusBANK::Instance()->ShowModal();

    SetALGEMEEN("SaveFolder", target->parent_path().string());
    // Only a report that was written completely is opened.
    if (sBANKtype.Get() == kExportHTML && bJOBsucceeded)
        BankDialogs::opener()(target->string());
    // Reached after a failed or cancelled job too: only the opening above depends on
    // bJOBsucceeded.
    SetALGEMEEN("LASTEXPORT", sBANKtype.Get());
}

} // namespace DECLenFUNCT
