#pragma once

// Drives a real X server as a user would: finds top-level windows by title,
// reads their place on the screen, grabs their pixels, clicks and closes
// them. Also starts and watches the program under test.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// What a window manager's frame adds on each side of a window, as it
// reports in _NET_FRAME_EXTENTS; all 0 without a manager.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// Pixels as red, green, blue bytes, rows top-down.
struct ScreenPixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

class X11Session {
public:
    X11Session();
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    bool Connected() const { return display_ != nullptr; }

    // A mapped top-level window with this title, waiting up to `timeout`.
    std::optional<unsigned long> WaitForWindow(const std::string& title, std::chrono::milliseconds timeout);
    // True once keyboard input goes to this top-level window.
    bool WaitForFocus(unsigned long window, std::chrono::milliseconds timeout);
    // Whether a mapped top-level window has this title now.
    bool HasWindow(const std::string& title) { return FindWindow(title).has_value(); }
    // True once the program that owns this top-level window has answered
    // two _NET_WM_PINGs, the second sent after the first was answered: it
    // has read every event sent to it before this call, and gone through
    // its event loop since. That is a state of the program, not of a
    // Draw's pixels: a test that needs the picture waits for the picture.
    bool WaitUntilServed(unsigned long window, std::chrono::milliseconds timeout);
    // True once no mapped top-level window has this title.
    bool WaitUntilGone(const std::string& title, std::chrono::milliseconds timeout);

    // The window's client area on the screen.
    ScreenRect Geometry(unsigned long window);
    // The window with its frame, if a window manager has framed it.
    ScreenRect OuterGeometry(unsigned long window);
    FrameExtents Frame(unsigned long window);
    ScreenPixels Grab(unsigned long window);

    // What the screen shows where a window's contents are: read from the
    // X server's framebuffer when SHADED_LETTERING_SCREEN names Xvfb's
    // framebuffer file (-fbdir), which under a compositing manager is what
    // the compositor drew, not what the window holds; otherwise Grab.
    ScreenPixels GrabScreen(unsigned long window);

    // A left click at a point of the screen.
    void Click(int x, int y);
    // Moves the pointer near the screen's bottom right corner, off the
    // windows the tests look at.
    void ParkPointer();
    // Presses and releases a key, named as X names its keysyms ("Escape").
    void Key(const char* keysym);
    // Gives the window the keyboard, as a click on its frame or Alt+Tab
    // would.
    void Focus(unsigned long window);
    // Asks the window to close, as its title-bar button would.
    void Close(unsigned long window);
    // Moves or resizes a window, as a window manager would for the user.
    void Move(unsigned long window, int left, int top);
    void Resize(unsigned long window, int width, int height);

    // A list of numbers on the root window (a CARDINAL property), and
    // setting one: how the tests and a stand-in manager talk.
    std::vector<long> RootNumbers(const char* property);
    void SetRootNumber(const char* property, long value);
    // The server's resources (as xrdb sets them), "" to remove them.
    void SetResources(const std::string& resources);

private:
    std::optional<unsigned long> FindWindow(const std::string& title);
    std::optional<unsigned long> FindWindowBelow(
        unsigned long parent, const std::string& title, int levels, bool viewable);

    _XDisplay* display_ = nullptr;
};

// A program started for a test; asked to end (SIGTERM) if it is still
// running at the end, and killed if it does not.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& command);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Running();
    pid_t Pid() const { return pid_; }
    // Resident memory in kB.
    long ResidentKb() const;
    // The exit code once it ends within `timeout`; nothing if it doesn't,
    // or if it was killed by a signal (-signal is returned then).
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};
