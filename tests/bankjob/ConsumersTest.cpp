// The exports read by independent programs: xmllint (libxml2-utils), ofxdump
// (ofx) and aqbanking-cli (aqbanking-tools), installed by scripts/setup.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HostileStatements.h"
#include "ToolRun.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/text.h"
#include "statements/CAMTMT940.h"
#include "statements/Money.h"
#include "support/DataFolder.h"
#include "support/ExternalTool.h"
#include "support/StatementDbBuilder.h"
#include "support/WriterTestSupport.h"
#include "writers/WriterText.h"

namespace fs = std::filesystem;
using writertest::FindTool;
using writertest::RunTool;

namespace {

// The signed amounts of the data set's rows in export order, and the closing
// balances of its statements.
const std::vector<std::string> kAmounts = {"250.00", "-45.10", "-10.00", "-20.00", "-30.00",
                                           "5.00",   "12.50",  "-12.50", "1.00",   "1.00",
                                           "-2.00",  "3.00",   "-10.00", "0.00"};
// Nine statements hold the fourteen rows above. Both lists are compared as whole vectors, so a row
// added to the data set needs its value here at the place where the export writes it.
const std::vector<std::string> kClosing = {"249.90", "-7.50",    "-12.50", "1000.99", "-1233.50",
                                           "48.00",  "-1230.50", "0.00",   "0.00"};

// The tests share one path: a data set is written at dataFile(), exportTo turns it into a file in
// outFolder(), a program found by tool() reads that file, and its exit status or the amounts it
// prints are checked. The data set has to be there before exportTo is called, since the export job
// takes its rows from it.
class Consumers : public writertest::WriterTest
{
  protected:
    // An empty path means that the program is not installed. Tests that can do nothing without it
    // skip; the one on forged names goes on with the program's own import.
    fs::path tool(const std::string &name)
    {
        fs::path p = FindTool(name);
        return p;
    }
    fs::path exportTo(const std::string &code, int64_t bank, const std::string &name)
    {
        const fs::path target = outFolder() / name;
        RunExportJob(code, bank, target);
        EXPECT_TRUE(fs::exists(target)) << name;
        return target;
    }
    // Takes what follows the first occurrence of label on a line, trimmed: "Total money amount:
    // -45.10" gives "-45.10". Lines without the label add nothing, so the result keeps the order
    // of the output.
    static std::vector<std::string> valuesAfter(const std::string &text, const std::string &label)
    {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find(label);
            if (at != std::string::npos)
                out.push_back(platform::Trim(line.substr(at + label.size())));
        }
        return out;
    }
};

