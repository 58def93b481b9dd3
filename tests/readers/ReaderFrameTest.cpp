/*
 * Checks the text and number helpers that the readers share, and then the frame that runs a line
 * reader over a file and stores its entries. For the frame a small line reader stands in for a
 * real format, and each test looks at the database and at the static counters, account list and
 * error text in CAMTMT940. These keep their values from one run to the next, so tests with several
 * files check both what adds up and what is put back after a failure.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <string>

#include "platform/files.h"
#include "readers/ReaderFrame.h"
#include "statements/CAMTMT940.h"
#include "statements/Money.h"
#include "support/ReaderHarness.h"

using readertest::Cell;
using readertest::Harness;

namespace {

struct AmountCase
{
    double value;
    const char *text;
};
// The sign is dropped and a half cent goes up. 1.005 and 2.675 are stored in a double as slightly
// less than they read, so plain rounding of the binary value would give 1.00 and 2.67.
const AmountCase kAmounts[] = {{1234.5, "1234.50"}, {-12.3, "12.30"},        {0, "0.00"},
                               {-0.5, "0.50"},      {1000000, "1000000.00"}, {1.005, "1.01"},
                               {2.675, "2.68"},     {0.125, "0.13"}};

struct NumberCase
{
    const char *text;
    double value;
};
// Reading stops at the first character that does not fit: 12,50 gives 12, and 1e3 gives 1 because
// an exponent is not read. Leading spaces are skipped, and a text without a number gives 0.
const NumberCase kNumbers[] = {
    {"12.50", 12.5}, {"-7", -7}, {"12,50", 12}, {"", 0},    {"  3.25x", 3.25},
    {"abc", 0},      {"1e3", 1}, {"-.5", -0.5}, {"+4.", 4}, {"000000001234567", 1234567}};

// Called while another locale is set, so that the same tables must give the same results there. It
// uses only EXPECT checks, which let the caller go on to restore the locale.
void checkValueForms()
{
    for (const AmountCase &c : kAmounts)
        EXPECT_EQ(Money::AbsoluteAmountText(c.value), c.text) << c.value;
    for (const NumberCase &c : kNumbers)
        EXPECT_DOUBLE_EQ(readers::NumberValue(c.text), c.value) << c.text;
}

} // namespace

TEST(ReaderValueForms, AmountAndDateTexts)
{
    for (const AmountCase &c : kAmounts)
        EXPECT_EQ(Money::AbsoluteAmountText(c.value), c.text) << c.value;
    // These take whole cents: 5 is five cents, hence the zeros in 0.05.
    EXPECT_EQ(Money::AbsoluteText(-123456), "1234.56");
    EXPECT_EQ(Money::AbsoluteText(5), "0.05");
    EXPECT_EQ(readers::DateText(2024, 1, 31), "2024-01-31");
    EXPECT_EQ(readers::DecimalText(-17), "-17");
}

TEST(ReaderValueForms, NumberValueReadsTheLeadingNumberOnly)
{
    for (const NumberCase &c : kNumbers)
        EXPECT_DOUBLE_EQ(readers::NumberValue(c.text), c.value) << c.text;
}

// The program runs under the user's locale (Qt sets it at start); a Dutch
// one has a decimal comma, and the statements' amounts still use a point.
TEST(ReaderValueForms, AmountsIgnoreADecimalCommaLocale)
{
    // A null locale only asks for the current one. The text it returns can be overwritten by the
    // next setlocale call, so it is copied first.
    const char *old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    // When this fails the locale is unchanged, so skipping leaves nothing to restore.
    if (!std::setlocale(LC_ALL, "nl_NL.UTF-8"))
        GTEST_SKIP() << "locale nl_NL.UTF-8 is not installed (scripts/setup generates it)";
    checkValueForms();
    // The locale holds for the whole process; left in place, it would also be in force for the
    // tests that run after this one.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(ReaderText, DecodesAndSplitsLines)
{
    // UTF-8 stays, invalid UTF-8 is read as windows-1252, a declaration wins.
    EXPECT_EQ(readers::DecodeStatementText("Caf\xC3\xA9"), "Caf\xC3\xA9");
    // A lone E9 is not valid UTF-8, so the text is read as windows-1252, where 80 is the euro
    // sign.
    EXPECT_EQ(readers::DecodeStatementText("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(readers::DecodeStatementText("\xEF\xBB\xBFok"), "ok");
    // The same two bytes are one letter in UTF-8, but the declared encoding makes them two.
    EXPECT_EQ(readers::DecodeStatementText("\xC3\xA9", "ISO-8859-1"), "\xC3\x83\xC2\xA9");
    EXPECT_EQ(readers::SplitLines("a\r\nb\rc\nd"), (readers::Lines{"a", "b", "c", "d"}));
    // An empty line in between is kept, while a line end at the close of the text does not start
    // another line.
    EXPECT_EQ(readers::SplitLines("a\n\nb\n"), (readers::Lines{"a", "", "b"}));
    EXPECT_TRUE(readers::SplitLines("").empty());
}

TEST(ReaderText, LineEndsInEveryMixture)
{
    // CR, LF and CR LF each end one line; the text's end ends the last one.
    struct Case
    {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"\r\n", {""}},         {"\n", {""}},         {"\r", {""}},
        {"a\r", {"a"}},         {"a\rb", {"a", "b"}}, {"a\r\r\nb", {"a", "", "b"}},
        {"\r\n\r\n", {"", ""}}, {"\n\r", {"", ""}},   {"a\n\r\nb\r\rc", {"a", "", "b", "", "c"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readers::SplitLines(c.text).Copy(), c.lines) << testing::PrintToString(c.text);

    // Random mixtures against the plain character walk.
    auto reference = [](const std::string &t) {
        std::vector<std::string> out;
        size_t start = 0;
        for (size_t i = 0; i < t.size(); ++i)
            if (t[i] == '\r' || t[i] == '\n') {
                out.push_back(t.substr(start, i - start));
                // Skipping the LF after a CR makes the pair one line end; LF followed by CR stays
                // two.
                if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')
                    ++i;
                start = i + 1;
            }
        // Only text left after the last line end gives one more line.
        if (start < t.size())
            out.push_back(t.substr(start));
        return out;
    };
    // A fixed seed makes a failing round come back in the next run. The unsigned arithmetic wraps
    // by definition.
    uint32_t seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        std::string t;
        // The top five bits give a length from 0 to 31.
        const size_t len = (seed = seed * 1103515245u + 12345u) >> 27;
        // Two bits pick one of four characters, so about half of them are line ends. They are
        // taken from the middle of the number because the lowest bits of such a generator repeat
        // after a few steps.
        for (size_t i = 0; i < len; ++i)
            t += "ab\r\n"[((seed = seed * 1103515245u + 12345u) >> 16) & 3];
        ASSERT_EQ(readers::SplitLines(t).Copy(), reference(t)) << testing::PrintToString(t);
    }
}

namespace {

// A line reader for the frame tests: every line "E amount" is one entry,
// "A account" an account; a line "X" sets a column the table lacks (Tp is one of Balansen).
void TestLines(readers::ReaderFrame &f, const readers::Lines &lines, size_t &i)
{
    // The index is passed by reference, so a reader can take several lines for one entry; this one
    // uses a single line and leaves the index alone.
    const std::string line(lines[i]);
    if (line.rfind("E ", 0) == 0) {
        f.StartEntry();
        // The amount is stored without its sign, while Ustrd keeps the text as written.
        f.Entry().Set(StatementSchema::Col::Amt,
                      Money::AbsoluteAmountText(readers::NumberValue(line.substr(2))));
        f.Entry().Set(StatementSchema::Col::Ustrd, line.substr(2));
        f.EndEntry();
    } else if (line.rfind("A ", 0) == 0) {
        f.AddAccount(line.substr(2));
    } else if (line == "X") {
        f.StartEntry();
        f.Entry().Set(StatementSchema::Col::Tp, "1");
        f.EndEntry();
    }
}

void RunTest(Harness &h, const std::filesystem::path &file)
{
    // Cleared before the run, so that finding it set afterwards proves that this run set it.
    CAMTMT940::bBANKklaar = false;
    readers::RunLineReader(platform::FolderItem(file), platform::FolderItem(h.Database()),
                           TestLines);
}

} // namespace

TEST(ReaderFrame, WritesRowsWithCountersAcrossFiles)
{
    Harness h("frame-rows");
    RunTest(h, h.Write("one.txt", "A NL01\nE 12.5\nE -3\n"));
    EXPECT_TRUE(CAMTMT940::bBANKklaar);
    // The total is the index of the last line, 2 for three lines, while the current count is the
    // number of entries in this file.
    EXPECT_EQ(CAMTMT940::iBANKtotal, 2);
    EXPECT_EQ(CAMTMT940::iBANKcurrent, 2);
    EXPECT_EQ(CAMTMT940::sBANKstatus.Get(), "TRAN");
    RunTest(h, h.Write("two.txt", "A NL01\nA NL02\nE 1\n"));
    // The count for the file starts again, while the entry numbers go on from the first file: 2 +
    // 1 = 3. NL01 is in both files and is listed once.
    EXPECT_EQ(CAMTMT940::iBANKcurrent, 1);
    EXPECT_EQ(CAMTMT940::iNTRYcount, 3);
    EXPECT_EQ(CAMTMT940::iDETAILcount, 3);
    EXPECT_EQ(CAMTMT940::sIBANread, (std::vector<std::string>{"NL01", "NL02"}));
    EXPECT_TRUE(CAMTMT940::sERROR.Empty());
    auto rows = h.Rows("Transactions", {"NTRYcount", "Amt", "FileName", "Details", "PartyNm"});
    ASSERT_EQ(rows.size(), 3u);
    // 12.50 comes back as 12.5 and 3.00 as 3.0; a column the reader did not set is null.
    EXPECT_EQ(rows[0], (std::vector<Cell>{"1", "12.5", "one.txt", "false", std::nullopt}));
    EXPECT_EQ(rows[1], (std::vector<Cell>{"2", "3.0", "one.txt", "false", std::nullopt}));
    EXPECT_EQ(rows[2], (std::vector<Cell>{"3", "1.0", "two.txt", "false", std::nullopt}));
}

TEST(ReaderFrame, EmptyFileCommitsNothingAndEnds)
{
    Harness h("frame-empty");
    RunTest(h, h.Write("empty.txt", ""));
    EXPECT_TRUE(CAMTMT940::bBANKklaar);
    // No lines, so the index of the last one is -1.
    EXPECT_EQ(CAMTMT940::iBANKtotal, -1);
    EXPECT_EQ(h.Count("Transactions"), 0);
    EXPECT_TRUE(CAMTMT940::sERROR.Empty());
}

TEST(ReaderFrame, FailedInsertRollsBackTheFileAndRestoresCounters)
{
    Harness h("frame-fail");
    RunTest(h, h.Write("good.txt", "A NL01\nE 1\n"));
    // Two entries and an account come before the line that fails, so there is something to undo;
    // the entry after it must not be stored either.
    RunTest(h, h.Write("bad.txt", "A NL09\nE 2\nE 3\nX\nE 4\n"));
    EXPECT_TRUE(CAMTMT940::bBANKklaar);
    EXPECT_EQ(h.Count("Transactions"), 1); // good.txt only
    // The counters go back to their values after good.txt, not to zero, and the account of the
    // failed file is gone from the list.
    EXPECT_EQ(CAMTMT940::iNTRYcount, 1);
    EXPECT_EQ(CAMTMT940::iDETAILcount, 1);
    EXPECT_EQ(CAMTMT940::sIBANread, (std::vector<std::string>{"NL01"}));
    std::string error = CAMTMT940::sERROR.Get();
    EXPECT_NE(error.find("\"bad.txt\""), std::string::npos) << error;
    EXPECT_NE(error.find("No column Tp in table Transactions"), std::string::npos) << error;
    // A later message is set off from the earlier one, never replaces it.
    RunTest(h, h.Write("bad2.txt", "X\n"));
    error = CAMTMT940::sERROR.Get();
    EXPECT_NE(error.find("\"bad.txt\""), std::string::npos);
    EXPECT_NE(error.find("\n\n" + std::string(87, '-') + "\n\n"), std::string::npos) << error;
    EXPECT_NE(error.find("\"bad2.txt\""), std::string::npos);
}

TEST(ReaderFrame, MissingFileOrDatabaseIsReportedAndEnds)
{
    Harness h("frame-missing");
    RunTest(h, h.Folder() / "absent.txt");
    EXPECT_TRUE(CAMTMT940::bBANKklaar);
    EXPECT_NE(CAMTMT940::sERROR.Get().find("\"absent.txt\""), std::string::npos);

    // This call does not go through the helper, so the flag is cleared by hand, and the first
    // message is removed to leave only that of the second run.
    CAMTMT940::sERROR.Clear();
    CAMTMT940::bBANKklaar = false;
    // The folder of the database does not exist, so the database cannot be opened or created
    // there.
    readers::RunLineReader(platform::FolderItem(h.Write("in.txt", "E 1\n")),
                           platform::FolderItem(h.Folder() / "no" / "such" / "data.sqlite"),
                           TestLines);
    EXPECT_TRUE(CAMTMT940::bBANKklaar);
    EXPECT_NE(CAMTMT940::sERROR.Get().find("\"in.txt\""), std::string::npos);
    EXPECT_EQ(CAMTMT940::iDETAILcount, 0);
}

TEST(ReaderFrame, CancelRollsBackAndPassesTheCancelOn)
{
    Harness h("frame-cancel");
    // Set before the run starts, so the run is stopped while it still has work to do.
    std::atomic<bool> stop{true};
    CAMTMT940::SetStopFlag(&stop);
    EXPECT_THROW(RunTest(h, h.Write("in.txt", "E 1\nE 2\n")), CAMTMT940::JobCancelled);
    // The flag is a local variable, so the pointer to it must be taken back before the test ends.
    // EXPECT_THROW does not leave the test, so this line is reached in either case.
    CAMTMT940::SetStopFlag(nullptr);
    // The end is reported although an exception left the run, and a cancel writes no error text.
    EXPECT_TRUE(CAMTMT940::bBANKklaar);
    EXPECT_EQ(h.Count("Transactions"), 0);
    EXPECT_EQ(CAMTMT940::iDETAILcount, 0);
    EXPECT_TRUE(CAMTMT940::sERROR.Empty());
}
