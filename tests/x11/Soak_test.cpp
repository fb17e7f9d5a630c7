// A seeded soak on a real X server: a random sequence of what a user does
// (Draw, several Draws while one runs, Font opened and cancelled, the
// drawing window resized and moved, the panel moved), ending with Exit.
// Replay a failure with SOAK_SEED=<the seed printed>.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "ProgramLayout.h"
#include "X11Session.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

unsigned SoakSeed()
{
    if (const char* seed = std::getenv("SOAK_SEED"))
        return unsigned(std::strtoul(seed, nullptr, 10));
    return std::random_device{}();
}

} // namespace

TEST(Soak, RandomUseNeverBreaksTheProgram)
{
    const unsigned seed = SoakSeed();
    std::printf("soak seed %u (replay with SOAK_SEED=%u)\n", seed, seed);
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 random(seed);
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    X11Session x;
    ASSERT_TRUE(x.Connected()) << "the soak needs an X server (DISPLAY)";
    ChildProcess program({SHADED_LETTERING_PROGRAM});
    const auto drawing = x.WaitForWindow(kDrawingTitle, 15s);
    const auto panel = x.WaitForWindow(kPanelTitle, 15s);
    ASSERT_TRUE(drawing && panel);

    auto press = [&](ButtonPlace button) {
        const ScreenRect rect = x.Geometry(*panel);
        x.Click(rect.left + button.left + button.width / 2, rect.top + button.top + button.height / 2);
    };
    // Settled once the program has read every click sent before and been
    // through its event loop since: it answers the window manager's
    // pings (a program that does not is what a user sees as hung).
    auto waitUntilIdle = [&] {
        ASSERT_TRUE(x.WaitUntilServed(*panel, 60s)) << "the program did not get through its queued events";
    };
    auto stillFine = [&](const char* after) {
        ASSERT_TRUE(program.Running()) << "the program ended after " << after;
        ASSERT_FALSE(x.HasWindow(kErrorDialogTitle)) << "an error dialog came up after " << after;
    };

    auto cancelFont = [&] {
        ASSERT_NO_FATAL_FAILURE(waitUntilIdle());
        press(kFont);
        const auto chooser = x.WaitForWindow(kChooserTitle, 20s);
        ASSERT_TRUE(chooser) << "the font chooser did not appear";
        ASSERT_TRUE(x.WaitForFocus(*chooser, 20s)) << "the font chooser did not get the keyboard";
        x.Key("Escape");
        ASSERT_TRUE(x.WaitUntilGone(kChooserTitle, 20s)) << "Escape did not close the font chooser";
    };

    // The baseline: two Draws, and the chooser opened once, which loads the
    // font list for good.
    int draws = 0;
    for (; draws < 2; ++draws)
        press(kDraw);
    ASSERT_NO_FATAL_FAILURE(cancelFont());
    ASSERT_NO_FATAL_FAILURE(waitUntilIdle());
    ASSERT_NO_FATAL_FAILURE(stillFine("two Draws"));
    const long residentAfterTwo = program.ResidentKb();

    const auto deadline = Clock::now() + 40s;
    while (draws < 20 || (Clock::now() < deadline && draws < 60)) {
        switch (between(0, 6)) {
        case 0:
        case 1:
            press(kDraw);
            ++draws;
            ASSERT_NO_FATAL_FAILURE(stillFine("Draw"));
            break;
        case 2: {
            // Clicks made while a Draw runs wait in the queue.
            const int burst = between(2, 4);
            for (int i = 0; i < burst; ++i, ++draws) {
                press(kDraw);
                std::this_thread::sleep_for(std::chrono::milliseconds(between(1, 30)));
            }
            ASSERT_NO_FATAL_FAILURE(stillFine("Draws while drawing"));
            break;
        }
        case 3:
            ASSERT_NO_FATAL_FAILURE(cancelFont());
            ASSERT_NO_FATAL_FAILURE(stillFine("Font cancelled"));
            break;
        case 4:
            // From a single pixel up to larger than the picture.
            x.Resize(
                *drawing, between(0, 3) == 0 ? 1 : between(1, 900), between(0, 3) == 0 ? 1 : between(1, 700));
            ASSERT_NO_FATAL_FAILURE(stillFine("resizing the drawing window"));
            break;
        case 5:
            x.Move(*drawing, between(200, 380), between(0, 300));
            ASSERT_NO_FATAL_FAILURE(stillFine("moving the drawing window"));
            break;
        case 6:
            // The panel stays clear of the drawing window, so clicks reach it.
            x.Move(*panel, between(0, 24), between(0, 800));
            ASSERT_NO_FATAL_FAILURE(stillFine("moving the control panel"));
            break;
        }
        if (between(0, 4) == 0) {
            ASSERT_NO_FATAL_FAILURE(waitUntilIdle());
        }
    }

    ASSERT_NO_FATAL_FAILURE(waitUntilIdle());
    ASSERT_NO_FATAL_FAILURE(stillFine("the whole run"));
    const long residentAtEnd = program.ResidentKb();
    std::printf(
        "%d Draws; resident %ld kB after two, %ld kB at the end\n", draws, residentAfterTwo, residentAtEnd);
#ifndef SHADED_LETTERING_SANITIZE
    // A sanitizer keeps freed memory aside on purpose, so only a plain
    // build can show that memory stays flat.
    EXPECT_LE(residentAtEnd - residentAfterTwo, 4 * 1024);
#endif

    press(kExit);
    EXPECT_EQ(program.WaitForExit(30s), std::optional<int>(0));
}
