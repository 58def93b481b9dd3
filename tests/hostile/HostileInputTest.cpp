// Hostile statement files through the import's code path: each case runs in a
// child process that reports its peak memory growth, so a case that allocates
// from a size in the file, or crashes, is caught without taking the tests down.
#include "bankjob/BankJob.h"
#include "platform/db.h"
#include "platform/encodings.h"
#include "platform/files.h"
#include "readers/StatementLines.h"
#include "shared/DECLenFUNCT.h"
#include "shared/Version.h"
#include "statements/CAMTMT940.h"
#include "support/TestEnv.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZqsFolderItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Outcome
{
    bool exited = false; // the child ended normally (no crash, no signal)
    long growthMB = 0;   // peak resident memory growth during the import
    std::string error;   // the job's error text
    long rows = -1;
    std::string longest; // the longest AddtlNtryInf or Ustrd stored
};

long peakKB()
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Imports file in a child process and reports what happened.
Outcome importInChild(const fs::path &file)
{
    const fs::path dir = testsupport::home() / ("data-" + file.stem().string());
    fs::remove_all(dir);
    fs::create_directories(dir);
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const long before = peakKB();
        DECLenFUNCT::fappDATA = platform::FolderItem(dir);
        DECLenFUNCT::sProgvers = Version::kProgram;
        CAMTMT940::ResetToInitialValues();
        CAMTMT940::fBankFiles = {platform::FolderItem(file)};
        CAMTMT940::sBANKactie.Set("READ");
        BankJob().Run();
        const long growth = (peakKB() - before) / 1024;
        std::string msg = std::to_string(growth) + "\n" + CAMTMT940::sERROR.Get();
        size_t off = 0;
        while (off < msg.size()) {
            ssize_t w = write(fds[1], msg.data() + off, msg.size() - off);
            if (w <= 0)
                break;
            off += size_t(w);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string got;
    char buf[4096];
    ssize_t r;
    while ((r = read(fds[0], buf, sizeof buf)) > 0)
        got.append(buf, size_t(r));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome o;
    o.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    size_t nl = got.find('\n');
    if (nl != std::string::npos) {
        o.growthMB = std::stol(got.substr(0, nl));
        o.error = got.substr(nl + 1);
    }
    platform::Database db(dir / "data.sqlite");
    if (db.Connect()) {
        o.rows = std::stol(db.ScalarText("SELECT count(*) FROM Transactions").value_or("-1"));
        o.longest = db.ScalarText("SELECT t FROM (SELECT AddtlNtryInf AS t FROM Transactions "
                                  "UNION ALL SELECT Ustrd FROM Transactions) "
                                  "ORDER BY length(CAST(t AS BLOB)) DESC LIMIT 1")
                        .value_or("");
    }
    return o;
}

fs::path writeCase(const std::string &name,
                   const std::function<void(platform::BinaryOutputStream &)> &fill)
{
    const fs::path p = testsupport::home() / "hostile" / name;
    fs::create_directories(p.parent_path());
    platform::BinaryOutputStream out(p);
    fill(out);
    out.Close();
    return p;
}

const char *kCamtHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">"
    "<BkToCstmrStmt><Stmt><Acct><Id><IBAN>NL91ABNA0417164300</IBAN></Id></Acct>";

} // namespace

TEST(HostileInput, EntityExpansionIsRefusedWithoutGrowingMemory)
{
    fs::path f = writeCase("laughs.xml", [](platform::BinaryOutputStream &o) {
        o.Write("<?xml version=\"1.0\"?>\n<!DOCTYPE Document [\n<!ENTITY a \"aaaaaaaaaa\">\n");
        for (int i = 1; i < 12; ++i)
            o.Write("<!ENTITY " + std::string(1, char('a' + i)) + " \"" + std::string(10, '&') +
                    "\">\n");
        o.Write(
            "]>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt>"
            "<Stmt><Ntry><Amt>&l;</Amt></Ntry></Stmt></BkToCstmrStmt></Document>\n");
    });
    Outcome o = importInChild(f);
    ASSERT_TRUE(o.exited);
    EXPECT_FALSE(o.error.empty());
    EXPECT_LE(o.rows, 0);
    EXPECT_LT(o.growthMB, 64);
}

