// The export benchmark's generator writes a statement database whose
// balances add up, and the benchmark runs every export on it to its end.
#include "platform/db.h"
#include "platform/files.h"
#include "platform/text.h"
#include "statements/Money.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs a program of build/bench, its standard output into output; its exit code.
int runBench(const std::string &program, const std::vector<std::string> &args,
             const fs::path &output)
{
    const std::string path = std::string(SALDIVO_BINARY_DIR) + "/bench/" + program;
    // The array holds pointers into path and args, so both must live until execv has run. The
    // casts are there because execv takes pointers to non-const characters.
    std::vector<char *> argv{const_cast<char *>(path.c_str())};
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Only standard output is redirected; error text still goes to the test's own stream. If
        // the file can't be opened, the program runs with the inherited output.
        if (fd >= 0)
            dup2(fd, 1);
        execv(path.c_str(), argv.data());
        // Reached only when execv fails. _exit ends the child without running the test program's
        // exit handlers or flushing its copied buffers a second time.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal gives -1, which matches none of the exit codes the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Per statement of the generated data set: the closing balance is the opening one plus its rows.
void expectBalancesAddUp(const fs::path &file, size_t statements)
{
    platform::Database db(file);
    ASSERT_TRUE(db.Connect());
    // The "b." is replaced by the alias of the opening or the closing row. Rounding comes before
    // the cast because the cast cuts off: 0.29 * 100 is just under 29 in floating point and would
    // become 28.
    const std::string signedBalance = "(CASE WHEN b.CdtDbtInd='CRDT' THEN 1 ELSE -1 END * "
                                      "CAST(ROUND(b.Amt * 100) AS INTEGER))";
    // The join pairs the "PRCD" and "CLBD" balances of one account and sequence text. A statement
    // without a closing balance drops out of the result, which only the count below can reveal.
    platform::RecordSet rs = db.Select(
        "SELECT o.StmtIBAN, o.StmtElctrncSeqNb, " +
        platform::ReplaceAll(signedBalance, "b.", "o.") +
        " + "
        "(SELECT SUM(" +
        std::string(Money::kSignedCentsSql) +
        ") FROM Transactions t WHERE "
        "t.StmtIBAN = o.StmtIBAN AND t.StmtElctrncSeqNb = o.StmtElctrncSeqNb) AS computed, " +
        platform::ReplaceAll(signedBalance, "b.", "c.") +
        " AS closing FROM Balansen o JOIN Balansen c ON c.StmtIBAN = o.StmtIBAN AND "
        "c.StmtElctrncSeqNb = o.StmtElctrncSeqNb AND c.Tp = 'CLBD' WHERE o.Tp = 'PRCD'");
    // Zero means that the caller has no exact number. Some lower bound is still needed, since the
    // loop below would pass on an empty result.
    if (statements)
        ASSERT_EQ(rs.RecordCount(), statements);
    else
        ASSERT_GT(rs.RecordCount(), 50u);
    for (; !rs.AtEnd(); rs.MoveNext())
        EXPECT_EQ(rs.Field("computed"), rs.Field("closing"))
            << rs.IdxField(1) << "/" << rs.IdxField(2);
}

// Covers the path with many statements: generate, check the balances, run every export, then the
// failure without data.
TEST(ExportBench, GeneratesConsistentStatementsAndExportsThem)
{
    const fs::path dir = testsupport::home() / "export-bench";
    // Clears what an earlier run left; a folder that does not exist is no error.
    fs::remove_all(dir);
    // The output goes beside the folder, not into it, because the folder was just removed and the
    // shell-like redirection opens its file before the generator runs.
    ASSERT_EQ(runBench("gen_statement_db", {"3000", dir.string()}, dir.string() + ".gen"), 0);
    {
        platform::Database db(dir / "data.sqlite");
        ASSERT_TRUE(db.Connect());
        EXPECT_EQ(db.ScalarText("SELECT COUNT(*) FROM Transactions").value_or(""), "3000");
    }
    expectBalancesAddUp(dir / "data.sqlite", 0);
    const fs::path report = dir / "report.txt";
    ASSERT_EQ(runBench("export_bench",
                       {"--data", dir.string(), "--code", "all", "--pairs", "1", "--out",
                        (dir / "out").string()},
                       report),
              0);
    std::vector<std::string> lines = platform::Split(platform::ReadFileBytes(report), "\n");
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    // The code "all" reports one line per export, and each of the six is checked below.
    ASSERT_EQ(lines.size(), 6u) << platform::ReadFileBytes(report);
    for (const std::string &line : lines) {
        EXPECT_TRUE(platform::StartsWith(line, "export=")) << line;
        // The spaces around " rows=3000 " make it a whole field, so 30000 rows would not match.
        for (const char *field : {" rows=3000 ", " export_s=", " floor_s=", " ratio=", " peak_MB="})
            EXPECT_NE(line.find(field), std::string::npos) << line;
    }
    // No data set: the export's error text, exit code 1.
    EXPECT_EQ(runBench("export_bench",
                       {"--data", (dir / "none").string(), "--code", "96", "--out",
                        (dir / "none.htm").string()},
                       dir / "none.txt"),
              1);
}

TEST(ExportBench, OneLongStatementAndTheWorkbookOfManyStatements)
{
    const fs::path dir = testsupport::home() / "export-bench-long";
    fs::remove_all(dir);
    // One account and 2500 rows per statement put all 2500 rows into a single statement, hence the
    // exact count of 1 below.
    ASSERT_EQ(runBench("gen_statement_db",
                       {"2500", dir.string(), "--statement-rows", "2500", "--accounts", "1"},
                       dir.string() + ".gen"),
              0);
    expectBalancesAddUp(dir / "data.sqlite", 1);
    {
        platform::Database db(dir / "data.sqlite");
        ASSERT_TRUE(db.Connect());
        // A thousand rows a day: the statement's bookings span three days.
        EXPECT_EQ(db.ScalarText("SELECT COUNT(DISTINCT BookgDt) FROM Transactions").value_or(""),
                  "3");
    }
    const fs::path report = dir / "workbook.txt";
    // This mode gets no data set: "600:30" asks for 600 rows over 30 statements, as the report
    // line repeats.
    ASSERT_EQ(
        runBench("export_bench",
                 {"--workbook", "600:30", "--pairs", "1", "--dir", (dir / "workbook").string()},
                 report),
        0);
    const std::string line = platform::ReadFileBytes(report);
    EXPECT_TRUE(platform::StartsWith(line, "workbook rows=600 statements=30 ")) << line;
    EXPECT_NE(line.find(" ratio="), std::string::npos) << line;
}

} // namespace
