// What an import says at its end, with the real readers: which files were
// stored and which not, a file without entries, and statements that came in
// a second time; in each interface language.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "StatementsTestSupport.h"
#include "bankjob/BankJob.h"
#include "bankjob/JobMessages.h"
#include "platform/db.h"
#include "platform/files.h"
#include "shared/DECLenFUNCT.h"
#include "shared/LanguageTexts.h"
#include "statements/CAMTMT940.h"
#include "support/ReaderHarness.h"

namespace fs = std::filesystem;
using readertest::Harness;

namespace {

std::string mt940(const std::string &account, const std::string &number, const std::string &day,
                  const std::string &amount)
{
    return ":20:X\n:25:" + account + "\n:28C:" + number + "\n:60F:C" + day +
           "EUR100,00\n:61:" + day + "C" + amount + "NTRFREF\n:86:tekst\n:62F:C" + day +
           "EUR100,00\n";
}

class ImportReportTest : public stmttest::DataFolderTest
{
  protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        CAMTMT940class::SetFactory({}); // the real readers
    }
    // Imports the files, in name order, as the job window's worker does.
    BankJob import(const std::vector<std::pair<std::string, std::string>> &files)
    {
        CAMTMT940::fBankFiles.clear();
        for (const auto &[name, bytes] : files)
            CAMTMT940::fBankFiles.emplace_back(input(name, bytes));
        CAMTMT940::sBANKactie.Set("READ");
        BankJob job;
        job.Run();
        return job;
    }
    int64_t storedRows()
    {
        platform::Database db(dataFile());
        if (!db.Connect())
            return -1;
        return std::stoll(db.ScalarText("SELECT COUNT(*) FROM Transactions").value_or("-1"));
    }
    static std::string camt(const std::string &name)
    {
        return platform::ReadFileBytes(Harness::Fixture("camt/" + name));
    }
};

} // namespace

// A truncated file among three: the two good ones are stored and replace the
// loaded set, the cut one is not, and the summary says so.
TEST_F(ImportReportTest, AFailedFileAmongOthersIsNamedWithWhatWasKept)
{
    const std::string good = camt("batch.053.xml");
    const BankJob job = import({{"a.xml", good},
                                {"b.xml", good.substr(0, good.find("<Ntry>") + 40)},
                                {"c.sta", mt940("NL12BANK0123456789", "1", "240105", "1,00")}});
    EXPECT_EQ(job.Report().Text(), "Opgeslagen: a.xml, c.sta\nNiet opgeslagen: b.xml\n"
                                   "De geladen gegevensset is vervangen.");
    EXPECT_EQ(storedRows(), 6);
    const std::string error = CAMTMT940::sERROR.Get();
    EXPECT_EQ(error.find("omgetreden"), std::string::npos) << error;
    // The error says what happened to the file, as the summary does.
    EXPECT_EQ(error.rfind("Bestand b.xml is niet ingelezen: de XML is afgebroken op regel ", 0), 0u)
        << error;
    EXPECT_EQ(error.find("onbekende fout"), std::string::npos) << error;
    EXPECT_NE(error.find(".\nEr is niets uit dit bestand opgeslagen.\nTechnische melding: "),
              std::string::npos)
        << error;
}

// Files that hold no entries end with a word, and the loaded data set stays.
TEST_F(ImportReportTest, FilesWithoutEntriesSayTheLoadedDataSetIsUnchanged)
{
    import({{ "loaded.sta", mt940("NL12BANK0123456789", "1", "240105", "1,00") }});
    ASSERT_EQ(storedRows(), 1);
    // A camt statement with its balances and no entry.
    std::string noEntries = camt("batch.053.xml");
    const size_t from = noEntries.find("<Ntry>"), to = noEntries.rfind("</Ntry>") + 7;
    noEntries.erase(from, to - from);
    const BankJob job =
        import({{"empty.xml", noEntries},
                {"empty.sta", ":20:X\n:25:NL12BANK0123456789\n:28C:2\n:60F:C240106EUR100,00\n"
                              ":62F:C240106EUR100,00\n"}});
    EXPECT_EQ(job.Report().Text(), "Zonder boekingen: empty.sta, empty.xml\n"
                                   "De geladen gegevensset is ongewijzigd.");
    EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    EXPECT_EQ(storedRows(), 1);
}