TEST(HostileInput, DeepNestingEndsWithoutCrash)
{
    fs::path f = writeCase("deep.xml", [](platform::BinaryOutputStream &o) {
        o.Write(kCamtHead);
        for (int i = 0; i < 200000; ++i)
            o.Write("<Ntry>");
        for (int i = 0; i < 200000; ++i)
            o.Write("</Ntry>");
        o.Write("</Stmt></BkToCstmrStmt></Document>\n");
    });
    Outcome o = importInChild(f);
    ASSERT_TRUE(o.exited);
    EXPECT_LT(o.growthMB, 256);
}

TEST(HostileInput, AHundredMegabyteLineKeepsMemoryBounded)
{
    struct Case
    {
        const char *name;
        std::string head;
    } cases[] = {
        {"longline.sta",
         ":20:STATEMENT\r\n:25:NL91ABNA0417164300\r\n:28C:1\r\n:60F:C261201EUR1000,00\r\n:86:"},
        {"longline.cod", "0000001122620005        00000000  ACME NV                   KREDBEBB   "
                         "00000000000 00000                                       2\r\n"},
        {"longline.ofx", "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><"
                         "STMTRS><CURDEF>EUR<BANKTRANLIST><STMTTRN><MEMO>"},
        {"longline.xml", std::string(kCamtHead) + "<Ntry><AddtlNtryInf>"},
    };
    const size_t line = 100u << 20;
    for (const auto &c : cases) {
        fs::path f = writeCase(c.name, [&](platform::BinaryOutputStream &o) {
            o.Write(c.head);
            const std::string chunk(1 << 20, 'x');
            for (size_t n = 0; n < line; n += chunk.size())
                o.Write(chunk);
            o.Write("\r\n");
        });
        Outcome o = importInChild(f);
        EXPECT_TRUE(o.exited) << c.name;
        // The line is cut at the longest a column keeps; the rest is read past, not held.
        EXPECT_LT(o.growthMB, 2 * 100 + 24) << c.name;
        std::cout << c.name << ": " << o.growthMB << " MB, rows " << o.rows << "\n";
        fs::remove(f);
    }
}

