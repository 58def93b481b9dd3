// Cross-check with an independent MT940 reader: aqbanking-cli must find the
// same entries with the same signed amounts. Skipped when it is not installed
// (Debian package aqbanking-tools).
#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/text.h"
#include "readers/ReaderHarness.h"
#include "statements/CAMTMT940.h"

namespace fs = std::filesystem;
using readertest::Harness;

namespace {

std::optional<fs::path> findTool(const std::string &name)
{
    const char *path = getenv("PATH");
    for (const std::string &dir : platform::Split(path ? path : "", ":")) {
        fs::path p = fs::path(dir) / name;
        if (!dir.empty() && access(p.c_str(), X_OK) == 0)
            return p;
    }
    return std::nullopt;
}

// Runs a program without a shell, its output into a file; gives its exit code.
int run(const std::vector<std::string> &args, const fs::path &output)
{
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int null = open("/dev/null", O_WRONLY);
        dup2(out, 1);
        dup2(null, 2);
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int64_t cents(const std::string &text)
{
    return std::llround(std::stod(text) * 100);
}

} // namespace

TEST(Mt940Aqbanking, SameEntriesAndAmountsAsAnIndependentReader)
{
    const std::optional<fs::path> tool = findTool("aqbanking-cli");
    if (!tool)
        GTEST_SKIP() << "aqbanking-cli is not installed (package aqbanking-tools)";

    const std::pair<const char *, const char *> files[] = {
        {"dialect1_abnamro.sta", "AMRO-MT940"},
        {"dialect4_rabobank.940", "SWIFT-MT940"},
        {"dialect6_knab.sta", "SWIFT-MT940"},
        {"dialect0_plain.sta", "SWIFT-MT940"},
    };
    for (const auto &[file, profile] : files) {
        SCOPED_TRACE(file);
        Harness h(std::string("aqbanking-") + file);
        const fs::path fixture = Harness::Fixture(std::string("mt940/") + file);
        h.Run(&CAMTMT940class::ReadMT940, fixture);
        ASSERT_EQ(CAMTMT940::sERROR.Get(), "");
        std::vector<int64_t> ours;
        for (const auto &row : h.Rows("Transactions", {"Amt", "CdtDbtInd"}))
            ours.push_back(*row[1] == "CRDT" ? cents(*row[0]) : -cents(*row[0]));

        // aqbanking does not take a blank between ":61:" and the date, which
        // our reader accepts; it gets the file without it.
        std::string text = platform::ReadFileBytes(fixture);
        text = platform::ReplaceAll(text, "\n:61: ", "\n:61:");
        const fs::path input = h.Write(std::string("aq-") + file, text);
        const fs::path config = h.Folder() / "aqbanking";
        const fs::path context = h.Folder() / "aq.ctx";
        ASSERT_EQ(
            run({tool->string(), "-D", config.string(), "import", "--importer=swift",
                 "--profile=" + std::string(profile), "-f", input.string(), "-c", context.string()},
                h.Folder() / "import.out"),
            0);
        const fs::path listing = h.Folder() / "list.txt";
        ASSERT_EQ(run({tool->string(), "-D", config.string(), "listtrans", "-c", context.string()},
                      listing),
                  0);
        std::vector<int64_t> theirs;
        std::ifstream in(listing);
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                theirs.push_back(cents(platform::NthField(line, "\t", 2)));
        EXPECT_EQ(ours, theirs);
        EXPECT_EQ(ours.size(), 4u);
    }
}
