#pragma once
// The statement readers: each reads one input file into the statement
// database, by the job protocol below.
//
// When the worker calls a reader: file is the input, database is data.sqlite
// with its three tables, CAMTMT940::bBANKklaar is false, sBANKstatus is
// "START", sBANKtype the file's type code; iNTRYcount, iDETAILcount, sIBANread
// and sERROR hold what earlier files of the import left. The reader:
//   1. opens CAMTMT940::DBbf on database and begins one transaction for the file;
//   2. sets sBANKstatus "START" while it prepares, then iBANKtotal and "TRAN";
//   3. per entry: ++iNTRYcount (stored in NTRYcount), ++iDETAILcount per
//      Transactions row, ++iBANKcurrent per unit of progress, and calls
//      CAMTMT940::Checkpoint() (a cancel throws JobCancelled; let it pass);
//   4. appends each new statement account with CAMTMT940::AddIBANread;
//   5. puts file.Name() into FileName of every row (rows through RowInserter);
//   6. adds its messages with CAMTMT940::AddError;
//   7. commits, closes DBbf and sets bBANKklaar true, also when the file or
//      the database does not open.
// A reader reports bad input in sERROR and does not throw for it. Anything it
// throws ends the job with the message in sERROR; the worker then rolls back
// and closes DBbf. ReaderFrame does all of this for a reader.
#include "platform/files.h"
#include "readers/ReaderFrame.h"

namespace readers {

// Large camt files are parsed on several cores (CamtParallel.h), the others
// by ReadCAMT053Serial; both store the same.
void ReadCAMT053(const platform::FolderItem &file, const platform::FolderItem &database);
void ReadCAMT053Serial(const platform::FolderItem &file, const platform::FolderItem &database);
// The line formats: a large file is read on a thread of its own beside the
// inserts (RunLineReaderBeside), the others as RunLineReader reads them; both
// store the same. The ...With forms take the runner to use.
void ReadMT940(const platform::FolderItem &file, const platform::FolderItem &database);
void ReadCODA(const platform::FolderItem &file, const platform::FolderItem &database);
void ReadOFX10(const platform::FolderItem &file, const platform::FolderItem &database);
void ReadMT940With(LineRunner run, const platform::FolderItem &file,
                   const platform::FolderItem &database);
void ReadCODAWith(LineRunner run, const platform::FolderItem &file,
                  const platform::FolderItem &database);
void ReadOFX10With(LineRunner run, const platform::FolderItem &file,
                   const platform::FolderItem &database);

} // namespace readers
