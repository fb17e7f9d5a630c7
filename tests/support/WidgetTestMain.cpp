// Test entry for units that need the application object. The platform
// comes from the test's environment (offscreen under CTest).
#include <gtest/gtest.h>

#include "platform/Application.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    Application->Initialize(argc, argv, 1, {}, TWindowsFor::Harness);
    return RUN_ALL_TESTS();
}
