// The cut of a camt file into pieces: the walk that passes over the inside of
// an entry cuts where the walk over every tag cuts, and the scan it uses
// finds what a scan of every byte finds.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "readers/CamtSplit.h"
#include "support/ReaderHarness.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

// The scan's answer as an offset, for the messages.
ptrdiff_t Found(const char *(*find)(const char *, const char *, char), const std::string &bytes,
                size_t from, size_t to, char first)
{
    const char *base = bytes.data();
    // The offset counts from the start of the buffer, not from `from`, so both answers compare as
    // plain numbers and a failure shows the place in the bytes.
    return find(base + from, base + to, first) - base;
}

// Collects all pieces of one walk: walkEntries true takes the walk over every tag, false the one
// that passes over the inside of entries. Safe is asked after Next has returned false, so its
// answer comes from a finished walk.
std::vector<readers::CamtPiece> Pieces(const fs::path &file, int64_t pieceBytes, bool walkEntries,
                                       bool &safe)
{
    const platform::InputFile in(file);
    readers::CamtSplit split(in, pieceBytes, walkEntries);
    std::vector<readers::CamtPiece> pieces;
    readers::CamtPiece piece;
    while (split.Next(piece))
        pieces.push_back(piece);
    safe = split.Safe();
    return pieces;
}

// Puts the compared fields into one line, so that a failure shows both pieces in full. A first
// piece of 100 bytes with two entries that is also the last begins as "piece 0 [0, 100) entries
// 0+2 last replay"; the replay and starts pairs follow as place:count.
std::string Describe(const readers::CamtPiece &p)
{
    std::string s = "piece " + std::to_string(p.index) + " [" + std::to_string(p.begin) + ", " +
                    std::to_string(p.end) + ") entries " + std::to_string(p.entriesBefore) + "+" +
                    std::to_string(p.entries) + (p.last ? " last" : "") + " replay";
    for (const auto &[at, n] : p.replay)
        s += " " + std::to_string(at) + ":" + std::to_string(n);
    s += " starts";
    for (const auto &[at, n] : p.starts)
        s += " " + std::to_string(at) + ":" + std::to_string(n);
    return s;
}

void ExpectSameCuts(const fs::path &file)
{
    // The sizes run from one byte, less than a single entry, to 1 MiB, more than a whole small
    // document, so both frequent and rare cuts are compared.
    for (const int64_t pieceBytes : {int64_t(1), int64_t(64), int64_t(1000), int64_t(1) << 20}) {
        SCOPED_TRACE("piece bytes " + std::to_string(pieceBytes));
        bool walkedSafe = false, passedSafe = false;
        const auto walked = Pieces(file, pieceBytes, true, walkedSafe);
        const auto passed = Pieces(file, pieceBytes, false, passedSafe);
        EXPECT_EQ(passedSafe, walkedSafe);
        // The counts must agree before passed[i] is read below. ASSERT leaves only this helper, so
        // the caller still goes on with its next document.
        ASSERT_EQ(passed.size(), walked.size());
        for (size_t i = 0; i < walked.size(); ++i)
            EXPECT_EQ(Describe(passed[i]), Describe(walked[i]));
    }
}

fs::path WriteFile(const std::string &name, const std::string &bytes)
{
    const fs::path dir = testsupport::home() / "camt-split";
    fs::create_directories(dir);
    const fs::path p = dir / name;
    platform::WriteFileBytes(p, bytes);
    return p;
}

// The text of `inside` goes last, right before the entry's own end tag, so an end tag misread in
// it would close the entry early. Entry(2) has the reference R2 and the amount 2.50. A prefixed
// document needs its prefix in `name` too, as Document leaves the entries as they are.
std::string Entry(int n, const std::string &inside = {}, const std::string &name = "Ntry")
{
    return "<" + name + "><NtryRef>R" + std::to_string(n) + "</NtryRef><Amt Ccy=\"EUR\">" +
           std::to_string(n) +
           ".50</Amt><CdtDbtInd>CRDT</CdtDbtInd><NtryDtls><TxDtls><RmtInf>"
           "<Ustrd>pay " +
           std::to_string(n) + "</Ustrd></RmtInf></TxDtls></NtryDtls>" + inside + "</" + name +
           ">\n";
}

