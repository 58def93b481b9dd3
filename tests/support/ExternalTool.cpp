#include "support/ExternalTool.h"

#include <atomic>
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

#include "platform/files.h"
#include "platform/text.h"
#include "support/TestEnv.h"

extern char **environ;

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

// What the child needs to give a program the test's home. Made before the
// fork: the child of a threaded test program only makes system calls.
struct Confinement
{
    std::string passwd; // the copy of /etc/passwd bound over the real one
    std::string uidMap, gidMap;
};

bool writeAll(const char *file, const std::string &text)
{
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// In the child: a mount namespace of its own (in a user namespace of its own
// where the account may not make one), nothing of it seen outside, and the
// account's entry in /etc/passwd naming the test's home.
bool confine(const Confinement &c)
{
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        if (!writeAll("/proc/self/uid_map", c.uidMap) ||
            !writeAll("/proc/self/setgroups", "deny") || !writeAll("/proc/self/gid_map", c.gidMap))
            return false;
    }
    // Without this the bound file could show through to the rest of the system.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    return ::mount(c.passwd.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) == 0;
}

// The password database as the confined program reads it: the account's
// entry first, with the test's home, then the real file (the first entry of
// a user id is the one looked up).
bool prepare(Confinement &c, const fs::path &home)
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    const passwd *pw = ::getpwuid(uid);
    const std::string name = pw && pw->pw_name ? pw->pw_name : "saldivo-test";
    std::string text = name + ":x:" + std::to_string(uid) + ":" + std::to_string(gid) +
                       "::" + home.string() + ":/bin/sh\n";
    std::error_code ec;
    if (fs::exists("/etc/passwd", ec))
        text += platform::ReadFileBytes(fs::path("/etc/passwd"));
    static std::atomic<int> counter{0};
    const fs::path file = home / (".passwd-" + std::to_string(::getpid()) + "-" +
                                  std::to_string(counter.fetch_add(1)));
    try {
        platform::WriteFileBytes(file, text);
    } catch (const std::exception &) {
        return false;
    }
    c.passwd = file.string();
    c.uidMap = std::to_string(uid) + " " + std::to_string(uid) + " 1\n";
    c.gidMap = std::to_string(gid) + " " + std::to_string(gid) + " 1\n";
    return true;
}

int run(const std::vector<std::string> &args, const fs::path &output, int timeoutSeconds,
        bool errorsToo, const Confinement *confinement, const fs::path &home)
{
    if (args.empty())
        return 127;
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    // The environment with HOME set to the test's home where it is confined.
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (!confinement || std::string_view(*e).substr(0, 5) != "HOME=")
            env.emplace_back(*e);
    if (confinement)
        env.push_back("HOME=" + home.string());
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = ::open("/dev/null", O_RDWR);
        if (out < 0 || null < 0)
            ::_exit(126);
        ::dup2(null, 0);
        ::dup2(out, 1);
        ::dup2(errorsToo ? out : null, 2);
        // Where the home cannot be confined the program does not run at all.
        if (confinement && !confine(*confinement))
            ::_exit(125);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0)
            return -1;
        if (std::chrono::steady_clock::now() >= until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A fresh folder of the test's home for one call of a tool.
fs::path freshFolder(const std::string &stem)
{
    static std::atomic<int> counter{0};
    const fs::path folder =
        testsupport::home() / (stem + "-" + std::to_string(counter.fetch_add(1)));
    fs::create_directories(folder);
    return folder;
}

std::vector<std::string> nonEmptyLines(const fs::path &file)
{
    std::vector<std::string> lines;
    std::error_code ec;
    if (!fs::exists(file, ec))
        return lines;
    for (const std::string &line : platform::Split(platform::ReadFileBytes(file), "\n"))
        if (!platform::Trim(line).empty())
            lines.push_back(line);
    return lines;
}

} // namespace

int RunOutside(const std::vector<std::string> &args, const fs::path &output, int timeoutSeconds,
               bool errorsToo)
{
    return run(args, output, timeoutSeconds, errorsToo, nullptr, {});
}

int RunProgram(const std::vector<std::string> &args, const fs::path &output, int timeoutSeconds,
               bool errorsToo)
{
    const fs::path home = testsupport::home();
    Confinement c;
    if (home.empty() || !prepare(c, home))
        return 125;
    return run(args, output, timeoutSeconds, errorsToo, &c, home);
}

bool HomeCanBeConfined()
{
    return RunProgram({"/bin/true"}, testsupport::home() / "confine-check.out") == 0;
}

