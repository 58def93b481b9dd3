// import_bench says whether the import did what it was asked: a file that is
// not recognised fails the run, and "kept" names only a file that exists. It
// and its floor, limit, build with the pages they are asked for.
#include "platform/db.h"
#include "platform/files.h"
#include "statements/StatementSchema.h"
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

Outcome runBench(const std::string &program, const std::vector<std::string> &args)
{
    const std::string path = std::string(SALDIVO_BINARY_DIR) + "/bench/" + program;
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

Outcome runImportBench(const std::vector<std::string> &args)
{
    return runBench("import_bench", args);
}

std::string pageSize(const fs::path &file)
{
    platform::Database db(file);
    EXPECT_TRUE(db.Connect()) << file;
    return db.ScalarText("PRAGMA page_size").value_or("");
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

// The import builds with the program's pages unless asked for others; the
// floor keeps the 4 KiB pages the imports had, so that what larger pages
// gain shows against it, and takes others only when asked.
TEST(ImportBench, TheImportAndItsFloorBuildThePagesTheyAreAskedFor)
{
    const fs::path dir = testsupport::home() / "bench-pages";
    fs::remove_all(dir);
    const fs::path input = fs::path(SALDIVO_FIXTURES) / "mt940" / "dialect2_ing.940";
    struct Case
    {
        const char *program;
        std::vector<std::string> pages;
        const char *kept;
        std::string expected;
    } cases[] = {
        {"import_bench", {}, "data.sqlite", std::to_string(StatementSchema::kPageSize)},
        {"import_bench", {"--page-size", "16384"}, "data.sqlite", "16384"},
        {"import_bench", {"--page-size", "4096"}, "data.sqlite", "4096"},
        {"limit", {}, "limit.sqlite", "4096"},
        {"limit", {"--page-size", "65536"}, "limit.sqlite", "65536"},
    };
    for (const Case &c : cases) {
        const fs::path keep = dir / (std::string(c.program) + "-" + c.expected);
        std::vector<std::string> args = c.pages;
        args.insert(args.end(), {"--keep", keep.string(), input.string()});
        const Outcome o = runBench(c.program, args);
        EXPECT_EQ(o.code, 0) << o.out;
        EXPECT_NE(o.out.find(" page_size=" + c.expected), std::string::npos) << o.out;
        EXPECT_EQ(pageSize(keep / c.kept), c.expected) << c.program << " " << c.expected;
    }
    EXPECT_NE(runBench("import_bench", {"--page-size", "1000", input.string()}).code, 0);
}
