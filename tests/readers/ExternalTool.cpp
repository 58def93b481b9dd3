/*
 * Finds a program on the search path, runs it in a forked child with its standard output caught in
 * a file, and turns decimal amounts into whole cents that compare exactly.
 */
#include "readers/ExternalTool.h"

#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/text.h"

namespace fs = std::filesystem;

namespace readertest {

fs::path FindProgram(const std::string &name)
{
    const char *path = std::getenv("PATH");
    for (const std::string &dir : platform::Split(path ? path : "/usr/bin:/bin", ":")) {
        fs::path candidate = fs::path(dir) / name;
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// execv does not search PATH, so args[0] must be a usable path such as FindProgram answers. A
// failed open gives 126, a failed start 127, and a failed fork or wait or a death by signal -1.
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
    // Truncating would lose a cent: 1.15 * 100 lies just below 115 in binary.
    return std::llround(std::stod(text) * 100);
}

} // namespace readertest
