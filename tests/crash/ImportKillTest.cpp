// Crash consistency of an import: a child process imports several statement
// files and is killed (SIGKILL) at a random moment, many times. Whatever the
// moment, the next start must find either no statement database or one that
// passes integrity_check, and whose summary claims no file or row that is not
// there.
#include "bankjob/BankJob.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/text.h"
#include "shared/DECLenFUNCT.h"
#include "shared/Version.h"
#include "statements/CAMTMT940.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A camt.053 statement of n entries for one account.
std::string camtStatement(const std::string &iban, int n, int seed)
{
    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">\n"
        "<BkToCstmrStmt><GrpHdr><MsgId>KILL" +
        std::to_string(seed) +
        "</MsgId><CreDtTm>2026-12-01T10:00:00</CreDtTm></GrpHdr>\n"
        "<Stmt><Id>ST" +
        std::to_string(seed) +
        "</Id><ElctrncSeqNb>1</ElctrncSeqNb><CreDtTm>2026-12-01T10:00:00</CreDtTm>"
        "<Acct><Id><IBAN>" +
        iban +
        "</IBAN></Id><Ccy>EUR</Ccy></Acct>\n"
        "<Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">1000.00</Amt>"
        "<CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2026-12-01</Dt></Dt></Bal>\n";
    for (int i = 0; i < n; ++i) {
        const bool credit = (i + seed) % 3 == 0;
        const std::string amt =
            std::to_string(1 + (i * 37 + seed) % 9000) + "." + std::to_string(10 + i % 90);
        const std::string day =
            "2026-12-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1);
        x += "<Ntry><Amt Ccy=\"EUR\">" + amt + "</Amt><CdtDbtInd>" + (credit ? "CRDT" : "DBIT") +
             "</CdtDbtInd><Sts>BOOK</Sts><BookgDt><Dt>" + day + "</Dt></BookgDt><ValDt><Dt>" + day +
             "</Dt></ValDt><NtryDtls><TxDtls><RltdPties>" +
             (credit ? "<Dbtr><Nm>Bäckerei Müller " : "<Cdtr><Nm>Café Zoë ") +
             std::to_string(i % 50) +
             (credit ? "</Nm></Dbtr><DbtrAcct>" : "</Nm></Cdtr><CdtrAcct>") +
             "<Id><IBAN>NL02RABO0" + std::to_string(100000000 + i % 50) + "</IBAN></Id>" +
             (credit ? "</DbtrAcct>" : "</CdtrAcct>") + "</RltdPties><RmtInf><Ustrd>Factuur " +
             std::to_string(i) + "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n";
    }
    x += "<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">1000.00</Amt>"
         "<CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2026-12-31</Dt></Dt></Bal>\n</Stmt></BkToCstmrStmt></"
         "Document>\n";
    return x;
}

// Runs the import of files into dataDir (the worker's code path, no windows).
void runImport(const fs::path &dataDir, const std::vector<fs::path> &files)
{
    DECLenFUNCT::fappDATA = platform::FolderItem(dataDir);
    DECLenFUNCT::sProgvers = Version::kProgram;
    CAMTMT940::ResetToInitialValues();
    CAMTMT940::fBankFiles.clear();
    for (const auto &f : files)
        CAMTMT940::fBankFiles.emplace_back(f);
    CAMTMT940::sBANKactie.Set("READ");
    BankJob job;
    job.Run();
}