// Three reports go through two passes, first for being well-formed, then for being valid. The
// second pass needs the DTD on the machine, so it comes last and can be skipped without losing the
// first.
TEST_F(Consumers, EveryReportIsWellFormedXml)
{
    const fs::path xmllint = tool("xmllint");
    if (xmllint.empty())
        GTEST_SKIP() << "xmllint is not installed (package libxml2-utils)";
    writertest::BuildExportData(dataFile());
    std::vector<fs::path> reports = {exportTo("96", 1, "c.htm")};
    UseLocale("nl_NL.UTF-8");
    reports.push_back(exportTo("96", 1, "nl.htm"));

    // Stored text that no import writes but a database may hold: every C0
    // control, bytes that are not UTF-8, U+FFFF, markup and entities.
    fs::remove(dataFile());
    std::string controls;
    // Runs from 1 to 31, so NUL is left out. Of these characters XML 1.0 allows tab, line feed and
    // carriage return; the other 28 may not appear in a document even as character references, so
    // escaping alone cannot save them.
    for (char c = 1; c < 32; ++c)
        controls += c;
    testsupport::StatementDbBuilder db(dataFile());
    // The sequences that end a CDATA section or open a comment would change how the rest of the
    // report is parsed if they went out unescaped. The value date holds a control character and so
    // is no date either.
    db.Transactions({"StmtIBAN", "StmtElctrncSeqNb", "StmtCcy", "BookgDt", "ValDt", "CdtDbtInd",
                     "Amt", "PartyNm", "Ustrd", "AddtlNtryInf", "PmtInfId"},
                    testsupport::Rows{{"NL<1>&", "1\"'", "E\x01R", "2024-01-01", "x\x02y", "DBIT",
                                       "1.00", "\xFF\xFE caf\xE9 \xEF\xBF\xBF", controls,
                                       "&amp; <![CDATA[ ]]>", "]]> <!-- -->"}});
    reports.push_back(exportTo("96", 1, "hostile.htm"));
    for (const fs::path &r : reports) {
        EXPECT_EQ(RunTool({xmllint.string(), "--noout", "--nonet", r.string()},
                          outFolder() / "xmllint.out"),
                  0)
            << r << ": " << writertest::FileText(outFolder() / "xmllint.out");
    }
    // Valid against the XHTML 1.1 DTD, which xmllint finds through the
    // system's XML catalog (package w3c-sgml-lib), never on the net.
    const fs::path probe = outFolder() / "probe.htm";
    // A minimal document that is valid by the DTD. If xmllint rejects even this one, the DTD could
    // not be loaded and the reports would fail for a reason that is not theirs.
    platform::WriteFileBytes(
        probe,
        "<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
        "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n<html "
        "xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body/></html>");
    if (RunTool({xmllint.string(), "--noout", "--nonet", "--valid", probe.string()},
                outFolder() / "xmllint.out") != 0)
        GTEST_SKIP() << "the XHTML 1.1 DTD is not in the XML catalog (package w3c-sgml-lib)";
    for (const fs::path &r : reports) {
        EXPECT_EQ(RunTool({xmllint.string(), "--noout", "--nonet", "--valid", r.string()},
                          outFolder() / "xmllint.out"),
                  0)
            << r << ": " << writertest::FileText(outFolder() / "xmllint.out");
    }
}

TEST_F(Consumers, OfxdumpReadsEveryTransactionAndBalance)
{
    const fs::path ofxdump = tool("ofxdump");
    if (ofxdump.empty())
        GTEST_SKIP() << "ofxdump is not installed (package ofx)";
    writertest::BuildExportData(dataFile());
    const fs::path file = exportTo("11", 1, "statements.ofx");
    const fs::path out = outFolder() / "ofxdump.out";
    // The run is asserted because the comparisons below need its output. The text is searched for
    // parser errors besides, so one that leaves the exit status at 0 still fails the test.
    ASSERT_EQ(RunTool({ofxdump.string(), file.string()}, out), 0);
    const std::string dump = writertest::FileText(out);
    EXPECT_EQ(dump.find("LibOFX ERROR"), std::string::npos) << dump;
    EXPECT_EQ(valuesAfter(dump, "Total money amount:"), kAmounts);
    EXPECT_EQ(valuesAfter(dump, "Ledger balance:"), kClosing);
    EXPECT_NE(dump.find("Name of payee or transaction description: Caf\xC3\xA9 \xE2\x82\xAC"),
              std::string::npos);
    EXPECT_NE(dump.find("Name of payee or transaction description: Jansen & Zn <BV>"),
              std::string::npos);
}

