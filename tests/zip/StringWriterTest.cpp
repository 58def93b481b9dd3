// The in-memory sink: growth policy, pre-allocation (capped for untrusted
// sizes), skip, reuse and misuse.
#include "zip/StringWriter.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

using namespace zip;

TEST(StringWriterTest, WritesSkipsAndCloseCutsToWrittenLength)
{
    struct Case
    {
        const char *name;
        uint64_t preAllocate;
        uint64_t skip;
        std::string data;
        std::string expected;
    };
    // The second row shows that Close removes the spare room of a pre-allocation, and the third
    // that skipped bytes count as written and read as zero.
    const Case cases[] = {
        {"plain", 0, 0, "abc", "abc"},
        {"preallocated tail cut", 1000, 0, std::string(600, 'x'), std::string(600, 'x')},
        {"skip leaves zero bytes", 0, 5, "ab", std::string(5, '\0') + "ab"},
        {"nothing written", 0, 0, "", ""},
    };
    for (const auto &c : cases) {
        StringWriter w;
        ASSERT_TRUE(w.Open());
        if (c.preAllocate)
            w.PreAllocate(c.preAllocate);
        if (c.skip) {
            EXPECT_TRUE(w.Skip(c.skip));
        }
        if (!c.data.empty()) {
            EXPECT_TRUE(w.Write(c.data));
        }
        EXPECT_TRUE(w.Flush());
        EXPECT_TRUE(w.Close()) << c.name;
        EXPECT_EQ(w.WrittenData().ToString(), c.expected) << c.name;
    }
}

TEST(StringWriterTest, MisuseWhileClosedRaisesAndChangesNothing)
{
    StringWriter w;
    EXPECT_THROW(w.Write("x"), platform::RuntimeException);
    EXPECT_THROW(w.Skip(1), platform::RuntimeException);
    // Closing a writer that was never opened succeeds, although Write and Skip throw, and leaves
    // no data behind.
    EXPECT_TRUE(w.Close());
    EXPECT_EQ(w.WrittenData().Size(), 0u);
    int64_t code = 1;
    std::string text = "x";
    w.GetErrorDescription(code, text);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(text, "");
}

TEST(StringWriterTest, GrowsByHalfWithMinimumStep)
{
    StringWriter w;
    w.Open();
    w.Write(std::string(10, 'a'));
    // Before Close the block's size is its capacity, not the written length, which is how this
    // test observes growth: 10 bytes already give the minimum step.
    EXPECT_EQ(w.WrittenData().Size(), 65636u);
    std::vector<size_t> capacities;
    StringWriter g;
    g.Open();
    for (int i = 0; i < 6; ++i) {
        g.Write(std::string(65536, static_cast<char>('a' + i)));
        capacities.push_back(g.WrittenData().Size());
    }
    // 65636, then +65636 (half is smaller), then by half each time.
    EXPECT_EQ(capacities[0], 65636u);
    EXPECT_EQ(capacities[1], 131272u);
    // The third write needs 196608 bytes; half of 131272 is 65636, giving 196908. The fourth adds
    // 98454 and the fifth 147681. The sixth needs 393216 and fits into 443043, so nothing grows.
    EXPECT_EQ(capacities[2], 196908u);
    EXPECT_EQ(capacities[3], 295362u);
    EXPECT_EQ(capacities[4], 443043u);
    EXPECT_EQ(capacities[5], 443043u);
    g.Close();
    MemoryBlock b = g.WrittenData();
    ASSERT_EQ(b.Size(), 6u * 65536);
    // The first byte of the sixth piece still stands at its offset, so growing moved the earlier
    // content correctly.
    EXPECT_EQ(b.Byte(5 * 65536), 'f');

    StringWriter big;
    big.Open();
    big.Write(std::string(200000, 'z'));
    // A single write larger than the step gets exactly the room it needs.
    EXPECT_EQ(big.WrittenData().Size(), 200000u);
    big.Close();
    EXPECT_EQ(big.WrittenData().Size(), 200000u);
}

TEST(StringWriterTest, HugePreAllocateIsOnlyAHint)
{
    StringWriter w;
    w.Open();
    // A size out of a hostile header must not reserve 1 TiB up front.
    w.PreAllocate(1ull << 40);
    // The cap limits the reservation, not the output: later writes can still grow the block.
    EXPECT_LE(w.WrittenData().Size(), StringWriter::kPreAllocateCap);
    w.PreAllocate(~0ull); // negative as a signed size: ignored
    w.Write("abc");
    w.Close();
    EXPECT_EQ(w.WrittenData().ToString(), "abc");
}

TEST(StringWriterTest, ReopenOverwritesTheSharedBlock)
{
    StringWriter w;
    w.Open();
    w.Write("hello");
    // This handle shares the writer's block and is no snapshot. After the reopening below it shows
    // the new content, so a caller who needs the old bytes must copy them first.
    MemoryBlock before = w.WrittenData();
    EXPECT_GT(before.Size(), 5u); // spare capacity before Close
    w.Close();
    EXPECT_EQ(w.WrittenData().ToString(), "hello");
    w.Open();
    w.Write("x");
    w.Close();
    EXPECT_EQ(w.WrittenData().ToString(), "x");
    EXPECT_TRUE(before.SameBlock(w.WrittenData()));
}
