// From a click on Draw to the exact picture on the screen, for the program
// and for a yardstick with the same windows (bench/PrebuiltPicture.cpp),
// alternately, on the X display in DISPLAY under whatever manages it.
//
// Usage: click_to_picture PICTURE.png RUNS PROGRAM [ARGS...] -- YARDSTICK [ARGS...]
//
// Each run starts the program afresh, waits until both windows are up, the
// program has served its events and the picture is the start's white, then
// clicks Draw through XTest and reads the screen where the drawing window
// is until it shows PICTURE.png. Prints each time, then the medians and
// their ratio ("ratio R").
//
// The screen is read from Xvfb's framebuffer file when
// SHADED_LETTERING_SCREEN names it (Xvfb -fbdir): then the reading takes
// nothing from the X server, which a Draw keeps busy with its repaints.
// Otherwise the window's pixels are asked of the X server.

#include <QImage>
#include <QString>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <vector>

#include "x11/X11Session.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kPanel = "Control Panel";
constexpr const char* kDrawing = "Shade Casted on Background";
// The middle of the Draw button in the control panel's client area.
constexpr int kDrawX = 7 + 72 / 2;
constexpr int kDrawY = 7 + 33 / 2;

// The X server's screen as Xvfb keeps it in its framebuffer file: an XWD
// file, a header of big-endian 32-bit fields, the colour map, then 32-bit
// pixels in the server's byte order.
class ScreenFile {
public:
    explicit ScreenFile(const char* path)
    {
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        struct stat status { };
        if (fd < 0 || fstat(fd, &status) != 0 || status.st_size < 100) {
            if (fd >= 0)
                close(fd);
            return;
        }
        void* mapped = mmap(nullptr, std::size_t(status.st_size), PROT_READ, MAP_SHARED, fd, 0);
        close(fd);
        if (mapped == MAP_FAILED)
            return;
        data_ = static_cast<const unsigned char*>(mapped);
        size_ = std::size_t(status.st_size);
        if (Field(11) != 32 || Field(14) != 0xFF0000 || Field(15) != 0xFF00 || Field(16) != 0xFF) {
            munmap(const_cast<unsigned char*>(data_), size_);
            data_ = nullptr;
            return;
        }
        start_ = Field(0) + 12 * std::size_t(Field(19));
        stride_ = Field(12);
        bigEndian_ = Field(7) != 0;
    }
    ~ScreenFile()
    {
        if (data_)
            munmap(const_cast<unsigned char*>(data_), size_);
    }
    ScreenFile(const ScreenFile&) = delete;
    ScreenFile& operator=(const ScreenFile&) = delete;

    bool Readable() const { return data_ != nullptr; }

    // Whether the screen shows `picture` with its top-left corner at `at`.
    bool Shows(QPoint at, const QImage& picture) const
    {
        const std::size_t last = start_ + std::size_t(at.y() + picture.height() - 1) * stride_
            + 4 * std::size_t(at.x() + picture.width());
        if (at.x() < 0 || at.y() < 0 || last > size_)
            return false;
        for (int y = 0; y < picture.height(); ++y) {
            const auto* want = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
            const unsigned char* p
                = data_ + start_ + std::size_t(at.y() + y) * stride_ + 4 * std::size_t(at.x());
            for (int x = 0; x < picture.width(); ++x, p += 4) {
                const std::uint32_t pixel = bigEndian_ ? std::uint32_t(p[1]) << 16 | p[2] << 8 | p[3]
                                                       : std::uint32_t(p[2]) << 16 | p[1] << 8 | p[0];
                if (pixel != (want[x] & 0xFFFFFF))
                    return false;
            }
        }
        return true;
    }

private:
    std::uint32_t Field(int index) const
    {
        const unsigned char* p = data_ + 4 * index;
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    }

    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t start_ = 0;
    std::size_t stride_ = 0;
    bool bigEndian_ = false;
};

// Whether the window holds exactly `picture` (0xRRGGBB per pixel, as Qt
// holds RGB32), asked of the X server.
bool WindowShows(Display* display, Window window, const QImage& picture)
{
    XImage* image = XGetImage(
        display, window, 0, 0, unsigned(picture.width()), unsigned(picture.height()), AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool same = true;
    for (int y = 0; y < picture.height() && same; ++y) {
        const auto* want = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width() && same; ++x)
            same = (XGetPixel(image, x, y) & 0xFFFFFF) == (want[x] & 0xFFFFFF);
    }
    XDestroyImage(image);
    return same;
}

