// The renderer's say over Qt's messages: a lost display reported on the
// thread that owns the connection writes the guarded picture and ends the
// process with status 1; the same report from another thread leaves the
// picture, which that thread must not touch while it is drawn, alone.

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "PictureWriter.h"
#include "QtMessages.h"
#include "platform/Bitmap.h"

namespace {

constexpr const char* kLost = "The X11 connection broke (error 1). Did the X11 server die?";

// The same name in the death test's own process, which runs the test again.
std::string Output(const char* name)
{
    return testing::TempDir() + "qt-messages-" + name + ".ppm";
}

} // namespace

TEST(QtMessages, ALostDisplayOnTheOwningThreadWritesThePicture)
{
    // Forked, not started again: a cross-built test runs under an emulator
    // that cannot start it again.
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string output = Output("lost-here");
    std::filesystem::remove(output);
    EXPECT_EXIT(
        {
            TBitmap bitmap;
            bitmap.SetSize(4, 3);
            PictureOutput file(output);
            QtMessages messages;
            messages.GuardPicture(bitmap, file, output, RenderOptions::Format::Ppm);
            qWarning("%s", kLost);
            std::_Exit(7);
        },
        testing::ExitedWithCode(1), "the display was lost");
    EXPECT_TRUE(std::filesystem::exists(output));
    std::filesystem::remove(output);
}

TEST(QtMessages, ALostDisplayOnAnotherThreadLeavesThePictureAlone)
{
    // Forked, not started again: a cross-built test runs under an emulator
    // that cannot start it again.
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string output = Output("lost-elsewhere");
    std::filesystem::remove(output);
    EXPECT_EXIT(
        {
            TBitmap bitmap;
            bitmap.SetSize(4, 3);
            PictureOutput file(output);
            QtMessages messages;
            messages.GuardPicture(bitmap, file, output, RenderOptions::Format::Ppm);
            std::thread([] { qWarning("%s", kLost); }).join();
            std::_Exit(7);
        },
        testing::ExitedWithCode(7), "");
    EXPECT_FALSE(std::filesystem::exists(output));
    std::filesystem::remove(output);
}
