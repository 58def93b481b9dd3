// Texts that forged entries or broke a reader, exported in every MT940 form
// and read back by the program's own import: every entry once, the same
// signed sum, the bank's closing balance, and only the lines the writer meant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostileStatements.h"
#include "platform/db.h"
#include "platform/text.h"
#include "statements/CAMTMT940.h"
#include "statements/Money.h"
#include "support/DataFolder.h"
#include "support/WriterTestSupport.h"
#include "writers/SwiftText.h"

namespace fs = std::filesystem;

namespace {

class MT940Texts : public writertest::WriterTest
{
};

// A line the writer means: a field of its own, a header block, an end mark.
bool fieldLine(const std::string &line)
{
    for (const char *tag : {":20:", ":25:", ":28:", ":28C:", ":60F:", ":61:", ":62F:", ":64:",
                            ":65:", ":86:", ":940:"})
        if (platform::StartsWith(line, tag))
            return true;
    return false;
}

TEST_F(MT940Texts, EveryFormKeepsItsEntriesAndOpensNoOtherField)
{
    hostile::BuildMT940Texts(dataFile());
    const std::vector<int64_t> forms = {1, 2, 3, 4, 99};
    std::vector<fs::path> files;
    for (const int64_t bank : forms) {
        const fs::path file = folder().parent_path() / ("texts-" + std::to_string(bank) + ".sta");
        fs::remove(file);
        RunExportJob("20", bank, file);
        ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        files.push_back(file);
    }
    int64_t written = 0;
    for (const std::string &a : hostile::kAmounts)
        written += Money::Cents(platform::Val(a));

    for (size_t f = 0; f < forms.size(); ++f) {
        SCOPED_TRACE("form " + std::to_string(forms[f]));
        const std::string text = writertest::FileText(files[f]);
        size_t entries = 0;
        for (std::string line : platform::Split(text, "\r\n")) {
            if (!line.empty() && line[0] == '\x1A')
                line.erase(0, 1); // the end mark of form 3 before the next statement
            if (line.empty())
                continue;
            entries += platform::StartsWith(line, ":61:");
            const bool header = line[0] == '{' || line == "-}" || line == "-";
            if (header)
                continue;
            for (unsigned char c : line)
                EXPECT_TRUE(writers::IsSwiftByte(c)) << int(c) << " in " << line;
            if (!fieldLine(line)) {
                EXPECT_TRUE(line[0] != ':' && line[0] != '-') << line;
            }
        }
        EXPECT_EQ(entries, hostile::kAmounts.size());
        EXPECT_EQ(text.find(":86::86:"), std::string::npos);
        EXPECT_NE(text.find("Omschrijving alleen hier"), std::string::npos);

        const fs::path other = testsupport::UseFreshDataFolder("texts-read-" + std::to_string(f));
        RunImportJob(files[f]);
        EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        platform::Database db(other / "data.sqlite");
        ASSERT_TRUE(db.Connect());
        EXPECT_EQ(db.ScalarText("SELECT COUNT(*) FROM Transactions"),
                  std::to_string(hostile::kAmounts.size()));
        EXPECT_EQ(db.ScalarText("SELECT SUM(" + std::string(Money::kSignedCentsSql) +
                                ") FROM Transactions"),
                  std::to_string(written));
        EXPECT_EQ(db.ScalarText("SELECT (CASE WHEN CdtDbtInd='CRDT' THEN 1 ELSE -1 END) * "
                                "CAST(ROUND(Amt * 100) AS INTEGER) FROM Balansen WHERE Tp='CLBD'"),
                  std::to_string(hostile::kOpeningCents + hostile::kMovementCents));
    }
}

} // namespace
