// The camt reader in pieces on several threads against the serial reader it
// stands in for: the same tables (every value with its type, in the same
// order), the same counters, account list and messages, over every camt
// fixture, documents made to put a cut beside every kind of markup, faults in
// later pieces and generated files.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/text.h"
#include "readers/CamtParallel.h"
#include "readers/ImportEquality.h"
#include "readers/Readers.h"
#include "statements/CAMTMT940.h"
#include "support/ReaderHarness.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;
using readertest::Harness;

using readertest::Dump;
using readertest::JobState;

namespace {

// A readertest::Reader takes just the file and the database, so the options go in and the report
// comes out through these two. A test sets gOptions before the run and reads gReport after it;
// both keep their values into the next test.
readers::CamtParallelOptions gOptions;
readers::CamtParallelReport gReport;

// Gives the parallel reader the shape Harness::Run expects. When the read throws, as on a cancel,
// gReport is not assigned and still holds the report of an earlier read.
void ReadInPieces(const platform::FolderItem &file, const platform::FolderItem &database)
{
    gReport = readers::ReadCAMT053Parallel(file, database, gOptions);
}

// What one import leaves behind. The report belongs to this import when it ran through
// ReadInPieces; for another reader it is whatever gReport held before.
struct Outcome
{
    std::string dump, state;
    readers::CamtParallelReport report;
};

// Reads the files, one import, by the reader; a second file goes on with the
// counters of the first.
Outcome Import(const std::string &name, readertest::Reader reader,
               const std::vector<fs::path> &files)
{
    // One harness serves the whole import, so the files add up in one database, and it is still
    // alive when the dump is taken in the return statement.
    Harness h(name);
    for (const fs::path &f : files)
        h.Run(reader, f);
    return {Dump(h.Database()), JobState(), gReport};
}

// One way to divide the work. The sizes are in bytes; a pieceBytes of 1 is reached by any entry
// and so cuts before each, while 2048 puts several entries of Entry's size in a piece.
struct Split
{
    size_t threads, pieceBytes, queueBytes, batchBytes;
};
// A cut at every entry, with one thread and with several; pieces of a few
// entries; a queue that holds one batch of tiny batches.
const Split kSplits[] = {
    {1, 1, 1 << 20, 1 << 16},
    {3, 1, 1 << 20, 1 << 16},
    {3, 1, 1, 1},
    {2, 2048, 4096, 512},
};

// The parallel read of files under each split against the serial one; answers
// the reports of the parallel reads.
std::vector<readers::CamtParallelReport> ExpectSameAsSerial(const std::vector<fs::path> &files)
{
    // The serial result is made once and is the yardstick for the four splits.
    const Outcome serial = Import("serial", &readers::ReadCAMT053Serial, files);
    std::vector<readers::CamtParallelReport> reports;
    for (const Split &s : kSplits) {
        SCOPED_TRACE("threads " + std::to_string(s.threads) + ", piece " +
                     std::to_string(s.pieceBytes) + ", queue " + std::to_string(s.queueBytes));
        // Starts from the defaults, so that a feedBytes or fed callback set by another test does
        // not leak into this one.
        gOptions = {};
        gOptions.threads = s.threads;
        gOptions.pieceBytes = s.pieceBytes;
        gOptions.queueBytes = s.queueBytes;
        gOptions.batchBytes = s.batchBytes;
        const Outcome pieces = Import("pieces", &ReadInPieces, files);
        EXPECT_EQ(pieces.dump, serial.dump);
        EXPECT_EQ(pieces.state, serial.state);
        // Pushed in the order of kSplits, so reports[i] belongs to kSplits[i];
        // CutsBesideEveryKindOfMarkup relies on that.
        reports.push_back(pieces.report);
    }
    return reports;
}

// The directory is shared by the tests in this file, and a later call with the same name writes to
// the same path. A returned path therefore stands for its bytes just until that name is used
// again.
fs::path WriteFile(const std::string &name, const std::string &bytes)
{
    const fs::path dir = testsupport::home() / "camt-pieces";
    fs::create_directories(dir);
    const fs::path p = dir / name;
    platform::WriteFileBytes(p, bytes);
    return p;
}

// --- Documents built for the cases ---

std::string Entry(int n, const std::string &inside = {})
{
    // The values follow from n so that a test can aim at one entry by its text. Entry 7 has the
    // amount 7.17 and entry 11 has 11.21; the part after the point runs from 10 to 99 and so keeps
    // two digits. The day is 1 + n % 9: entry 8 falls on 2024-03-09 and entry 9 on 2024-03-01. An
    // n divisible by three is a debit.
    const std::string amount = std::to_string(n) + "." + std::to_string(10 + n % 90);
    return "<Ntry><NtryRef>R" + std::to_string(n) + "</NtryRef><Amt Ccy=\"EUR\">" + amount +
           "</Amt><CdtDbtInd>" + (n % 3 ? "CRDT" : "DBIT") + "</CdtDbtInd><BookgDt><Dt>2024-03-0" +
           std::to_string(1 + n % 9) + "</Dt></BookgDt><NtryDtls><TxDtls><RmtInf><Ustrd>pay " +
           std::to_string(n) + "</Ustrd></RmtInf></TxDtls></NtryDtls>" + inside +
           "<AddtlNtryInf>info " + std::to_string(n) + "</AddtlNtryInf></Ntry>\n";
}

std::string Statement(const std::string &id, const std::string &iban, const std::string &entries,
                      const std::string &ccy = "<Ccy>EUR</Ccy>", const std::string &tag = "Stmt")
{
    // The sequence number is the id without its first character, S12 giving 12, so id must not be
    // empty: substr(1) throws on an empty string. The opening balance stands before the entries,
    // which lets Replace find its amount first. The stated number of entries is 3 however many are
    // passed in.
    return "<" + tag + "><Id>" + id + "</Id><ElctrncSeqNb>" + id.substr(1) +
           "</ElctrncSeqNb><CreDtTm>2024-03-01T08:00:00</CreDtTm><Acct><Id><IBAN>" + iban +
           "</IBAN></Id>" + ccy +
           "</Acct><Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">10.00</Amt>"
           "<CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2024-02-29</Dt></Dt></Bal><TxsSummry><TtlNtries>"
           "<NbOfNtries>3</NbOfNtries></TtlNtries></TxsSummry>\n" +
           entries + "</" + tag + ">\n";
}

// Wraps statements in a message with a small group header. An empty head leaves out the XML
// declaration, and message has to fit the tag given to Statement, such as BkToCstmrAcctRpt with
// Rpt.
std::string Document(const std::string &statements, const std::string &message = "BkToCstmrStmt",
                     const std::string &head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
{
    return head + "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><" + message +
           "><GrpHdr><MsgId>M1</MsgId><CreDtTm>2024-03-01T09:00:00</CreDtTm></GrpHdr>\n" +
           statements + "</" + message + "></Document>\n";
}

std::string Entries(int from, int count, const std::string &between = {})
{
    // The text in between also follows the last entry, so it ends up before the statement's end
    // tag too.
    std::string s;
    for (int n = from; n < from + count; ++n)
        s += Entry(n) + between;
    return s;
}

// Changes the first occurrence and leaves later ones alone, so what must be specific enough: in
// twelve entries "pay 1" hits entry 1, while "pay 10" hits entry 10. A text that is not found
// fails the test, which keeps a case from passing on an unchanged document.
std::string Replace(std::string s, const std::string &what, const std::string &by)
{
    size_t at = s.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos)
        s.replace(at, what.size(), by);
    return s;
}

// An entry with its own total and details of 1.00 each. The total need not match the sum: 1200
// details with 1200.00 agree, 1100 details with 5.00 do not. The additional info comes after the
// details, so its text is not yet known while they are being read.
std::string ManyDetails(int n, int details, const std::string &total)
{
    std::string s =
        "<Ntry><Amt Ccy=\"EUR\">" + total + "</Amt><CdtDbtInd>CRDT</CdtDbtInd><NtryDtls>";
    for (int d = 0; d < details; ++d)
        s += "<TxDtls><AmtDtls><TxAmt><Amt "
             "Ccy=\"EUR\">1.00</Amt></TxAmt></AmtDtls><RmtInf><Ustrd>d" +
             std::to_string(n) + "-" + std::to_string(d) + "</Ustrd></RmtInf></TxDtls>";
    return s + "</NtryDtls><AddtlNtryInf>batch " + std::to_string(n) + "</AddtlNtryInf></Ntry>\n";
}

// Long texts in elements of up to 256 KiB each, bytes in all.
std::string LongElements(const std::string &tag, size_t bytes)
{
    std::string s;
    // The size counts the texts, with the tags on top: 3 MiB gives twelve elements of 256 KiB. A
    // remainder smaller than that becomes one shorter last element.
    for (size_t left = bytes, k = 0; left > 0; ++k) {
        const size_t n = std::min<size_t>(left, 256 << 10);
        std::string text(n, 'a');
        // A step of 7 runs through all 26 letters before repeating, and k shifts the start, so
        // neighbouring elements hold different text and a mix-up between them would show.
        for (size_t i = 0; i < n; ++i)
            text[i] = char('a' + (i * 7 + k) % 26);
        s += "<" + tag + ">" + text + "</" + tag + ">\n";
        left -= n;
    }
    return s;
}

// Small elements a statement's head may hold, bytes in all; with balances
// among them when every is not 0.
std::string SmallElements(size_t bytes, int balanceEvery = 0)
{
    std::string s;
    // The size is looked at before each round, so the result is at least bytes long and passes it
    // by less than one round. The balance test holds at k = 0, so with balances wanted the text
    // begins with one. Their days run from 10 to 28, which February has.
    for (int k = 0; s.size() < bytes; ++k) {
        if (balanceEvery && k % balanceEvery == 0)
            s += "<Bal><Tp><CdOrPrtry><Cd>ITBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">" +
                 std::to_string(k) + ".00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2024-02-" +
                 std::to_string(10 + k % 19) + "</Dt></Dt></Bal>\n";
        s += "<Intrst><Tp><Cd>INDY</Cd></Tp><Rate><Tp><Pctg>" + std::to_string(k % 97) +
             ".5</Pctg></Tp></Rate></Intrst>\n";
    }
    return s;
}

// What a piece's parser is fed before its piece, at most.
constexpr int64_t kLongestReplay = 64 << 10;

} // namespace

