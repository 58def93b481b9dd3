// Entry of the test programs of windows: a headless application object.
#include <QApplication>
#include <gtest/gtest.h>

#include "support/TestEnv.h"

int main(int argc, char **argv)
{
    if (!testsupport::MakeHome())
        return 2;
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    testsupport::RemoveHome();
    return rc;
}