// Waits until `done` holds, checking as fast as the X server answers.
template <typename F> bool WaitFor(F done, milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    while (!done())
        if (Clock::now() > end)
            return false;
    return true;
}

// One run of a command: milliseconds from the click to the picture.
std::optional<double> ClickToPicture(X11Session& session, Display* display, const ScreenFile* screen,
    const std::vector<std::string>& command, const QImage& picture)
{
    // The last run's windows go with its program.
    if (!session.WaitUntilGone(kPanel, milliseconds(30000))
        || !session.WaitUntilGone(kDrawing, milliseconds(30000))) {
        std::fprintf(stderr, "click_to_picture: the last run's windows stayed\n");
        return std::nullopt;
    }
    ChildProcess program(command);
    const std::optional<unsigned long> panel = session.WaitForWindow(kPanel, milliseconds(30000));
    const std::optional<unsigned long> drawing = session.WaitForWindow(kDrawing, milliseconds(30000));
    if (!panel || !drawing || !session.WaitUntilServed(*panel, milliseconds(30000))) {
        std::fprintf(stderr, "click_to_picture: %s did not show its windows\n", command.front().c_str());
        return std::nullopt;
    }
    QImage white(picture.size(), QImage::Format_RGB32);
    white.fill(0xFFFFFFFFu);
    // Xvfb draws the pointer into its screen: it waits off the picture.
    session.ParkPointer();
    const ScreenRect place = session.Geometry(*panel);
    // The drawing window is where it stays: its place is read once.
    const ScreenRect drawn = session.Geometry(*drawing);
    const auto shows = [&](const QImage& wanted) {
        return screen ? screen->Shows(QPoint(drawn.left, drawn.top), wanted)
                      : WindowShows(display, *drawing, wanted);
    };
    if (!WaitFor([&] { return shows(white); }, milliseconds(30000))) {
        std::fprintf(
            stderr, "click_to_picture: %s did not show the white picture\n", command.front().c_str());
        return std::nullopt;
    }
    const auto start = Clock::now();
    session.Click(place.left + kDrawX, place.top + kDrawY);
    if (!WaitFor([&] { return shows(picture); }, milliseconds(30000))) {
        std::fprintf(stderr, "click_to_picture: %s never showed the picture\n", command.front().c_str());
        return std::nullopt;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> program, yardstick;
    bool second = false;
    for (int k = 3; k < argc; ++k) {
        if (std::strcmp(argv[k], "--") == 0 && !second)
            second = true;
        else
            (second ? yardstick : program).emplace_back(argv[k]);
    }
    if (argc < 3 || program.empty() || yardstick.empty()) {
        std::fprintf(
            stderr, "usage: click_to_picture PICTURE.png RUNS PROGRAM [ARGS...] -- YARDSTICK [ARGS...]\n");
        return 2;
    }
    const QImage picture = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    const int runs = std::atoi(argv[2]);
    X11Session session;
    Display* display = XOpenDisplay(nullptr);
    if (picture.isNull() || runs < 1 || !session.Connected() || !display) {
        std::fprintf(stderr, "click_to_picture: no picture, no runs or no X display\n");
        return 2;
    }
    const char* screenPath = std::getenv("SHADED_LETTERING_SCREEN");
    const ScreenFile screenFile(screenPath ? screenPath : "/nonexistent");
    const ScreenFile* screen = screenFile.Readable() ? &screenFile : nullptr;
    if (screenPath && !screen) {
        std::fprintf(stderr, "click_to_picture: cannot read the screen in %s\n", screenPath);
        return 2;
    }
    std::vector<double> programMs, yardstickMs;
    for (int run = 0; run < runs; ++run) {
        const std::optional<double> ours = ClickToPicture(session, display, screen, program, picture);
        const std::optional<double> theirs = ClickToPicture(session, display, screen, yardstick, picture);
        if (!ours || !theirs)
            return 1;
        std::printf("run %d: program %.1f ms, yardstick %.1f ms\n", run + 1, *ours, *theirs);
        std::fflush(stdout);
        programMs.push_back(*ours);
        yardstickMs.push_back(*theirs);
    }
    const double ours = Median(programMs), theirs = Median(yardstickMs);
    std::printf("program %.1f ms, yardstick %.1f ms (medians)\nratio %.2f\n", ours, theirs, ours / theirs);
    XCloseDisplay(display);
    return 0;
}
