// Cross-check of the camt.053 reader against an independent one: AqBanking's
// xml importer must find the same entries with the same amounts. Skipped when
// aqbanking-cli is not installed (Debian package aqbanking-tools).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/text.h"
#include "readers/ReaderFrame.h"
#include "statements/CAMTMT940.h"
#include "support/ExternalTool.h"
#include "support/ReaderHarness.h"

namespace fs = std::filesystem;
using readertest::Cents;
using readertest::Harness;

TEST(CamtCrossCheck, AqBankingFindsTheSameEntriesAndAmounts)
{
    if (readertest::FindProgram("aqbanking-cli").empty())
        GTEST_SKIP() << "aqbanking-cli not installed (package aqbanking-tools)";
    if (!readertest::HomeCanBeConfined())
        GTEST_SKIP() << "aqbanking-cli writes ~/.aqbanking in the home of the password database, "
                        "and this system allows no private mount namespace to give it the "
                        "test's home there";
    for (const char *name : {"batch.053.xml", "two-statements.053.xml", "newer.053.001.08.xml"}) {
        SCOPED_TRACE(name);
        Harness h(std::string("camt-aq-") + name);
        const fs::path file = Harness::Fixture(std::string("camt/") + name);
        h.Run(&readers::ReadCAMT053, file);
        ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();

        // One amount per entry: the entry's own, signed by its indicator.
        std::map<std::string, int64_t> entries;
        for (const auto &row : h.Rows("Transactions", {"NTRYcount", "Amt", "CdtDbtInd"}))
            entries[*row[0]] = (*row[2] == "CRDT" ? 1 : -1) * Cents(*row[1]);
        std::vector<int64_t> ours;
        for (const auto &[n, cents] : entries)
            ours.push_back(cents);

        const readertest::AqbankingReading r =
            readertest::AqbankingRead(file, "xml", "camt_053_001_04");
        ASSERT_EQ(r.importCode, 0) << r.log;
        ASSERT_EQ(r.listCode, 0);
        std::string bad;
        std::vector<int64_t> theirs = readertest::AqbankingAmounts(r, &bad);
        EXPECT_EQ(bad, "");

        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
        EXPECT_FALSE(ours.empty());
        EXPECT_EQ(ours, theirs);
    }
}
