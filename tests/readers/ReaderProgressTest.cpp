// What a reader publishes for the job window's bar: at every stop check the
// bytes read grow with the place the reader has come to in its file, and end
// at the file's size, whatever the lengths of its lines and entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "readers/ReaderFrame.h"
#include "statements/CAMTMT940.h"
#include "support/ReaderHarness.h"

using readertest::Harness;

namespace {

// The job state at one stop check.
struct Seen
{
    int64_t entries, read, size, total;
};

// The stop checks of one reader's run over bytes.
std::vector<Seen> watch(Harness &h, readertest::Reader read, const std::string &name,
                        const std::string &bytes)
{
    std::vector<Seen> seen;
    readers::ReaderFrame::WatchCheckpoints([&seen] {
        seen.push_back({CAMTMT940::iBANKcurrent, CAMTMT940::iBANKbytesRead,
                        CAMTMT940::iBANKbytesTotal, CAMTMT940::iBANKtotal});
    });
    h.Run(read, h.Write(name, bytes));
    readers::ReaderFrame::WatchCheckpoints({});
    EXPECT_EQ(CAMTMT940::sERROR.Get(), "");
    return seen;
}

// Where each of the entries starts: offsets of a marker that opens each.
std::vector<size_t> offsetsOf(const std::string &text, const std::string &marker)
{
    std::vector<size_t> at;
    for (size_t k = text.find(marker); k != std::string::npos; k = text.find(marker, k + 1))
        at.push_back(k);
    return at;
}

size_t lineOf(const std::string &text, size_t offset)
{
    return size_t(std::count(text.begin(), text.begin() + std::ptrdiff_t(offset), '\n'));
}

// Texts of lengths that differ from entry to entry.
std::string text(int k)
{
    return std::string(size_t(5 + (k * 37) % 90), char('a' + k % 26));
}

std::string mt940(int entries)
{
    std::string s = ":20:X\n:25:NL12BANK0123456789\n:28C:1\n:60F:C240130EUR100,00\n";
    for (int k = 0; k < entries; ++k) {
        s += ":61:2401310131C" + std::to_string(k + 1) + ",00NTRFREF\n:86:" + text(k) + "\n";
        if (k % 3 == 0)
            s += text(k + 1) + "\n" + text(k + 2) + "\n";
    }
    return s + ":62F:C240131EUR999,00\n";
}

std::string ofx(int entries)
{
    std::string s = "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX>\n<BANKMSGSRSV1>\n<STMTTRNRS>\n"
                    "<TRNUID>1\n<STMTRS>\n<CURDEF>EUR\n<BANKACCTFROM>\n"
                    "<ACCTID>NL91ABNA0417164300\n</BANKACCTFROM>\n<BANKTRANLIST>\n";
    for (int k = 0; k < entries; ++k)
        s += "<STMTTRN>\n<TRNTYPE>CREDIT\n<DTPOSTED>20240131\n<TRNAMT>" + std::to_string(k + 1) +
             ".00\n<FITID>" + std::to_string(k) + "\n<MEMO>" + text(k) + "\n</STMTTRN>\n";
    return s + "</BANKTRANLIST>\n</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n";
}

std::string coda(int entries)
{
    auto record = [](std::string line, std::initializer_list<std::pair<int, std::string>> fields) {
        line.resize(128, ' ');
        for (const auto &[pos, value] : fields)
            line.replace(size_t(pos - 1), value.size(), value);
        return line + "\n";
    };
    std::string s = record("0000001032430005", {{61, "GEBABEBB"}}) +
                    record("12001BE68539007547034                  EUR",
                           {{43, "0"}, {44, "000000000100000"}, {59, "290224"}, {126, "001"}});
    for (int k = 0; k < entries; ++k) {
        s += record("21" + std::string(4 - std::to_string(k + 1).size(), '0') +
                        std::to_string(k + 1) + "0000REF",
                    {{32, "0"},
                     {33, "000000000012500"},
                     {48, "000000"},
                     {63, text(k).substr(0, 40)},
                     {116, "010324"}});
        if (k % 2 == 0)
            s += record("2200010000", {{11, text(k + 1).substr(0, 40)}});
    }
    return s + record("8001BE68539007547034                  EUR",
                      {{42, "0"}, {43, "000000000112500"}, {58, "010324"}});
}

std::string camt(int entries)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document "
                    "xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt>"
                    "<GrpHdr><MsgId>M</MsgId></GrpHdr><Stmt><Id>S</Id>"
                    "<Acct><Id><IBAN>NL91ABNA0417164300</IBAN></Id></Acct>\n";
    for (int k = 0; k < entries; ++k)
        s += "<Ntry><Amt Ccy=\"EUR\">" + std::to_string(k + 1) +
             ".00</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2024-03-01</Dt></BookgDt>"
             "<AddtlNtryInf>" +
             text(k) + "</AddtlNtryInf></Ntry>" + (k % 2 ? "\n" : "");
    return s + "</Stmt></BkToCstmrStmt></Document>\n";
}