// Complete entries whose one text field is 100 MB, of ASCII and of bytes that
// are not UTF-8 (0x80, three bytes each as Windows-1252's euro sign): the
// entry is stored, its text cut at the longest a column keeps before it is
// decoded (whole characters, and the job says so), and the import's peak
// stays within about twice the field as the file holds it, whatever its bytes.
TEST(HostileInput, ACompleteEntryWithAHundredMegabyteFieldIsStoredWithinBounds)
{
    struct Case
    {
        const char *name;
        std::string head, tail;
        bool stored; // the long text goes into a column
    } cases[] = {
        {"field.sta",
         ":20:STATEMENT\r\n:25:NL91ABNA0417164300\r\n:28C:1\r\n:60F:C261201EUR1000,00\r\n"
         ":61:2612011201C10,00NTRFNONREF\r\n:86:",
         "\r\n:62F:C261201EUR1010,00\r\n", true},
        {"field.ofx",
         "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>EUR"
         "\r\n<BANKACCTFROM><ACCTID>NL91ABNA0417164300</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n"
         "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20261201<TRNAMT>10.00<FITID>1<NAME>X\r\n<MEMO>",
         "\r\n</STMTTRN></BANKTRANLIST><LEDGERBAL><BALAMT>1010.00<DTASOF>20261201</LEDGERBAL>"
         "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n",
         true},
        // CODA's records are of fixed width: of a 100 MB movement record
        // only its fixed columns are stored. The record's own fields come
        // first, its booking date among them.
        {"field.cod",
         "0000001032430005        FILEREF001JANSSENS BVBA             GEBABEBB   00123456789 "
         "00000                                       2\r\n"
         "12001BE68539007000001                  EUR0000000000001250290224JANSSENS BVBA          "
         "   Zichtrekening                      001\r\n"
         "2100010000BANKREF00010000      0000000000001250010324001500000Mededeling"
         "                                           01032401200 0",
         "\r\n8001BE68539007000001                  EUR0000000000001250010324                   "
         "                                             0\r\n"
         "9               000004000000000000000000000000000000                                    "
         "                       1\r\n",
         false},
        {"addtl.xml",
         std::string(kCamtHead) + "<Ntry><Amt Ccy=\"EUR\">10.00</Amt><CdtDbtInd>CRDT</CdtDbtInd>"
                                  "<BookgDt><Dt>2026-12-01</Dt></BookgDt><AddtlNtryInf>",
         "</AddtlNtryInf></Ntry></Stmt></BkToCstmrStmt></Document>\n", true},
        {"ustrd.xml",
         std::string(kCamtHead) + "<Ntry><Amt Ccy=\"EUR\">10.00</Amt><CdtDbtInd>CRDT</CdtDbtInd>"
                                  "<BookgDt><Dt>2026-12-01</Dt></BookgDt><NtryDtls><TxDtls>"
                                  "<RmtInf><Ustrd>",
         "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry></Stmt></BkToCstmrStmt></Document>\n", true},
    };
    const size_t field = 100u << 20;
    for (const auto &c : cases)
        for (const char byte : {'x', '\x80'}) {
            const std::string label = std::string(c.name) + (byte == 'x' ? " ASCII" : " 0x80");
            fs::path f = writeCase(c.name, [&](platform::BinaryOutputStream &o) {
                // Bytes that are not UTF-8 are read as Windows-1252 only where
                // no encoding is declared.
                const std::string declared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
                if (byte != 'x' && c.head.rfind(declared, 0) == 0)
                    o.Write(c.head.substr(declared.size()));
                else
                    o.Write(c.head);
                const std::string chunk(1 << 20, byte);
                for (size_t n = 0; n < field; n += chunk.size())
                    o.Write(chunk);
                o.Write(c.tail);
            });
            Outcome o = importInChild(f);
            EXPECT_TRUE(o.exited) << label;
            EXPECT_EQ(o.rows, 1) << label << ": " << o.error.substr(0, 300);
            const long bound = 2 * long(field >> 20) + 24;
            std::cout << label << ": " << o.growthMB << " MB (bound " << bound << ")\n";
            EXPECT_LE(o.growthMB, bound) << label;
            EXPECT_NE(o.error.find("is langer dan 16 MB en is ingekort"), std::string::npos)
                << label << ": " << o.error.substr(0, 300);
            if (c.stored) {
                EXPECT_LE(o.longest.size(), readers::kLongestField) << label;
                // A line is cut whole: its tag ("<MEMO>") is part of it.
                EXPECT_GE(o.longest.size(), readers::kLongestField - 16) << label;
                EXPECT_TRUE(platform::IsValidUTF8(o.longest)) << label;
                const std::string_view start = byte == 'x' ? "xxx" : "\xE2\x82\xAC";
                EXPECT_NE(o.longest.find(start), std::string::npos) << label;
            }
            fs::remove(f);
        }
}

// The detail rows of a batch entry wait for the entry's end; they must not each
// carry a copy of the entry's values: 500 details under a 1 MB NtryRef once
// held 500 MB.
TEST(HostileInput, HeldDetailRowsDoNotCopyALongEntryValue)
{
    fs::path f = writeCase("batch.xml", [](platform::BinaryOutputStream &o) {
        o.Write(std::string(kCamtHead) + "<Ntry><NtryRef>" + std::string(1 << 20, 'r') +
                "</NtryRef><Amt Ccy=\"EUR\">500.00</Amt><CdtDbtInd>CRDT</CdtDbtInd>"
                "<BookgDt><Dt>2026-12-01</Dt></BookgDt><NtryDtls>");
        for (int i = 0; i < 500; ++i)
            o.Write("<TxDtls><AmtDtls><TxAmt><Amt Ccy=\"EUR\">1.00</Amt></TxAmt></AmtDtls>"
                    "<RmtInf><Ustrd>detail " +
                    std::to_string(i) + "</Ustrd></RmtInf></TxDtls>");
        o.Write("</NtryDtls></Ntry></Stmt></BkToCstmrStmt></Document>\n");
    });
    Outcome o = importInChild(f);
    ASSERT_TRUE(o.exited);
    EXPECT_EQ(o.rows, 500) << o.error.substr(0, 300);
    EXPECT_LT(o.growthMB, 64);
    fs::remove(f);
}

