// Entry of the test programs of the logic: no application object, no display.
#include <gtest/gtest.h>

#include "support/TestEnv.h"

int main(int argc, char **argv)
{
    if (!testsupport::MakeHome())
        return 2;
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    testsupport::RemoveHome();
    return rc;
}