TEST(CamtParallel, EveryCamtFixtureStoresWhatTheSerialReaderStores)
{
    size_t files = 0, inPieces = 0;
    for (const auto &e : fs::recursive_directory_iterator(Harness::Fixture(""))) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || e.path().extension() != ".xml" ||
            e.path().parent_path().filename() == "xsd")
            continue;
        // The second search finds names with a namespace prefix, such as c:Ntry. Files without an
        // entry under either spelling are passed over, since there would be no entry to cut at.
        if (platform::ReadFileBytes(e.path()).find("<Ntry") == std::string::npos &&
            platform::ReadFileBytes(e.path()).find(":Ntry") == std::string::npos)
            continue;
        SCOPED_TRACE(e.path().string());
        ++files;
        // Adds one for each split that stayed in pieces, at most four a file. The bound below asks
        // for three a file on average: 60 of 80 for twenty files.
        for (const auto &r : ExpectSameAsSerial({e.path()}))
            inPieces += r.parallel;
    }
    // Without a lower bound the test would pass on an empty or misplaced fixture directory.
    EXPECT_GE(files, 20u);
    // Nearly all of them are read in pieces, not handed back to the serial reader.
    EXPECT_GE(inPieces, files * std::size(kSplits) * 3 / 4);
}

TEST(CamtParallel, CutsBesideEveryKindOfMarkup)
{
    const std::string three = Entries(1, 3);
    // One document with what its reading should look like. The count of entries leaves out those
    // at other depths, as no cut is made there, and heads left at 0 means that the number of heads
    // read is not compared.
    struct Case
    {
        const char *what;
        std::string document;
        int entries;      // statement entries: a cut before each
        bool inPieces;    // read in pieces (else by the serial reader)
        size_t heads = 0; // statement heads read for later pieces, when counted
    } cases[] = {
        {"plain", Document(Statement("S1", "NL01BANK0000000001", Entries(1, 5))), 5, true},
        {"comments holding entries between entries",
         Document(Statement("S1", "NL01", Entries(1, 4, "<!-- <Ntry><Amt>9</Amt></Ntry> -->\n"))),
         4, true},
        {"CDATA holding an entry in a text",
         Document(
             Statement("S1", "NL01", Replace(three, "pay 2", "<![CDATA[<Ntry> </Stmt> ]]> pay 2"))),
         3, true},
        {"processing instructions",
         Document(Statement("S1", "NL01", Entries(1, 3, "<?pi <Ntry> ?>"))), 3, true},
        {"attribute values with > and an escaped <Ntry",
         Document(Statement(
             "S1", "NL01",
             Replace(three, "<Ntry><NtryRef>R2", "<Ntry a=\"x > /> &lt;Ntry\" b='>'><NtryRef>R2"))),
         3, true},
        {"prefixed names",
         [] {
             std::string d = Document(Statement("S1", "NL01", Entries(1, 3)));
             for (const char *tag : {"Document", "BkToCstmrStmt", "Stmt", "Ntry", "Amt", "Ustrd"}) {
                 for (const std::string open : {"<", "</"}) {
                     size_t at = 0;
                     while ((at = d.find(open + tag + (d[at] ? "" : ""), at)) !=
                            std::string::npos) {
                         // The character after the match tells a whole name from the start of a
                         // longer one: Ntry followed by R is NtryRef and keeps its name, as does
                         // AmtDtls when Amt is sought.
                         const char next = d[at + open.size() + std::strlen(tag)];
                         if (next == '>' || next == ' ')
                             d.insert(at + open.size(), "c:");
                         // Moves past the match. A longer name that was left alone would otherwise
                         // be found again at the same place and the loop would not end.
                         at += open.size() + 1;
                     }
                 }
             }
             // Turns the default namespace into a declaration of the prefix c, which the new names
             // need to be well formed. Names left without a prefix are then in no namespace, so
             // the document mixes both kinds.
             return Replace(d, "<c:Document xmlns=", "<c:Document xmlns:c=");
         }(),
         3, true},
        {"empty entries",
         Document(Statement("S1", "NL01",
                            "<Ntry><CdtDbtInd>CRDT</CdtDbtInd></Ntry>" + Entry(1) +
                                "<Ntry ><CdtDbtInd>DBIT</CdtDbtInd></Ntry >")),
         3, true},
        // An entry without its credit mark refuses the file: the serial reader says so.
        {"entries without a mark",
         Document(Statement("S1", "NL01", "<Ntry/>" + Entry(1) + "<Ntry />")), 3, false},
        {"entries at other depths are not cut at",
         Document(Statement("S1", "NL01", Entry(1) + "<Othr><Ntry>x</Ntry></Othr>" + Entry(2))), 2,
         true},
        {"several statements, balances between entries",
         Document(Statement("S1", "NL01", Entries(1, 3)) +
                  Statement("S2", "NL02",
                            Entries(4, 2) +
                                "<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd>"
                                "</CdOrPrtry></Tp><Amt Ccy=\"EUR\">1.00"
                                "</Amt><CdtDbtInd>DBIT</CdtDbtInd><Dt><Dt>"
                                "2024-03-02</Dt></Dt></Bal>" +
                                Entries(6, 2))),
         7, true},
        {"a statement without entries between two",
         Document(Statement("S1", "NL01", Entries(1, 2)) + Statement("S2", "NL02", "") +
                  Statement("S3", "NL03", Entries(3, 2))),
         4, true},
        {"reports",
         Document(Statement("S1", "NL01", three, "<Ccy>EUR</Ccy>", "Rpt"), "BkToCstmrAcctRpt"), 3,
         true},
        {"notifications",
         Document(Statement("S1", "NL01", three, "<Ccy>EUR</Ccy>", "Ntfctn"),
                  "BkToCstmrDbtCdtNtfctn"),
         3, true},
        {"line ends CR LF",
         [&] {
             std::string d = Document(Statement("S1", "NL01", Entries(1, 4)));
             std::string out;
             for (char c : d)
                 out += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return out;
         }(),
         4, true},
        {"all on one line without declaration",
         [&] {
             // The empty head drops the declaration and the erase drops the line ends, so entries
             // touch one another and a cut has no white space to fall in.
             std::string d = Document(Statement("S1", "NL01", Entries(1, 4)), "BkToCstmrStmt", "");
             d.erase(std::remove(d.begin(), d.end(), '\n'), d.end());
             return d;
         }(),
         4, true},
        {"letters beyond ASCII",
         Document(Statement("S1", "NL01", Replace(three, "pay 2", "café Müller €"))), 3, true},
        {"batches of more details than are held, info after them",
         Document(Statement("S1", "NL01",
                            Entry(1) + ManyDetails(2, 1200, "1200.00") + Entry(3) +
                                ManyDetails(4, 1100, "5.00") + Entry(5))),
         5, true},
        // The statement's currency comes from its first entry: the pieces
        // after it began without it and are read again by the serial reader.
        {"statement currency from the entries",
         Replace(Document(Statement("S1", "NL01", Entries(1, 12), "")), "<Amt Ccy=\"EUR\">10.00",
                 "<Amt>10.00"),
         12, false},
        {"document type declaration",
         Document(Statement("S1", "NL01", three), "BkToCstmrStmt",
                  "<?xml version=\"1.0\"?>\n<!DOCTYPE Document>\n"),
         3, false},
        {"latin-1 declared",
         Document(Statement("S1", "NL01", Replace(three, "pay 2", "caf\xE9")), "BkToCstmrStmt",
                  "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"),
         3, false},
        {"bytes that are not UTF-8, no declaration",
         Document(Statement("S1", "NL01", Replace(Entries(1, 6), "pay 5", "caf\xE9")),
                  "BkToCstmrStmt", ""),
         6, false},
        // Heads of several MiB: each is read once, and a piece's parser is
        // fed only the start tags of the elements open where it begins.
        {"a group header of 3 MiB of long texts",
         Replace(Document(Statement("S1", "NL01", Entries(1, 5))), "</GrpHdr>",
                 LongElements("AddtlInf", 3 << 20) + "</GrpHdr>"),
         5, true, 1},
        {"a statement head of 3 MiB of small elements",
         Document(Replace(Statement("S1", "NL01", Entries(1, 5)), "<Bal>",
                          SmallElements(3 << 20) + "<Bal>")),
         5, true, 1},
        {"two statements with heads of 2 MiB, balances among their elements",
         Replace(Document(Replace(Statement("S1", "NL01", Entries(1, 3)), "<Bal>",
                                  SmallElements(2 << 20, 500) + "<Bal>") +
                          Replace(Statement("S2", "NL02", Entries(4, 4)), "<Bal>",
                                  LongElements("Ustrd", 1 << 20) + SmallElements(1 << 20, 700) +
                                      "<Bal>")),
                 "</GrpHdr>", LongElements("AddtlInf", 1 << 20) + "</GrpHdr>"),
         7, true, 2},
        {"a comment of 3 MiB before the root",
         Document(Statement("S1", "NL01", Entries(1, 4)), "BkToCstmrStmt",
                  "<?xml version=\"1.0\"?>\n<!--" + std::string(3 << 20, 'c') + "-->\n"),
         4, true, 1},
        {"a root start tag longer than a piece's parser is fed",
         Replace(Document(Statement("S1", "NL01", Entries(1, 4))), "<Document ",
                 "<Document a=\"" + std::string(size_t(kLongestReplay), 'x') + "\" "),
         4, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto reports = ExpectSameAsSerial({WriteFile("case.xml", c.document)});
        // The index is that of the split, needed to know which reports come from cuts at every
        // entry.
        for (size_t i = 0; i < reports.size(); ++i) {
            SCOPED_TRACE(i);
            // Checked in both directions: a document that should be handed over but was read in
            // pieces fails as well. The reason given by the reader goes into the failure message.
            EXPECT_EQ(reports[i].parallel, c.inPieces) << reports[i].serialBecause;
            // A cut before every entry: the head, then one piece an entry.
            if (c.inPieces && kSplits[i].pieceBytes == 1) {
                // Five entries make six pieces. The split with 2048 bytes is left out, as its
                // number of pieces depends on the length of the entries.
                EXPECT_EQ(reports[i].pieces, size_t(c.entries) + 1);
                if (c.heads > 0) {
                    EXPECT_EQ(reports[i].headsRead, c.heads);
                }
            }
            if (c.inPieces) {
                // Holds for all four splits, also with heads of several MiB: what a parser is fed
                // before its piece must not grow with the head.
                EXPECT_LE(reports[i].longestReplay, kLongestReplay);
            }
        }
    }
}

TEST(CamtParallel, FaultsInLaterPiecesAreReportedAsTheSerialReaderReportsThem)
{
    // Twelve entries leave room for a fault well after the first cut. In the case with two faults
    // the one in entry 11 may be met by a thread before another gets to entry 4, yet the message
    // has to be that of entry 4, which a serial read meets first.
    const std::string twelve = Entries(1, 12);
    const struct
    {
        const char *what;
        std::string document;
    } cases[] = {
        {"an element not closed in entry 9",
         Document(
             Statement("S1", "NL01", Replace(twelve, "<NtryRef>R9</NtryRef>", "<NtryRef>R9")))},
        {"an amount that is none in entry 7",
         Document(Statement("S1", "NL01", Replace(twelve, ">7.17<", ">7,1x7<")))},
        {"a date that is none in entry 8",
         Document(Statement("S1", "NL01",
                            Replace(twelve, "<Dt>2024-03-09</Dt>", "<Dt>2024-13-45</Dt>")))},
        {"two faults: the first in file order is the one told",
         Document(Statement("S1", "NL01",
                            Replace(Replace(twelve, ">11.21<", ">zz<"), ">4.14<", ">4.1.4<")))},
        {"a character not allowed in entry 10",
         Document(Statement("S1", "NL01", Replace(twelve, "pay 10", "pay \x01")))},
        {"cut off inside entry 11", Document(Statement("S1", "NL01", twelve)).substr(0, 2400)},
        {"an entity no declaration names",
         Document(Statement("S1", "NL01", Replace(twelve, "pay 6", "pay &nbsp;")))},
        {"a second root", Document(Statement("S1", "NL01", twelve)) + "<Document/>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fault has to end in the serial reader under each of the splits, so that the message
        // and the rows kept are its own.
        for (const auto &report : ExpectSameAsSerial({WriteFile("fault.xml", c.document)}))
            EXPECT_FALSE(report.parallel);
        // Looks at the last import, made in pieces. Equal states alone would also hold if neither
        // reader had noticed the fault.
        EXPECT_FALSE(CAMTMT940::sERROR.Empty());
    }
}

TEST(CamtParallel, SeveralFilesOfOneImportCountOnAsTheSerialReaderDoes)
{
    const fs::path a = WriteFile("a.xml", Document(Statement("S1", "NL01", Entries(1, 7))));
    // Cut at 1500 bytes, the document lacks its closing tags. It stands between sound files to
    // show that the counters and the account list go on the same way after a failed file.
    const fs::path broken =
        WriteFile("b.xml", Document(Statement("S2", "NL02", Entries(8, 6))).substr(0, 1500));
    const fs::path c = WriteFile("c.xml", Document(Statement("S3", "NL03", Entries(20, 9))));
    // The first file comes round again at the end, so an account and entries already seen are met
    // a second time within one import.
    ExpectSameAsSerial({a, broken, c, a});
}

namespace {
// A statement file of n entries as banks write them: several statements,
// batches, charges, parties, texts of every length.
std::string Generated(int n, unsigned seed)
{
    // A fixed seed repeats the same numbers, so a failing document can be made again from its n
    // and seed.
    std::mt19937 random(seed);
    auto pick = [&](int k) { return int(random() % unsigned(k)); };
    std::string statements, entries;
    int statement = 1;
    for (int i = 1; i <= n; ++i) {
        // Three kinds of special entry take one draw in ten each, and the other seven give a plain
        // entry.
        switch (pick(10)) {
        case 0:
            // Between one and four details against a total of 1.00 to 5.00, drawn apart, so the
            // sum matches in some entries and not in others.
            entries += ManyDetails(i, 1 + pick(4), std::to_string(1 + pick(5)) + ".00");
            break;
        case 1:
            entries += Replace(Entry(i), "<NtryDtls>",
                               "<Chrgs><Rcrd><Amt Ccy=\"EUR\">0.50</Amt></Rcrd></Chrgs><NtryDtls>");
            break;
        case 2:
            entries += Replace(Entry(i), "<RmtInf>",
                               "<RltdPties><Dbtr><Nm>Naam " + std::string(size_t(pick(300)), 'x') +
                                   "</Nm></Dbtr><CdtrAcct><Id><IBAN>NL99X" + std::to_string(i) +
                                   "</IBAN></Id></CdtrAcct></RltdPties><RmtInf>");
            break;
        default:
            entries += Entry(i);
        }
        // A statement ends after an entry with a chance of one in 200, and in any case after the
        // last one, so no entry is left over. With n at 0 the document has no statement at all.
        if (pick(200) == 0 || i == n) {
            // The account repeats after four statements: S1 and S5 are both on NL01, so an account
            // already listed comes back later in the file.
            statements += Statement("S" + std::to_string(statement),
                                    "NL0" + std::to_string(statement % 4), entries);
            ++statement;
            entries.clear();
        }
    }
    return Document(statements);
}
} // namespace

TEST(CamtParallel, GeneratedFilesStoreWhatTheSerialReaderStores)
{
    for (unsigned seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        const fs::path file = WriteFile("generated.xml", Generated(3000, seed));
        const Outcome serial = Import("serial", &readers::ReadCAMT053Serial, {file});
        for (size_t threads : {1u, 2u, 4u}) {
            gOptions = {};
            gOptions.threads = threads;
            // An entry takes more than 200 bytes, so 3000 of them exceed 600,000 bytes and give
            // about sixty pieces or more, above the fifty asked for below.
            gOptions.pieceBytes = 10000;
            gOptions.queueBytes = 50000;
            gOptions.batchBytes = 4096;
            const Outcome pieces = Import("pieces", &ReadInPieces, {file});
            // Equal tables would prove little if the file had been handed to the serial reader, so
            // the read has to have stayed in pieces.
            EXPECT_TRUE(pieces.report.parallel) << pieces.report.serialBecause;
            EXPECT_GT(pieces.report.pieces, 50u);
            EXPECT_EQ(pieces.dump, serial.dump);
            EXPECT_EQ(pieces.state, serial.state);
        }
    }
}

TEST(CamtParallel, CancelStopsEveryThreadAndKeepsNothingOfTheFile)
{
    // The file is large so that the read is still going when the second stop comes after 30 ms; a
    // read that had already ended would not throw.
    const fs::path file = WriteFile("cancel.xml", Generated(20000, 3));
    for (int afterMs : {0, 30}) {
        SCOPED_TRACE(afterMs);
        Harness h("cancel");
        // With a delay of 0 the stop is already set before the read starts, which covers a cancel
        // that is there from the beginning.
        std::atomic<bool> stop{afterMs == 0};
        CAMTMT940::SetStopFlag(&stop);
        gOptions = {};
        gOptions.threads = 3;
        gOptions.pieceBytes = 50000;
        // The canceller needs a thread of its own because Run does not return until the read has
        // ended or thrown.
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            stop = true;
        });
        EXPECT_THROW(h.Run(&ReadInPieces, file), CAMTMT940::JobCancelled);
        // Joined before the flag is taken away, since the thread writes to stop, and the reader
        // holds a pointer to it until SetStopFlag(nullptr). Both must be over before stop goes out
        // of scope.
        canceller.join();
        CAMTMT940::SetStopFlag(nullptr);
        EXPECT_EQ(h.Count("Transactions"), 0);
        EXPECT_EQ(h.Count("Balansen"), 0);
        EXPECT_EQ(CAMTMT940::iNTRYcount.load(), 0);
        EXPECT_EQ(CAMTMT940::iDETAILcount.load(), 0);
        EXPECT_EQ(CAMTMT940::sIBANread.size(), 0u);
        EXPECT_TRUE(CAMTMT940::bBANKklaar.load());
        // The database is free again: nothing still writes to it.
        h.Run(&readers::ReadCAMT053Serial, file);
        // Exactly 20000 also shows that counting began at zero again; entries left over from the
        // cancelled read would raise it.
        EXPECT_EQ(CAMTMT940::iNTRYcount.load(), 20000);
    }
}

