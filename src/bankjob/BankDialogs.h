#pragma once
// The file dialogs that start a job: OpenBank asks for statement files to
// import, SaveBank for the file to export to. Each fills the job state, shows
// the job window modally and returns when it has closed.
#include <functional>
#include <string>
#include <string_view>

#include "platform_ui/ui.h"

namespace DECLenFUNCT {

void OpenBank();
// exportCode is the code of the main window's checked export button
// ("95", "96", "10", "20" or "11"); any other code starts nothing.
void SaveBank(const std::string &exportCode);

} // namespace DECLenFUNCT

namespace BankDialogs {

struct ExportFormat
{
    std::string_view code;
    std::string_view typeName;
    std::string_view extension;
    std::string_view word; // of the suggested name "output." + word
};

// The export formats in the order of the main window's buttons.
const ExportFormat *FindExportFormat(std::string_view code);
platform::FileType ImportFileType();

// How a finished HTML report is opened; tests replace it. Returns the previous one.
using Opener = std::function<bool(const std::string &path)>;
Opener SetOpener(Opener opener);

} // namespace BankDialogs
