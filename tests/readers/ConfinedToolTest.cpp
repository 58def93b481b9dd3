// The outside readers that write settings into the account's home run with
// the test's home, as HOME and as the password database has it, and still
// read any file of the system, a clone in the real home included.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/text.h"
#include "support/ExternalTool.h"
#include "support/ReaderHarness.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;

TEST(ConfinedTool, SeesTheTestHomeEverywhereAndEveryOtherFile)
{
    if (!readertest::HomeCanBeConfined())
        GTEST_SKIP() << "this system allows no private mount namespace";
    const fs::path getent = readertest::FindProgram("getent");
    ASSERT_FALSE(getent.empty());
    const std::string passwdBefore = platform::ReadFileBytes(fs::path("/etc/passwd"));
    const std::string realHome = ::getpwuid(::getuid())->pw_dir;
    const fs::path out = testsupport::home() / "confined.out";

    ASSERT_EQ(readertest::RunProgram({getent.string(), "passwd", std::to_string(::getuid())}, out),
              0);
    EXPECT_EQ(platform::NthField(platform::Trim(platform::ReadFileBytes(out)), ":", 6),
              testsupport::home().string());
    ASSERT_EQ(readertest::RunProgram({"/bin/sh", "-c", "printf %s \"$HOME\""}, out), 0);
    EXPECT_EQ(platform::ReadFileBytes(out), testsupport::home().string());
    // A fixture of the clone, wherever the clone lives.
    const fs::path fixture = readertest::Harness::Fixture("mt940/dialect0_plain.sta");
    ASSERT_EQ(readertest::RunProgram({"/bin/cat", fixture.string()}, out), 0);
    EXPECT_EQ(platform::ReadFileBytes(out), platform::ReadFileBytes(fixture));

    // Nothing of it is seen outside the program.
    EXPECT_EQ(platform::ReadFileBytes(fs::path("/etc/passwd")), passwdBefore);
    EXPECT_EQ(std::string(::getpwuid(::getuid())->pw_dir), realHome);
}
