#pragma once
// The statement exports: the loaded data set under the main filter written
// to target from the statement database file (see ExportFrame.h for what
// happens on a missing database, an error or a cancel).
#include <cstdint>

#include "platform/files.h"

namespace writers {

// An XHTML 1.1 report: per statement a heading, its balances and its entries.
void WriteHTML(const platform::FolderItem &target, const platform::FolderItem &database);
// An OFX 1.0.2 file (SGML, Windows-1252): one statement response per statement.
void WriteOFX(const platform::FolderItem &target, const platform::FolderItem &database);
// MT940 text in the layout of bank 1 ING, 2 ABN AMRO, 3 Rabobank, 4, or
// any other number the general form.
void WriteMT940(const platform::FolderItem &target, const platform::FolderItem &database,
                int64_t bank);
// camt.053 text lines in the layout of bank 1 ING, 2 ABN AMRO, 3 Rabobank, 4
// (the 001.04 form), 99 or any other number the general form.
void WriteCAMT053(const platform::FolderItem &target, const platform::FolderItem &database,
                  int64_t bank);

} // namespace writers
