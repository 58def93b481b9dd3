// The MT940 reader through the import's frame: broken files, and several
// files of one import.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "statements/CAMTMT940.h"
#include "support/ReaderHarness.h"

using readertest::Cell;
using readertest::Harness;

namespace {

// Stands between two messages in sERROR: a blank line, 87 dashes and another blank line.
const std::string kRule = "\n\n" + std::string(87, '-') + "\n\n";

// The fixed part of the message for a file that breaks off. The reader puts the entry's ":61:"
// line and its ":86:" text after it, each behind a blank line, and the tests append those
// themselves. Without an entry the date and the amount are empty, but the words around them stay.
std::string failureText(int line, int lines, const std::string &date, const std::string &amount,
                        const std::string &file)
{
    return "Er is een fout opgetreden bij regel " + std::to_string(line) + " van totaal " +
           std::to_string(lines) + " regels. Dit betreft transactie met datum : " + date +
           " en met bedrag : " + amount + " en in bestand: " + file;
}

} // namespace

// A file that simply stops is reported but not undone, unlike one with an unreadable date or
// amount, of which nothing is kept.
TEST(Mt940Reader, FileEndingInsideAnEntryKeepsTheEntriesBeforeIt)
{
    Harness h("mt940-ends-in-entry");
    h.Run(&readers::ReadMT940, Harness::Fixture("mt940/broken_ends_in_entry.sta"));
    // The flag must be set after a failed file as well as after a good one.
    EXPECT_TRUE(CAMTMT940::bBANKklaar.load());
    // The message shows the amount as parsed, "12.50", and below it the line as the file wrote it,
    // "12,50".
    EXPECT_EQ(CAMTMT940::sERROR.Get(),
              failureText(9, 9, "2023-01-31", "12.50", "broken_ends_in_entry.sta") +
                  "\n\n:61:2301310131D12,50NTRFNONREF\n\n:86:/EREF/E-43");
    // The first entry and the opening balance were read before the break.
    EXPECT_EQ(h.Rows("Transactions", {"NTRYcount", "Amt", "AddtlNtryInf"}),
              (std::vector<std::vector<Cell>>{{"1", "250.0", ":86:first entry"}}));
    EXPECT_EQ(h.Count("Balansen"), 1);
    // Counts the entries that were stored. The unfinished second entry is not in it, although it
    // did use up an entry number.
    EXPECT_EQ(CAMTMT940::iDETAILcount.load(), 1);
}

// With no entry the two places for ":61:" and ":86:" are empty, which leaves just their
// separators: two line breaks and two more, the "\n\n\n\n" after each message.
TEST(Mt940Reader, HeaderOnlyAndOneLineFilesReportWithoutAnEntry)
{
    Harness h("mt940-header-only");
    const auto oneLine = h.Write("one.sta", "ABNANL2A\n");
    h.Run(&readers::ReadMT940, Harness::Fixture("mt940/broken_header_only.sta"));
    // The second run adds to sERROR and does not replace it, so the message of the first file has
    // to survive this call.
    h.Run(&readers::ReadMT940, oneLine);
    EXPECT_TRUE(CAMTMT940::bBANKklaar.load());
    // Both messages, the second set off by the rule; no entry, so no date or amount.
    EXPECT_EQ(CAMTMT940::sERROR.Get(), failureText(4, 4, "", "", "broken_header_only.sta") +
                                           "\n\n\n\n" + kRule +
                                           failureText(1, 1, "", "", "one.sta") + "\n\n\n\n");
    EXPECT_EQ(h.Count("Transactions"), 0);
    // The one balance comes from the header-only file; the other file is a single line without any
    // balance field.
    EXPECT_EQ(h.Count("Balansen"), 1);
}

