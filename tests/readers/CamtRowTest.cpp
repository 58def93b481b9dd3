// The camt reader's outgoing row packed in one step against the packing of
// a StatementRow column by column that the batches are read back by.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>

#include "readers/CamtRow.h"
#include "readers/RowBatch.h"

using Col = StatementSchema::Col;

TEST(CamtRow, PackedAsAStatementRowOfTheSameColumnsIsPacked)
{
    std::mt19937 random(5);
    const double numbers[] = {0.0,
                              -0.0,
                              12.5,
                              -7.25,
                              1e300,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()};
    for (int round = 0; round < 3000; ++round) {
        StatementRow row;
        // Rounds of every column unset, text or number, then a mix of them.
        for (size_t i = 0; i < StatementSchema::kColumnCount; ++i) {
            const int kind = round < 3 ? round : int(random() % 3);
            if (kind == 1) {
                const size_t n = random() % 4 == 0 ? 0 : random() % (round % 50 == 0 ? 70000 : 40);
                std::string text(n, '\0');
                for (char &c : text)
                    c = char(random());
                row.Set(Col(i), text);
            } else if (kind == 2) {
                row.SetNumber(Col(i), numbers[random() % std::size(numbers)]);
            }
        }
        readers::CamtRow out;
        out.TakeAll(row);
        // What came before in the batch stays as it was.
        std::string plain = round % 2 ? std::string("before") : std::string();
        std::string packed = plain;
        readers::batch::putRow(plain, row);
        readers::PutCamtRow(packed, out);
        ASSERT_EQ(packed, plain) << "round " << round;
    }
}

TEST(CamtRow, ColumnsShowOtherRowsTextsOrNothing)
{
    StatementRow own, lender;
    own.Set(Col::Ustrd, "own text");
    own.SetNumber(Col::AmtDtlsAmt, 4.5);
    lender.Set(Col::StmtId, "S1");
    lender.SetNumber(Col::Amt, 3);
    readers::CamtRow out;
    out.TakeAll(own);
    out.TakeText(Col::StmtId, lender);
    out.TakeText(Col::StmtElctrncSeqNb, lender, Col::StmtId);
    out.TakeText(Col::Amt, lender); // a number is no text: nothing
    out.TakeText(Col::MsgId, lender);
    out.SetText(Col::AddtlNtryInf, {});
    StatementRow expected;
    expected.Set(Col::Ustrd, "own text");
    expected.SetNumber(Col::AmtDtlsAmt, 4.5);
    expected.Set(Col::StmtId, "S1");
    expected.Set(Col::StmtElctrncSeqNb, "S1");
    expected.Set(Col::AddtlNtryInf, "");
    std::string a, b;
    readers::PutCamtRow(a, out);
    readers::batch::putRow(b, expected);
    EXPECT_EQ(a, b);
    // An empty text is a text, not NULL, wherever it is bound.
    EXPECT_NE(out.Text(Col::AddtlNtryInf).data(), nullptr);
    EXPECT_EQ(out.StateOf(Col::Amt), StatementRow::State::Unset);
}
