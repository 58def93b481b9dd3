/*
 * Stands in for the real statement reader and writers so that job tests can steer timing, errors
 * and progress. DataFolderTest prepares a fresh data folder and settings database, then installs a
 * factory that makes TestStatement objects. Those objects read simple "R;" rows into the
 * Transactions table or write a short fixed text, reporting through the CAMTMT940 progress
 * variables. The shared Script tells them when to pause, fail or call back, and records which
 * files were opened and how many rows were written.
 */
#include "StatementsTestSupport.h"

#include <chrono>
#include <thread>

#include "platform/PrivateTempFolder.h"
#include "platform/db.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "shared/DECLenFUNCT.h"
#include "shared/SettingsStore.h"
#include "shared/Version.h"
#include "statements/CAMTMT940.h"
#include "statements/RowInserter.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;

namespace stmttest {

namespace {
// Numbers the test folders, so tests in one process get job1, job2 and so on.
int gRun = 0;

// Reads the "R;..." rows of fFile into the statement database by the job protocol.
class TestStatement : public CAMTMT940class
{
  public:
    void ReadCAMT053() override { read(); }
    void ReadMT940() override { read(); }
    void ReadCODA() override { read(); }
    void ReadOFX10() override { read(); }
    void WriteHTML() override { write("<html></html>"); }
    void WriteOFX() override { write("OFX"); }
    void WriteExcel() override { write("XLSX"); }
    void WriteCAMT053(int64_t bank) override { write("CAMT " + std::to_string(bank)); }
    void WriteMT940(int64_t bank) override { write("MT940 " + std::to_string(bank)); }