// Covers two kinds of bad input in one file: a date that cannot be converted refuses the file as a
// whole, while bytes that are no UTF-8 are merely decoded another way.
TEST(Mt940Reader, ADateThatIsNoDayKeepsNothingOfTheFileCharactersDoNotStopIt)
{
    Harness h("mt940-unconvertible");
    const auto broken = Harness::Fixture("mt940/broken_unconvertible.sta");
    h.Run(&readers::ReadMT940, broken);
    // This message names the field's text, the line number and the raw ":61:" line, and it ends by
    // saying that nothing was stored.
    EXPECT_EQ(CAMTMT940::sERROR.Get(),
              "Het bestand \"broken_unconvertible.sta\" kon niet worden ingelezen: de datum "
              "\"23XX31\" op regel 5 is geen bestaande datum (:61:23XX31C5,00NTRF).\n"
              "Er is niets uit dit bestand opgeslagen.");
    // Zero is also what the second half builds on: the counts after the repaired file then belong
    // to that file alone.
    EXPECT_EQ(h.Count("Transactions"), 0);
    EXPECT_EQ(h.Count("Balansen"), 0);

    // The same file with a day that exists: the bytes that are no UTF-8 are
    // read as windows-1252 and stop nothing.
    CAMTMT940::sERROR.Clear();
    // Read as raw bytes, because the file holds bytes that are no UTF-8 and they must reach the
    // second file unchanged.
    std::string bytes = platform::ReadFileBytes(broken);
    // Six characters replace six, so the rest of the line keeps its position. If the fixture no
    // longer held "23XX31", find would return npos and replace would throw.
    bytes.replace(bytes.find("23XX31"), 6, "230131");
    h.Run(&readers::ReadMT940, h.Write("readable.sta", bytes));
    EXPECT_EQ(CAMTMT940::sERROR.Get(), "");
    // The ":61:" line carries one date, so booking and value date are equal. Amounts come back
    // from the table as numbers, "5.0" for "5,00". The entry without information has an empty
    // text.
    EXPECT_EQ(h.Rows("Transactions", {"BookgDt", "ValDt", "CdtDbtInd", "Amt", "AddtlNtryInf"}),
              (std::vector<std::vector<Cell>>{
                  {"2023-01-31", "2023-01-31", "CRDT", "5.0", ":86:Caf\u00e9 \u00abLe Coin\u00bb"},
                  {"2023-01-31", "2023-01-31", "CRDT", "1.5", ""}}));
    EXPECT_EQ(h.Count("Balansen"), 2);
}

TEST(Mt940Reader, AnAmountThatCannotBeReadKeepsNothingOfTheFile)
{
    Harness h("mt940-amount");
    // Rows of a file before it stay; the broken file's own rows, balances,
    // account and counts go.
    const auto before = h.Write("before.sta", ":20:X\n:25:123456789\n:28:9\n:60F:C230101EUR1,00\n"
                                              ":61:2301010101C1,00NTRF\n:62F:C230101EUR2,00\n");
    h.Run(&readers::ReadMT940, before);
    // An ASSERT, because the comparison after the next run expects sERROR to hold the message of
    // the broken file alone.
    ASSERT_EQ(CAMTMT940::sERROR.Get(), "");
    h.Run(&readers::ReadMT940, Harness::Fixture("mt940/broken_amount.940"));
    EXPECT_EQ(
        CAMTMT940::sERROR.Get(),
        "Het bestand \"broken_amount.940\" kon niet worden ingelezen: het bedrag \"XX,YY\" op "
        "regel 10 is niet te lezen (:61:2401020102CXX,YYNTRFEREF//2).\n"
        "Er is niets uit dit bestand opgeslagen.");
    // Undoing the broken file must stop at its own rows: the entry of the file before it is still
    // there.
    EXPECT_EQ(h.Rows("Transactions", {"FileName", "Amt"}),
              (std::vector<std::vector<Cell>>{{"before.sta", "1.0"}}));
    // The opening and closing balance of before.sta.
    EXPECT_EQ(h.Count("Balansen"), 2);
    // The counter lives outside the tables, so it has to be set back along with the rows; the same
    // goes for the account list below.
    EXPECT_EQ(CAMTMT940::iDETAILcount.load(), 1);
    EXPECT_EQ(CAMTMT940::sIBANread, (std::vector<std::string>{"123456789"}));
}