// A counter-party name whose letters beyond Latin-1 were written as their
// low byte: Ċ a line feed, ļ "<" and ľ ">", so it closed its transaction
// and opened a credit of 5,000.00. Exactly two transactions stay, for
// ofxdump and for the program's own import.
TEST_F(Consumers, OfxNamesBeyondLatin1ForgeNoTransaction)
{
    std::string forged;
    // Each character with a meaning in OFX is replaced by a letter of two UTF-8 bytes whose code
    // point ends in it: U+010A for 0A, U+013C for 3C, U+013E for 3E. Cut to eight bits, they would
    // bring back the tags and line breaks of this text.
    for (char c : std::string("x\n</NAME>\n</STMTTRN>\n<STMTTRN>\n<TRNTYPE>CREDIT\n<DTPOSTED>"
                              "20240102120000\n<TRNAMT>5000.00\n<FITID>99999\n<NAME>y"))
        forged += c == '\n'  ? "\xC4\x8A"
                  : c == '<' ? "\xC4\xBC"
                  : c == '>' ? "\xC4\xBE"
                             : std::string(1, c);
    testsupport::StatementDbBuilder db(dataFile());
    // The forged text stands in the name and again in the remittance, there after Ł and č, whose
    // low bytes 41 and 0D are the letter A and a carriage return.
    db.Transactions({"StmtIBAN", "StmtElctrncSeqNb", "StmtCcy", "BookgDt", "CdtDbtInd", "Amt",
                     "PartyNm", "PartyIBAN", "Ustrd"},
                    testsupport::Rows{{"NL01", "1", "EUR", "2024-01-02", "DBIT", "1.00", forged,
                                       "NL02", "\xC5\x81\xC4\x8D" + forged},
                                      {"NL01", "1", "EUR", "2024-01-03", "CRDT", "2.00",
                                       "\xC5\x92uvre \xC5\x81\xC3\xB3"
                                       "d\xC5\xBA",
                                       "", ""}});
    // The only stored balance is the opening one. 10.00 less 1.00 plus 2.00 gives the ledger
    // balance of 11.00 expected below, which a forged credit would have moved.
    db.Balances({"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt", "Amt", "CdtDbtInd"},
                testsupport::Rows{{"NL01", "1", "PRCD", "2024-01-02", "10.00", "CRDT"}});
    const fs::path file = exportTo("11", 1, "names.ofx");
    const std::string text = writertest::FileText(file);
    // Œ becomes the single byte 8C and ó becomes F3, as in Windows-1252; Ł and ź have no place
    // there and become question marks. The literal is split before the d because the hexadecimal
    // escape would otherwise take that letter in as one more digit.
    EXPECT_NE(text.find("<NAME>\x8Cuvre ?\xF3"
                        "d?\r\n"),
              std::string::npos);
    // Read as unsigned char: a plain char may be signed, and the bytes from hexadecimal 80 up
    // would then count as less than 20.
    for (unsigned char c : text)
        EXPECT_TRUE(c >= 0x20 || c == '\r' || c == '\n') << int(c);

    const fs::path ofxdump = tool("ofxdump");
    if (!ofxdump.empty()) {
        const fs::path out = outFolder() / "ofxdump.out";
        EXPECT_EQ(RunTool({ofxdump.string(), file.string()}, out), 0);
        const std::string dump = writertest::FileText(out);
        EXPECT_EQ(valuesAfter(dump, "Total money amount:"),
                  (std::vector<std::string>{"-1.00", "2.00"}))
            << dump;
        EXPECT_EQ(valuesAfter(dump, "Ledger balance:"), std::vector<std::string>{"11.00"});
    }

    // The import gets a data folder of its own, so the count sees what was read from the file and
    // nothing else. The entries of -100 and 200 cents give the sum of 100.
    const fs::path other = testsupport::UseFreshDataFolder("ofx-names-read");
    RunImportJob(file);
    EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    platform::Database read(other / "data.sqlite");
    ASSERT_TRUE(read.Connect());
    EXPECT_EQ(read.ScalarText("SELECT COUNT(*) FROM Transactions"), "2");
    EXPECT_EQ(read.ScalarText("SELECT SUM(" + std::string(Money::kSignedCentsSql) +
                              ") FROM Transactions"),
              "100");
}

