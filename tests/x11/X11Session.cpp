/*
 * Drives a real X server as a user would and runs the program under test. X11Session sends input
 * and requests over one connection and reads back windows, properties and pixels. Its input and
 * window requests end in XSync, so the server has handled them on return, but a window manager or
 * the program may react later. The waiting methods therefore look again and again until a deadline
 * passes. ChildProcess holds a spawned pid and its exit status; its waiting is built on Running,
 * which also collects the status when the child ends.
 */
#include "X11Session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <thread>

// Handed to posix_spawn so that the child inherits the test's environment, DISPLAY included.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

void Pause()
{
    // Keeps the polling loops from spinning. A timed wait can overrun its limit by about one pause
    // and one look.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

} // namespace

namespace {

// Windows come and go while the tests look at them (a dialog closing, say);
// a request about one that has gone is not an error of the program.
int IgnoreVanishedWindows(Display*, XErrorEvent*)
{
    // Returning is what matters: Xlib's default handler ends the process. The failed call still
    // reports through its own result, which the callers check where a window may have gone.
    return 0;
}

} // namespace

// A null name means the display in DISPLAY. If it cannot be opened, display_ stays null, and the
// other methods must not be called. The error handler belongs to the whole process, so it also
// covers the second connection in WaitUntilServed.
X11Session::X11Session()
    : display_(XOpenDisplay(nullptr))
{
    XSetErrorHandler(IgnoreVanishedWindows);
}

X11Session::~X11Session()
{
    if (display_)
        XCloseDisplay(display_);
}

std::optional<unsigned long> X11Session::FindWindow(const std::string& title)
{
    // Three levels reach the root's children, grandchildren and great-grandchildren, enough for a
    // client inside nested frames.
    XSync(display_, False);
    return FindWindowBelow(DefaultRootWindow(display_), title, 3, true);
}

