// The export frame streams the rows of the main query from the thread that
// reads it to the one that writes, each statement's totals ahead of its
// rows: over many handovers, and through a statement longer than any of
// them, the statements keep their order, rows and balances, and a failure on
// either side ends the export with its own error and leaves the old target.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "statements/CAMTMT940.h"
#include "support/StatementDbBuilder.h"
#include "support/WriterTestSupport.h"
#include "writers/ExportFrame.h"

namespace fs = std::filesystem;
using testsupport::Rows;

namespace {

struct Seen
{
    std::string account, sequence;
    size_t count;
    std::string firstDay, lastDay;
    int64_t opening, closing;
    bool operator==(const Seen &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Seen &s)
{
    return os << s.account << "/" << s.sequence << " n=" << s.count << " " << s.firstDay << ".."
              << s.lastDay << " " << s.opening << "->" << s.closing;
}

// Writes a line per row and notes each statement as the frame hands it over.
class Recorder : public writers::StatementWriter
{
  public:
    writers::ExportColumns Columns() const override { return {false, true, false}; }
    void Begin(writers::ExportOutput &, const writers::ExportStatement &,
               const writers::ExportRow &) override
    {
        rows = 0;
    }
    void Row(writers::ExportOutput &out, const writers::ExportStatement &,
             const writers::ExportRow &r, int64_t) override
    {
        out.Line({r.account, " ", r.sequence, " ", r.bookingDate});
        ++rows;
    }
    void End(writers::ExportOutput &, const writers::ExportStatement &s) override
    {
        // The totals given at the statement's start are those of the rows that followed.
        EXPECT_EQ(size_t(s.count), rows);
        seen.push_back(
            {s.account, s.sequence, rows, s.firstDay, s.lastDay, s.openingCents, s.ClosingCents()});
        if (onStatement)
            onStatement(seen.size());
    }
    size_t rows = 0;
    void Tail(writers::ExportOutput &out) override { out.Line({"end"}); }

    std::vector<Seen> seen;
    std::function<void(size_t)> onStatement;
};

std::string day(int n)
{
    char b[16];
    std::snprintf(b, sizeof b, "2023-%02d-%02d", 1 + n / 28 % 12, 1 + n % 28);
    return b;
}

std::string amount(int64_t cents)
{
    char b[32];
    std::snprintf(b, sizeof b, "%lld.%02lld", static_cast<long long>(cents / 100),
                  static_cast<long long>(cents % 100));
    return b;
}

class ExportPipeline : public writertest::WriterTest
{
  protected:
    // Two accounts: A has 600 statements of 1 to 12 rows, and amid them one
    // of 5,000 rows with a remittance text of 1,000 characters each (longer
    // than any handover, and than a statement summed in hand); B has 300 of
    // 3 rows. Every statement has an opening row, so each opening is known here.
    void SetUp() override
    {
        WriterTest::SetUp();
        Rows tx, bal;
        auto statement = [&](const std::string &account, int seq, int rows, int firstDay,
                             const std::string &text = "") {
            const int64_t opening = 10000 + 37 * seq;
            int64_t movement = 0;
            for (int k = 0; k < rows; ++k) {
                const int64_t cents = 100 + (seq * 7 + k) % 900;
                const bool credit = (seq + k) % 3 != 0;
                movement += credit ? cents : -cents;
                tx.push_back({account, std::to_string(seq), "EUR", day(firstDay + k / 400),
                              credit ? "CRDT" : "DBIT", amount(cents), "false", text});
            }
            bal.push_back(
                {account, std::to_string(seq), "PRCD", day(firstDay), amount(opening), "CRDT"});
            const int lastDay = firstDay + (rows - 1) / 400;
            expected.push_back({account, std::to_string(seq), size_t(rows), day(firstDay),
                                day(lastDay), opening, opening + movement});
            total += rows;
        };
        const std::string A = "NL01BANK0000000001", B = "NL02BANK0000000002";
        for (int s = 1; s <= 601; ++s) {
            if (s == 300)
                statement(A, s, 5000, 0, std::string(1000, 'x'));
            else
                statement(A, s, 1 + s % 12, 20 + s);
        }
        for (int s = 1; s <= 300; ++s)
            statement(B, s, 3, s);
        testsupport::StatementDbBuilder(dataFile())
            .Transactions({"StmtIBAN", "StmtElctrncSeqNb", "StmtCcy", "BookgDt", "CdtDbtInd", "Amt",
                           "Details", "Ustrd"},
                          tx)
            .Balances({"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt", "Amt", "CdtDbtInd"}, bal);
    }