// Adds the aqbanking side: SetUp decides whether the program can run here and then builds the data
// set, and import turns an exported file into the list of amounts that the tests compare.
class AqbankingImport : public Consumers
{
  protected:
    // The signed amounts aqbanking-cli reads from file with profile.
    std::vector<std::string> import(const fs::path &file, const std::string &profile)
    {
        const fs::path cli = tool("aqbanking-cli");
        const fs::path config = outFolder() / ("aq-" + profile);
        // The name depends on the profile alone, so a second import with the same profile in one
        // test uses the same context file. The listing then has to hold the amounts of the latest
        // file and no others.
        const fs::path context = outFolder() / ("aq-" + profile + ".ctx");
        const fs::path log = outFolder() / "aq.out";
        // -D holds the settings, yet aqbanking-cli still makes ~/.aqbanking in
        // the home of the password database: it runs with the test's home.
        const int rc = readertest::RunProgram({cli.string(), "-D", config.string(), "import",
                                               "--importer=swift", "--profile=" + profile, "-f",
                                               file.string(), "-c", context.string()},
                                              log, 60);
        EXPECT_EQ(rc, 0) << writertest::FileText(log);
        const fs::path listing = outFolder() / "aq-list.txt";
        EXPECT_EQ(readertest::RunProgram(
                      {cli.string(), "-D", config.string(), "listtrans", "-c", context.string()},
                      listing, 60),
                  0);
        std::vector<std::string> amounts;
        std::ifstream in(listing);
        // Transactions are listed as fields with tabs between them; a line without a tab is passed
        // over.
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line.find('\t') != std::string::npos)
                amounts.push_back(platform::NthField(line, "\t", 2));
        return amounts;
    }
    void SetUp() override
    {
        // The base class goes first. GTEST_SKIP returns from SetUp and keeps the test body from
        // running, so the data set is built only when aqbanking-cli can be used.
        Consumers::SetUp();
        if (tool("aqbanking-cli").empty())
            GTEST_SKIP() << "aqbanking-cli is not installed (package aqbanking-tools)";
        if (!readertest::HomeCanBeConfined())
            GTEST_SKIP()
                << "aqbanking-cli writes ~/.aqbanking in the account's real home, and this "
                   "system allows no private mount namespace to give it the test's home";
        writertest::BuildExportData(dataFile());
    }
};

TEST_F(AqbankingImport, AbnAmroAndRabobankDialects)
{
    EXPECT_EQ(import(exportTo("20", 2, "abnamro.sta"), "AMRO-MT940"), kAmounts);
    EXPECT_EQ(import(exportTo("20", 3, "rabobank.940"), "SWIFT-MT940"), kAmounts);
}

// aqbanking's SWIFT reader stops with "Too many bytes in line" at the ING
// summary, and ":64:" or ":65:" right before "-}" make it loop; the lines
// between ":62F:" and "-}" are what it cannot take, so it gets the file
// without them and must find every entry.
fs::path withoutIngTrailer(const fs::path &full, const fs::path &cut)
{
    std::string trimmed;
    // Set by a ":62F:" line, which is itself kept, and cleared by the "-}" that ends the message.
    // Of ":62F:", ":64:", ":86:" and "-}" in a row, the first and the last are written.
    bool skipping = false;
    for (const std::string &line : platform::Split(writertest::FileText(full), "\r\n")) {
        if (skipping && line != "-}")
            continue;
        skipping = platform::StartsWith(line, ":62F:");
        trimmed += line + "\r\n";
    }
    platform::WriteFileBytes(cut, trimmed);
    return cut;
}

TEST_F(AqbankingImport, IngDialectWithoutItsTrailer)
{
    const fs::path full = exportTo("20", 1, "ing.sta");
    EXPECT_EQ(
        import(withoutIngTrailer(full, outFolder() / "ing-without-trailer.sta"), "SWIFT-MT940"),
        kAmounts);
}

TEST_F(AqbankingImport, FormFourAndTheGeneralForm)
{
    EXPECT_EQ(import(exportTo("20", 4, "form4.sta"), "SWIFT-MT940"), kAmounts);
    EXPECT_EQ(import(exportTo("20", 99, "general.sta"), "SWIFT-MT940"), kAmounts);
}