TEST(Mt940Reader, AStatementWithoutItsEndStopsAtTheNextMessage)
{
    // The first message lacks ":62F:" and "-}": its last entry's text ends
    // before the next "{1:"; the second statement lacks ":62F:" too and ends
    // at the third one's ":20:". Each next statement keeps its opening balance.
    Harness h("mt940-unterminated");
    h.Run(&readers::ReadMT940, Harness::Fixture("mt940/unterminated_statement.940"));
    EXPECT_EQ(CAMTMT940::sERROR.Get(), "");
    // Each entry must carry the number and account of its own statement. If the text of an entry
    // ran on into the next message, the headers would show up in AddtlNtryInf and the next
    // statement's entries would be lost.
    EXPECT_EQ(
        h.Rows("Transactions", {"StmtId", "StmtIBAN", "Amt", "CdtDbtInd", "AddtlNtryInf"}),
        (std::vector<std::vector<Cell>>{
            {"00001", "NL12INGB0123456789", "250.0", "CRDT", ":86:/EREF/E-1//REMI/USTD//One/"},
            {"00001", "NL12INGB0123456789", "12.5", "DBIT", ":86:/EREF/E-2//REMI/USTD//Two/"},
            {"00002", "NL34INGB0987654321", "40.0", "CRDT", ":86:/EREF/E-3//REMI/USTD//Three/"},
            {"00003", "NL34INGB0987654321", "5.0", "DBIT", ":86:/EREF/E-4//REMI/USTD//Four/"},
        }));
    // PRCD is the opening and CLBD the closing balance; only the third statement has the latter.
    // The amounts follow on from each other: 500 plus 40 is the 540 that statement 00003 opens
    // with, and 540 minus 5 is its closing 535.
    EXPECT_EQ(h.Rows("Balansen", {"StmtId", "StmtIBAN", "Tp", "Amt"}),
              (std::vector<std::vector<Cell>>{
                  {"00001", "NL12INGB0123456789", "PRCD", "1000.0"},
                  {"00002", "NL34INGB0987654321", "PRCD", "500.0"},
                  {"00003", "NL34INGB0987654321", "PRCD", "540.0"},
                  {"00003", "NL34INGB0987654321", "CLBD", "535.0"},
              }));
    // Statements 00002 and 00003 share an account, which is listed once.
    EXPECT_EQ(CAMTMT940::sIBANread,
              (std::vector<std::string>{"NL12INGB0123456789", "NL34INGB0987654321"}));
}

// The state in CAMTMT940 is not cleared between the four runs: messages, accounts, the count and
// the entry numbers carry over from file to file.
TEST(Mt940Reader, SeveralFilesOfOneImportNumberOnAndCollectEveryMessage)
{
    Harness h("mt940-import");
    const auto good = Harness::Fixture("mt940/dialect1_abnamro.sta");
    const auto again = h.Write("again.sta", ":20:X\n:25:123456789\n:28:9\n:60F:C230101EUR1,00\n"
                                            ":61:2301010101C1,00NTRF\n:62F:C230101EUR2,00\n");
    // The order matters for the numbers below: broken files alternate with good ones, so each good
    // file has to go on correctly after a failure.
    h.Run(&readers::ReadMT940, Harness::Fixture("mt940/broken_ends_in_entry.sta"));
    h.Run(&readers::ReadMT940, good);
    h.Run(&readers::ReadMT940, Harness::Fixture("mt940/broken_header_only.sta"));
    h.Run(&readers::ReadMT940, again);

    const std::string errors = CAMTMT940::sERROR.Get();
    // Position 0: no rule goes before the first message.
    EXPECT_EQ(errors.find(failureText(9, 9, "2023-01-31", "12.50", "broken_ends_in_entry.sta")),
              0u);
    // The rule is there although a good file was read between the two failures.
    EXPECT_NE(errors.find(kRule + failureText(4, 4, "", "", "broken_header_only.sta")),
              std::string::npos);
    // Entry numbers run on across the files: the broken file's unread entry
    // keeps its number, so the next file starts at 3.
    std::vector<std::vector<Cell>> numbers;
    // 1 is from the broken file, whose second entry took number 2 without being stored. The good
    // file then has 3 to 6, the header-only file none, and again.sta has 7.
    for (int n : {1, 3, 4, 5, 6, 7})
        numbers.push_back({std::to_string(n)});
    EXPECT_EQ(h.Rows("Transactions", {"NTRYcount"}), numbers);
    EXPECT_EQ(CAMTMT940::sIBANread, (std::vector<std::string>{"NL12BANK0123456789", "123456789"}));
    // Six rows were stored although the last number is 7: the count and the numbering are
    // separate.
    EXPECT_EQ(CAMTMT940::iDETAILcount.load(), 6);
}

