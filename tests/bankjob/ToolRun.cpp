/*
 * Finds a program on PATH, runs it as a child process with a time limit, and uses both steps to
 * check a camt.053 file against its XSD. CamtSchemaErrors gets xmllint from FindTool, has RunTool
 * write its output to the log, and returns an empty text only for exit code 0. Otherwise the log
 * and the exit code together form the message.
 */
#include "ToolRun.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/files.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace writertest {

fs::path FindTool(const std::string &name)
{
    const char *path = std::getenv("PATH");
    for (const std::string &dir : platform::Split(path ? path : "", ":")) {
        // A shell takes an empty PATH entry as the current directory; here it is skipped.
        if (dir.empty())
            continue;
        fs::path p = fs::path(dir) / name;
        if (access(p.c_str(), X_OK) == 0)
            return p;
    }
    return {};
}

int RunTool(const std::vector<std::string> &args, const fs::path &output, int timeoutSeconds)
{
    // The pointers refer to the strings in args, and the list is complete before fork(), so the
    // child allocates nothing before execv.
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0)
            dup2(null, 0);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit keeps the child from flushing stdio buffers copied
        // from the parent.
        _exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    while (true) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            break;
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            // Collects the killed child so that no zombie remains.
            waitpid(pid, &status, 0);
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string CamtSchemaErrors(const fs::path &file, int64_t bank, const fs::path &log)
{
    const fs::path xmllint = FindTool("xmllint");
    const fs::path xsd =
        fs::path(SALDIVO_SHARED_XSD) / (bank == 4 ? "camt.053.001.04.xsd" : "camt.053.001.02.xsd");
    if (xmllint.empty() || !fs::exists(xsd))
        return "no xmllint or no schema at " + xsd.string();
    const int rc = RunTool(
        {xmllint.string(), "--noout", "--nonet", "--schema", xsd.string(), file.string()}, log);
    if (rc == 0)
        return {};
    std::string text;
    if (fs::exists(log))
        text = platform::ReadFileBytes(log);
    return text + "(exit " + std::to_string(rc) + ")";
}

} // namespace writertest
