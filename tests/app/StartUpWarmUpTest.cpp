// The warm-up threads of the start end whether or not the application object
// comes, so no start or early end waits for ever (a fault here hangs the test).
#include "StartUpWarmUp.h"

#include <gtest/gtest.h>

TEST(StartUpWarmUp, EndsWithAndWithoutTheApplicationObject)
{
    {
        StartUpWarmUp warmUp; // the application object never comes
    }
    StartUpWarmUp warmUp;
    warmUp.ApplicationReady(); // this test program has one
    warmUp.ApplicationReady(); // told twice changes nothing
    warmUp.Finish();
    warmUp.Finish();
}
