#include "bankjob/BankJob.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>
#include <utility>

#include "bankjob/CAMTMT940class.h"
#include "bankjob/JobMessages.h"
#include "bankjob/RowFacts.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/text.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "statements/Money.h"
#include "writers/CAMTWRITER.h"

namespace {

const char *typeName(const std::string &code)
{
    if (code == CAMTMT940::kTypeCAMT)
        return "CAMT";
    if (code == CAMTMT940::kTypeOFX)
        return "OFX";
    if (code == CAMTMT940::kTypeMT940)
        return "MT940";
    if (code == CAMTMT940::kTypeCODA)
        return "CODA";
    return "";
}

} // namespace

void BankJob::timerOn()
{
    if (switchTimerOn_)
        switchTimerOn_();
}

std::string BankJob::FileKey(int64_t index)
{
    std::string digits = platform::IntText(index);
    if (digits.size() < 3)
        digits.insert(0, 3 - digits.size(), '0');
    return "FILE" + digits;
}

void BankJob::SortByName(std::vector<platform::FolderItem> &files)
{
    bool exchanged = true;
    while (exchanged && files.size() > 1) {
        exchanged = false;
        for (size_t j = 0; j + 1 < files.size(); ++j) {
            if (platform::CompareCI(files[j].Name(), files[j + 1].Name()) > 0) {
                std::swap(files[j], files[j + 1]);
                exchanged = true;
            }
            CAMTMT940::Checkpoint();
        }
    }
}

std::unique_ptr<CAMTWRITER> BankJob::makeTreeWriter() const
{
    return std::make_unique<CAMTWRITER>();
}

void BankJob::Run()
{
    using namespace CAMTMT940;
    cancelled_ = false;
    building_ = false;
    report_ = ImportReport();
    bJOBsucceeded = false;
    // Errors of an earlier job never show up at the end of this one.
    sERROR.Clear();
    const std::string kind = sBANKactie.Get();
    const bool reading = platform::EqualsCI(kind, "READ");
    try {
        // Made and released with the job: nothing asks it to build.
        const std::unique_ptr<CAMTWRITER> treeWriter = makeTreeWriter();
        std::unique_ptr<CAMTMT940class> statement = CAMTMT940class::Make();
        if (reading)
            import(*statement);
        else if (platform::EqualsCI(kind, "WRITE"))
            exportFile(*statement);
    } catch (const JobCancelled &) {
        cancelled_ = true;
    } catch (const std::exception &e) {
        AddError(
            DECLenFUNCT::TextOf(reading ? JobMessages::kImportFailed : JobMessages::kExportFailed,
                                {e.what()}) +
            "\n");
    } catch (...) {
        AddError(JobMessages::Text(reading ? JobMessages::kImportFailedUnknown
                                           : JobMessages::kExportFailedUnknown) +
                 "\n");
    }
    // Whatever a reader left open is undone here, on the thread that opened it.
    if (DBbf.IsOpen()) {
        if (DBbf.InTransaction())
            DBbf.Rollback();
        DBbf.Close();
    }
    // A cancelled or failed import leaves the loaded data set as it was.
    discardBuild();
}