// Under a window manager a program's window sits inside the manager's frame
// window, a level or two below the root. The frame may carry the client's
// title too (mutter 48 draws frames as windows of a helper program), and be
// on the screen while the client in it is not yet: a window that holds
// another of its title is a frame, never the answer. With `viewable`, only
// a window on the screen is.
std::optional<unsigned long> X11Session::FindWindowBelow(
    unsigned long parentWindow, const std::string& title, int levels, bool viewable)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (levels == 0 || !XQueryTree(display_, parentWindow, &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<unsigned long> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        // Skipping a window skips all below it too, which loses nothing: a window is viewable only
        // if its ancestors are mapped.
        if (!XGetWindowAttributes(display_, children[i], &attributes)
            || (viewable && attributes.map_state != IsViewable))
            continue;
        // Deeper windows are tried first, so a client is found before the frame around it.
        found = FindWindowBelow(children[i], title, levels - 1, viewable);
        char* name = nullptr;
        if (!found && XFetchName(display_, children[i], &name) && name) {
            // This second search ignores visibility. With a mapped frame "A" around a still
            // unmapped client "A", the search above finds nothing, this one finds the client, and
            // the frame is refused until a later poll.
            if (title == name && !FindWindowBelow(children[i], title, levels - 1, false))
                found = children[i];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

std::optional<unsigned long> X11Session::WaitForWindow(
    const std::string& title, std::chrono::milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    for (;;) {
        if (auto window = FindWindow(title))
            return window;
        // Checked after a look has failed, so even a zero timeout looks once.
        if (Clock::now() > end)
            return std::nullopt;
        Pause();
    }
}

// Gone means no longer viewable: a window that is unmapped but still exists counts as gone.
bool X11Session::WaitUntilGone(const std::string& title, std::chrono::milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    while (FindWindow(title)) {
        if (Clock::now() > end)
            return false;
        Pause();
    }
    return true;
}

bool X11Session::WaitForFocus(unsigned long window, std::chrono::milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    for (;;) {
        Window focus = 0;
        int revert = 0;
        // The answer can be None or PointerRoot instead of a window; neither can be climbed from,
        // so the loop below leaves them for the next poll.
        XGetInputFocus(display_, &focus, &revert);
        // Climb to the top-level window that holds the focused one.
        for (Window current = focus; current != 0 && current != PointerRoot;) {
            if (current == window)
                return true;
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display_, current, &root, &parent, &children, &count))
                break;
            if (children)
                XFree(children);
            // Stops below the root, which holds every window and would say nothing about the
            // focus.
            current = parent == root ? 0 : parent;
        }
        if (Clock::now() > end)
            return false;
        Pause();
    }
}

// The server keeps order within a connection, not between two. The XSync here puts earlier clicks
// and keys ahead of the pings, which travel on the listener.
bool X11Session::WaitUntilServed(unsigned long window, std::chrono::milliseconds timeout)
{
    // A connection of its own hears the answers, sent to the root window,
    // so that this one's queue keeps only what the other calls expect.
    XSync(display_, False);
    Display* listener = XOpenDisplay(DisplayString(display_));
    if (!listener)
        return false;
    const Window root = DefaultRootWindow(listener);
    // Qt answers to the root window for those that ask for its structure.
    XSelectInput(listener, root, StructureNotifyMask);
    const Atom protocols = XInternAtom(listener, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(listener, "_NET_WM_PING", False);
    const auto end = Clock::now() + timeout;
    // Qt answers a ping as it reads it, but hands the input events read
    // with it to the widgets after the rest of what it read: the answer to
    // a second ping, sent once the first is answered, comes after those.
    static long serial = 0;
    bool served = true;
    for (int round = 0; round < 2 && served; ++round) {
        // The counter outlives the call, so a late answer cannot pass for a new one: if the first
        // call used 1 and 2, the next sends 3 and 4 and ignores an answer stamped 2.
        const long stamp = ++serial;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(ping);
        event.xclient.data.l[1] = stamp;
        event.xclient.data.l[2] = long(window);
        XSendEvent(listener, window, False, NoEventMask, &event);
        XFlush(listener);
        served = false;
        while (!served) {
            // One deadline covers both rounds: of 60 s, a first answer after 50 s leaves 10 s for
            // the second.
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0)
                break;
            // XPending must come before poll: events Xlib has already read are no longer on the
            // socket, and poll would sleep despite them.
            if (!XPending(listener)) {
                pollfd ready{ConnectionNumber(listener), POLLIN, 0};
                poll(&ready, 1, int(left));
                continue;
            }
            XEvent answer;
            XNextEvent(listener, &answer);
            // Anything else heard on the root window, such as structure events, is dropped and the
            // wait goes on.
            served = answer.type == ClientMessage && answer.xclient.message_type == protocols
                && Atom(answer.xclient.data.l[0]) == ping && answer.xclient.data.l[1] == stamp;
        }
    }
    XCloseDisplay(listener);
    return served;
}

ScreenRect X11Session::Geometry(unsigned long window)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, often a frame. Translating the
    // window's own origin gives screen coordinates: a borderless client at (4, 24) in a frame at
    // (100, 50) is at (104, 74).
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

FrameExtents X11Session::Frame(unsigned long window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    FrameExtents frame;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_FRAME_EXTENTS", False), 0, 4, False,
            XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && format == 32 && count == 4) {
        // Xlib delivers format 32 values as an array of long, even where long has 64 bits. Their
        // order is left, right, top, bottom.
        const auto* values = reinterpret_cast<const long*>(data);
        frame = {int(values[0]), int(values[1]), int(values[2]), int(values[3])};
    }
    if (data)
        XFree(data);
    return frame;
}

// A client of 300 x 200 at (104, 74) with extents 4, 4, 24, 4 gives 308 x 228 at (100, 50). The
// result is only as true as the extents the manager states.
ScreenRect X11Session::OuterGeometry(unsigned long window)
{
    const ScreenRect client = Geometry(window);
    const FrameExtents frame = Frame(window);
    return {client.left - frame.left, client.top - frame.top, client.width + frame.left + frame.right,
        client.height + frame.top + frame.bottom};
}