TEST(CamtParallel, AStopInsideALongPieceEndsItAtTheNextBlock)
{
    // A piece's parser is fed in blocks and looks at the stop request between
    // them, also where nothing in the piece would look at it: inside one long
    // entry, and while a statement's long head is read for a later piece.
    constexpr size_t kBlock = 4096;
    // 400 KiB of blanks inside one entry make a hundred blocks of 4096 bytes in which no element
    // begins or ends, so the parser has nothing to report there.
    const std::string junk = std::string(400 << 10, ' ');
    const struct
    {
        const char *what;
        std::string document;
        // With a cut before each entry the head is piece 0 and entry n is piece n, so 2 is the
        // padded entry. SIZE_MAX is the number the callback gets while a head is read for a later
        // piece.
        size_t piece; // where the stop comes, after its first block
    } cases[] = {
        {"a long entry",
         Document(Statement(
             "S1", "NL01",
             Entry(1) + Replace(Entry(2), "<AddtlNtryInf>", junk + "<AddtlNtryInf>") + Entry(3))),
         2},
        {"a long group header",
         Replace(Document(Statement("S1", "NL01", Entries(1, 3))), "</GrpHdr>",
                 LongElements("AddtlInf", 400 << 10) + "</GrpHdr>"),
         SIZE_MAX},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = WriteFile("stop.xml", c.document);
        Harness h("stop");
        std::atomic<bool> stop{false};
        std::atomic<int64_t> fedAfterStop{0};
        CAMTMT940::SetStopFlag(&stop);
        gOptions = {};
        gOptions.threads = 1;
        gOptions.pieceBytes = 1;
        gOptions.feedBytes = kBlock;
        // The first block of the chosen piece finds stop unset and sets it. A further block of
        // that piece would find it set and record its byte count, so fedAfterStop stays 0 just
        // when feeding ended there. The test of stop must come before the assignment, or the first
        // block would count as one too many.
        gOptions.fed = [&](size_t piece, int64_t fed) {
            if (piece != c.piece)
                return;
            if (stop)
                fedAfterStop = fed;
            stop = true;
        };
        EXPECT_THROW(h.Run(&ReadInPieces, file), CAMTMT940::JobCancelled);
        CAMTMT940::SetStopFlag(nullptr);
        // The callback refers to locals of this round, while gOptions outlives them, so it is
        // removed before they go.
        gOptions.fed = nullptr;
        // Shows that the chosen piece was reached and the stop came from the callback.
        EXPECT_TRUE(stop.load());
        EXPECT_EQ(fedAfterStop.load(), 0) << "the piece went on after the stop";
        EXPECT_EQ(h.Count("Transactions"), 0);
        EXPECT_EQ(CAMTMT940::iDETAILcount.load(), 0);
        EXPECT_TRUE(CAMTMT940::bBANKklaar.load());
    }
}

