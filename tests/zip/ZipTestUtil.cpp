/*
 * The folder and snippet helpers work below ziptests in the test home; runPython writes its script
 * to one fixed file there and passes it to the shell through runCommand.
 */
#include "ZipTestUtil.h"

#include "support/TestEnv.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace ziptest {

std::filesystem::path freshDir(const std::string &name)
{
    auto p = testsupport::home() / "ziptests" / name;
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

int runPython(const std::string &script)
{
    auto file = testsupport::home() / "ziptests" / "snippet.py";
    std::filesystem::create_directories(file.parent_path());
    // writeFile closes its stream on return, so python3 reads the whole script.
    writeFile(file, script);
    return runCommand("python3 '" + file.string() + "'");
}

int runCommand(const std::string &command)
{
    int rc = std::system(command.c_str());
    // system() gives a wait status, not an exit code: 0x0300 is exit 3. A child ended by a signal
    // gives -1.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string readFile(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::filesystem::path &p, const std::string &bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace ziptest