// Each stop check after the walk began: the bytes never go back, the size is
// the file's, and the last check has read it all.
void checkGrowth(const std::vector<Seen> &seen, size_t size)
{
    int64_t last = 0;
    for (const Seen &s : seen) {
        EXPECT_GE(s.read, last);
        last = s.read;
        if (s.read > 0) {
            EXPECT_EQ(s.size, int64_t(size));
        }
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().read, int64_t(size));
}

} // namespace

// The line readers: at the check after the line that starts entry k, the
// bytes read stand for the lines read up to it, not for the entries of the
// lines (an import of long entries once showed 20 % near its end).
TEST(ReaderProgress, TheLineReadersPublishTheLinesReadAsBytes)
{
    struct Format
    {
        const char *name;
        readertest::Reader read;
        std::string file, marker;
    };
    const Format formats[] = {
        {"a.sta", &readers::ReadMT940, mt940(40), ":61:"},
        {"a.ofx", &readers::ReadOFX10, ofx(40), "<STMTTRN>"},
        {"a.cod", &readers::ReadCODA, coda(40), "\n21"},
    };
    for (const Format &f : formats) {
        SCOPED_TRACE(f.name);
        Harness h(std::string("progress-") + f.name);
        const std::vector<Seen> seen = watch(h, f.read, f.name, f.file);
        checkGrowth(seen, f.file.size());
        const std::vector<size_t> starts = offsetsOf(f.file, f.marker);
        ASSERT_EQ(starts.size(), 40u);
        // The reader's own line count: its total is the last line's index.
        const auto walk =
            std::find_if(seen.begin(), seen.end(), [](const Seen &s) { return s.total > 0; });
        ASSERT_NE(walk, seen.end());
        const double perLine = double(f.file.size()) / double(walk->total + 1);
        int64_t entry = 0;
        for (const Seen &s : seen) {
            if (s.entries == entry)
                continue;
            entry = s.entries;
            ASSERT_LE(entry, 40);
            // Entry k began on its marker's line and ends before the next one's.
            const size_t k = size_t(entry - 1);
            const size_t first = lineOf(f.file, starts[k] + (f.marker[0] == '\n' ? 1 : 0));
            const size_t next = k + 1 < starts.size()
                                    ? lineOf(f.file, starts[k + 1] + (f.marker[0] == '\n' ? 1 : 0))
                                    : size_t(walk->total + 1);
            EXPECT_GE(double(s.read), perLine * double(first + 1) - 1) << "entry " << entry;
            EXPECT_LE(double(s.read), perLine * double(next) + 1) << "entry " << entry;
        }
        EXPECT_EQ(entry, 40);
    }
}

// The camt reader: at the start of entry k it has read up to that entry's
// first byte, whatever the length of the entries before it.
TEST(ReaderProgress, TheCamtReaderPublishesTheBytesUpToEachEntry)
{
    const std::string file = camt(60);
    Harness h("progress-camt");
    const std::vector<Seen> seen = watch(h, &readers::ReadCAMT053, "a.xml", file);
    checkGrowth(seen, file.size());
    const std::vector<size_t> starts = offsetsOf(file, "<Ntry>");
    ASSERT_EQ(starts.size(), 60u);
    int64_t entry = 0;
    for (const Seen &s : seen) {
        if (s.entries == entry)
            continue;
        entry = s.entries;
        ASSERT_LE(entry, 60);
        EXPECT_EQ(s.read, int64_t(starts[size_t(entry - 1)])) << "entry " << entry;
    }
    EXPECT_EQ(entry, 60);
}
