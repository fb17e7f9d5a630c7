// The real program on a real X server, driven by clicks and window-close
// requests, and watched through screenshots and its exit code.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "ProgramLayout.h"
#include "X11Session.h"

using namespace std::chrono_literals;

namespace {

ScreenPixels ReadPpm(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    file >> magic >> width >> height >> maximum;
    file.get();
    ScreenPixels pixels{width, height, {}};
    pixels.rgb.assign(std::istreambuf_iterator<char>(file), {});
    return pixels;
}

int DifferingPixels(const ScreenPixels& a, const ScreenPixels& b)
{
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size())
        return -1;
    int differing = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3)
        differing += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    return differing;
}

class ProgramWindows : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.Connected()) << "these tests need an X server (DISPLAY)";
        program.emplace(std::vector<std::string>{SHADED_LETTERING_PROGRAM});
        const auto found = x.WaitForWindow(kDrawingTitle, 15s);
        ASSERT_TRUE(found) << "the drawing window did not appear";
        drawing = *found;
        const auto panelFound = x.WaitForWindow(kPanelTitle, 15s);
        ASSERT_TRUE(panelFound) << "the control panel did not appear";
        panel = *panelFound;
    }

    void Press(ButtonPlace button)
    {
        const ScreenRect rect = x.Geometry(panel);
        x.Click(rect.left + button.left + button.width / 2, rect.top + button.top + button.height / 2);
    }

    // The picture the renderer writes for one Draw with these options.
    static ScreenPixels RendererPicture(const std::vector<std::string>& options)
    {
        const std::string path = (std::filesystem::temp_directory_path()
            / ("shaded-lettering-" + std::to_string(getpid()) + ".ppm"))
                                     .string();
        std::vector<std::string> command{SHADED_LETTERING_RENDERER};
        command.insert(command.end(), options.begin(), options.end());
        command.push_back(path);
        ChildProcess renderer(command);
        EXPECT_EQ(renderer.WaitForExit(60s), std::optional<int>(0));
        ScreenPixels pixels = ReadPpm(path);
        std::filesystem::remove(path);
        EXPECT_EQ(pixels.rgb.size(), 658u * 529u * 3u);
        return pixels;
    }

    // Presses Font, waits for the chooser, presses a key in it and waits
    // until it has gone.
    void ChooseFontWithKey(const char* key)
    {
        Press(kFont);
        const auto chooser = x.WaitForWindow(kChooserTitle, 10s);
        ASSERT_TRUE(chooser) << "the font chooser did not appear";
        ASSERT_TRUE(x.WaitForFocus(*chooser, 10s)) << "the font chooser did not get the keyboard";
        x.Key(key);
        ASSERT_TRUE(x.WaitUntilGone(kChooserTitle, 10s)) << key << " did not close the font chooser";
    }

    // Waits until the drawing window shows `expected`; returns the pixels
    // that still differ when the time is up.
    int WaitForPicture(const ScreenPixels& expected, std::chrono::milliseconds timeout)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        int differing = 0;
        do {
            differing = DifferingPixels(x.Grab(drawing), expected);
            if (differing == 0)
                return 0;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < end);
        return differing;
    }

    X11Session x;
    std::optional<ChildProcess> program;
    unsigned long drawing = 0;
    unsigned long panel = 0;
};

} // namespace

TEST_F(ProgramWindows, StartWithBothWindowsInPlaceAndAWhitePicture)
{
    const ScreenRect panelRect = x.Geometry(panel);
    EXPECT_EQ(panelRect.left, 24);
    EXPECT_EQ(panelRect.top, 43);
    EXPECT_EQ(panelRect.width, 172);
    EXPECT_EQ(panelRect.height, 144);

    const ScreenRect drawingRect = x.Geometry(drawing);
    EXPECT_EQ(drawingRect.left, 220);
    EXPECT_EQ(drawingRect.top, 40);
    EXPECT_EQ(drawingRect.width, 658);
    EXPECT_EQ(drawingRect.height, 529);

    const ScreenPixels white{658, 529, std::vector<unsigned char>(658 * 529 * 3, 255)};
    EXPECT_EQ(WaitForPicture(white, 10s), 0);
}

TEST_F(ProgramWindows, ExitEndsTheProgramWithCodeZero)
{
    Press(kExit);
    EXPECT_EQ(program->WaitForExit(10s), std::optional<int>(0));
    EXPECT_TRUE(x.WaitUntilGone(kDrawingTitle, 5s));
}

TEST_F(ProgramWindows, ClosingTheDrawingWindowEndsTheProgram)
{
    x.Close(drawing);
    EXPECT_EQ(program->WaitForExit(10s), std::optional<int>(0));
}

TEST_F(ProgramWindows, ClosingTheControlPanelOnlyHidesIt)
{
    x.Close(panel);
    EXPECT_TRUE(x.WaitUntilGone(kPanelTitle, 5s));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(program->Running());
    EXPECT_TRUE(x.WaitForWindow(kDrawingTitle, 1s));

    x.Close(drawing);
    EXPECT_EQ(program->WaitForExit(10s), std::optional<int>(0));
}

TEST_F(ProgramWindows, DrawShowsExactlyWhatTheRendererWrites)
{
    const std::string path
        = (std::filesystem::temp_directory_path() / ("shaded-lettering-" + std::to_string(getpid()) + ".ppm"))
              .string();
    {
        ChildProcess renderer({SHADED_LETTERING_RENDERER, path});
        ASSERT_EQ(renderer.WaitForExit(60s), std::optional<int>(0));
    }
    const ScreenPixels expected = ReadPpm(path);
    std::filesystem::remove(path);
    ASSERT_EQ(expected.width, 658);
    ASSERT_EQ(expected.rgb.size(), 658u * 529u * 3u);

    Press(kDraw);
    EXPECT_EQ(WaitForPicture(expected, 30s), 0);

    Press(kExit);
    EXPECT_EQ(program->WaitForExit(10s), std::optional<int>(0));
}

TEST_F(ProgramWindows, FontCancelledWithEscapeChangesNothing)
{
    ChooseFontWithKey("Escape");
    Press(kDraw);
    EXPECT_EQ(WaitForPicture(RendererPicture({}), 30s), 0);
}

TEST_F(ProgramWindows, FontConfirmedWithEnterSetsTheChoosersOwnSmallFace)
{
    ChooseFontWithKey("Return");
    Press(kDraw);
    // The chooser opens on its own font, which a confirmation hands on
    // whole: the small face in the window-text colour.
    const ScreenPixels small = RendererPicture(
        {"--font-name", "MS Sans Serif", "--font-height", "-11", "--font-colour", "000000"});
    EXPECT_EQ(WaitForPicture(small, 30s), 0);
    EXPECT_GT(DifferingPixels(small, RendererPicture({})), 10000);
}