TEST(CamtParallel, ProgressFollowsTheFileInOrder)
{
    const fs::path file = WriteFile("progress.xml", Generated(6000, 4));
    Harness h("progress");
    gOptions = {};
    gOptions.threads = 4;
    gOptions.pieceBytes = 20000;
    std::atomic<bool> done{false};
    // The read runs on a second thread so that this one can watch the counters while they change.
    // The harness is left to that thread until the join.
    std::thread reader([&] {
        h.Run(&ReadInPieces, file);
        done = true;
    });
    // Entries and bytes are counted as the rows go in, in file order: the
    // values the job window shows never go back.
    int64_t lastEntries = 0, lastBytes = 0;
    bool backwards = false;
    while (!done) {
        // The two counters are loaded one after the other and may belong to different moments, so
        // each is compared with its own last value and not with the other.
        const int64_t bytes = CAMTMT940::iBANKbytesRead.load();
        const int64_t entries = CAMTMT940::iBANKcurrent.load();
        backwards |= bytes < lastBytes || entries < lastEntries;
        lastBytes = bytes;
        lastEntries = entries;
    }
    // gReport is a plain object written by the reading thread, so it may be read here just because
    // the join comes first.
    reader.join();
    ASSERT_TRUE(gReport.parallel) << gReport.serialBecause;
    EXPECT_FALSE(backwards);
    EXPECT_EQ(CAMTMT940::iBANKcurrent.load(), 6000);
    EXPECT_EQ(CAMTMT940::iBANKbytesTotal.load(), int64_t(fs::file_size(file)));
    // The bytes read need not reach the file size exactly: more than nine tenths is enough,
    // whereas the entries have to be complete.
    EXPECT_GT(CAMTMT940::iBANKbytesRead.load(), int64_t(fs::file_size(file)) * 9 / 10);
}