TEST(Mt940Reader, AnEntryKeepsNoColumnOfTheEntryBeforeIt)
{
    // One row is reused for every entry: what the first entry's information
    // wrote must be NULL again in the second and third rows.
    Harness h("mt940-row-reuse");
    // Three entries with less information each time: one with all keys, one with plain text that
    // matches no key, and one without ":86:".
    const auto file = h.Write("reuse.sta", "{1:F01INGBNL2ABXXX0000000000}\n"
                                           ":20:P240102000000001\n"
                                           ":25:NL00INGB0000000001EUR\n"
                                           ":28C:00001\n"
                                           ":60F:C240102EUR100,00\n"
                                           ":61:2401020102C1,00NTRFEREF//1\n"
                                           ":86:/EREF/E1//CNTP/NL00TEST0123456789/TESTNL2A/ACME/"
                                           "UTRECHT///REMI/USTD//Invoice 1/\n"
                                           ":61:2401020102D2,00NTRF\n"
                                           ":86:plain text\n"
                                           ":61:2401020102D3,00NTRF\n"
                                           ":62F:C240102EUR96,00\n");
    h.Run(&readers::ReadMT940, file);
    EXPECT_EQ(CAMTMT940::sERROR.Get(), "");
    const std::vector<std::string> columns = {"NTRYcount",   "PartyNm", "PartyIBAN",
                                              "PartyType",   "Ustrd",   "RefsEndToEndId",
                                              "AddtlNtryInf"};
    // A default-constructed Cell stands for NULL and differs from a Cell holding an empty text;
    // the third row needs both.
    const Cell null;
    // PartyType is filled in all three rows because it follows from the mark of the entry itself:
    // C gives Dbtr, D gives Cdtr. It is therefore no leftover of the first row, unlike a name or
    // IBAN would be.
    EXPECT_EQ(h.Rows("Transactions", columns),
              (std::vector<std::vector<Cell>>{
                  {"1", "ACME", "NL00TEST0123456789", "Dbtr", "Invoice 1", "E1",
                   ":86:/EREF/E1//CNTP/NL00TEST0123456789/TESTNL2A/ACME/UTRECHT///REMI/USTD//"
                   "Invoice 1/"},
                  {"2", null, null, "Cdtr", null, null, ":86:plain text"},
                  {"3", null, null, "Cdtr", null, null, ""}}));
    // 100 plus 1 minus 2 minus 3 is 96, so the closing balance agrees with the three entries.
    EXPECT_EQ(h.Rows("Balansen", {"Tp", "Amt"}),
              (std::vector<std::vector<Cell>>{{"PRCD", "100.0"}, {"CLBD", "96.0"}}));
}

