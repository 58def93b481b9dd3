#pragma once
// A VFS over SQLite's own default one, made the default while it lives, so
// that a test meets the file system's failures on every connection of the
// process, reported by SQLite itself: a temporary folder without room (a sort
// that spills fails with "database or disk is full"), and writes to one file
// that wait until the test lets them go (a build held where it stands), and
// a file whose reads fail as on a failing disk.
#include <string>

namespace testsupport {

class TestVfs
{
  public:
    TestVfs();
    ~TestVfs();
    TestVfs(const TestVfs &) = delete;
    TestVfs &operator=(const TestVfs &) = delete;

    // A write to a temporary file (a spilled sort, a temporary table) fails
    // as it does in a full folder.
    void SetTempFull(bool full);
    // Writes to the files whose path ends in suffix wait until Release.
    void Hold(const std::string &suffix);
    void Release();
    // How many writes have waited at the hold so far.
    int HeldWrites() const;
    // Reads of the files whose path ends in suffix fail ("disk I/O error");
    // an empty suffix ends it.
    void FailReads(const std::string &suffix);
};

} // namespace testsupport
