#pragma once
// The statement class: one object per job, carrying the input file and the
// statement database. Its operations are the readers, the database creation
// and the writers. The readers are defined in src/readers/, the writers in
// src/writers/; this class only declares them.
//
// Reader protocol. When the worker calls a reader: fFile is the input file,
// fDatabase is data.sqlite with its three tables, CAMTMT940::bBANKklaar is
// false, sBANKstatus is "START", sBANKtype the file's type code; iNTRYcount,
// iDETAILcount, sIBANread and sERROR hold what earlier files of the import
// left. The reader:
//   1. opens CAMTMT940::DBbf on fDatabase and begins one transaction for the file;
//   2. sets sBANKstatus "START" while it prepares, then iBANKtotal and "TRAN";
//   3. per entry: ++iNTRYcount (stored in NTRYcount), ++iDETAILcount per
//      Transactions row, ++iBANKcurrent per unit of progress, and calls
//      CAMTMT940::Checkpoint() (a cancel throws JobCancelled; let it pass);
//   4. appends each new statement account with CAMTMT940::AddIBANread;
//   5. puts fFile.Name() into FileName of every row (rows through RowInserter);
//   6. adds its messages with CAMTMT940::AddError;
//   7. commits, closes DBbf and sets bBANKklaar true, also when the file or
//      the database does not open.
// A reader reports bad input in sERROR and does not throw for it. Anything it
// throws ends the job with the message in sERROR; the worker then rolls back
// and closes DBbf.
//
// Writer protocol. fBankFiles[0] is the target, sBANKtype the export code,
// bBANKklaar false. The writer opens its own connection on
// CAMTMT940::StatementDatabaseFile(), reports "HEAD"/"SQL" (spreadsheet only)
// and "TRAN" with iBANKtotal/iBANKcurrent, calls Checkpoint() per row, writes
// the target through platform::AtomicFile (a cancel or error leaves the old
// target) and sets bBANKklaar true at its end.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/files.h"

class CAMTMT940class
{
  public:
    virtual ~CAMTMT940class() = default;

    platform::FolderItem fFile;     // input file of the next reader call
    platform::FolderItem fDatabase; // the statement database file

    // Readers (src/readers/).
    virtual void ReadCAMT053();
    virtual void ReadMT940();
    virtual void ReadCODA();
    virtual void ReadOFX10();

    // Makes fDatabase with the tables it lacks. False, with the reason in
    // CAMTMT940::sERROR, when the file cannot be created.
    virtual bool CreateDatabase();

    // Writers (src/writers/); bank is the dialect code DECLenFUNCT::iBankSELECTED.
    virtual void WriteExcel();
    virtual void WriteHTML();
    virtual void WriteCAMT053(int64_t bank);
    virtual void WriteOFX();
    virtual void WriteMT940(int64_t bank);
    // Balance of an account at a date, from the statement's opening balance.
    virtual double dGetSaldo(const std::string &account, const std::string &sequence,
                             const std::string &date);

    // The object a job works with. Tests plug in subclasses with readers and
    // writers of their own; SetFactory returns the previous factory (an empty
    // one means this class).
    using Factory = std::function<std::unique_ptr<CAMTMT940class>()>;
    static std::unique_ptr<CAMTMT940class> Make();
    static Factory SetFactory(Factory factory);

  protected:
    // Helpers of the MT940 reader.
    std::string sConvDatumMT940(const std::string &date, const std::string &reference);
    std::string sConvAmntMT940(const std::string &amount);
    // Helpers of the writers.
    std::string escapeXMLdata(const std::string &text);
    std::string Repeat(const std::string &text, int64_t count);
    std::string sTabs(int64_t count);
    std::string sSpatie(int64_t count);
    std::string escapeOFXdata(const std::string &text);
    std::string sGetMT940date(const std::string &date);
    std::string sMinusOnedayDATA(const std::string &date);
};