void BankJob::import(CAMTMT940class &statement)
{
    using namespace CAMTMT940;
    sIBANread.clear();
    fileKeys_.clear();
    iNTRYcount = 0;
    iDETAILcount = 0;
    iBANKfileCount = int64_t(fBankFiles.size());
    int64_t accounted = 0;
    // The bar follows the bytes of all the files, not the entries of one.
    int64_t jobBytes = 0;
    for (const platform::FolderItem &f : fBankFiles)
        jobBytes += std::max<int64_t>(0, f.Length());
    iJOBbytesBefore = 0;
    iJOBbytesFile = 0;
    iJOBbytesTotal = jobBytes;
    struct EndOfImport
    {
        ~EndOfImport()
        {
            CAMTMT940::iJOBbytesTotal = 0;
            CAMTMT940::iJOBbytesFile = 0;
            CAMTMT940::iJOBbytesBefore = 0;
        }
    } endOfImport;

    // Starts the build's disk writes while it grows, for its sync at the end.
    std::optional<platform::WriteBehind> writeBehind;
    size_t i = 0;
    for (; i < fBankFiles.size(); ++i) {
        Checkpoint();
        SortByName(fBankFiles);
        const std::string type = sGetTypeBank(int64_t(i));
        sBANKtype.Set(type);
        iBANKfileCurrent = int64_t(i) + 1;

        if (type != kTypeUnknown && i == 0) {
            if (DECLenFUNCT::fappDATA.IsNil()) {
                AddError("De gegevensmap is niet bekend. De import is afgebroken.\n");
                return;
            }
            // The loaded data set stays until the new one is complete: the new
            // database is built beside it and renamed over it at the end. A
            // build left by a crash goes first, side files included, or rows
            // of two imports would mix.
            fDATAdb = BuildFile();
            if (!platform::RemoveDatabaseFiles(fDATAdb.Path())) {
                AddError("Het tijdelijke bestand " + fDATAdb.Name() +
                         " kon niet worden verwijderd. De import is afgebroken.\n");
                return;
            }
            building_ = true;
            statement.fDatabase = fDATAdb;
            if (!statement.CreateDatabase()) {
                AddError("De import is afgebroken.\n");
                return;
            }
            writeBehind.emplace(fDATAdb.Path());
        }

        if (type == kTypeUnknown) {
            bBANKklaar = true;
            timerOn();
            break;
        }

        bBANKklaar = false;
        // The file's share goes first, so that no tick counts it twice.
        iJOBbytesFile = 0;
        iBANKbytesRead = 0;
        iBANKbytesTotal = 0;
        iBANKcurrent = 0;
        iBANKtotal = 0;
        const int64_t fileBytes = std::max<int64_t>(0, fBankFiles[i].Length());
        iJOBbytesFile = fileBytes;
        sBANKstatus.Set("START");
        timerOn();
        statement.fFile = fBankFiles[i];
        const size_t errorsBefore = sERROR.Get().size();
        const int64_t entriesBefore = iNTRYcount;
        if (type == kTypeCAMT)
            statement.ReadCAMT053();
        else if (type == kTypeOFX)
            statement.ReadOFX10();
        else if (type == kTypeMT940)
            statement.ReadMT940();
        else
            statement.ReadCODA();

        const int64_t rows = iDETAILcount;
        report_.AddFile({fBankFiles[i].Name(), rows - accounted, sERROR.Get().size() > errorsBefore,
                         entriesBefore, iNTRYcount});
        fileKeys_.emplace_back(FileKey(int64_t(i)), fBankFiles[i].Name() + "|" + typeName(type) +
                                                        "|" + platform::IntText(rows - accounted));
        accounted = rows;
        iJOBbytesFile = 0;
        iJOBbytesBefore += fileBytes;
        Checkpoint();
    }
    writeSummary(int64_t(i));
    if (iDETAILcount > 0)
        report_.FindRepeatedStatements(fDATAdb.Path());
    if (writeBehind)
        writeBehind->Stop();
    bJOBsucceeded = install();
}

double BankJob::ImportPercent()
{
    using namespace CAMTMT940;
    // Read from the job window while the worker writes: each value is read
    // once, and the result is kept within the bar.
    const int64_t total = iJOBbytesTotal, before = iJOBbytesBefore, file = iJOBbytesFile;
    if (total <= 0)
        return -1;
    const int64_t read = iBANKbytesRead, size = iBANKbytesTotal;
    const int64_t current = iBANKcurrent, announced = iBANKtotal;
    double part = 0;
    if (size > 0)
        part = double(read) / double(size);
    else if (announced > 0)
        part = double(current) / double(announced);
    part = std::clamp(part, 0.0, 1.0);
    return std::clamp((double(before) + part * double(file)) / double(total) * 100.0, 0.0, 100.0);
}

platform::FolderItem BankJob::BuildFile()
{
    return CAMTMT940::BuildDatabaseFile();
}

