/*
 * Walks short MT940 texts and compares what the walker hands to a recording sink, and the result
 * it returns, with the expected values. Each test splits its text into lines, runs the walk
 * through one helper and then looks at the sink's rows, balances and accounts or at the result's
 * error text and stop flag. An entry reaches the sink only once a later line closes it, so a text
 * that breaks off gives an error and loses its last entry. Every walk gets a sink of its own, so
 * the tests share no state.
 */
#include <gtest/gtest.h>

#include "readers/MT940Walker.h"
#include "readers/Mt940WalkSupport.h"

namespace {

// The file name is fixed here because it comes back in the FileName column and in the error text;
// the caller reads the results from the sink it passed in.
MT940WalkResult walk(const std::string &text, RecordingSink &sink)
{
    return WalkMT940(SplitLines(text), "test.sta", sink);
}

} // namespace

TEST(Mt940Walker, StatementCycleWritesBalancesAndKeepsStatementValues)
{
    RecordingSink sink;
    // The account line loses its trailing EUR with or without a space before it, so the first two
    // statements give the same account. The :64: line and the :86: after the closing balance add
    // neither a balance nor text to the booked entry.
    MT940WalkResult r = walk(":20:X\n"
                             ":25:NL12BANK0123456789 EUR\n"
                             ":28C:00012/001\n"
                             ":60M:C230131EUR1234,56\n"
                             ":61:2301310131C1,00NTRF\n"
                             ":62M:D230131EUR1233,56\n"
                             ":64:C230131EUR1233,56\n"
                             ":86:summary after the closing balance\n"
                             ":20:Y\n"
                             ":25:NL12BANK0123456789EUR\n"
                             ":28:7\n"
                             ":60F:D230201EUR5,00\n"
                             ":62F:D230201EUR5,00\n" // a statement without entries
                             ":20:Z\n"
                             ":25:NL99OTHER\n"
                             ":28:8\n"
                             ":60F:C230202EUR0,00\n"
                             ":61:2302020202D1,00NTRF\n"
                             ":62F:D230202EUR1,00\n",
                             sink);
    EXPECT_EQ(r.errorText, "");
    EXPECT_EQ(r.dialect, MT940Dialect::Unknown);

    // One id fills both StmtId and StmtElctrncSeqNb. EUR is expected for the third statement as
    // well, although its account line names no currency.
    auto balance = [](const char *iban, const char *tp, const char *dt, const char *amt,
                      const char *ind, const char *id) {
        return StatementRow{{"StmtIBAN", iban},
                            {"Tp", tp},
                            {"Dt", dt},
                            {"Amt", amt},
                            {"CdtDbtInd", ind},
                            {"StmtId", id},
                            {"StmtElctrncSeqNb", id},
                            {"FileName", "test.sta"},
                            {"Ccy", "EUR"}};
    };
    // Two balances a statement, the opening one first: C230131EUR1234,56 becomes 2023-01-31, CRDT
    // and 1234.56. The intermediate tags :60M: and :62M: give the same types as :60F: and :62F:,
    // and the statement without entries still gives both of its balances.
    const std::vector<StatementRow> balances = {
        balance("NL12BANK0123456789", "PRCD", "2023-01-31", "1234.56", "CRDT", "00012/001"),
        balance("NL12BANK0123456789", "CLBD", "2023-01-31", "1233.56", "DBIT", "00012/001"),
        balance("NL12BANK0123456789", "PRCD", "2023-02-01", "5.00", "DBIT", "7"),
        balance("NL12BANK0123456789", "CLBD", "2023-02-01", "5.00", "DBIT", "7"),
        balance("NL99OTHER", "PRCD", "2023-02-02", "0.00", "CRDT", "8"),
        balance("NL99OTHER", "CLBD", "2023-02-02", "1.00", "DBIT", "8"),
    };
    EXPECT_EQ(sink.balances, balances);
    // The sink is told of an account once for each statement, so an account with two statements
    // stands here twice.
    EXPECT_EQ(sink.accounts,
              (std::vector<std::string>{"NL12BANK0123456789", "NL12BANK0123456789", "NL99OTHER"}));

    ASSERT_EQ(sink.rows.size(), 2u);
    // The whole row is compared, so a column too many fails as well as a wrong value. PartyType
    // names the other side: a credit has a Dbtr, a debit a Cdtr. Without an :86: line both text
    // columns are there but empty.
    const StatementRow first = {{"NTRYcount", "1"},
                                {"StmtId", "00012/001"},
                                {"StmtElctrncSeqNb", "00012/001"},
                                {"StmtIBAN", "NL12BANK0123456789"},
                                {"StmtCcy", "EUR"},
                                {"StmtCreDtTm", ""},
                                {"Details", "false"},
                                {"FileName", "test.sta"},
                                {"BookgDt", "2023-01-31"},
                                {"ValDt", "2023-01-31"},
                                {"CdtDbtInd", "CRDT"},
                                {"Amt", "1.00"},
                                {"PartyType", "Dbtr"},
                                {"Ustrd", ""},
                                {"AddtlNtryInf", ""}};
    EXPECT_EQ(sink.rows[0], first);
    // The entry number runs on through the file, and the statement without entries uses none: 1 in
    // the first statement, 2 in the third.
    EXPECT_EQ(sink.rows[1].at("NTRYcount"), "2");
    EXPECT_EQ(sink.rows[1].at("StmtIBAN"), "NL99OTHER");
    EXPECT_EQ(sink.rows[1].at("StmtId"), "8");
    EXPECT_EQ(sink.rows[1].at("PartyType"), "Cdtr");
}

