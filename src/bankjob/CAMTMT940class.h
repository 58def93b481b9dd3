#pragma once
// The statement class: one object per job, carrying the input file and the
// statement database. Its operations are the readers, the database creation
// and the writers; each hands on to its function in readers/Readers.h,
// statements/CAMTMT940.h or writers/Writers.h, where the job protocol is
// written down.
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

    // Readers.
    virtual void ReadCAMT053();
    virtual void ReadMT940();
    virtual void ReadCODA();
    virtual void ReadOFX10();

    // Makes fDatabase with the tables it lacks. False, with the reason in
    // CAMTMT940::sERROR, when the file cannot be created.
    virtual bool CreateDatabase();

    // Writers; bank is the dialect code DECLenFUNCT::iBankSELECTED.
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

    // The writers' text routines.
    static std::string escapeXMLdata(const std::string &text);
    static std::string Repeat(const std::string &text, int64_t count);
    static std::string sTabs(int64_t count);
    static std::string sSpatie(int64_t count);
    static std::string escapeOFXdata(const std::string &text);
    static std::string sGetMT940date(const std::string &date);
    static std::string sMinusOnedayDATA(const std::string &date);
};