  private:
    static void pause(int ms)
    {
        // Sleeping in 1 ms slices gives Checkpoint a turn before each one, so a long pause doesn't
        // hold off the job control. With ms at 0 the loop never reaches Checkpoint.
        for (int t = 0; t < ms; ++t) {
            CAMTMT940::Checkpoint();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void read()
    {
        using namespace CAMTMT940;
        {
            // The name is recorded before the throwOn test, so a file that is made to fail still
            // shows up in opened.
            std::lock_guard<std::mutex> g(script().m);
            script().opened.push_back(fFile.Name());
        }
        if (fFile.Name() == script().throwOn)
            throw platform::RuntimeException("kapot bestand " + fFile.Name());
        DBbf = platform::Database(fDatabase.Path());
        if (!DBbf.Connect()) {
            // A failed connection still marks the job as finished, with no row read and the status
            // not set to START.
            bBANKklaar = true;
            return;
        }
        DBbf.Begin();
        sBANKstatus.Set("START");
        iBANKcurrent = 0;
        pause(script().startPauseMs);
        if (!script().errorText.empty())
            AddError(script().errorText);
        std::vector<std::string> rows;
        for (const std::string &line : platform::Split(platform::ReadFileBytes(fFile.Path()), "\n"))
            if (platform::StartsWith(line, "R;"))
                rows.push_back(line);
        // In bytesOnly mode the row total stays 0 and progress runs on bytes, at 100 per row:
        // three rows give a total of 300 and reads of 100, 200 and 300.
        iBANKtotal = script().bytesOnly ? 0 : int64_t(rows.size());
        if (script().bytesOnly)
            iBANKbytesTotal = int64_t(rows.size()) * 100;
        sBANKstatus.Set("TRAN");
        using Col = StatementSchema::Col;
        RowInserter out(DBbf, "Transactions");
        StatementRow row;
        for (const std::string &line : rows) {
            ++iNTRYcount;
            row.Clear();
            row.Set(Col::NTRYcount, platform::IntText(iNTRYcount));
            // Fields count from 1 and the first is the "R" marker, so
            // "R;ACC1;12.50;CRDT;2024-01-31" gives ACC1 as field 2 and the date as field 5.
            row.Set(Col::StmtIBAN, platform::NthField(line, ";", 2));
            row.Set(Col::Amt, platform::NthField(line, ";", 3));
            row.Set(Col::CdtDbtInd, platform::NthField(line, ";", 4));
            row.Set(Col::BookgDt, platform::NthField(line, ";", 5));
            row.Set(Col::Details, "false");
            row.Set(Col::FileName, fFile.Name());
            out.Insert(row);
            ++iDETAILcount;
            ++iBANKcurrent;
            if (script().bytesOnly)
                iBANKbytesRead = iBANKcurrent * 100;
            ++script().rowsWritten;
            AddIBANread(platform::NthField(line, ";", 2));
            // Runs inside the open transaction, after the counters include this row but before the
            // commit.
            if (script().onRow)
                script().onRow();
            pause(script().pauseMs);
            // Needed when pauseMs is 0, because pause then makes no Checkpoint call.
            Checkpoint();
        }
        DBbf.Commit();
        DBbf.Close();
        bBANKklaar = true;
    }

    void write(const std::string &content)
    {
        using namespace CAMTMT940;
        sBANKstatus.Set("TRAN");
        iBANKtotal = 1;
        platform::AtomicFile out(fBankFiles.at(0).Path());
        out.Stream().Write(content);
        // Fails after the content is written but before Commit, as a full disk would, leaving
        // bBANKklaar unset by this method.
        if (fBankFiles[0].Name() == script().throwOn)
            throw platform::IOException("schijf vol bij " + fBankFiles[0].Name());
        pause(script().pauseMs);
        out.Commit();
        iBANKcurrent = 1;
        bBANKklaar = true;
    }
};
} // namespace

void Script::reset()
{
    // The mutex isn't recursive, so a caller must not already hold m.
    std::lock_guard<std::mutex> g(m);
    opened.clear();
    throwOn.clear();
    pauseMs = 0;
    startPauseMs = 0;
    errorText.clear();
    bytesOnly = false;
    rowsWritten = 0;
    onRow = nullptr;
}

Script &script()
{
    static Script s;
    return s;
}

void useTestStatements()
{
    CAMTMT940class::SetFactory([] { return std::make_unique<TestStatement>(); });
}

std::string statementFile(const std::string &type, const std::vector<std::string> &rows)
{
    // Type "10" gets a CAMT.053 opening tag and any other type gets MT940 tags. The reader skips
    // these header lines, since it keeps only lines starting with "R;".
    std::string s = type == "10"
                        ? "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">\n"
                        : ":20:REF\n:25:ACCOUNT\n";
    for (const auto &r : rows)
        s += r + "\n";
    return s;
}

void DataFolderTest::SetUp()
{
    ++gRun;
    fs::path base = testsupport::home() / ("job" + std::to_string(gRun));
    // Clears what an earlier run of the test program may have left under the same number.
    fs::remove_all(base);
    data_ = base / "Saldivo Analyser";
    inputs_ = base / "in";
    fs::create_directories(data_);
    fs::create_directories(inputs_);
    // Both resets come before the assignments below, which would otherwise be at risk of being
    // overwritten.
    CAMTMT940::ResetToInitialValues();
    DECLenFUNCT::ResetToInitialValues();
    DECLenFUNCT::sProgvers = Version::kProgram;
    DECLenFUNCT::fappDATA = platform::FolderItem(data_);
    DECLenFUNCT::DBfolderALG = platform::FolderItem(data_ / "main.sqlite");
    DECLenFUNCT::sALGkey = SettingsStore::Key();
    SettingsStore::ResetConnection();
    SettingsStore::EnsureSettingsDatabase(DECLenFUNCT::DBfolderALG.Path(), DECLenFUNCT::sALGkey);
    script().reset();
    // Swapping in an empty factory hands back the current one, which TearDown restores.
    previous_ = CAMTMT940class::SetFactory({});
    useTestStatements();
}

void DataFolderTest::TearDown()
{
    CAMTMT940class::SetFactory(previous_);
    SettingsStore::ResetConnection();
}

fs::path DataFolderTest::input(const std::string &name, const std::string &content)
{
    fs::path p = inputs_ / name;
    platform::WriteFileBytes(p, content);
    return p;
}

} // namespace stmttest