TEST(Mt940Walker, EveryEntryIsBookedWhateverFollowsIt)
{
    RecordingSink sink;
    // Three entries, each closed in another way: by a :65: line after a continuation, by the next
    // :61: after two :86: lines, and by the closing balance.
    MT940WalkResult r = walk(":25:A\n:28:1\n:60F:C230101EUR0,00\n"
                             ":61:2301010101C1,00NTRF\n"
                             "NL00TEST0123456789 \n" // continuation: passed over in this dialect
                             ":65:C230102EUR1,00\n"
                             ":61:2301010101C2,00NTRF\n"
                             ":86:first\n"
                             ":86:second\n"
                             ":61:2301010101C3,00NTRF\n"
                             ":62F:C230101EUR6,00\n",
                             sink);
    EXPECT_EQ(r.errorText, "");
    ASSERT_EQ(sink.rows.size(), 3u);
    EXPECT_EQ(sink.rows[0].at("NTRYcount"), "1");
    EXPECT_EQ(sink.rows[0].at("Amt"), "1.00");
    // The continuation line looks like an account number, but must not end up as the other party's
    // account.
    EXPECT_EQ(sink.rows[0].count("PartyIBAN"), 0u);
    EXPECT_EQ(sink.rows[0].at("AddtlNtryInf"), "");
    EXPECT_EQ(sink.rows[1].at("NTRYcount"), "2");
    // A second :86: line is added to the text with its tag and without a separator, so "first" and
    // ":86:second" become one string.
    EXPECT_EQ(sink.rows[1].at("AddtlNtryInf"), "first:86:second");
    EXPECT_EQ(sink.rows[1].at("Ustrd"), "first:86:second");
    EXPECT_EQ(sink.rows[2].at("NTRYcount"), "3");
    EXPECT_EQ(sink.rows[2].at("AddtlNtryInf"), "");
    // The :65: line is no opening or closing balance; it closes the entry before it and nothing
    // more.
    EXPECT_EQ(sink.balances.size(), 2u);
}

TEST(Mt940Walker, FailuresGiveTheLineAndTheTrueLineCount)
{
    const std::string head = ":20:X\n:25:A\n:28:1\n:60F:C230101EUR1,00\n";
    struct Case
    {
        std::string name, text;
        size_t line, lines, rows;
        std::string date, amount;
    };
    // Once an opening balance is read, a text without a closing one is an error at its last line.
    // Date and amount are those of the entry still open, or empty when there is none: in the third
    // case entry one is booked and entry two, of 2.00, is reported.
    const Case cases[] = {
        {"ends inside the information lines", head + ":61:2301010101C1,00NTRF\n:86:x\n", 6, 6, 0,
         "2023-01-01", "1.00"},
        {"ends on a statement line", head + ":61:2301010101C1,00NTRF\n", 5, 5, 0, "2023-01-01",
         "1.00"},
        {"ends after a booked entry",
         head + ":61:2301010101C1,00NTRF\n:86:x\n:61:2301020102C2,00NTRF\n", 7, 7, 1, "2023-01-02",
         "2.00"},
        {"only a header", head, 4, 4, 0, "", ""},
        {"only the account", ":25:A\n:28:1\n", 0, 0, 0, "", ""},
        {"one line", "ABNANL2A\n", 1, 1, 0, "", ""},
    };
    for (const Case &c : cases) {
        RecordingSink sink;
        MT940WalkResult r = walk(c.text, sink);
        EXPECT_EQ(sink.rows.size(), c.rows) << c.name;
        if (c.line == 0) {
            EXPECT_EQ(r.errorText, "") << c.name;
            continue;
        }
        const std::string expected =
            "Er is een fout opgetreden bij regel " + std::to_string(c.line) + " van totaal " +
            std::to_string(c.lines) + " regels. Dit betreft transactie met datum : " + c.date +
            " en met bedrag : " + c.amount + " en in bestand: test.sta\n\n";
        // Only the start is compared, since the message can go on with the lines of the open
        // entry; the next test covers that part.
        EXPECT_EQ(r.errorText.substr(0, expected.size()), expected) << c.name;
    }
}

