// The main of every test program: the tests run with the game program's
// drivers as the defaults of their families; a test that wants another
// driver makes it current (ScopedCurrent.h).
#include <gtest/gtest.h>

#include "app/DefaultDrivers.h"

int main(int argc, char** argv)
{
    RegisterDefaultDrivers();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