TEST(CamtParallel, DamagedDocumentsStoreAndReportWhatTheSerialReaderDoes)
{
    // Markup torn, doubled or moved at random places: wherever the cut lands,
    // the pieces either store what the serial reader stores or hand the file
    // to it.
    const std::string good = Generated(40, 5);
    std::mt19937 random(7);
    const std::string snippets[] = {"<",         ">",   "</Ntry>", "<Ntry>", "<!--",    "-->",
                                    "<![CDATA[", "]]>", "\"",      "<?x ",   "</Stmt>", "<Stmt>",
                                    "&amp;",     "&",   "/>",      "<Ntry/>"};
    // Set once, as the rounds share it. The small queue and batches make the threads wait for one
    // another often, also while damage sends the file back to the serial reader.
    gOptions = {};
    gOptions.threads = 3;
    gOptions.pieceBytes = 1;
    gOptions.queueBytes = 4096;
    gOptions.batchBytes = 256;
    size_t inPieces = 0;
    for (int round = 0; round < 120; ++round) {
        std::string damaged = good;
        const size_t at = random() % damaged.size();
        // The three kinds of damage take turns, forty rounds each: a piece of markup put in, 1 to
        // 12 bytes taken out, or 1 to 200 bytes copied from elsewhere in the document. Near the
        // end of the text erase and substr take what is left.
        switch (round % 3) {
        case 0:
            damaged.insert(at, snippets[random() % std::size(snippets)]);
            break;
        case 1:
            damaged.erase(at, 1 + random() % 12);
            break;
        default: {
            const size_t from = random() % damaged.size();
            damaged.insert(at, damaged.substr(from, 1 + random() % 200));
        }
        }
        SCOPED_TRACE("round " + std::to_string(round));
        const fs::path file = WriteFile("damaged.xml", damaged);
        const Outcome serial = Import("serial", &readers::ReadCAMT053Serial, {file});
        const Outcome pieces = Import("pieces", &ReadInPieces, {file});
        // Stops at the first round that differs; the trace gives its number, and the fixed seeds
        // lead to the same damage on the next run.
        ASSERT_EQ(pieces.dump, serial.dump);
        ASSERT_EQ(pieces.state, serial.state);
        inPieces += pieces.report.parallel;
    }
    // Damage inside a text leaves some of them whole, and those stay in pieces.
    EXPECT_GT(inPieces, 0u);
}