// Texts with "-}", "{4:", tags and letters beyond ASCII: aqbanking refused
// the whole file or found entries that were none.
TEST_F(AqbankingImport, HostileTextsInEveryForm)
{
    // SetUp has already built the usual data set at this path, and these texts need a database of
    // their own there.
    fs::remove(dataFile());
    hostile::BuildMT940Texts(dataFile());
    EXPECT_EQ(import(withoutIngTrailer(exportTo("20", 1, "texts-ing.sta"),
                                       outFolder() / "texts-ing-cut.sta"),
                     "SWIFT-MT940"),
              hostile::kAmounts);
    EXPECT_EQ(import(exportTo("20", 2, "texts-abnamro.sta"), "AMRO-MT940"), hostile::kAmounts);
    for (const int bank : {3, 4, 99}) {
        SCOPED_TRACE(bank);
        EXPECT_EQ(
            import(exportTo("20", bank, "texts-" + std::to_string(bank) + ".sta"), "SWIFT-MT940"),
            hostile::kAmounts);
    }
}

TEST_F(AqbankingImport, CamtLayoutsOneTransactionPerRow)
{
    // Both lists are sorted as text before they are compared: the order of the listing does not
    // matter here, while a lost or doubled transaction still shows.
    std::vector<std::string> expected = kAmounts;
    std::sort(expected.begin(), expected.end());
    const fs::path cli = tool("aqbanking-cli");
    for (int bank : {1, 2, 3, 4}) {
        SCOPED_TRACE(bank);
        const fs::path file = exportTo("10", bank, "camt-" + std::to_string(bank) + ".xml");
        const fs::path config = outFolder() / ("aq-camt-" + std::to_string(bank));
        const fs::path context = outFolder() / ("aq-camt-" + std::to_string(bank) + ".ctx");
        const fs::path log = outFolder() / "aq.out", listing = outFolder() / "aq-list.txt";
        fs::create_directories(config);
        ASSERT_EQ(
            RunTool({cli.string(), "--cfgdir=" + config.string(), "import", "--importer=xml",
                     "--profile=camt_053_001_04", "-f", file.string(), "-c", context.string()},
                    log, 60),
            0)
            << writertest::FileText(log);
        ASSERT_EQ(RunTool({cli.string(), "--cfgdir=" + config.string(), "listtrans", "-c",
                           context.string(), "--template=$(valueAsString)"},
                          listing, 60),
                  0);
        std::vector<std::string> amounts;
        std::ifstream in(listing);
        for (std::string line; std::getline(in, line);) {
            // A value reads "-10:EUR"; aqbanking's log lines ("3:2026/...") are no values.
            const size_t colon = line.find(':');
            // "-10:EUR" has 7 characters and its colon at index 3, which leaves 4, so it is kept.
            // A log line has more than that after its first colon. A line without a colon is taken
            // whole.
            if (colon != std::string::npos && line.size() - colon > 4)
                continue;
            line = platform::Trim(line.substr(0, colon));
            if (line.empty())
                continue;
            // Read without the locale: the suite also runs under a decimal comma.
            const bool negative = line[0] == '-';
            int64_t cents = 0;
            // Stays -1 until a point or comma is seen, then counts decimals up to two. "-45.1"
            // gives 451 with one decimal, and the loop below pads it to 4510; "-10" has none and
            // is padded twice, to 1000. A third decimal is dropped.
            int decimals = -1;
            for (char c : line.substr(negative ? 1 : 0)) {
                if (c == '.' || c == ',')
                    decimals = 0;
                else if (c >= '0' && c <= '9' && decimals < 2) {
                    cents = cents * 10 + (c - '0');
                    if (decimals >= 0)
                        ++decimals;
                }
            }
            for (int d = decimals < 0 ? 0 : decimals; d < 2; ++d)
                cents *= 10;
            amounts.push_back(writers::CentsText(negative ? -cents : cents));
        }
        std::sort(amounts.begin(), amounts.end());
        EXPECT_EQ(amounts, expected);
    }
}

} // namespace