bool BankJob::install()
{
    using namespace CAMTMT940;
    if (!building_)
        return true;
    const platform::FolderItem target = StatementDatabaseFile();
    if (iDETAILcount <= 0) {
        discardBuild();
        return true;
    }
    // A journal or WAL of the old file must never be applied to the new one.
    for (const char *suffix : platform::kDatabaseSideSuffixes) {
        std::error_code ec;
        std::filesystem::remove(target.Path().string() + suffix, ec);
        std::filesystem::remove(fDATAdb.Path().string() + suffix, ec);
    }
    std::error_code ec;
    // The build was written without waiting for the disk: all of it is on
    // the disk before it takes the place of data.sqlite, and then its name.
    if (!platform::SyncToDisk(fDATAdb.Path()))
        ec = std::error_code(errno, std::generic_category());
    else
        std::filesystem::rename(fDATAdb.Path(), target.Path(), ec);
    if (!ec)
        platform::SyncToDisk(target.Parent().Path());
    if (ec) {
        AddError("Het bestand data.sqlite kon niet worden vervangen (" + ec.message() +
                 "). De vorige gegevens zijn bewaard.\n");
        discardBuild();
        return false;
    }
    building_ = false;
    fDATAdb = target;
    report_.SetReplaced(true);
    return true;
}

void BankJob::discardBuild()
{
    if (!building_)
        return;
    building_ = false;
    platform::RemoveDatabaseFiles(BuildFile().Path());
    CAMTMT940::fDATAdb = CAMTMT940::StatementDatabaseFile();
}

void BankJob::writeSummary(int64_t filesRead)
{
    using namespace CAMTMT940;
    if (iDETAILcount <= 0)
        return;
    // The keys go into the database being built, not into the loaded one, on
    // one connection in one transaction: a commit each cost more than reading
    // a small file.
    platform::FolderItem file = fDATAdb;
    if (!file.Exists())
        return;
    platform::Database db(file.Path());
    CAMTMT940::UnsyncedWhenBuilding(db);
    if (!db.Connect())
        return;
    // The facts come from the committed rows, read on a few cores before the
    // keys are written; what cannot be computed is said once they are.
    bankjob::RowFacts facts;
    std::string factsFailed;
    try {
        facts = bankjob::ScanRowFactsInParts(db, std::min(std::thread::hardware_concurrency(), 8u));
    } catch (const platform::DatabaseException &e) {
        factsFailed = e.what();
    }
    db.Begin();
    // What is stored commits even when a fact below cannot be computed (a
    // cancel leaves it uncommitted: the build goes).
    const auto commit = [&db] {
        if (!db.Commit())
            AddError(std::string(JobMessages::kSummaryFailed) + db.ErrorMessage() + "\n");
    };
    const auto SetBANKalgemeen = [&db](const std::string &key, const std::string &value) {
        CAMTMT940::SetBANKalgemeen(db, key, value);
    };
    for (const auto &[key, value] : fileKeys_)
        SetBANKalgemeen(key, value);
    SetBANKalgemeen("FileCount", platform::IntText(filesRead));
    std::string ibans;
    for (size_t k = 0; k < sIBANread.size(); ++k) {
        if (k)
            ibans += " | ";
        ibans += sIBANread[k];
    }
    SetBANKalgemeen("IBAN", ibans);
    SetBANKalgemeen("transactions", platform::IntText(iDETAILcount));
    SetBANKalgemeen("Type", "B");
    SetBANKalgemeen("Progversion", DECLenFUNCT::sProgvers);

    // Counts and dates cannot overflow; the sums are taken row by row. A fact
    // that cannot be computed is said in the job's error text.
    if (!factsFailed.empty()) {
        AddError(std::string(JobMessages::kSummaryFailed) + factsFailed + "\n");
        commit();
        return;
    }
    const auto count = [&facts](int64_t n) {
        return facts.rows > 0 ? platform::IntText(n) : std::string();
    };
    SetBANKalgemeen("transactionsCdt", count(facts.credits));
    SetBANKalgemeen("transactionsDbt", count(facts.rows - facts.credits));
    SetBANKalgemeen("TOTamtCdt", Money::WideSignedText(facts.sums.CreditCents()));
    SetBANKalgemeen("TOTamtDbt", Money::WideSignedText(facts.sums.DebitCents()));
    if (facts.sums.leftOut > 0)
        AddError(std::string(JobMessages::kAmountsLeftOut) + platform::IntText(facts.sums.leftOut) +
                 "\n");
    SetBANKalgemeen("StartDate", facts.firstDate);
    SetBANKalgemeen("EndDate", facts.lastDate);
    commit();
}

