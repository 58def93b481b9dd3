#include "support/ExternalTool.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/text.h"
#include "support/TestEnv.h"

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

namespace {

// In the child: the account's home folder (which some tools take from the
// password database, whatever HOME says) shows the test's temporary home, in
// a mount namespace of the child alone. False when this system allows neither
// a mount namespace nor a user namespace with one.
bool confineHome(const fs::path &home)
{
    const passwd *pw = ::getpwuid(::getuid());
    if (!pw || !pw->pw_dir || home.empty())
        return false;
    const std::string real = pw->pw_dir;
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        auto put = [](const char *file, const std::string &text) {
            int fd = ::open(file, O_WRONLY | O_CLOEXEC);
            bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
            if (fd >= 0)
                ::close(fd);
            return ok;
        };
        const std::string u = std::to_string(uid), g = std::to_string(gid);
        if (!put("/proc/self/uid_map", u + " " + u + " 1\n") ||
            !put("/proc/self/setgroups", "deny") ||
            !put("/proc/self/gid_map", g + " " + g + " 1\n"))
            return false;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    return ::mount(home.c_str(), real.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

} // namespace

int RunProgram(const std::vector<std::string> &args, const fs::path &output, int timeoutSeconds)
{
    const fs::path home = testsupport::home();
    const passwd *pw = ::getpwuid(::getuid());
    const fs::path realHome = pw && pw->pw_dir ? fs::path(pw->pw_dir) : fs::path();
    pid_t pid = ::fork();
    if (pid == 0) {
        int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int null = ::open("/dev/null", O_WRONLY);
        if (out < 0 || null < 0)
            ::_exit(126);
        ::dup2(out, 1);
        ::dup2(null, 2);
        // The home the tool writes its settings to is the test's own; where
        // that cannot be arranged the tool does not run at all.
        if (!confineHome(home))
            ::_exit(125);
        ::setenv("HOME", home.c_str(), 1);
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0)
        return -1;
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0)
            return -1;
        if (std::chrono::steady_clock::now() >= until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HomeCanBeConfined()
{
    return RunProgram({"/bin/true"}, testsupport::home() / "confine-check.out") == 0;
}

int64_t Cents(const std::string &text)
{
    return std::llround(std::stod(text) * 100);
}

} // namespace readertest
