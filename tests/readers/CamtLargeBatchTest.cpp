#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "readers/Camt053reader.h"
#include "statements/CAMTMT940.h"
#include "support/ReaderHarness.h"

using readertest::Cell;
using readertest::Harness;

namespace {

const auto kRead = &readers::ReadCAMT053;
constexpr int kHeld = int(Camt053reader::kHeldRows);

std::string detail(int i)
{
    return "<TxDtls><Refs><EndToEndId>E2E</EndToEndId></Refs>"
           "<AmtDtls><TxAmt><Amt Ccy=\"EUR\">1.00</Amt></TxAmt></AmtDtls>"
           "<RltdPties><Dbtr><Nm>Betaler</Nm></Dbtr><DbtrAcct><Id><IBAN>NL02RABO0123456789"
           "</IBAN></Id></DbtrAcct></RltdPties><RmtInf><Ustrd>u" +
           std::to_string(i) + "</Ustrd></RmtInf></TxDtls>";
}

std::string details(int from, int to)
{
    std::string s = "<NtryDtls>";
    for (int i = from; i < to; ++i)
        s += detail(i);
    return s + "</NtryDtls>";
}

// An entry of as many euros as it has details of 1.00, so that they add up.
std::string entry(const std::string &body, int euros = 9)
{
    return "<Ntry><Amt Ccy=\"EUR\">" + std::to_string(euros) +
           ".00</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2024-06-01</Dt></BookgDt>" + body +
           "</Ntry>";
}

std::string document(const std::string &entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Document><BkToCstmrStmt><GrpHdr><MsgId>M"
           "</MsgId></GrpHdr><Stmt><Id>S</Id><Acct><Id><IBAN>NL91ABNA0417164300</IBAN></Id>"
           "</Acct>" +
           entries + "</Stmt></BkToCstmrStmt></Document>";
}

} // namespace

// Detail rows wait for their entry's end so its late AddtlNtryInf goes in with
// them; a batch longer than that buffer is written as it comes and updated.
// Either way the rows, their order and their values are the same.
TEST(CamtLargeBatch, LongBatchesGiveTheRowsOfAShortOne)
{
    struct Case
    {
        int details;
        bool infoBetween; // a first AddtlNtryInf between two NtryDtls
    } cases[] = {{2, false},        {kHeld, false}, {kHeld + 1, false}, {2 * kHeld + 5, false},
                 {kHeld + 3, true}, {3, true}};
    std::string entries;
    for (const Case &c : cases) {
        const int split = c.infoBetween ? c.details - 2 : c.details;
        std::string body = details(0, split);
        if (c.infoBetween)
            body += "<AddtlNtryInf>eerst</AddtlNtryInf>" + details(split, c.details);
        body += "<AddtlNtryInf>info " + std::to_string(c.details) + "</AddtlNtryInf>";
        entries += entry(body, c.details);
    }
    entries += entry(""); // a plain entry after them, without information

    Harness h("camt-large-batch");
    h.Run(kRead, h.Write("batch.xml", document(entries)));
    ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();

    platform::Database db(h.Database());
    ASSERT_TRUE(db.Connect());
    std::vector<std::string> same; // what every detail row of these entries shares
    for (const std::string &c : db.ColumnNames("Transactions"))
        if (c != "NTRYcount" && c != "AddtlNtryInf" && c != "Ustrd")
            same.push_back(c);
    const auto shared = h.Rows("Transactions", same);
    const auto rows = h.Rows("Transactions", {"NTRYcount", "AddtlNtryInf", "Ustrd", "Details"});

    size_t at = 0;
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.details);
        ++number;
        const size_t first = at;
        for (int i = 0; i < c.details; ++i, ++at) {
            ASSERT_LT(at, rows.size());
            EXPECT_EQ(rows[at], (std::vector<Cell>{std::to_string(number),
                                                   "info " + std::to_string(c.details),
                                                   "u" + std::to_string(i), "true"}))
                << "row " << at;
            EXPECT_EQ(shared[at], shared[first]) << "row " << at;
        }
    }
    ASSERT_EQ(rows.size(), at + 1);
    EXPECT_EQ(rows[at], (std::vector<Cell>{std::to_string(number + 1), "", "", "false"}));
    EXPECT_EQ(CAMTMT940::iDETAILcount, int64_t(rows.size()));
}

