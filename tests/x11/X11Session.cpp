#include "X11Session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

} // namespace

X11Session::X11Session()
    : display_(XOpenDisplay(nullptr))
{
}

X11Session::~X11Session()
{
    if (display_)
        XCloseDisplay(display_);
}

std::optional<unsigned long> X11Session::FindWindow(const std::string& title)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XSync(display_, False);
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<unsigned long> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        char* name = nullptr;
        if (XFetchName(display_, children[i], &name) && name) {
            if (title == name)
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
        if (Clock::now() > end)
            return std::nullopt;
        Pause();
    }
}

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

ScreenRect X11Session::Geometry(unsigned long window)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

ScreenPixels X11Session::Grab(unsigned long window)
{
    const ScreenRect rect = Geometry(window);
    ScreenPixels pixels{rect.width, rect.height, {}};
    XImage* image
        = XGetImage(display_, window, 0, 0, unsigned(rect.width), unsigned(rect.height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    pixels.rgb.reserve(std::size_t(rect.width) * rect.height * 3);
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            pixels.rgb.push_back((unsigned char)((pixel & image->red_mask) >> 16));
            pixels.rgb.push_back((unsigned char)((pixel & image->green_mask) >> 8));
            pixels.rgb.push_back((unsigned char)(pixel & image->blue_mask));
        }
    XDestroyImage(image);
    return pixels;
}

void X11Session::Click(int x, int y)
{
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

void X11Session::Key(const char* keysym)
{
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysym));
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
}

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

ChildProcess::ChildProcess(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        pid_ = -1;
}

ChildProcess::~ChildProcess()
{
    if (Running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool ChildProcess::Running()
{
    if (pid_ <= 0 || status_)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return false;
    }
    return true;
}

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
