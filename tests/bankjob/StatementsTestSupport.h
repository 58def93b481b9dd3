#pragma once
// Shared set-up of the statement tests: a fresh data folder with a settings
// database, the job state at its initial values, and a statement class whose
// readers and writers follow the job protocol on a tiny line format.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "bankjob/CAMTMT940class.h"
#include "platform/files.h"

namespace stmttest {

// Points DECLenFUNCT at a fresh data folder (with main.sqlite) and resets the
// job state; restores the statement class factory afterwards.
class DataFolderTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path dataFolder() const { return data_; }
    std::filesystem::path dataFile() const { return data_ / "data.sqlite"; }
    // A file in an input folder of this test.
    std::filesystem::path input(const std::string &name, const std::string &content);

  private:
    std::filesystem::path data_;
    std::filesystem::path inputs_;
    CAMTMT940class::Factory previous_;
};

// Content of an input file that detection gives the type of: "20" (MT940
// markers) or "10" (camt.053 namespace), followed by rows
// "R;account;amount;CRDT|DBIT;yyyy-mm-dd".
std::string statementFile(const std::string &type, const std::vector<std::string> &rows);

// What the test readers and writers saw and how they behave.
struct Script
{
    std::mutex m;
    std::vector<std::string> opened; // names of the files read, in order
    std::string throwOn;             // a reader throws on the file of this name
    int pauseMs = 0;                 // pause per row, with checkpoints
    int startPauseMs = 0;            // pause in the "START" phase
    std::string errorText;           // a reader adds this to sERROR
    bool bytesOnly = false;          // a reader gives no total, only bytes read
    std::atomic<int> rowsWritten{0};
    std::function<void()> onRow; // called after each row (worker thread)
    void reset();
};
Script &script();

// The statement class with the test readers and writers; installs its factory.
void useTestStatements();

} // namespace stmttest
