/*
 * Checks how a load text in the layout of Linux's /proc/loadavg becomes two optional figures,
 * first from fixed texts and then from the running machine.
 */
#include "platform/processors.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST(Processors, TheLoadIsReadFromTheKernelsText)
{
    const struct
    {
        // An empty optional means the figure must be absent. Each figure fails on its own: "0.52
        // 0.58 0.59 3 12345" has no slash, so runnable is lost while 0.52 stays.
        const char *text;
        std::optional<int> runnable;
        std::optional<double> lastMinute;
    } cases[] = {
        {"0.52 0.58 0.59 3/272 12345\n", 3, 0.52},
        {"11.30 9.02 7.10 17/340 31822", 17, 11.3},
        {"0.00 0.00 0.00 1/1 1", 1, 0.0},
        {"2.5 1 1 0/90 7", 0, 2.5},
        {"", std::nullopt, std::nullopt},
        {"0.52 0.58 0.59", std::nullopt, 0.52},
        {"0.52 0.58 0.59 3 12345", std::nullopt, 0.52},
        {"0.52 0.58 0.59 /272 12345", std::nullopt, 0.52},
        {"0.52 0.58 0.59 -3/272 12345", std::nullopt, 0.52},
        {"0.52 0.58 0.59 x3/272 12345", std::nullopt, 0.52},
        {"-1.00 0.58 0.59 3/272 12345", 3, std::nullopt},
        {"nan 0.58 0.59 3/272 12345", 3, std::nullopt},
        {"1.2x 0.58 0.59 3/272 12345", 3, std::nullopt},
        {" 0.52 0.58 0.59 3/272", std::nullopt, std::nullopt},
        {"0.52 0.58 0.59 99999999999/272 1", std::nullopt, 0.52},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const platform::ProcessorLoad load = platform::ProcessorLoadIn(c.text);
        EXPECT_EQ(load.runnable, c.runnable);
        // The doubles are compared exactly, so "11.30" has to give the very value of the literal
        // 11.3.
        EXPECT_EQ(load.lastMinute, c.lastMinute);
    }
}

TEST(Processors, TheMachinesLoadCountsTheCaller)
{
    // Where the kernel's figures can be read, the thread asking is running.
    const platform::ProcessorLoad load = platform::CurrentProcessorLoad();
    if (!load.runnable)
        GTEST_SKIP() << "no /proc/loadavg";
    EXPECT_GE(*load.runnable, 1);
    // A runnable count without a last-minute load fails here, before the empty optional would be
    // dereferenced.
    ASSERT_TRUE(load.lastMinute.has_value());
    EXPECT_GE(*load.lastMinute, 0.0);
}