// A brace at the start of a folded ":86:" line is text, not a new message:
// the statement goes on with its next entries and its closing balance. A
// message that really follows ("-}" before it, or its blocks leading to a
// ":20:") still ends the text.
TEST(Mt940Reader, ABraceInATextDoesNotEndTheStatement)
{
    Harness h("mt940-brace");
    // Everything of the first message up to its opening balance; the entries and their folded
    // texts are added below.
    const std::string head = "{1:F01INGBNL2ABXXX0000000000}\n{2:I940INGBNL2AXXXN}\n{4:\n"
                             ":20:P240102000000001\n:25:NL12INGB0123456789EUR\n:28C:00001\n"
                             ":60F:C240101EUR100,00\n";
    // Two texts go on with a line that looks like message structure, "{4:" and "-}", but ordinary
    // fields of the same statement follow. The later "-}" is followed by the blocks of a new
    // message with its ":20:", and the last one by the end of the file, so those two do end what
    // comes before them.
    h.Run(&readers::ReadMT940,
          h.Write("brace.940",
                  head + ":61:2401020102C25,00NTRFEREF//1\n:86:/EREF/E-1//REMI/USTD//Een\n"
                         "{4:gevouwen tekst}\n"
                         ":61:2401020102D5,00NTRFEREF//2\n:86:/EREF/E-2//REMI/USTD//Twee\n"
                         "-} in de tekst\n"
                         ":62F:C240102EUR120,00\n-}\n"
                         "{1:F01INGBNL2ABXXX0000000000}\n{2:I940INGBNL2AXXXN}\n{4:\n"
                         ":20:P240103000000002\n:25:NL12INGB0123456789EUR\n:28C:00002\n"
                         ":60F:C240102EUR120,00\n:61:2401030103C1,00NTRFEREF//3\n"
                         ":86:/EREF/E-3//REMI/USTD//Drie\n-}\n"));
    EXPECT_EQ(CAMTMT940::sERROR.Get(), "");
    // Folded lines are joined without a blank or line break, hence "Een{4:" and "Twee-}". The
    // final "-}" is not part of the third text.
    EXPECT_EQ(h.Rows("Transactions", {"StmtId", "Amt", "AddtlNtryInf"}),
              (std::vector<std::vector<Cell>>{
                  {"00001", "25.0", ":86:/EREF/E-1//REMI/USTD//Een{4:gevouwen tekst}"},
                  {"00001", "5.0", ":86:/EREF/E-2//REMI/USTD//Twee-} in de tekst"},
                  {"00002", "1.0", ":86:/EREF/E-3//REMI/USTD//Drie"},
              }));
    // The CLBD row of 00001 shows that the statement was still open after both braces: 100 plus 25
    // minus 5 is 120. The second statement has no ":62F:" and so gets no closing balance.
    EXPECT_EQ(h.Rows("Balansen", {"StmtId", "Tp", "Amt"}),
              (std::vector<std::vector<Cell>>{{"00001", "PRCD", "100.0"},
                                              {"00001", "CLBD", "120.0"},
                                              {"00002", "PRCD", "120.0"}}));
}

// An entry where no statement is open (after its closing balance, before an
// opening balance) cannot be counted for any account: the file is refused,
// not read on without it.
TEST(Mt940Reader, AnEntryOutsideAStatementRefusesTheFile)
{
    Harness h("mt940-outside");
    const std::string statement = ":20:X\n:25:NL12BANK0123456789\n:28C:1\n:60F:C240101EUR1,00\n"
                                  ":61:2401010101C1,00NTRF\n:62F:C240101EUR2,00\n";
    // In the third case an opening balance is present but the statement number (":28C:") is not,
    // and that too leaves no statement open for the entry.
    struct Case
    {
        const char *name;
        std::string text;
        // Line of the stray ":61:" counted from 1, as the message reports it.
        int line;
    } cases[] = {
        {"after-closing.sta", statement + ":61:2401010101C5,00NTRF\n:86:na het einde\n", 7},
        {"no-opening.sta", ":20:X\n:25:NL12BANK0123456789\n:28C:1\n:61:2401010101C5,00NTRF\n", 4},
        {"no-number.sta",
         ":20:X\n:25:NL12BANK0123456789\n:60F:C240101EUR1,00\n"
         ":61:2401010101C5,00NTRF\n:62F:C240101EUR6,00\n",
         4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Messages pile up in sERROR, so without this the second case would also see the text of
        // the first.
        CAMTMT940::sERROR.Clear();
        h.Run(&readers::ReadMT940, h.Write(c.name, c.text));
        EXPECT_EQ(CAMTMT940::sERROR.Get(),
                  "Het bestand \"" + std::string(c.name) +
                      "\" kon niet worden ingelezen: de opbouw van het bestand is niet te volgen: "
                      "er staat een boeking buiten een afschrift, op regel " +
                      std::to_string(c.line) +
                      " (:61:2401010101C5,00NTRF).\n"
                      "Er is niets uit dit bestand opgeslagen.");
        // In the first case a complete statement precedes the stray entry, and its rows must go
        // too. The harness is shared by the cases, so rows left by one would also fail the next.
        EXPECT_EQ(h.Count("Transactions"), 0);
        EXPECT_EQ(h.Count("Balansen"), 0);
    }
}