TEST(CamtParallel, ParsingThreadsFollowTheCoresTheMachineLeavesFree)
{
    using Load = platform::ProcessorLoad;
    // The load holds the number of running tasks and the average of the last minute, either of
    // which may be unknown. The rows agree with taking one off the running tasks, using the
    // smaller of that and the average as others' work, and subtracting it from the cores: 15 cores
    // with 10 running and 9.0 leave 6. With 9 running but an average of 0.4, eight cores stay
    // eight.
    const struct
    {
        unsigned cores;
        Load load;
        size_t threads;
    } cases[] = {
        // A quiet machine: a thread for every core, at most ten.
        {15, {1, 0.3}, 10},
        {64, {1, 0.0}, 10},
        {10, {1, 0.0}, 10},
        {8, {1, 0.0}, 8},
        {6, {1, 0.0}, 6},
        {5, {1, 0.0}, 5},
        {4, {1, 0.1}, 4},
        // Others' work takes its cores; at least three threads where the machine is full.
        {15, {10, 9.0}, 6},
        {15, {11, 10.4}, 5},
        {15, {12, 11.2}, 4},
        {15, {13, 12.0}, 3},
        {15, {40, 38.0}, 3},
        {8, {4, 3.0}, 5},
        {8, {5, 4.0}, 4},
        {8, {8, 7.5}, 3},
        {4, {5, 4.0}, 3},
        // A burst now that the last minute did not see, or this program's own
        // work of a minute ago, takes no core.
        {8, {9, 0.4}, 8},
        {8, {1, 6.8}, 8},
        // What is known counts; nothing known: the machine is free.
        {8, {std::nullopt, std::nullopt}, 8},
        {8, {5, std::nullopt}, 4},
        {8, {std::nullopt, 2.6}, 5},
        {15, {0, 0.0}, 10},
        // Never more threads than the cores, and always one.
        {3, {1, 0.0}, 3},
        {3, {6, 5.0}, 3},
        {2, {1, 0.0}, 2},
        {1, {1, 0.0}, 1},
        {0, {std::nullopt, std::nullopt}, 1},
    };
    for (const auto &c : cases) {
        // A value that is not known is shown as a question mark, as an empty optional must not be
        // dereferenced.
        SCOPED_TRACE(std::to_string(c.cores) + " cores, " +
                     (c.load.runnable ? std::to_string(*c.load.runnable) : "?") + " running, " +
                     (c.load.lastMinute ? std::to_string(*c.load.lastMinute) : "?") + " load");
        EXPECT_EQ(readers::CamtParsingThreads(c.cores, c.load), c.threads);
    }
}