void BankJob::exportFile(CAMTMT940class &statement)
{
    using namespace CAMTMT940;
    const std::string code = sBANKtype.Get();
    const int64_t bank = DECLenFUNCT::iBankSELECTED;
    void (*call)(CAMTMT940class &, int64_t) = nullptr;
    if (code == kTypeCAMT)
        call = [](CAMTMT940class &s, int64_t b) { s.WriteCAMT053(b); };
    else if (code == kTypeOFX)
        call = [](CAMTMT940class &s, int64_t) { s.WriteOFX(); };
    else if (code == kTypeMT940)
        call = [](CAMTMT940class &s, int64_t b) { s.WriteMT940(b); };
    else if (code == kExportXLSX)
        call = [](CAMTMT940class &s, int64_t) { s.WriteExcel(); };
    else if (code == kExportHTML)
        call = [](CAMTMT940class &s, int64_t) { s.WriteHTML(); };
    if (!call)
        return;
    timerOn();
    bBANKklaar = false;
    writers::ExportNotes::Clear();
    call(statement, bank);
    bJOBsucceeded = sERROR.Empty() && !fBankFiles.empty() && fBankFiles[0].Exists();
    if (bJOBsucceeded)
        exportWarning_ = WarningText(writers::ExportNotes::Unbalanced());
}

std::string BankJob::WarningText(const std::vector<writers::UnbalancedStatement> &unbalanced)
{
    using writers::NoteKind;
    std::string out = UnbalancedText(unbalanced);
    const std::vector<writers::ExportNote> notes = writers::ExportNotes::Notes();
    constexpr size_t kNamed = 12;
    const std::pair<NoteKind, const JobMessages::Numbered *> sections[] = {
        {NoteKind::LeftOutStatement, &JobMessages::kLeftOutStatements},
        {NoteKind::LeftOutValue, &JobMessages::kLeftOutValues},
        {NoteKind::LongAccount, &JobMessages::kLongAccounts},
        {NoteKind::CutText, &JobMessages::kCutTexts},
    };
    for (const auto &[kind, heading] : sections) {
        std::string section;
        int64_t more = writers::ExportNotes::NotesLeftOff(kind);
        size_t named = 0;
        for (const writers::ExportNote &n : notes) {
            if (n.kind != kind)
                continue;
            if (named == kNamed) {
                ++more;
                continue;
            }
            ++named;
            section += "\n" + JobMessages::Text(JobMessages::kAccount) + " " + n.account + ", " +
                       JobMessages::Text(JobMessages::kExportStatement) + " " + n.sequence;
            if (!n.what.empty()) {
                section += ": " + n.what;
                if (!n.value.empty())
                    section += " \"" + n.value + "\"";
            }
            if (n.times > 1)
                section += " (" + JobMessages::WithNumber(JobMessages::kTimes, n.times) + ")";
        }
        if (section.empty())
            continue;
        if (more > 0)
            section += "\n" + JobMessages::WithNumber(JobMessages::kMoreStatements, more);
        if (!out.empty())
            out += "\n\n";
        out += JobMessages::Text(*heading) + section;
    }
    return out;
}

std::string BankJob::UnbalancedText(const std::vector<writers::UnbalancedStatement> &statements)
{
    if (statements.empty())
        return {};
    // A long list is named in part; the message box must fit the screen.
    constexpr size_t kNamed = 12;
    std::string out = JobMessages::Text(JobMessages::kUnbalanced);
    for (size_t k = 0; k < statements.size() && k < kNamed; ++k) {
        const writers::UnbalancedStatement &s = statements[k];
        out += "\n" + JobMessages::Text(JobMessages::kAccount) + " " +
               platform::ShownText(s.account, 60) + ", " +
               JobMessages::Text(JobMessages::kExportStatement) + " " +
               platform::ShownText(s.sequence, 30) + ": " +
               JobMessages::Text(JobMessages::kDifference) + " " +
               Money::SignedText(s.differenceCents);
    }
    if (statements.size() > kNamed)
        out += "\n" + JobMessages::WithNumber(JobMessages::kMoreStatements,
                                              int64_t(statements.size() - kNamed));
    return out + "\n\n" + JobMessages::Text(JobMessages::kStrictReaders);
}