namespace {
void le16(std::string &s, uint16_t v)
{
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8));
}
void le32(std::string &s, uint32_t v)
{
    le16(s, uint16_t(v & 0xFFFF));
    le16(s, uint16_t(v >> 16));
}

// One member "a.txt" whose headers claim the given sizes, with 16 bytes of data,
// and an end record that claims dirSize bytes of directory.
std::string zipClaiming(uint32_t compressed, uint32_t uncompressed, uint32_t dirSizeClaim = 0)
{
    std::string z;
    const std::string name = "a.txt";
    le32(z, 0x04034b50);
    le16(z, 20);
    le16(z, 0);
    le16(z, 8);
    le16(z, 0);
    le16(z, 0x21);
    le32(z, 0x12345678);
    le32(z, compressed);
    le32(z, uncompressed);
    le16(z, uint16_t(name.size()));
    le16(z, 0);
    z += name;
    z += std::string(16, '\x55');
    const uint32_t dirOffset = uint32_t(z.size());
    le32(z, 0x02014b50);
    le16(z, 0x031E);
    le16(z, 20);
    le16(z, 0);
    le16(z, 8);
    le16(z, 0);
    le16(z, 0x21);
    le32(z, 0x12345678);
    le32(z, compressed);
    le32(z, uncompressed);
    le16(z, uint16_t(name.size()));
    le16(z, 0);
    le16(z, 0);
    le16(z, 0);
    le16(z, 0);
    le32(z, 0100644u << 16);
    le32(z, 0);
    z += name;
    const uint32_t dirSize = uint32_t(z.size()) - dirOffset;
    le32(z, 0x06054b50);
    le16(z, 0);
    le16(z, 0);
    le16(z, 1);
    le16(z, 1);
    le32(z, dirSizeClaim ? dirSizeClaim : dirSize);
    le32(z, dirOffset);
    le16(z, 0);
    return z;
}

// Opens an archive and extracts every member to memory in a child process;
// answers the peak memory growth in MB, or -1 when the child crashed.
long zipInChild(const std::string &bytes)
{
    const fs::path p = testsupport::home() / "hostile" / "claims.zip";
    fs::create_directories(p.parent_path());
    platform::WriteFileBytes(p, bytes);
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const long before = peakKB();
        for (bool recovery : {false, true}) {
            zip::ZqsFolderItem item(platform::FolderItem{p});
            zip::ZipArchive archive;
            if (archive.Open(&item, false, zip::ZipArchive::EncodedAsUnicode(), recovery, false)) {
                for (int64_t i = 1; i <= archive.EntryCount(); ++i)
                    if (auto e = archive.Entry(i); e && e->CanExtract())
                        e->Extract(true);
                archive.Close();
            }
        }
        const std::string msg = std::to_string((peakKB() - before) / 1024);
        (void)!write(fds[1], msg.data(), msg.size());
        _exit(0);
    }
    close(fds[1]);
    char buf[64] = {};
    ssize_t r = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || r <= 0)
        return -1;
    return std::stol(buf);
}
} // namespace

TEST(HostileInput, ZipLengthFieldsOfAGigabyteAllocateNothing)
{
    struct Case
    {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"member claims 1 GB of data", zipClaiming(0x40000000u, 0x40000000u)},
        {"member claims to inflate to 4 GB", zipClaiming(16, 0xFFFFFFF0u)},
        {"directory claims 1 GB", zipClaiming(16, 16, 0x40000000u)},
    };
    for (const auto &c : cases) {
        const long growth = zipInChild(c.bytes);
        EXPECT_GE(growth, 0) << c.name << ": crashed";
        EXPECT_LT(growth, 100) << c.name;
    }
}