// The prefix goes into the tags and into the namespace declaration alike; an empty one gives the
// default namespace. groupPadding stands in the group header, ahead of every entry, so n bytes of
// it move all entries n bytes further without changing them.
std::string Document(const std::string &entries, const std::string &prefix = {},
                     const std::string &groupPadding = {})
{
    const std::string p = prefix.empty() ? "" : prefix + ":";
    return "<?xml version=\"1.0\"?>\n<" + p + "Document xmlns" + (prefix.empty() ? "" : ":") +
           prefix + "=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><" + p +
           "BkToCstmrStmt><" + p + "GrpHdr><" + p + "MsgId>M</" + p + "MsgId>" + groupPadding +
           "</" + p + "GrpHdr>\n<" + p + "Stmt><" + p + "Id>S1</" + p + "Id>\n" + entries + "</" +
           p + "Stmt></" + p + "BkToCstmrStmt></" + p + "Document>\n";
}

} // namespace

TEST(CamtSplit, TheMarkupScanFindsWhatTheByteByByteScanFinds)
{
    // Every pair and triple of the bytes that matter, at every place of a
    // buffer and before every end, against a filler of other bytes.
    const std::string alphabet = std::string("<!?/Nn>x \x80\xFF") + std::string(1, '\0');
    // Twelve bytes, the zero byte among them, give 12 * 12 * 12 = 1728 buffers. The filler x is
    // one of the twelve, so single bytes and pairs with filler around them are covered as well.
    for (const char a : alphabet)
        for (const char b : alphabet)
            for (const char c : alphabet) {
                std::string bytes(40, 'x');
                // The triple is repeated at 0, 7, 14, 21, 28 and 35. A step of 7 puts the copies
                // at different places within a block of 8 bytes: 0, 7, 6, 5, 4 and 3.
                for (size_t at = 0; at + 3 <= bytes.size(); at += 7) {
                    bytes[at] = a;
                    bytes[at + 1] = b;
                    bytes[at + 2] = c;
                }
                // `to` starts at `from`, so the empty range is tried too, and most other ends cut
                // through a triple or through the filler after it.
                for (size_t from = 0; from < 20; ++from)
                    for (size_t to = from; to <= bytes.size(); ++to)
                        for (const char first : {'N', 'x', '<', '/'})
                            ASSERT_EQ(Found(&readers::FindEntryMarkup, bytes, from, to, first),
                                      Found(&readers::FindEntryMarkupPlain, bytes, from, to, first))
                                << "from " << from << " to " << to << " first " << first;
            }
    // Random buffers of every byte value, and of the bytes that matter.
    std::mt19937 random(3);
    // Even rounds draw from the alphabet, where markup is dense; odd rounds draw from all byte
    // values. The fixed seed makes a reported round number repeatable.
    for (int round = 0; round < 20000; ++round) {
        const size_t n = random() % 200;
        std::string bytes(n, '\0');
        for (char &ch : bytes)
            ch = round % 2 ? char(random()) : alphabet[random() % alphabet.size()];
        // An empty buffer would make the modulo divide by zero; its only valid start is 0.
        const size_t from = n ? random() % n : 0;
        const char first = char(round % 3 ? 'N' : random());
        ASSERT_EQ(Found(&readers::FindEntryMarkup, bytes, from, n, first),
                  Found(&readers::FindEntryMarkupPlain, bytes, from, n, first))
            << "round " << round;
    }
}

