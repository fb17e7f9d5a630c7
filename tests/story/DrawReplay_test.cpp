// The replay of the last Draw shows at each moment what the renderer's
// --stop-after gives for the same Draws, after one Draw and after two;
// it changes nothing the program keeps, so the next Draw is the renderer's
// too; its player stops between the passes and at the end; and the story
// and the replay follow each new Draw.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ControlPanel.h"
#include "Graph2d_2005.h"
#include "story/DrawReplay.h"
#include "story/LastDraw.h"
#include "story/PixelStory.h"
#include "support/ProgramFixture.h"

namespace fs = std::filesystem;

namespace {

class Replay : public ProgramFixture {
protected:
    void SetUp() override
    {
        LastDraw = TLastDraw{};
        ProgramFixture::SetUp();
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        ProgramFixture::TearDown();
        fs::remove_all(folder);
    }

    static void Draw() { Control_Panel->Button1.Click(); }

    // What the renderer writes for these arguments: the PPM's pixels, as
    // red, green, blue rows; or its standard output.
    std::string Render(const std::string& arguments, bool picture = true)
    {
        const std::string file = (folder / "picture.ppm").string();
        const std::string out = (folder / "out.txt").string();
        const std::string command = std::string(SHADED_LETTERING_EMULATOR) + " '" + SHADED_LETTERING_RENDERER
            + "' --quiet --format ppm " + arguments + " '" + file + "' >'" + out + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream read(picture ? file : out, std::ios::binary);
        std::string data{std::istreambuf_iterator<char>(read), {}};
        const std::string header = "P6\n658 529\n255\n";
        return picture ? data.substr(std::min(data.size(), header.size())) : data;
    }

    // Memory of the drawing window's layout (blue, green, red, rows a
    // stride apart) as red, green, blue rows.
    static std::string AsRgb(const std::vector<std::uint8_t>& memory)
    {
        std::string rgb;
        for (int y = 0; y < LastDraw.Height(); ++y)
            for (int x = 0; x < LastDraw.Width(); ++x) {
                const std::uint8_t* at
                    = memory.data() + std::size_t(y) * LastDraw.Stride() + 3 * std::size_t(x);
                rgb += {char(at[2]), char(at[1]), char(at[0])};
            }
        return rgb;
    }

    static std::string Shown()
    {
        std::string rgb;
        TBitmap& shown = DrawReplay->Picture.Bitmap();
        for (int y = 0; y < shown.Height(); ++y) {
            const std::uint8_t* row = std::as_const(shown).ScanLine(y);
            for (int x = 0; x < shown.Width(); ++x)
                rgb += {char(row[3 * x + 2]), char(row[3 * x + 1]), char(row[3 * x])};
        }
        return rgb;
    }

    fs::path folder = fs::temp_directory_path() / ("replay-test-" + std::to_string(getpid()));
};

TEST_F(Replay, EveryMomentIsTheRenderersPictureStoppedThere)
{
    for (const int draws : {1, 2}) {
        Draw();
        ShowDrawReplay();
        ASSERT_NE(DrawReplay, nullptr);
        const int height = LastDraw.Height();
        ASSERT_EQ(LastDraw.Moments(), 1 + 2 * height);
        const struct {
            int moment;
            std::string stop;
        } moments[] = {
            {0, "lettering"},
            {1, "composition:0"},
            {11, "composition:10"},
            {height, std::string("composition:") + std::to_string(height - 1)},
            {height + 1, "shadow:0"},
            {height + 495, "shadow:494"},
            {2 * height, std::string("shadow:") + std::to_string(height - 1)},
        };
        for (const auto& m : moments) {
            SCOPED_TRACE(std::string("after ") + std::to_string(draws) + " Draws, --stop-after " + m.stop);
            const std::string expected
                = Render(std::string("--draws ") + std::to_string(draws) + " --stop-after " + m.stop);
            EXPECT_TRUE(AsRgb(LastDraw.Picture(m.moment)) == expected);
            DrawReplay->ShowMoment(m.moment);
            EXPECT_EQ(DrawReplay->Moment(), m.moment);
            EXPECT_TRUE(Shown() == expected) << "the window shows another picture";
        }
    }
}

TEST_F(Replay, LeavesThePictureTheGeneratorAndTheNextDrawAsTheyWere)
{
    Draw();
    const std::vector<std::uint8_t> picture = Draw2D->Image1.Bitmap().Memory();
    const std::uint32_t state = RandomGenerator.State;
    ShowDrawReplay();
    for (const int moment : {0, 7, 529, 600, 1058, 3})
        DrawReplay->ShowMoment(moment);
    DrawReplay->StepForward.Click();
    DrawReplay->StepBack.Click();
    DrawReplay->Play();
    DrawReplay->Player.OnTimer(&DrawReplay->Player);
    DrawReplay->Pause();
    EXPECT_TRUE(Draw2D->Image1.Bitmap().Memory() == picture);
    EXPECT_EQ(RandomGenerator.State, state);
    Draw();
    std::string drawn;
    for (int y = 0; y < 529; ++y)
        for (int x = 0; x < 658; ++x) {
            const Rgb at = PixelAt(x, y);
            drawn += {char(at.R), char(at.G), char(at.B)};
        }
    EXPECT_TRUE(drawn == Render("--draws 2")) << "the next Draw is not what it would have been";
}

// Played, it stops between the passes, then at the end; played from the
// end it starts over.
TEST_F(Replay, PlayStopsAtThePassBoundaryAndAtTheEnd)
{
    Draw();
    ShowDrawReplay();
    const int height = LastDraw.Height();
    DrawReplay->Seconds.SetValue(5);
    for (const int stop : {height, 2 * height}) {
        DrawReplay->Play();
        int ticks = 0;
        while (DrawReplay->Playing() && ++ticks < 2000)
            DrawReplay->Player.OnTimer(&DrawReplay->Player);
        EXPECT_FALSE(DrawReplay->Playing());
        EXPECT_EQ(DrawReplay->Moment(), stop);
        // A whole Draw in 5 s, at most a tick a 60 Hz frame: 300 ticks.
        EXPECT_LE(ticks, 300);
    }
    DrawReplay->Play();
    EXPECT_LT(DrawReplay->Moment(), 5) << "played from the end, it did not start over";
}

// After each Draw the open story tells the same pixel's way through the
// new Draw, and the replay shows the new Draw.
TEST_F(Replay, TheStoryAndTheReplayFollowEachDraw)
{
    Draw();
    Draw2D->Image1.MouseDown(TMouseButton::mbLeft, 147, 200);
    ASSERT_NE(PixelStory, nullptr);
    ShowDrawReplay();
    DrawReplay->ShowMoment(700);
    Draw();
    EXPECT_EQ(PixelStory->Caption(), "Pixel (147, 200)");
    PixelStory->ShowExactValues(true);
    EXPECT_EQ(PixelStory->Story.Text(), Render("--draws 2 --explain 147,200", false));
    EXPECT_EQ(DrawReplay->Moment(), 0);
    DrawReplay->ShowMoment(2 * LastDraw.Height());
    EXPECT_TRUE(Shown() == Render("--draws 2"));
}

} // namespace