    void TearDown() override
    {
        CAMTMT940::SetStopFlag(nullptr);
        WriterTest::TearDown();
    }

    void expectOldTargetOnly(const fs::path &target)
    {
        EXPECT_EQ(writertest::FileText(target), "oud");
        for (const auto &entry : fs::directory_iterator(outFolder()))
            EXPECT_EQ(entry.path().filename(), "target") << "a temporary file was left";
        EXPECT_FALSE(CAMTMT940::bBANKklaar.load());
    }

    std::vector<Seen> expected;
    int64_t total = 0;
};

// The totals summed in hand up to the long statement, then from the
// look-ahead; and all from the look-ahead.
class ExportPipelineTotals : public ExportPipeline,
                             public ::testing::WithParamInterface<writers::StatementTotals>
{
};

TEST_P(ExportPipelineTotals, ManyHandoversKeepOrderRowsAndBalances)
{
    const fs::path target = outFolder() / "target";
    Recorder writer;
    writers::RunExport(platform::FolderItem(dataFile()), target, writer, GetParam());
    EXPECT_TRUE(CAMTMT940::bBANKklaar.load());
    EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    ASSERT_EQ(writer.seen.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
        ASSERT_EQ(writer.seen[k], expected[k]) << "statement " << k;
    EXPECT_EQ(CAMTMT940::iBANKcurrent.load(), total);
    EXPECT_EQ(CAMTMT940::iBANKtotal.load(), total);

    // The file: every row once, in the main query's order, then the tail.
    const std::string text = writertest::FileText(target);
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), size_t(total) + 1);
    EXPECT_EQ(lines.back(), "end");
    size_t line = 0;
    for (const Seen &s : expected)
        for (size_t k = 0; k < s.count; ++k, ++line)
            ASSERT_EQ(lines[line].substr(0, s.account.size() + 1 + s.sequence.size() + 1),
                      s.account + " " + s.sequence + " ")
                << "line " << line;
}

INSTANTIATE_TEST_SUITE_P(
    Frame, ExportPipelineTotals,
    ::testing::Values(writers::StatementTotals::InHand, writers::StatementTotals::Ahead),
    [](const auto &info) {
        return std::string(info.param == writers::StatementTotals::InHand ? "InHand" : "Ahead");
    });

struct FailureCase
{
    const char *name;
    enum { WriterThrows, CancelWhileWriting, LateBadDate } kind;
};

class ExportPipelineFailure : public ExportPipeline,
                              public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(ExportPipelineFailure, EndsWithItsOwnErrorAndLeavesTheOldTarget)
{
    const fs::path target = outFolder() / "target";
    platform::WriteFileBytes(target, "oud");
    Recorder writer;
    std::atomic<bool> stop{false};
    // Far enough in that the reader has handed over several batches.
    const size_t late = expected.size() - 200;
    switch (GetParam().kind) {
    case FailureCase::WriterThrows:
        writer.onStatement = [&](size_t n) {
            if (n == late)
                throw platform::RuntimeException("schijf vol");
        };
        EXPECT_THROW(
            {
                try {
                    writers::RunExport(platform::FolderItem(dataFile()), target, writer);
                } catch (const platform::RuntimeException &e) {
                    EXPECT_STREQ(e.what(), "schijf vol");
                    throw;
                }
            },
            platform::RuntimeException);
        EXPECT_EQ(writer.seen.size(), late);
        break;
    case FailureCase::CancelWhileWriting:
        CAMTMT940::SetStopFlag(&stop);
        writer.onStatement = [&](size_t n) {
            if (n == late)
                stop = true;
        };
        EXPECT_THROW(writers::RunExport(platform::FolderItem(dataFile()), target, writer),
                     CAMTMT940::JobCancelled);
        break;
    case FailureCase::LateBadDate: {
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        ASSERT_TRUE(db.Execute("UPDATE Transactions SET BookgDt = '2023-02-30' WHERE StmtIBAN = "
                               "'NL02BANK0000000002' AND StmtElctrncSeqNb = '250'"));
        db.Close();
        EXPECT_THROW(writers::RunExport(platform::FolderItem(dataFile()), target, writer),
                     platform::RuntimeException);
        // B/250 is statement 850: nothing from it on reaches the writer.
        EXPECT_LE(writer.seen.size(), 850u);
        break;
    }
    }
    expectOldTargetOnly(target);
}

INSTANTIATE_TEST_SUITE_P(Writers, ExportPipelineFailure,
                         ::testing::Values(FailureCase{"writer", FailureCase::WriterThrows},
                                           FailureCase{"cancel", FailureCase::CancelWhileWriting},
                                           FailureCase{"date", FailureCase::LateBadDate}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
