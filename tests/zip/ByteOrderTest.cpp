#include <gtest/gtest.h>

#include <string>

#include "platform/errors.h"
#include "zip/ByteOrder.h"
#include "zip/MemoryBlock.h"

using namespace zip;

// The same four bytes read both ways, from a text and from a block, and
// written back the same way.
TEST(ByteOrder, ReadsAndWritesBothOrders)
{
    const std::string bytes("\x01\x02\x03\xF4", 4);
    const MemoryBlock block = MemoryBlock::FromString(bytes);
    EXPECT_EQ(ByteOrder::LE16(bytes, 0), 0x0201);
    EXPECT_EQ(ByteOrder::BE16(bytes, 2), 0x03F4);
    EXPECT_EQ(ByteOrder::LE32(bytes, 0), 0xF4030201u);
    EXPECT_EQ(ByteOrder::BE32(bytes, 0), 0x010203F4u);
    EXPECT_EQ(ByteOrder::LE32(block, 0), 0xF4030201u);
    EXPECT_EQ(ByteOrder::BE32(block, 0), 0x010203F4u);
    EXPECT_EQ(ByteOrder::ReadBE(bytes, 1, 3), 0x0203F4u);

    std::string le, be;
    ByteOrder::AppendLE(le, 0xF4030201u, 4);
    ByteOrder::AppendBE(be, 0x010203F4u, 4);
    EXPECT_EQ(le, bytes);
    EXPECT_EQ(be, bytes);
    MemoryBlock written(4);
    ByteOrder::WriteLE(written, 0, 0xF4030201u, 4);
    EXPECT_EQ(written.ToString(), bytes);
    EXPECT_EQ(ByteOrder::Swap32(0x010203F4u), 0xF4030201u);
    EXPECT_EQ(ByteOrder::Swap16(0x0102), 0x0201);
    // A block keeps its bounds.
    EXPECT_THROW(ByteOrder::LE32(block, 1), platform::OutOfBoundsException);
}
