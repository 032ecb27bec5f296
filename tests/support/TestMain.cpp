// The main of every test program: the tests run with the game program's
// drivers as the defaults of their families; a test that wants another
// driver makes it current (ScopedCurrent.h).
#include <gtest/gtest.h>

#include "app/Defaults.h"

int main(int argc, char** argv)
{
    RegisterDefaults();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
