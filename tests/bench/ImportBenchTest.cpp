// import_bench says whether the import did what it was asked: a file that is
// not recognised fails the run, and "kept" names only a file that exists.
#include "platform/files.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Outcome
{
    int code = -1;
    std::string out; // stdout and stderr together
};

Outcome runImportBench(const std::vector<std::string> &args)
{
    const std::string path = std::string(SALDIVO_BINARY_DIR) + "/bench/import_bench";
    std::vector<char *> argv{const_cast<char *>(path.c_str())};
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    Outcome o;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        o.out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

} // namespace

TEST(ImportBench, ANotRecognisedFileFailsAndNothingIsKept)
{
    const fs::path dir = testsupport::home() / "import-bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path text = dir / "notes.txt";
    platform::WriteFileBytes(text, "not a bank statement\n");

    const Outcome o = runImportBench({"--keep", (dir / "data").string(), text.string()});
    EXPECT_NE(o.code, 0) << o.out;
    EXPECT_NE(o.out.find("not recognised: " + text.string()), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("kept:"), std::string::npos) << o.out;
    EXPECT_FALSE(fs::exists(dir / "data" / "data.sqlite"));

    const fs::path camt = fs::path(SALDIVO_FIXTURES) / "camt" / "batch.053.xml";
    const Outcome good = runImportBench({"--keep", (dir / "data").string(), camt.string()});
    EXPECT_EQ(good.code, 0) << good.out;
    EXPECT_NE(good.out.find("kept: " + (dir / "data" / "data.sqlite").string()), std::string::npos)
        << good.out;
    EXPECT_TRUE(fs::exists(dir / "data" / "data.sqlite"));
}