ScreenPixels X11Session::Grab(unsigned long window)
{
    const ScreenRect rect = Geometry(window);
    ScreenPixels pixels{rect.width, rect.height, {}};
    // Fails for a window that is not viewable or lies partly off the screen; the caller then gets
    // an empty picture.
    XImage* image
        = XGetImage(display_, window, 0, 0, unsigned(rect.width), unsigned(rect.height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    pixels.rgb.reserve(std::size_t(rect.width) * rect.height * 3);
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // The shifts expect red, green and blue in the low three bytes, in that order:
            // 0x00FF8040 becomes 255, 128, 64.
            pixels.rgb.push_back((unsigned char)((pixel & image->red_mask) >> 16));
            pixels.rgb.push_back((unsigned char)((pixel & image->green_mask) >> 8));
            pixels.rgb.push_back((unsigned char)(pixel & image->blue_mask));
        }
    XDestroyImage(image);
    return pixels;
}

// Reads the window's rectangle out of a dump of the whole screen, so whatever covers the window is
// in the picture too. Without the variable it falls back to the window's own pixels.
ScreenPixels X11Session::GrabScreen(unsigned long window)
{
    const char* path = std::getenv("SHADED_LETTERING_SCREEN");
    if (!path)
        return Grab(window);
    XSync(display_, False);
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> data{std::istreambuf_iterator<char>(file), {}};
    // An XWD file: a header of big-endian 32-bit fields, the colour map,
    // then the pixels, 32 bits each in the server's byte order.
    const auto field = [&data](int index) {
        const unsigned char* p = data.data() + 4 * index;
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    };
    // The size test must come first: the fields read go up to 19, which ends at byte 80.
    if (data.size() < 100 || field(11) != 32)
        return {};
    // The colour map has 12 bytes an entry. With a 100-byte header and 256 entries the pixels
    // start at 3172; at 4096 bytes a row, pixel (10, 2) is at 3172 + 8192 + 40 = 11404.
    const std::size_t start = field(0) + 12 * std::size_t(field(19));
    const std::size_t stride = field(12);
    const bool bigEndian = field(7) != 0;
    const ScreenRect rect = Geometry(window);
    ScreenPixels pixels{rect.width, rect.height, {}};
    for (int y = rect.top; y < rect.top + rect.height; ++y)
        for (int x = rect.left; x < rect.left + rect.width; ++x) {
            const std::size_t at = start + std::size_t(y) * stride + 4 * std::size_t(x);
            // One pixel past the end of the data discards the whole picture, so a caller never
            // compares a partial one.
            if (at + 4 > data.size())
                return {};
            const unsigned char* p = data.data() + at;
            // In little-endian order the bytes 40 80 FF 00 give 0x00FF8040, stored as 255, 128,
            // 64.
            const std::uint32_t pixel = bigEndian
                ? (std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3])
                : (std::uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0]);
            pixels.rgb.push_back((unsigned char)(pixel >> 16));
            pixels.rgb.push_back((unsigned char)(pixel >> 8));
            pixels.rgb.push_back((unsigned char)pixel);
        }
    return pixels;
}

void X11Session::Click(int x, int y)
{
    // Coordinates are the screen's, and -1 means the screen the pointer is on. The motion goes
    // first because the press lands on whatever window is under the pointer.
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

void X11Session::ParkPointer()
{
    // Not on the screen's edge: there fvwm turns to the next page of its
    // desktop, and every window is off the screen.
    const Screen* screen = DefaultScreenOfDisplay(display_);
    // Multiplied before dividing, since 7 / 8 alone is 0 in integers: 1280 x 800 gives (1120,
    // 700).
    XTestFakeMotionEvent(
        display_, -1, WidthOfScreen(screen) * 7 / 8, HeightOfScreen(screen) * 7 / 8, CurrentTime);
    XSync(display_, False);
}

// Takes a keysym name such as "Escape" and presses its key without modifiers. The key goes to
// whichever window has the focus, so wait for that first.
void X11Session::Key(const char* keysym)
{
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysym));
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
}