TEST(Mt940Walker, ErrorTextShowsTheStatementLineAndTheInformation)
{
    RecordingSink sink;
    MT940WalkResult r = walk(":25:A\n:28:1\n:60F:C230101EUR1,00\n"
                             ":61:2301010101D7,00NTRF\n:86:Rent\n more",
                             sink);
    EXPECT_EQ(r.errorText, "Er is een fout opgetreden bij regel 6 van totaal 6 regels. Dit betreft "
                           "transactie met datum : 2023-01-01 en met bedrag : 7.00 en in bestand: "
                           "test.sta\n\n:61:2301010101D7,00NTRF\n\n:86:Rent");
    EXPECT_TRUE(sink.rows.empty());
}

TEST(Mt940Walker, EmptyFileAndStopRequest)
{
    RecordingSink empty;
    MT940WalkResult r = walk("", empty);
    EXPECT_EQ(r.errorText, "");
    // With no lines to walk, the sink is never asked whether to go on.
    EXPECT_EQ(empty.checkpoints, 0);

    RecordingSink stopping;
    stopping.stopAfter = 5;
    r = walk(":25:A\n:28:1\n:60F:C230101EUR1,00\n:61:2301010101D7,00NTRF\n"
             ":61:2301010101D7,00NTRF\n:61:2301010101D7,00NTRF\n:62F:C230101EUR1,00\n",
             stopping);
    // A stop is no failure: the walk breaks off with the error text empty, and the third entry is
    // not booked.
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.errorText, "");
    EXPECT_EQ(stopping.rows.size(), 2u);
}

TEST(Mt940Walker, HeaderDetailsDependOnTheDialect)
{
    struct Case
    {
        const char *header;
        const char *account, *created;
    };
    // The bank's name before the slash goes when :25: comes right after :20:, and stays when :21:
    // stands between them. A 940S reference gives a creation date only after a :940: line, and the
    // later 940S240101 does not replace the first date.
    const Case cases[] = {
        {":20:X\n:25:TRIODOSBANK/0123\n", "0123", ""},
        {":20:X\n:21:Y\n:25:TRIODOSBANK/0123\n", "TRIODOSBANK/0123", ""},
        {":940:\n:20:940S230131\n:25:A\n:20:940S240101\n", "A", "2023-01-31"},
        {":20:940S230131\n:25:A\n", "A", ""},
        {"{1:F01INGBNL2ABXXX0000000000}\n:20:P230131\n:25:A\n", "A", "2023-01-31"},
    };
    for (const Case &c : cases) {
        RecordingSink sink;
        // Each header gets the same ending with one complete entry, so the cases differ only in
        // account and creation date.
        MT940WalkResult r =
            walk(std::string(c.header) + ":28C:1\n:60F:C230101EUR1,00\n:61:2301010101C1,00NTRF\n"
                                         ":62F:C230101EUR2,00\n",
                 sink);
        EXPECT_EQ(r.errorText, "") << c.header;
        ASSERT_EQ(sink.rows.size(), 1u) << c.header;
        EXPECT_EQ(sink.rows[0].at("StmtIBAN"), c.account) << c.header;
        EXPECT_EQ(sink.rows[0].at("StmtCreDtTm"), c.created) << c.header;
    }
}

TEST(Mt940Walker, TagsIgnoreLetterCaseAndTextBeyondAsciiIsNoTag)
{
    RecordingSink sink;
    // Lower-case tags must work like upper-case ones. The line starting with é holds :61: further
    // on, but a tag counts only at the start of a line.
    MT940WalkResult r = walk(":25:A\n:28c:7\n:60m:C230101EUR0,00\n"
                             ":61:2301010101C1,00NTRF\n"
                             ":86:één\n"
                             ":86:ëxtra\n"
                             "é:61:not an entry\n"
                             ":62m:C230101EUR1,00\n",
                             sink);
    EXPECT_EQ(r.errorText, "");
    ASSERT_EQ(sink.rows.size(), 1u);
    EXPECT_EQ(sink.rows[0].at("StmtId"), "7");
    // The line that is no tag joins the information text, again without a separator, and all the
    // UTF-8 letters come through whole.
    EXPECT_EQ(sink.rows[0].at("AddtlNtryInf"), "één:86:ëxtraé:61:not an entry");
    ASSERT_EQ(sink.balances.size(), 2u);
    EXPECT_EQ(sink.balances[0].at("Tp"), "PRCD");
    EXPECT_EQ(sink.balances[1].at("Tp"), "CLBD");
    EXPECT_EQ(sink.balances[1].at("Amt"), "1.00");
}