// Details without an amount share their entry's: the first takes what the
// others leave, every further one 0, so the rows never sum to more than the
// entry, also where the rows go in before the entry ends.
TEST(CamtLargeBatch, DetailsWithoutAnAmountShareTheEntryAlsoPastTheBuffer)
{
    auto amountless = [](int from, int to) {
        std::string s;
        for (int i = from; i < to; ++i)
            s += "<TxDtls><RmtInf><Ustrd>u" + std::to_string(i) + "</Ustrd></RmtInf></TxDtls>";
        return s;
    };
    auto given = [](int count) { // each of 1.00
        std::string s;
        for (int i = 0; i < count; ++i)
            s += detail(i);
        return s;
    };
    auto entryOf = [](const std::string &amount, const std::string &body) {
        return "<Ntry><Amt Ccy=\"EUR\">" + amount +
               "</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2024-06-01</Dt></BookgDt>"
               "<NtryDtls>" +
               body + "</NtryDtls></Ntry>";
    };
    struct Case
    {
        const char *name;
        std::string amount, body;
        int rows;
        int64_t firstShareCents; // of the first row without an amount of its own
        int firstAt;
    } cases[] = {
        {"none, past the buffer", "5000.00", amountless(0, kHeld + 20), kHeld + 20, 500000, 0},
        {"given ones first, past the buffer", "1200.00", given(kHeld + 100) + amountless(0, 3),
         kHeld + 103, 120000 - (kHeld + 100) * 100, kHeld + 100},
    };
    std::string entries;
    for (const Case &c : cases)
        entries += entryOf(c.amount, c.body);

    Harness h("camt-batch-share");
    h.Run(kRead, h.Write("share.xml", document(entries)));
    ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    const auto rows = h.Rows("Transactions", {"NTRYcount", "AmtDtlsAmt"});
    size_t at = 0;
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        int64_t sum = 0;
        for (int i = 0; i < c.rows; ++i, ++at) {
            ASSERT_LT(at, rows.size());
            ASSERT_EQ(*rows[at][0], std::to_string(number));
            const int64_t cents = std::llround(std::stod(*rows[at][1]) * 100);
            sum += cents;
            if (i == c.firstAt) {
                EXPECT_EQ(cents, c.firstShareCents) << "row " << i;
            } else if (i > c.firstAt) {
                EXPECT_EQ(cents, 0) << "row " << i;
            }
        }
        EXPECT_EQ(sum, std::llround(std::stod(c.amount) * 100));
    }
    EXPECT_EQ(rows.size(), at);
}

// Details that do not add up to their entry, past the buffer too: the entry's
// amount counts once, on the first row, and every row keeps its detail's own
// amount where it is not counted.
TEST(CamtLargeBatch, DetailsThatDoNotAddUpCountTheEntryOnceAlsoPastTheBuffer)
{
    const std::string amountless = "<TxDtls><RmtInf><Ustrd>none</Ustrd></RmtInf></TxDtls>";
    struct Case
    {
        int details; // of 1.00 each, under an entry of 9.00
        bool amountlessFirst;
    } cases[] = {{2, false}, {kHeld + 5, false}, {kHeld + 5, true}, {12, true}};
    std::string entries;
    for (const Case &c : cases)
        entries += entry(details(0, c.details).insert(10, c.amountlessFirst ? amountless : ""));

    Harness h("camt-large-no-sum");
    h.Run(kRead, h.Write("nosum.xml", document(entries)));
    ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    const auto rows = h.Rows("Transactions", {"NTRYcount", "Details", "Amt", "AmtDtlsAmt"});
    size_t at = 0;
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.details);
        ++number;
        const int count = c.details + (c.amountlessFirst ? 1 : 0);
        for (int i = 0; i < count; ++i, ++at) {
            ASSERT_LT(at, rows.size());
            const bool none = c.amountlessFirst && i == 0;
            EXPECT_EQ(rows[at],
                      (std::vector<Cell>{std::to_string(number), "false", i == 0 ? "9.0" : "0.0",
                                         none ? Cell() : Cell("1.0")}))
                << "row " << i;
        }
    }
    EXPECT_EQ(rows.size(), at);
    platform::Database db(h.Database());
    ASSERT_TRUE(db.Connect());
    EXPECT_EQ(db.ScalarText("SELECT SUM(CASE WHEN Details='true' THEN AmtDtlsAmt ELSE Amt END) "
                            "FROM Transactions"),
              "36.0");
}