void X11Session::Focus(unsigned long window)
{
    // The server refuses this for a window that is not viewable, and the error handler hides the
    // refusal; WaitForFocus tells whether it worked.
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
}

// Asks as a manager's close button does. The program decides what to do, so follow with
// WaitUntilGone to learn whether the window went.
void X11Session::Close(unsigned long window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

void X11Session::Move(unsigned long window, int left, int top)
{
    // A window manager may intercept this and act on it later, or differently; read Geometry for
    // the outcome. The same holds for Resize.
    XMoveWindow(display_, window, left, top);
    XSync(display_, False);
}

void X11Session::Resize(unsigned long window, int width, int height)
{
    XResizeWindow(display_, window, unsigned(width), unsigned(height));
    XSync(display_, False);
}

std::vector<long> X11Session::RootNumbers(const char* property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> numbers;
    // Reads at most 64 values. A property that is absent or of another type gives an empty list.
    if (XGetWindowProperty(display_, DefaultRootWindow(display_), XInternAtom(display_, property, False), 0,
            64, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && type == XA_CARDINAL && format == 32)
        numbers.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    if (data)
        XFree(data);
    return numbers;
}

void X11Session::SetRootNumber(const char* property, long value)
{
    // Format 32 data is passed as long, which is why the address of value fits; only its low 32
    // bits reach the server.
    XChangeProperty(display_, DefaultRootWindow(display_), XInternAtom(display_, property, False),
        XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
    XSync(display_, False);
}

// Replaces the whole resource string, or removes the property when given an empty one. Set it
// before starting a program that reads it only at startup.
void X11Session::SetResources(const std::string& resources)
{
    if (resources.empty())
        XDeleteProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER);
    else
        XChangeProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER, XA_STRING, 8,
            PropModeReplace, reinterpret_cast<const unsigned char*>(resources.data()), int(resources.size()));
    XSync(display_, False);
}

// The first element must be a path, as posix_spawn does not search PATH. The pointers borrow the
// strings of command, which outlive the call.
ChildProcess::ChildProcess(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // With -1, Running is false, so the destructor never passes it to kill, where it would mean
    // every process that may be signalled.
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        pid_ = -1;
}

// Asked to end, as a session ending asks: a program killed outright can
// leave a question to the window manager unanswered, which mutter does not
// survive (see x11::AwaitAnswer).
ChildProcess::~ChildProcess()
{
    if (!Running())
        return;
    kill(pid_, SIGTERM);
    // The second look catches a child that ended just after the wait gave up.
    if (!WaitForExit(std::chrono::seconds(10)) && Running()) {
        kill(pid_, SIGKILL);
        // Blocks until the killed child is collected, so no zombie stays behind.
        waitpid(pid_, nullptr, 0);
    }
}

bool ChildProcess::Running()
{
    // Once the status is collected the pid is no longer ours: another waitpid would fail and the
    // child would look alive.
    if (pid_ <= 0 || status_)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // Exit codes stay as they are and signals turn negative: exit(3) gives 3, an end by
        // SIGTERM gives -15.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return false;
    }
    return true;
}

// Looks for a line such as "VmRSS: 5120 kB" and returns 5120, or -1 if there is none, as for a
// process that has ended.
long ChildProcess::ResidentKb() const
{
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string key;
    long value = -1;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            break;
        }
        // Drops the rest of the line, so that the next word read is again a key.
        status.ignore(1 << 12, '\n');
    }
    return value;
}

// Empty when time runs out, and at once when the child never started; a child that ended earlier
// gives its stored status.
std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    while (Running()) {
        if (Clock::now() > end)
            return std::nullopt;
        Pause();
    }
    return status_;
}
