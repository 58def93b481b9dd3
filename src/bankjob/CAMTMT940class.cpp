/*
 * Gives a job one object through which it creates the statement database, reads files and writes
 * exports, while the work itself is done in the readers and writers namespaces. Reading uses the
 * object's own fFile and fDatabase, which the caller sets first. The exports take no file from the
 * object: those given a target here get the first entry of fBankFiles and the installed statement
 * database.
 */
#include "bankjob/CAMTMT940class.h"

#include "readers/Readers.h"
#include "statements/CAMTMT940.h"
#include "writers/StatementBalance.h"
#include "writers/StatementWriters.h"
#include "writers/WriterText.h"
#include "writers/Writers.h"
#include "writers/XLSXWriteExcel.h"

namespace {
CAMTMT940class::Factory &factory()
{
    static CAMTMT940class::Factory f;
    return f;
}
} // namespace

std::unique_ptr<CAMTMT940class> CAMTMT940class::Make()
{
    // An empty factory tests false, which gives the plain class. In the call below, the first pair
    // of parentheses fetches the stored function and the second runs it.
    if (factory())
        return factory()();
    return std::make_unique<CAMTMT940class>();
}

CAMTMT940class::Factory CAMTMT940class::SetFactory(Factory f)
{
    Factory previous = std::move(factory());
    factory() = std::move(f);
    return previous;
}

bool CAMTMT940class::CreateDatabase()
{
    return CAMTMT940::CreateDatabase(fDatabase);
}

// An import changes fFile for each file but keeps fDatabase, so the rows of all its files gather
// in one database.
void CAMTMT940class::ReadCAMT053()
{
    readers::ReadCAMT053(fFile, fDatabase);
}
void CAMTMT940class::ReadMT940()
{
    readers::ReadMT940(fFile, fDatabase);
}
void CAMTMT940class::ReadCODA()
{
    readers::ReadCODA(fFile, fDatabase);
}
void CAMTMT940class::ReadOFX10()
{
    readers::ReadOFX10(fFile, fDatabase);
}

void CAMTMT940class::WriteExcel()
{
    // The opening balances of the statement exports, looked up in one pass.
    writers::WriteExcel();
}
void CAMTMT940class::WriteCAMT053(int64_t bank)
{
    // With an empty file list at(0) throws std::out_of_range, which BankJob::Run catches and
    // reports as a failed export.
    writers::WriteCAMT053(CAMTMT940::fBankFiles.at(0), CAMTMT940::StatementDatabaseFile(), bank);
}

void CAMTMT940class::WriteHTML()
{
    writers::WriteHTML(CAMTMT940::fBankFiles.at(0), CAMTMT940::StatementDatabaseFile());
}
void CAMTMT940class::WriteOFX()
{
    writers::WriteOFX(CAMTMT940::fBankFiles.at(0), CAMTMT940::StatementDatabaseFile());
}
void CAMTMT940class::WriteMT940(int64_t bank)
{
    writers::WriteMT940(CAMTMT940::fBankFiles.at(0), CAMTMT940::StatementDatabaseFile(), bank);
}
double CAMTMT940class::dGetSaldo(const std::string &account, const std::string &sequence,
                                 const std::string &date)
{
    return writers::dGetSaldo(account, sequence, date);
}

// Like the other text helpers here, this passes on only its arguments, so it needs neither fFile
// nor fDatabase to be set.
std::string CAMTMT940class::escapeXMLdata(const std::string &text)
{
    return writers::escapeXMLdata(text);
}
std::string CAMTMT940class::Repeat(const std::string &text, int64_t count)
{
    return writers::Repeat(text, count);
}
std::string CAMTMT940class::sTabs(int64_t count)
{
    return writers::sTabs(count);
}
std::string CAMTMT940class::sSpatie(int64_t count)
{
    return writers::sSpatie(count);
}
std::string CAMTMT940class::escapeOFXdata(const std::string &text)
{
    return writers::escapeOFXdata(text);
}
std::string CAMTMT940class::sGetMT940date(const std::string &date)
{
    return writers::sGetMT940date(date);
}
std::string CAMTMT940class::sMinusOnedayDATA(const std::string &date)
{
    return writers::sMinusOnedayDATA(date);
}