// What a start after the kill finds; empty text when consistent.
std::string checkDataSet(const fs::path &db)
{
    if (!fs::exists(db))
        return {};
    platform::Database d(db);
    if (!d.Connect())
        return "statement database does not open: " + d.ErrorMessage();
    auto ic = d.ScalarText("PRAGMA integrity_check");
    if (!ic || *ic != "ok")
        return "integrity_check: " + ic.value_or("(none)");
    auto tables = d.TableNames();
    if (std::find(tables.begin(), tables.end(), "Generiek") == tables.end())
        return {}; // killed while the tables were being made: no data set
    platform::RecordSet rs = d.Select("SELECT veld, info FROM Generiek");
    int64_t claimedFiles = -1, claimedRows = -1, fileKeys = 0;
    for (; !rs.AtEnd(); rs.MoveNext()) {
        const std::string key = rs.Field("veld"), info = rs.Field("info");
        if (platform::StartsWith(key, "FILE") && key != "FileCount") {
            ++fileKeys;
            const std::string name = platform::NthField(info, "|", 1);
            const int64_t rows = int64_t(platform::Val(platform::NthField(info, "|", 3)));
            auto have =
                d.ScalarText("SELECT count(*) FROM Transactions WHERE FileName = ?", {name});
            if (int64_t(platform::Val(have.value_or("0"))) != rows)
                return key + " claims " + std::to_string(rows) + " rows of " + name + ", found " +
                       have.value_or("?");
        } else if (platform::EqualsCI(key, "FileCount")) {
            claimedFiles = int64_t(platform::Val(info));
        } else if (platform::EqualsCI(key, "transactions")) {
            claimedRows = int64_t(platform::Val(info));
        }
    }
    if (claimedFiles >= 0 && claimedFiles > fileKeys)
        return "FileCount claims " + std::to_string(claimedFiles) + " files, " +
               std::to_string(fileKeys) + " recorded";
    if (claimedRows >= 0) {
        auto have = d.ScalarText("SELECT count(*) FROM Transactions");
        if (int64_t(platform::Val(have.value_or("0"))) != claimedRows)
            return "summary claims " + std::to_string(claimedRows) + " rows, found " +
                   have.value_or("?");
    }
    return {};
}

} // namespace

TEST(ImportKill, ADataSetKilledAtAnyMomentIsNeverInconsistent)
{
    const fs::path base = testsupport::home() / "kill";
    fs::create_directories(base / "in");
    std::vector<fs::path> files;
    const char *ibans[] = {"NL91ABNA0417164300", "NL20INGB0001234567", "NL39RABO0300065264"};
    for (int k = 0; k < 3; ++k) {
        files.push_back(base / "in" / ("statement" + std::to_string(k) + ".xml"));
        platform::WriteFileBytes(files.back(), camtStatement(ibans[k], 3000, k));
    }

    // One complete import first: how long it takes, and that it is consistent.
    const fs::path whole = base / "whole";
    fs::create_directories(whole);
    auto t0 = std::chrono::steady_clock::now();
    runImport(whole, files);
    const auto full = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - t0);
    EXPECT_EQ(checkDataSet(whole / "data.sqlite"), "");

    const unsigned seed = unsigned(std::random_device{}());
    std::mt19937 rng(seed);
    // Kill moments are drawn over the length of a whole import; a child that
    // finished before its kill shortens the range, so the kills keep landing
    // inside the job however loaded the machine is.
    int64_t range = std::max<int64_t>(full.count(), 1000);
    int landed = 0, finished = 0;
    for (int round = 0; round < 100 && landed < 30; ++round) {
        const fs::path dir = base / ("round" + std::to_string(round));
        fs::create_directories(dir);
        // Half of the rounds start over an earlier data set, as a user's next import does.
        if (round % 2)
            fs::copy_file(whole / "data.sqlite", dir / "data.sqlite");
        const int64_t delay = std::uniform_int_distribution<int64_t>(0, range)(rng);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            runImport(dir, files);
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) {
            ++landed;
        } else {
            ++finished;
            range = std::max<int64_t>(range * 7 / 10, 1000);
        }
        EXPECT_EQ(checkDataSet(dir / "data.sqlite"), "")
            << "round " << round << ", killed after " << delay << " us (seed " << seed << ")";
        // A killed import never costs the data set loaded before it.
        if (round % 2)
            EXPECT_TRUE(fs::exists(dir / "data.sqlite"))
                << "round " << round << ", killed after " << delay << " us (seed " << seed << ")";
        fs::remove_all(dir);
    }
    std::cout << "kills inside the import: " << landed << ", after its end: " << finished << "\n";
    EXPECT_GE(landed, 30) << "the kills did not land inside the import";
}
