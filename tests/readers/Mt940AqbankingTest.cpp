// Cross-check with an independent MT940 reader: aqbanking-cli must find the
// same entries with the same signed amounts. Skipped when it is not installed
// (Debian package aqbanking-tools).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/text.h"
#include "statements/CAMTMT940.h"
#include "support/ExternalTool.h"
#include "support/ReaderHarness.h"

namespace fs = std::filesystem;
using readertest::Harness;

TEST(Mt940Aqbanking, SameEntriesAndAmountsAsAnIndependentReader)
{
    const fs::path tool = readertest::FindProgram("aqbanking-cli");
    if (tool.empty())
        GTEST_SKIP() << "aqbanking-cli is not installed (package aqbanking-tools)";
    if (!readertest::HomeCanBeConfined())
        GTEST_SKIP() << "aqbanking-cli writes ~/.aqbanking in the home of the password database, "
                        "and this system allows no private mount namespace to give it the "
                        "test's home there";

    const std::pair<const char *, const char *> files[] = {
        {"dialect1_abnamro.sta", "AMRO-MT940"},
        {"dialect4_rabobank.940", "SWIFT-MT940"},
        {"dialect6_knab.sta", "SWIFT-MT940"},
        {"dialect0_plain.sta", "SWIFT-MT940"},
    };
    for (const auto &[file, profile] : files) {
        SCOPED_TRACE(file);
        Harness h(std::string("aqbanking-") + file);
        const fs::path fixture = Harness::Fixture(std::string("mt940/") + file);
        h.Run(&readers::ReadMT940, fixture);
        ASSERT_EQ(CAMTMT940::sERROR.Get(), "");
        std::vector<int64_t> ours;
        for (const auto &row : h.Rows("Transactions", {"Amt", "CdtDbtInd"}))
            ours.push_back(*row[1] == "CRDT" ? readertest::Cents(*row[0])
                                             : -readertest::Cents(*row[0]));

        // aqbanking does not take a blank between ":61:" and the date, which
        // our reader accepts; it gets the file without it.
        std::string text = platform::ReadFileBytes(fixture);
        text = platform::ReplaceAll(text, "\n:61: ", "\n:61:");
        const fs::path input = h.Write(std::string("aq-") + file, text);
        const readertest::AqbankingReading r = readertest::AqbankingRead(input, "swift", profile);
        ASSERT_EQ(r.importCode, 0) << r.log;
        ASSERT_EQ(r.listCode, 0);
        std::string bad;
        std::vector<int64_t> theirs = readertest::AqbankingAmounts(r, &bad);
        EXPECT_EQ(bad, "");
        EXPECT_EQ(ours, theirs);
        EXPECT_EQ(ours.size(), 4u);
    }
}
