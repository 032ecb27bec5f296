// The main of every test program: the tests run with the game program's
// drivers as the defaults of their families; a test that wants another
// driver makes it current (ScopedCurrent.h).
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/Defaults.h"

int main(int argc, char** argv)
{
    // The sound driver opens OpenAL's default device, which a machine without
    // a sound card lacks: OpenAL Soft's null device stands in, unless the
    // caller chose a device. The programs the tests run inherit the choice.
    setenv("ALSOFT_DRIVERS", "null", 0);
    RegisterDefaults();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
