// Cross-check of the camt.053 reader against an independent one: AqBanking's
// xml importer must find the same entries with the same amounts. Skipped when
// aqbanking-cli is not installed (Debian package aqbanking-tools).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files.h"
#include "readers/ReaderFrame.h"
#include "readers/ReaderHarness.h"
#include "statements/CAMTMT940.h"

namespace fs = std::filesystem;
using readertest::Harness;

namespace {

std::string FindProgram(const std::string &name)
{
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
        fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

// Runs a program without a shell, its output into a file; the exit code.
int RunProgram(const std::vector<std::string> &args, const fs::path &output)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int null = ::open("/dev/null", O_WRONLY);
        if (out < 0 || null < 0)
            ::_exit(126);
        ::dup2(out, 1);
        ::dup2(null, 2);
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) < 0)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int64_t Cents(const std::string &text)
{
    return std::llround(std::stod(text) * 100);
}

} // namespace

TEST(CamtCrossCheck, AqBankingFindsTheSameEntriesAndAmounts)
{
    const std::string aq = FindProgram("aqbanking-cli");
    if (aq.empty())
        GTEST_SKIP() << "aqbanking-cli not installed (package aqbanking-tools)";
    for (const char *name : {"batch.053.xml", "two-statements.053.xml", "newer.053.001.08.xml"}) {
        SCOPED_TRACE(name);
        Harness h(std::string("camt-aq-") + name);
        const fs::path file = Harness::Fixture(std::string("camt/") + name);
        h.Run(&CAMTMT940class::ReadCAMT053, file);
        ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();

        // One amount per entry: the entry's own, signed by its indicator.
        std::map<std::string, int64_t> entries;
        for (const auto &row : h.Rows("Transactions", {"NTRYcount", "Amt", "CdtDbtInd"}))
            entries[*row[0]] = (*row[2] == "CRDT" ? 1 : -1) * Cents(*row[1]);
        std::vector<int64_t> ours;
        for (const auto &[n, cents] : entries)
            ours.push_back(cents);

        const fs::path cfg = h.Folder() / "aqbanking", ctx = h.Folder() / "import.ctx",
                       list = h.Folder() / "list.txt";
        fs::create_directories(cfg);
        ASSERT_EQ(RunProgram({aq, "--cfgdir=" + cfg.string(), "import", "--importer=xml",
                              "--profile=camt_053_001_04", "-f", file.string(), "-c", ctx.string()},
                             h.Folder() / "import.txt"),
                  0);
        ASSERT_EQ(RunProgram({aq, "--cfgdir=" + cfg.string(), "listtrans", "-c", ctx.string(),
                              "--template=$(valueAsString)"},
                             list),
                  0);
        std::vector<int64_t> theirs;
        for (const std::string &line : readers::SplitLines(platform::ReadFileBytes(list)))
            if (!line.empty())
                theirs.push_back(Cents(line));

        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
        EXPECT_FALSE(ours.empty());
        EXPECT_EQ(ours, theirs);
    }
}
