// Reading a statement file line by line gives the same lines as decoding the
// whole file and splitting it.
#include "platform/files.h"
#include "readers/ReaderFrame.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(StatementLines, LineByLineEqualsDecodeThenSplit)
{
    const std::string block(1 << 20, 'a');
    struct Case
    {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"plain", ":20:X\r\n:25:NL91\r\n\r\n:86:end"},
        {"bom", "\xEF\xBB\xBF:20:X\n:86:Caf\xC3\xA9\n"},
        {"cp1252", ":86:Caf\xE9 \x80 M\xFCller\r:62F:C\n"},
        {"lone cr lf", "a\rb\nc\r\nd\n\n"},
        // A two-byte character cut by the reader's block boundary stays UTF-8.
        {"split char", block.substr(0, block.size() - 1) + "\xC3\xA9\nnext"},
        // A lead byte at the very end is not UTF-8: the whole file is windows-1252.
        {"cut at end", "abc\xC3"},
        {"empty", ""},
    };
    for (const auto &c : cases) {
        const fs::path p = testsupport::home() / "lines.txt";
        platform::WriteFileBytes(p, c.bytes);
        EXPECT_EQ(readers::ReadStatementLines(p),
                  readers::SplitLines(readers::DecodeStatementText(c.bytes)))
            << c.name;
    }
}
