// The real program on a real X server, driven by clicks and window-close
// requests, and watched through screenshots and its exit code.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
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

// Where the layouts put the windows: the panel's frame and outer size, the
// drawing window's frame and its client size.
constexpr ScreenRect kPanelOuter{24, 43, 172, 144};
constexpr int kDrawingLeft = 220;
constexpr int kDrawingTop = 40;
constexpr int kDrawingClientWidth = 658;
constexpr int kDrawingClientHeight = 529;

// Waits until `holds` is true, up to `timeout`; says whether it became so.
template <typename Condition> bool WaitFor(Condition holds, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The panel's client area holds all its controls: the Exit button's right
// edge, the credit line's bottom.
constexpr int kPanelControlsWidth = 150;
constexpr int kPanelControlsHeight = 106;

// A manager's own frame figures that can't be taken at their word (the run
// that sets SHADED_LETTERING_UNTRUSTED_FRAME): the outer size they give
// says nothing; the panel must still hold its controls.
// Under a manager that frames windows but states no frame (weston's),
// what it draws round a window is not known; it is the same round both, so
// both clients stand off their layout positions by the same amount, a
// title bar lower.
bool FrameUnstated()
{
    return std::getenv("SHADED_LETTERING_UNSTATED_FRAME") != nullptr;
}

struct Offset {
    int left, top;
    bool operator==(const Offset&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Offset& offset)
{
    return out << "(" << offset.left << ", " << offset.top << ")";
}
// How far a window's client stands off the frame position its layout asks.
Offset ClientOffset(X11Session& x, unsigned long window, int layoutLeft, int layoutTop)
{
    const ScreenRect client = x.Geometry(window);
    return {client.left - layoutLeft, client.top - layoutTop};
}

bool PanelSizeAsLaidOut(X11Session& x, unsigned long panel)
{
    if (std::getenv("SHADED_LETTERING_UNTRUSTED_FRAME") || FrameUnstated()) {
        const ScreenRect client = x.Geometry(panel);
        return client.width >= kPanelControlsWidth && client.height >= kPanelControlsHeight;
    }
    const ScreenRect outer = x.OuterGeometry(panel);
    return outer.width == kPanelOuter.width && outer.height == kPanelOuter.height;
}

class ProgramWindows : public testing::Test {
protected:
    // The command that starts the program.
    virtual std::vector<std::string> Command() const { return {SHADED_LETTERING_PROGRAM}; }

    void SetUp() override
    {
        ASSERT_TRUE(x.Connected()) << "these tests need an X server (DISPLAY)";
        // The last test's program may still have windows on the way out.
        ASSERT_TRUE(x.WaitUntilGone(kDrawingTitle, 10s) && x.WaitUntilGone(kPanelTitle, 10s));
        program.emplace(Command());
        const auto found = x.WaitForWindow(kDrawingTitle, 15s);
        ASSERT_TRUE(found) << "the drawing window did not appear";
        drawing = *found;
        const auto panelFound = x.WaitForWindow(kPanelTitle, 15s);
        ASSERT_TRUE(panelFound) << "the control panel did not appear";
        panel = *panelFound;
        // A window manager frames the windows a moment after they appear,
        // and the program then puts them where the layouts say; on a busy
        // machine that moment can be long. A tiling manager puts them in
        // its tiles instead: until it has, the panel stands where the
        // program put it, under the drawing window's tile, and a click
        // there goes to the drawing window.
        const auto end = std::chrono::steady_clock::now() + 30s;
        const bool tiling = std::getenv("SHADED_LETTERING_TILING") != nullptr;
        while (!(tiling ? Tiled() : InPlace()) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(20ms);
        // A person clicks what the screen shows. A compositing manager shows
        // a window a moment after mapping it, and mutter 48 drops clicks
        // that come before. The pointer, where the last test clicked, would
        // be on the composed screen but not in the window.
        x.ParkPointer();
        while (DifferingPixels(x.GrabScreen(panel), x.Grab(panel)) != 0
            && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(20ms);
        // The tests judge what they need themselves; a wait that ran out is
        // only told, so that a slow start can be told from a stuck one.
        if (std::chrono::steady_clock::now() >= end)
            ReportUnsettledStart();
    }

    void ReportUnsettledStart()
    {
        const ScreenRect panelOuter = x.OuterGeometry(panel);
        const ScreenRect outer = x.OuterGeometry(drawing);
        const ScreenRect client = x.Geometry(drawing);
        std::printf(
            "the start did not settle in 30 s: in place %d, tiled %d, panel at %d,%d (%d x %d), drawing "
            "window at %d,%d, its client %d x %d, panel pixels the screen shows otherwise %d\n",
            int(InPlace()), int(Tiled()), panelOuter.left, panelOuter.top, panelOuter.width,
            panelOuter.height, outer.left, outer.top, client.width, client.height,
            DifferingPixels(x.GrabScreen(panel), x.Grab(panel)));
    }

    // Both windows in tiles of their own: apart, and each taller than the
    // drawing window's client as laid out (a tiling manager gives each a
    // whole column of the screen). Before the panel has its tile, the two
    // overlap, or stand apart where the program put them, both shorter.
    bool Tiled()
    {
        const ScreenRect a = x.Geometry(drawing);
        const ScreenRect b = x.Geometry(panel);
        const bool apart = a.left + a.width <= b.left || b.left + b.width <= a.left
            || a.top + a.height <= b.top || b.top + b.height <= a.top;
        return apart && a.height > kDrawingClientHeight && b.height > kDrawingClientHeight;
    }

    bool InPlace()
    {
        const ScreenRect outer = x.OuterGeometry(drawing);
        const ScreenRect client = x.Geometry(drawing);
        const ScreenRect panelOuter = x.OuterGeometry(panel);
        const bool placed = FrameUnstated()
            ? ClientOffset(x, panel, kPanelOuter.left, kPanelOuter.top).top > 0
                && ClientOffset(x, panel, kPanelOuter.left, kPanelOuter.top)
                    == ClientOffset(x, drawing, kDrawingLeft, kDrawingTop)
            : panelOuter.left == kPanelOuter.left && panelOuter.top == kPanelOuter.top
                && outer.left == kDrawingLeft && outer.top == kDrawingTop;
        // Before a manager has framed a window, its client alone can stand
        // where the frame belongs.
        const bool framed = !std::getenv("SHADED_LETTERING_EXPECT_FRAMES")
            || (x.Frame(panel).top > 0 && x.Frame(drawing).top > 0);
        return placed && framed && PanelSizeAsLaidOut(x, panel) && client.width == kDrawingClientWidth
            && client.height == kDrawingClientHeight;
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

public:
    // Waits until the drawing window shows `expected`; returns the pixels
    // that still differ when the time is up.
    int WaitForPicture(const ScreenPixels& expected, std::chrono::milliseconds timeout)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        int differing = 0;
        do {
            differing = DifferingPixels(x.GrabScreen(drawing), expected);
            if (differing == 0)
                return 0;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < end);
        // Keep what the screen showed, to be looked at.
        if (const char* screen = std::getenv("SHADED_LETTERING_SCREEN"))
            std::filesystem::copy_file(screen, std::string(screen) + "-at-failure.xwd",
                std::filesystem::copy_options::overwrite_existing);
        return differing;
    }

protected:
    X11Session x;
    std::optional<ChildProcess> program;
    unsigned long drawing = 0;
    unsigned long panel = 0;
};

} // namespace

// Positions are of the outer frame, as a window manager draws it; without
// one, the frame is the client area.
void ExpectInPlaceWithAWhitePicture(
    ProgramWindows& test, X11Session& x, unsigned long panel, unsigned long drawing)
{
    if (std::getenv("SHADED_LETTERING_EXPECT_FRAMES")) {
        EXPECT_GT(x.Frame(panel).top, 0) << "no window manager framed the control panel";
        EXPECT_GT(x.Frame(drawing).top, 0) << "no window manager framed the drawing window";
    }
    if (FrameUnstated()) {
        const Offset panelOffset = ClientOffset(x, panel, kPanelOuter.left, kPanelOuter.top);
        EXPECT_GT(panelOffset.top, 0) << "no window manager framed the control panel";
        EXPECT_EQ(ClientOffset(x, drawing, kDrawingLeft, kDrawingTop), panelOffset)
            << "the drawing window's frame is not where its layout puts it";
    } else {
        const ScreenRect panelOuter = x.OuterGeometry(panel);
        EXPECT_EQ(panelOuter.left, kPanelOuter.left);
        EXPECT_EQ(panelOuter.top, kPanelOuter.top);
        const ScreenRect drawingOuter = x.OuterGeometry(drawing);
        EXPECT_EQ(drawingOuter.left, kDrawingLeft);
        EXPECT_EQ(drawingOuter.top, kDrawingTop);
    }
    EXPECT_TRUE(PanelSizeAsLaidOut(x, panel))
        << "the panel's client area is " << x.Geometry(panel).width << " x " << x.Geometry(panel).height;
    const ScreenRect drawingClient = x.Geometry(drawing);
    EXPECT_EQ(drawingClient.width, kDrawingClientWidth);
    EXPECT_EQ(drawingClient.height, kDrawingClientHeight);

    const ScreenPixels white{658, 529, std::vector<unsigned char>(658 * 529 * 3, 255)};
    EXPECT_EQ(test.WaitForPicture(white, 10s), 0);
}

TEST_F(ProgramWindows, StartWithBothWindowsInPlaceAndAWhitePicture)
{
    ExpectInPlaceWithAWhitePicture(*this, x, panel, drawing);
}

// Desktops set these for dense screens; the layouts are in device pixels
// and stay so.
class ScaledEnvironment : public ProgramWindows {
protected:
    std::vector<std::string> Command() const override
    {
        return {"/usr/bin/env", "QT_SCALE_FACTOR=2", "QT_SCREEN_SCALE_FACTORS=2",
            "QT_AUTO_SCREEN_SCALE_FACTOR=1", "QT_ENABLE_HIGHDPI_SCALING=1", SHADED_LETTERING_PROGRAM};
    }
};

TEST_F(ScaledEnvironment, WindowsAndPictureAreNotScaled)
{
    ExpectInPlaceWithAWhitePicture(*this, x, panel, drawing);
}

// Started with standard output and error closed, where something prints
// (here Qt's logging, all of it): what it prints goes nowhere, never into
// a connection opened later on their numbers, and the program works.
class ClosedStandardStreams : public ProgramWindows {
protected:
    std::vector<std::string> Command() const override
    {
        return {"/bin/sh", "-c",
            std::string("exec env QT_LOGGING_RULES='qt.*=true' '") + SHADED_LETTERING_PROGRAM + "' >&- 2>&-"};
    }
};

TEST_F(ClosedStandardStreams, StartWithThemClosedAndExit)
{
    Press(kExit);
    EXPECT_EQ(program->WaitForExit(10s), std::optional<int>(0));
}

// Under a tiling window manager (the runs that set SHADED_LETTERING_TILING)
// the drawing window takes its tile's size, and a Draw computes its ramp
// over that client area: the window shows what the renderer draws for a
// client of the tile's size, as far as the tile reaches, and beyond the
// picture the form's own colour, white.
TEST_F(ProgramWindows, TiledWindowDrawsForItsTileAndShowsTheFormColourBeyond)
{
    if (!std::getenv("SHADED_LETTERING_TILING"))
        GTEST_SKIP() << "only under a tiling window manager";
    ASSERT_TRUE(Tiled()) << "the windows were not tiled apart, each taller than the picture: drawing "
                         << x.Geometry(drawing).left << "," << x.Geometry(drawing).top << " "
                         << x.Geometry(drawing).width << " x " << x.Geometry(drawing).height << ", panel "
                         << x.Geometry(panel).left << "," << x.Geometry(panel).top << " "
                         << x.Geometry(panel).width << " x " << x.Geometry(panel).height;
    const ScreenRect tile = x.Geometry(drawing);
    const ScreenPixels picture
        = RendererPicture({"--client", std::to_string(tile.width) + "x" + std::to_string(tile.height)});
    // What the window should show: the picture where the tile holds it,
    // white beyond.
    ScreenPixels expected{
        tile.width, tile.height, std::vector<unsigned char>(std::size_t(tile.width) * tile.height * 3, 255)};
    for (int y = 0; y < std::min(tile.height, kDrawingClientHeight); ++y)
        for (int column = 0; column < std::min(tile.width, kDrawingClientWidth); ++column)
            for (int channel = 0; channel < 3; ++channel)
                expected.rgb[(std::size_t(y) * tile.width + column) * 3 + channel]
                    = picture.rgb[(std::size_t(y) * kDrawingClientWidth + column) * 3 + channel];
    Press(kDraw);
    EXPECT_EQ(WaitForPicture(expected, 30s), 0) << "tiled " << tile.width << " x " << tile.height;
}

TEST_F(ProgramWindows, MovesAfterStartUpAreTheUsers)
{
    x.Move(drawing, 300, 120);
    EXPECT_TRUE(WaitFor([this] { return x.OuterGeometry(drawing).left > kDrawingLeft; }, 5s))
        << "the window did not move";
    EXPECT_EQ(x.Geometry(drawing).width, kDrawingClientWidth);
}

TEST_F(ProgramWindows, ExitEndsTheProgramWithCodeZero)
{
    Press(kExit);
    EXPECT_EQ(program->WaitForExit(10s), std::optional<int>(0));
    EXPECT_TRUE(x.WaitUntilGone(kDrawingTitle, 5s));
}

// A count the stand-in manager keeps on the root window, 0 before any.
long StandInCount(X11Session& x, const char* property, std::size_t index)
{
    const std::vector<long> numbers = x.RootNumbers(property);
    return numbers.size() > index ? numbers[index] : 0L;
}

// After a Draw under a compositor the program asks the window manager a
// question (the resend after a Draw). mutter ends, and the session with
// it, when its answer is sent to a window that is gone; so the question is
// asked from the root window, and a program ended right after a Draw (by
// Exit, by closing its drawing window or by SIGTERM) ends at once, under
// every manager, whether or not it answers (xfwm4's compositor never does),
// saying how long it took. Under the stand-in manager that answers only
// when told (the run that sets SHADED_LETTERING_ANSWERS_WHEN_TOLD) the
// question is still out as it ends, and its answer then reaches a window
// that exists.
void ExpectDrawThenEndingEndsAtOnce(X11Session& x, ChildProcess& program, unsigned long panel,
    const std::function<void()>& draw, const std::function<void()>& end, int status)
{
    const bool standIn = std::getenv("SHADED_LETTERING_ANSWERS_WHEN_TOLD") != nullptr;
    // The stand-in counts over the whole run.
    const auto number
        = [&x](const char* property, std::size_t index) { return StandInCount(x, property, index); };
    const long questions = number("SHADED_LETTERING_QUESTIONS", 0);
    const std::vector<long> answered{
        number("SHADED_LETTERING_ANSWERS", 0) + 1, number("SHADED_LETTERING_ANSWERS", 1)};
    draw();
    if (standIn) {
        ASSERT_TRUE(WaitFor([&] { return number("SHADED_LETTERING_QUESTIONS", 0) > questions; }, 10s))
            << "the Draw asked the manager nothing";
    } else {
        ASSERT_TRUE(x.WaitUntilServed(panel, 10s)) << "the Draw did not end";
    }
    end();
    ASSERT_TRUE(x.WaitUntilGone(kDrawingTitle, 10s)) << "the drawing window stayed as the program ended";
    // An ending that waited for the answer would wait its whole deadline
    // here: the stand-in answers only once the program has ended.
    const auto gone = std::chrono::steady_clock::now();
    EXPECT_EQ(program.WaitForExit(3s), std::optional<int>(status)) << "it waited for the manager's answer";
    std::printf("ended %lld ms after its drawing window\n",
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - gone)
                .count()));
    if (!standIn)
        return;
    x.SetRootNumber("SHADED_LETTERING_ANSWER_NOW", 1);
    EXPECT_TRUE(WaitFor([&] { return x.RootNumbers("SHADED_LETTERING_ANSWERS") == answered; }, 10s))
        << "the answer went to a window that was gone";
}

TEST_F(ProgramWindows, ExitRightAfterADrawEndsAtOnce)
{
    ExpectDrawThenEndingEndsAtOnce(
        x, *program, panel, [this] { Press(kDraw); }, [this] { Press(kExit); }, 0);
}

TEST_F(ProgramWindows, ClosingTheDrawingWindowRightAfterADrawEndsAtOnce)
{
    ExpectDrawThenEndingEndsAtOnce(
        x, *program, panel, [this] { Press(kDraw); }, [this] { x.Close(drawing); }, 0);
}

TEST_F(ProgramWindows, SigtermRightAfterADrawEndsAtOnce)
{
    ExpectDrawThenEndingEndsAtOnce(
        x, *program, panel, [this] { Press(kDraw); }, [this] { kill(program->Pid(), SIGTERM); }, -SIGTERM);
}

// An ending signal goes before the input queued behind it: with 200 Draws
// clicked for at once, SIGTERM ends the program within 100 ms of its
// arrival, not after the Draws queued.
TEST_F(ProgramWindows, SigtermBehindTwoHundredQueuedDrawsEndsAtOnce)
{
    // Each click 30 pixels from the last, so that none is taken for the
    // second of a double click.
    const ScreenRect rect = x.Geometry(panel);
    for (int click = 0; click < 200; ++click)
        x.Click(rect.left + kDraw.left + kDraw.width / 2 + (click % 2 ? 15 : -15),
            rect.top + kDraw.top + kDraw.height / 2);
    const auto sent = std::chrono::steady_clock::now();
    kill(program->Pid(), SIGTERM);
    EXPECT_EQ(program->WaitForExit(30s), std::optional<int>(-SIGTERM));
    const auto took
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
    std::printf("ended %lld ms after SIGTERM\n", static_cast<long long>(took.count()));
    EXPECT_LE(took, 100ms) << "the signal waited behind the queued Draws";
}

// The renderer's --show asks the same question after its Draw, and ends as
// soon as it has written the picture; the answer, still to come then,
// reaches a window that exists.
TEST(RendererShow, EndsWithItsQuestionOutAndTheAnswerReachesAWindow)
{
    if (!std::getenv("SHADED_LETTERING_ANSWERS_WHEN_TOLD"))
        GTEST_SKIP() << "only under the stand-in manager that answers when told";
    X11Session x;
    const auto number
        = [&x](const char* property, std::size_t index) { return StandInCount(x, property, index); };
    const long questions = number("SHADED_LETTERING_QUESTIONS", 0);
    const std::vector<long> answered{
        number("SHADED_LETTERING_ANSWERS", 0) + 1, number("SHADED_LETTERING_ANSWERS", 1)};
    const std::string path = (std::filesystem::temp_directory_path()
        / ("shaded-lettering-show-" + std::to_string(getpid()) + ".png"))
                                 .string();
    ChildProcess renderer({SHADED_LETTERING_RENDERER, "--quiet", "--show", path});
    EXPECT_EQ(renderer.WaitForExit(60s), std::optional<int>(0));
    std::filesystem::remove(path);
    EXPECT_EQ(number("SHADED_LETTERING_QUESTIONS", 0), questions + 1) << "the Draw asked the manager nothing";
    x.SetRootNumber("SHADED_LETTERING_ANSWER_NOW", 1);
    EXPECT_TRUE(WaitFor([&] { return x.RootNumbers("SHADED_LETTERING_ANSWERS") == answered; }, 10s))
        << "the answer went to a window that was gone";
}

TEST_F(ProgramWindows, ClosingTheDrawingWindowEndsTheProgram)
{
    x.Close(drawing);
    EXPECT_EQ(program->WaitForExit(10s), std::optional<int>(0));
}

// The font chooser blocks the other windows while it is open, but not
// the ending: closing the drawing window then ends the program too.
TEST_F(ProgramWindows, ClosingTheDrawingWindowWithTheFontChooserOpenEndsTheProgram)
{
    Press(kFont);
    ASSERT_TRUE(x.WaitForWindow(kChooserTitle, 10s)) << "the font chooser did not appear";
    x.Close(drawing);
    EXPECT_EQ(program->WaitForExit(10s), std::optional<int>(0));
}

TEST_F(ProgramWindows, ClosingTheControlPanelOnlyHidesIt)
{
    x.Close(panel);
    EXPECT_TRUE(x.WaitUntilGone(kPanelTitle, 5s));
    EXPECT_TRUE(program->Running());
    EXPECT_TRUE(x.HasWindow(kDrawingTitle));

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

// A click on the picture after a Draw opens the pixel's story in a window
// titled after the pixel, clear of the two windows' places, and leaves
// the picture on the screen as it was.
TEST_F(ProgramWindows, AClickOnThePictureTellsThePixelsStory)
{
    const ScreenPixels drawn = RendererPicture({});
    Press(kDraw);
    ASSERT_EQ(WaitForPicture(drawn, 30s), 0) << "the Draw did not show";
    const ScreenRect picture = x.Geometry(drawing);
    x.Click(picture.left + 496, picture.top + 221);
    const auto story = x.WaitForWindow("Pixel (496, 221)", 10s);
    ASSERT_TRUE(story) << "no story window came up";
    // The window's own pixels: on a composed screen the story window's
    // shadow may fall on the picture.
    EXPECT_EQ(DifferingPixels(x.Grab(drawing), drawn), 0) << "the click changed the picture";
    if (!std::getenv("SHADED_LETTERING_TILING")) {
        // A manager's frame figures that cannot be trusted say nothing of
        // where the frames are: there the client areas are compared.
        const bool untrusted = std::getenv("SHADED_LETTERING_UNTRUSTED_FRAME") != nullptr;
        const auto place
            = [&](unsigned long window) { return untrusted ? x.Geometry(window) : x.OuterGeometry(window); };
        // A manager places a new window a moment after it appears.
        const auto apart = [&] {
            const ScreenRect outer = place(*story);
            for (const ScreenRect& other : {place(panel), place(drawing)})
                if (!(outer.left >= other.left + other.width || other.left >= outer.left + outer.width
                        || outer.top >= other.top + other.height || other.top >= outer.top + outer.height))
                    return false;
            return true;
        };
        EXPECT_TRUE(WaitFor(apart, 10s)) << "the story window lies over a window's place, at "
                                         << place(*story).left << ", " << place(*story).top;
    }
}

// From the keyboard alone: with the drawing window given the keyboard,
// Enter on the picture opens the story of its centre.
TEST_F(ProgramWindows, EnterOnThePictureTellsTheStoryOfItsCentre)
{
    Press(kDraw);
    ASSERT_EQ(WaitForPicture(RendererPicture({}), 30s), 0) << "the Draw did not show";
    x.Focus(drawing);
    ASSERT_TRUE(x.WaitForFocus(drawing, 10s)) << "the drawing window did not get the keyboard";
    x.Key("Return");
    EXPECT_TRUE(x.WaitForWindow("Pixel (329, 264)", 10s)) << "Enter opened no story window";
}

// On a desktop that asks for text twice as large (Xft.dpi 192), the story
// window follows it, and still fits the screen; the two windows of the
// layouts keep their pixels.
TEST_F(ProgramWindows, TheStoryFollowsTheDesktopsTextScale)
{
    struct Resources {
        X11Session& x;
        ~Resources() { x.SetResources(""); }
    } resources{x};
    x.SetResources("Xft.dpi:\t192\n");
    Press(kDraw);
    ASSERT_EQ(WaitForPicture(RendererPicture({}), 30s), 0) << "the Draw did not show";
    const ScreenRect picture = x.Geometry(drawing);
    x.Click(picture.left + 300, picture.top + 200);
    const auto story = x.WaitForWindow("Pixel (300, 200)", 10s);
    ASSERT_TRUE(story) << "no story window came up";
    // The test's screen is 1280 x 1024. At the usual scale it is 360 high below the two windows here.
    EXPECT_TRUE(WaitFor([&] { return x.Geometry(*story).height > 600; }, 10s))
        << "the story window is " << x.Geometry(*story).height << " high";
    const ScreenRect shown = x.Geometry(*story);
    EXPECT_LE(shown.left + shown.width, 1280);
    EXPECT_LE(shown.top + shown.height, 1024);
    EXPECT_EQ(x.Geometry(drawing).width, kDrawingClientWidth);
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
