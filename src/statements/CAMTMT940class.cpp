/*
 * Supplies the object that runs a statement job, made through a replaceable factory, and forwards
 * its export, text and date methods to the writers namespace. The exports take their target from
 * the first entry of fBankFiles and their rows from data.sqlite, so that list must be filled
 * before they are called. CreateDatabase works on fDatabase instead and reports a file that cannot
 * be made through AddError.
 */
#include "statements/CAMTMT940class.h"

#include "platform/db.h"
#include "platform/text.h"
#include "statements/CAMTMT940.h"
#include "statements/StatementSchema.h"
#include "writers/StatementBalance.h"
#include "writers/StatementWriters.h"
#include "writers/WriterText.h"

namespace {
// The static is built at the first call, so a factory can be set during start-up whatever the
// order in which source files are initialised. It starts empty, which Make takes as no override.
// There is no lock, so set it while no other thread calls Make.
CAMTMT940class::Factory &factory()
{
    static CAMTMT940class::Factory f;
    return f;
}
} // namespace

std::unique_ptr<CAMTMT940class> CAMTMT940class::Make()
{
    if (factory())
        return factory()();
    return std::make_unique<CAMTMT940class>();
}

// Hands back the factory that was in place, so that a test can restore it with a second call.
// Setting an empty one brings back the default object.
CAMTMT940class::Factory CAMTMT940class::SetFactory(Factory f)
{
    Factory previous = std::move(factory());
    factory() = std::move(f);
    return previous;
}

bool CAMTMT940class::CreateDatabase()
{
    platform::FolderItem folder = fDatabase.Parent();
    if (!folder.Exists())
        folder.CreateFolder();

    // The creating connection lives in this block alone, so its lifetime is over before db opens
    // the same file.
    if (!fDatabase.Exists()) {
        platform::Database first(fDatabase.Path());
        if (!first.CreateDatabaseFile()) {
            // Shown in the error window once the job has ended: this runs on the worker.
            CAMTMT940::AddError("Fout met aanmaken database. Fout : " + first.ErrorMessage() +
                                "\n");
            return false;
        }
    }

    platform::Database db(fDatabase.Path());
    if (!db.Connect())
        return false;
    bool hasGeneriek = false, hasTransactions = false, hasBalansen = false;
    for (const std::string &name : db.TableNames()) {
        hasGeneriek = hasGeneriek || platform::EqualsCI(name, "Generiek");
        hasTransactions = hasTransactions || platform::EqualsCI(name, "Transactions");
        hasBalansen = hasBalansen || platform::EqualsCI(name, "Balansen");
    }
    // Tables already present are skipped, so a run on a filled database keeps its rows. The commit
    // decides the result.
    db.Begin();
    if (!hasGeneriek)
        db.Execute(StatementSchema::kCreateGeneriek);
    if (!hasTransactions)
        db.Execute(StatementSchema::CreateTransactions());
    if (!hasBalansen)
        db.Execute(StatementSchema::kCreateBalansen);
    return db.Commit();
}

// at(0) throws std::out_of_range when fBankFiles is empty, before the writer is entered; the other
// two exports do the same.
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