TEST(CamtSplit, PassingOverEntriesCutsWhereTheWalkOverEveryTagCuts)
{
    // Counted so that a fixture directory without matching files fails below instead of passing
    // with nothing compared.
    size_t files = 0;
    for (const auto &e : fs::recursive_directory_iterator(readertest::Harness::Fixture(""))) {
        if (!e.is_regular_file() || e.path().extension() != ".xml" ||
            e.path().parent_path().filename() == "xsd")
            continue;
        SCOPED_TRACE(e.path().string());
        ExpectSameCuts(e.path());
        ++files;
    }
    EXPECT_GE(files, 20u);

    const std::string five = Entry(1) + Entry(2) + Entry(3) + Entry(4) + Entry(5);
    // In most of these the text of an end tag stands where it ends nothing, or a real end is
    // written in an unusual way. The entry cut off at the end loses 80 bytes: 35 for the newline
    // and the three closing tags after the entries, and 45 of entry 5, which then stops right
    // after "pay 5".
    const struct
    {
        const char *what;
        std::string document;
    } cases[] = {
        {"plain", Document(five)},
        {"a comment holding an end tag inside an entry",
         Document(Entry(1) + Entry(2, "<!-- </Ntry><Ntry> -->") + Entry(3))},
        {"CDATA holding an end tag inside an entry",
         Document(Entry(1) + Entry(2, "<AddtlNtryInf><![CDATA[</Ntry>]]></AddtlNtryInf>") +
                  Entry(3))},
        {"a processing instruction inside an entry",
         Document(Entry(1) + Entry(2, "<?pi </Ntry> ?>") + Entry(3))},
        {"a document type declaration inside an entry",
         Document(Entry(1) + Entry(2, "<!DOCTYPE x>") + Entry(3))},
        {"an element of the entry's name inside it",
         Document(Entry(1) + Entry(2, Entry(9)) + Entry(3))},
        {"names that begin with the entry's",
         Document(Entry(1, "<Ntryx/><NtryX>a</NtryX><Ntry-b>c</Ntry-b>") + Entry(2))},
        {"an end tag with blanks", Document("<Ntry><Amt>1</Amt></Ntry \n>" + Entry(2))},
        {"an empty entry", Document("<Ntry/>" + Entry(1) + "<Ntry />" + Entry(2))},
        {"attribute values with > and escaped markup",
         Document(Entry(1, "<X a=\"&lt;/Ntry>\" b='>'/>") + Entry(2))},
        {"prefixed names", Document(Entry(1, {}, "c:Ntry") + Entry(2, {}, "c:Ntry"), "c")},
        {"an entry cut off at the end", Document(five).substr(0, Document(five).size() - 80)},
        {"an entry without its end", Document(Entry(1) + "<Ntry><Amt>1</Amt>")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ExpectSameCuts(WriteFile("cases.xml", c.document));
    }

    // Entries across the edge of the blocks the file is read in (1 MiB), with
    // the edge after every one of the first bytes of the markup that ends an
    // entry or could hide its end.
    const std::string insides[] = {"", "<!-- </Ntry> -->",
                                   "<AddtlNtryInf><![CDATA[</Ntry>]]>"
                                   "</AddtlNtryInf>",
                                   "<?pi </Ntry> ?>"};
    std::string many;
    // The text runs 4096 bytes past 1 MiB, so there are entries on both sides of the edge. The
    // four insides take turns, and up to 36 blanks vary the length of the entries.
    for (int n = 0; many.size() < (1u << 20) + 4096; ++n)
        many += Entry(n, insides[n % 4] + std::string(size_t(n % 37), ' '));
    const std::string plain = Document(many);
    for (const std::string marker : {"</Ntry>", "<Ntry>", "<!--", "<![CDATA[", "<?pi"}) {
        const size_t at = plain.find(marker, (1u << 20) - 2000);
        // Keeps the padding below from wrapping around, as it is an unsigned difference with
        // `before` up to 3. It also fails when the marker is not found at all.
        ASSERT_LT(at, (1u << 20) - 8) << marker;
        for (size_t before = 0; before < 4; ++before) {
            SCOPED_TRACE(marker + " " + std::to_string(before) + " bytes before the edge");
            // Moves the marker to `before` bytes ahead of the edge. A marker at 1047076 with
            // before = 2 needs 1048576 - 2 - 1047076 = 1498 blanks and then starts at 1048574.
            const std::string padding((1u << 20) - before - at, ' ');
            const std::string document = Document(many, {}, padding);
            // Proves that the marker really lies across or at the edge; without this a change to
            // Document could leave the test comparing harmless places.
            ASSERT_EQ(document.compare((1u << 20) - before, marker.size(), marker), 0);
            ExpectSameCuts(WriteFile("edges.xml", document));
        }
    }
}