// Statements of the same account and number with the same dates that come in
// twice, from a copy or from another program's file, are stored and named.
TEST_F(ImportReportTest, StatementsAlreadyInTheDataSetAreNamedNotRefused)
{
    const std::string statement = mt940("NL12BANK0123456789", "7", "240105", "1,00");
    // The same statement as camt: another program's file of it.
    const std::string asCamt =
        "<?xml version=\"1.0\"?><Document><BkToCstmrStmt><GrpHdr><MsgId>M</MsgId></GrpHdr>"
        "<Stmt><Id>S7</Id><ElctrncSeqNb>7</ElctrncSeqNb><Acct><Id><Othr><Id>NL12BANK0123456789"
        "</Id></Othr></Id></Acct><Ntry><Amt Ccy=\"EUR\">1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd>"
        "<BookgDt><Dt>2024-01-05</Dt></BookgDt></Ntry></Stmt></BkToCstmrStmt></Document>";
    const BankJob job = import({
        {"a.sta", statement},
        {"b.sta", statement},
        {"c.xml", asCamt},
        // Not the same: another number, another day, another account.
        {"d.sta", mt940("NL12BANK0123456789", "8", "240105", "1,00") +
                      mt940("NL12BANK0123456789", "7", "240106", "1,00") +
                      mt940("NL34BANK0123456789", "7", "240105", "1,00")},
    });
    EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    EXPECT_EQ(storedRows(), 6); // nothing refused, nothing merged
    EXPECT_EQ(job.Report().Text(),
              "Opgeslagen: a.sta, b.sta, c.xml, d.sta\nDe geladen gegevensset is vervangen.\n\n"
              "2 afschriften stonden al in de gegevensset; hun boekingen staan er nu dubbel in:\n"
              "b.sta: NL12BANK0123456789, afschrift 7 (ook in a.sta)\n"
              "c.xml: NL12BANK0123456789, afschrift 7 (ook in a.sta)");

    const BankJob once = import({{"a.sta", statement}, {"b.sta", statement + statement}});
    EXPECT_EQ(once.Report().Text(),
              "Opgeslagen: a.sta, b.sta\nDe geladen gegevensset is vervangen.\n\n"
              "1 afschrift stond al in de gegevensset; de boekingen ervan staan er nu dubbel in:\n"
              "b.sta: NL12BANK0123456789, afschrift 7 (ook in a.sta)");
}

// Every text of the summary is in the language table in the four languages,
// its Dutch one as the program's own; the summary follows the interface language.
TEST_F(ImportReportTest, TheSummaryTakesItsTextsFromTheLanguageTable)
{
    LanguageTexts::LanguageDatabase texts;
    ASSERT_TRUE(texts.Open(platform::SpecialFolder::Resources().Child("Language.db").Path()));
    const JobMessages::Numbered all[] = {
        JobMessages::kStored,          JobMessages::kNotStored,
        JobMessages::kWithoutEntries,  JobMessages::kReplaced,
        JobMessages::kUnchanged,       JobMessages::kRepeated,
        JobMessages::kOneRepeated,     JobMessages::kStatement,
        JobMessages::kAlsoIn,          JobMessages::kAndMore,
        JobMessages::kUpToTheError,    JobMessages::kNotRecognised,
        JobMessages::kThisFileNotRead, JobMessages::kTheseFilesNotRead,
        JobMessages::kAndMoreFiles};
    for (std::string_view code : LanguageTexts::kCodes) {
        std::vector<std::string> table(301);
        ASSERT_TRUE(texts.ReadTexts(code, table));
        for (const JobMessages::Numbered &t : all) {
            EXPECT_FALSE(table[size_t(t.number)].empty()) << code << " " << t.number;
            if (code == "NL") {
                EXPECT_EQ(table[size_t(t.number)], t.dutch);
            }
        }
    }

    const std::string good = camt("batch.053.xml");
    const std::string statement = mt940("NL12BANK0123456789", "7", "240105", "1,00");
    const BankJob job = import({{"a.xml", good},
                                {"b.xml", good.substr(0, 300)},
                                {"c.sta", statement},
                                {"d.sta", statement}});
    std::vector<std::string> english(301);
    ASSERT_TRUE(texts.ReadTexts("EN", english));
    DECLenFUNCT::sTeksten = english;
    EXPECT_EQ(job.Report().Text(),
              "Stored: a.xml, c.sta, d.sta\nNot stored: b.xml\nThe loaded data set has been "
              "replaced.\n\n1 statement was already in the data set; its entries are now in it "
              "twice:\nd.sta: NL12BANK0123456789, statement 7 (also in c.sta)");
}