int64_t Cents(const std::string &text)
{
    return std::llround(std::stod(text) * 100);
}

fs::path SchemaFolder()
{
    return fs::path(SALDIVO_XSD_DIR);
}

std::string XmllintErrors(const fs::path &file, const std::string &schema, bool dtd)
{
    const fs::path xmllint = FindProgram("xmllint");
    if (xmllint.empty())
        return "xmllint is not installed (package libxml2-utils)";
    std::vector<std::string> args = {xmllint.string(), "--noout", "--nonet"};
    if (!schema.empty()) {
        const fs::path xsd = SchemaFolder() / schema;
        std::error_code ec;
        if (!fs::exists(xsd, ec))
            return "no schema " + xsd.string();
        args.insert(args.end(), {"--schema", xsd.string()});
    }
    if (dtd)
        args.push_back("--valid");
    args.push_back(file.string());
    const fs::path log = freshFolder("xmllint") / "xmllint.out";
    const int rc = RunOutside(args, log);
    if (rc == 0)
        return {};
    return platform::ReadFileBytes(log) + "(xmllint exit " + std::to_string(rc) + ")";
}

AqbankingReading AqbankingRead(const fs::path &file, const std::string &importer,
                               const std::string &profile, const std::string &balanceType)
{
    AqbankingReading r;
    const fs::path cli = FindProgram("aqbanking-cli");
    if (cli.empty()) {
        r.log = "aqbanking-cli is not installed (package aqbanking-tools)";
        return r;
    }
    // Its input, settings and context in a folder of the test's own: nothing
    // of the clone or the account's home is read or written.
    const fs::path folder = freshFolder("aqbanking");
    const fs::path input = folder / ("input" + file.extension().string());
    fs::copy_file(file, input);
    const std::string config = (folder / "config").string(),
                      context = (folder / "import.ctx").string();
    const fs::path log = folder / "import.log";
    // The import's messages are on its error output.
    r.importCode = RunProgram({cli.string(), "-D", config, "import", "--importer=" + importer,
                               "--profile=" + profile, "-f", input.string(), "-c", context},
                              log, 60, true);
    r.log = platform::ReadFileBytes(log);
    if (r.importCode != 0)
        return r;
    const fs::path listing = folder / "transactions.txt";
    r.listCode = RunProgram({cli.string(), "-D", config, "listtrans", "-c", context,
                             "--template=$(valueAsString)|$(dateAsString)|$(purposeInOneLine)"},
                            listing);
    r.transactions = nonEmptyLines(listing);
    const fs::path balances = folder / "balances.txt";
    if (RunProgram({cli.string(), "-D", config, "listbal", "-c", context, "-bt", balanceType},
                   balances) == 0)
        r.balances = nonEmptyLines(balances);
    return r;
}

std::string WithoutIngTrailer(const std::string &mt940)
{
    std::string kept;
    bool skipping = false;
    for (const std::string &line : platform::Split(mt940, "\r\n")) {
        if (skipping && line != "-}")
            continue;
        skipping = platform::StartsWith(line, ":62F:");
        kept += line + "\r\n";
    }
    return kept;
}

bool AqbankingCents(const std::string &value, int64_t &cents)
{
    // "-10.5:EUR": the amount before the currency; read without the locale.
    std::string text = platform::Trim(value.substr(0, value.find(':')));
    if (text.empty())
        return false;
    const bool negative = text[0] == '-';
    if (negative || text[0] == '+')
        text.erase(0, 1);
    int64_t whole = 0;
    int decimals = -1;
    for (char c : text) {
        if ((c == '.' || c == ',') && decimals < 0)
            decimals = 0;
        else if (c >= '0' && c <= '9') {
            if (decimals >= 2)
                return false;
            whole = whole * 10 + (c - '0');
            if (decimals >= 0)
                ++decimals;
        } else
            return false;
    }
    for (int d = decimals < 0 ? 0 : decimals; d < 2; ++d)
        whole *= 10;
    cents = negative ? -whole : whole;
    return true;
}

std::vector<int64_t> AqbankingAmounts(const AqbankingReading &reading, std::string *bad)
{
    std::vector<int64_t> amounts;
    for (const std::string &line : reading.transactions) {
        int64_t cents = 0;
        if (AqbankingCents(platform::NthField(line, "|", 1), cents))
            amounts.push_back(cents);
        else if (bad)
            *bad += line + "\n";
    }
    return amounts;
}

} // namespace readertest