namespace {
// A generated document of most of size bytes, blanks after its end to the size.
std::string GeneratedOfSize(size_t size, unsigned seed)
{
    // Starts from a guess of one entry per 300 bytes and takes a tenth off until the document
    // fits, 1000 entries becoming 900 and then 810. The test for empty forces the first build. The
    // size must have room for a document without entries, because the loop ends once one fits.
    std::string document;
    for (int entries = int(size / 300) + 1; document.empty() || document.size() > size;
         entries = entries * 9 / 10)
        document = Generated(entries, seed);
    // Blanks after the root element are allowed in XML, so the file gets its exact size without a
    // change in what it says.
    document.resize(size, ' ');
    return document;
}
} // namespace

TEST(CamtParallel, FilesAtTheSizeWherePiecesStartStoreWhatTheSerialReaderStores)
{
    // The setting outlives this test, so the one in force is kept here and put back at the end.
    const readers::CamtReading reading = readers::CurrentCamtReading();
    for (const int64_t size :
         {readers::kCamtPiecesFrom - 1, readers::kCamtPiecesFrom, readers::kCamtPiecesFrom + 1}) {
        SCOPED_TRACE(size);
        // On one core too: a thread count asked for reads in pieces.
        readers::SetCamtReading({2, readers::kCamtPiecesFrom});
        // Just below the limit the answer has to be no, at the limit and one byte above it yes.
        EXPECT_EQ(readers::CamtReadInPieces(size), size >= readers::kCamtPiecesFrom);
        const fs::path file = WriteFile("edge.xml", GeneratedOfSize(size_t(size), 11));
        const Outcome serial = Import("serial", &readers::ReadCAMT053Serial, {file});
        // ReadCAMT053 chooses the way of reading itself and does not pass through ReadInPieces, so
        // the report in this outcome is an old one and is not looked at.
        const Outcome read = Import("read", &readers::ReadCAMT053, {file});
        EXPECT_EQ(read.dump, serial.dump);
        EXPECT_EQ(read.state, serial.state);
        EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    }
    readers::SetCamtReading(reading);
}
