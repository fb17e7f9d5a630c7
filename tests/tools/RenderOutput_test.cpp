// Where the renderer writes: files whole or not at all, devices, FIFOs and
// standard output straight; failures named by their cause and found before
// any drawing; and the progress line, only on a terminal.

#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <thread>

#include "../support/UnusedDisplay.h"
#include "RendererFixture.h"

namespace {

bool IsRoot()
{
    return geteuid() == 0;
}

int CountLines(const std::string& text)
{
    return int(std::count(text.begin(), text.end(), '\n'));
}

// A FIFO's reader waits for a writer, so should the renderer never have
// opened the FIFO, the reader would wait for ever. Until the reader is done,
// a writer that opens and closes at once gives it its end of file. Its open
// fails while no reader has the FIFO open yet: retried, up to a deadline.
std::string ReaderResult(const std::string& fifo, std::future<std::string>& reader)
{
    for (int attempt = 0; reader.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready;
         ++attempt) {
        if (attempt == 1000) {
            ADD_FAILURE() << "the reader of " << fifo << " never finished";
            std::abort(); // the reader's thread cannot be stopped
        }
        if (const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0)
            close(writer);
    }
    return reader.get();
}

} // namespace

TEST_F(Renderer, FifoAndStandardOutputAreWrittenStraight)
{
    ASSERT_EQ(Render("--format ppm " + Path("file.ppm")).status, 0);
    const std::string picture = Slurp(folder / "file.ppm");

    // A FIFO stays a FIFO, and its reader gets the whole picture.
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    auto reader = std::async(std::launch::async, [&] { return Slurp(folder / "fifo"); });
    EXPECT_EQ(Render("--format ppm fifo").status, 0);
    EXPECT_EQ(ReaderResult(Path("fifo"), reader), picture);
    struct stat status { };
    ASSERT_EQ(stat(Path("fifo").c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));

    // "-" is standard output, PNG unless --format says otherwise; "--" lets
    // a file be named "-.png".
    const Outcome ppm = Render("--format ppm -");
    EXPECT_EQ(ppm.status, 0);
    EXPECT_EQ(ppm.out, picture);
    const Outcome png = Render("-");
    EXPECT_EQ(png.status, 0);
    EXPECT_EQ(png.out.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(Render("-- -.png").status, 0);
    EXPECT_EQ(Slurp(folder / "-.png"), png.out);
}

TEST_F(Renderer, DeviceNodeAndLinksToItSurvive)
{
    if (!IsRoot())
        GTEST_SKIP() << "making a device node needs root";
    // The null device, made in the test's own folder.
    ASSERT_EQ(mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_EQ(symlink("null", Path("link").c_str()), 0);
    for (const char* output : {"null", "link"}) {
        SCOPED_TRACE(output);
        const Outcome run = Render(output);
        EXPECT_EQ(run.status, 0) << run.err;
        struct stat status { };
        ASSERT_EQ(stat(Path("null").c_str(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode));
        ASSERT_EQ(lstat(Path("link").c_str(), &status), 0);
        EXPECT_TRUE(S_ISLNK(status.st_mode));
    }
}

TEST_F(Renderer, BadOutputFailsBeforeAnyDraw)
{
    fs::create_directories(folder / "folder.png");
    struct Case {
        const char* output;
        const char* reason;
    };
    const Case cases[] = {
        {"missing/picture.png", "No such file or directory"},
        {"folder.png", "Is a directory"},
        {"out.txt/picture.png", "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const Outcome run = Render(std::string("--timings --draws 5 ") + c.output);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err,
            "shaded-lettering-render: cannot write '" + std::string(c.output) + "': " + c.reason + "\n");
    }
}

TEST_F(Renderer, FullDiskIsNamedAndLeavesNothing)
{
    if (!IsRoot())
        GTEST_SKIP() << "mounting a small file system needs root";
    fs::create_directories(folder / "small");
    if (mount("tmpfs", Path("small").c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // Found before the first Draw: no Draw's time is reported.
    const Outcome run = Render("--timings --draws 5 " + Path("small/picture.png"));
    const bool empty = fs::is_empty(folder / "small");
    umount(Path("small").c_str());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
        "shaded-lettering-render: cannot write '" + Path("small/picture.png")
            + "': No space left on device\n");
    EXPECT_TRUE(empty);
}

// Text for standard output that is lost is an error, as in coreutils; a
// closed standard output is found before any Draw.
TEST_F(Renderer, TextThatCannotBeWrittenIsAnErrorInOneLine)
{
    struct Case {
        const char* arguments;
        const char* output;
        const char* says;
    };
    const Case cases[] = {
        {"--help", ">/dev/full", "write error: No space left on device"},
        {"--version", ">/dev/full", "write error: No space left on device"},
        {"--explain 5,5 picture.png", ">/dev/full", "write error: No space left on device"},
        {"--timings --explain 5,5 picture.png", ">&-", "write error: standard output is closed"},
        {"--help", ">&-", "write error: standard output is closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arguments) + " " + c.output);
        const Outcome run = Render(c.arguments, "", c.output);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, std::string("shaded-lettering-render: ") + c.says + "\n");
        // A run that fails writes no picture either.
        EXPECT_FALSE(fs::exists(folder / "picture.png"));
    }
}

// Every number the renderer prints has the point, whatever the locale; the
// suite's own runs are in C.UTF-8, so this one is in Czech, which writes a
// decimal comma (the locale is built into the test's folder).
TEST_F(Renderer, NumbersKeepThePointInADecimalCommaLocale)
{
    const std::string locales = Path("locales");
    fs::create_directories(locales);
    ASSERT_EQ(std::system(("localedef -i cs_CZ -f UTF-8 '" + locales + "/cs_CZ.UTF-8'").c_str()), 0);
    const std::string czech = "LOCPATH='" + locales + "' LC_ALL=cs_CZ.UTF-8";
    // The locale is real: the C library writes a comma in it.
    ASSERT_EQ(std::system(("env " + czech + " printf '%.1f' 1.5 >'" + Path("comma.txt") + "'").c_str()), 0);
    ASSERT_EQ(Slurp(folder / "comma.txt"), "1,5");

    const Outcome run = Render("--timings --explain 300,200 picture.png", czech);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("world point (x, y, 1) = (0.73556231003039507, 2.6762917933130699, 1)"),
        std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find("draw 1: "), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(','), std::string::npos) << run.err;
}

// The display going away while --show draws: the picture as it stood is
// written, one line says why the renderer stopped, and the status is 1.
TEST_F(Renderer, ShowWritesThePictureWhenTheDisplayIsLost)
{
    if (std::string(SHADED_LETTERING_EMULATOR) != "")
        GTEST_SKIP() << "an X server of this machine's own is started for it";
    // A display of the test's own: Xvfb takes the first number free, which
    // it alone can tell (a server in another mount namespace, as a build
    // root's host, leaves no lock file here but holds the number).
    int displayNumber[2];
    ASSERT_EQ(pipe(displayNumber), 0);
    const pid_t server = fork();
    if (server == 0) {
        close(displayNumber[0]);
        const std::string descriptor = std::to_string(displayNumber[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", descriptor.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
            "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(displayNumber[1]);
    // Xvfb writes the number and then a newline, and ends if the pipe has
    // closed between the two.
    std::string number;
    for (char byte = 0; number.find('\n') == std::string::npos && read(displayNumber[0], &byte, 1) == 1;)
        number += byte;
    close(displayNumber[0]);
    ASSERT_TRUE(number.size() > 1 && number.back() == '\n') << "Xvfb did not start";
    const int free = std::stoi(number);
    // It has named its display; it is up once its socket takes a connection.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%d", free);
    for (bool up = false; !up;) {
        const int probe = socket(AF_UNIX, SOCK_STREAM, 0);
        up = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        close(probe);
        if (!up)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    const pid_t renderer = fork();
    if (renderer == 0) {
        const std::string command = Command("--show --timings --draws 200 picture.png",
                                        "QT_QPA_PLATFORM=xcb DISPLAY=:" + std::to_string(free))
            + " 2>'" + Path("err.txt") + "'";
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // A Draw has ended on the display: then it goes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    bool ended = false;
    while (Slurp(folder / "err.txt").find("draw 1:") == std::string::npos
        && std::chrono::steady_clock::now() < end) {
        if ((ended = waitpid(renderer, &status, WNOHANG) == renderer))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    if (!ended)
        waitpid(renderer, &status, 0);

    const std::string err = Slurp(folder / "err.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << err;
    EXPECT_NE(err.find("shaded-lettering-render: --show: the display was lost; the picture as it stood is "
                       "written\n"),
        std::string::npos)
        << err;
    EXPECT_EQ(err.find("X11 connection"), std::string::npos) << err;
    EXPECT_EQ(Slurp(folder / "picture.png").substr(0, 4), "\x89PNG");
}

TEST_F(Renderer, ShowWithoutADisplayIsStatusTwoInOneLine)
{
    const UnusedDisplay unused;
    for (const std::string& environment : {std::string("-u DISPLAY"), "DISPLAY=" + unused.Name(),
             "DISPLAY=" + unused.Name() + " QT_QPA_PLATFORM=xcb"}) {
        SCOPED_TRACE(environment);
        const Outcome run = Render("--show " + Path("picture.png"), environment);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(CountLines(run.err), 1) << run.err;
        EXPECT_NE(run.err.find("--show: "), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(folder / "picture.png"));
    }
}

TEST_F(Renderer, ProgressIsShownOnATerminalOnly)
{
    // On a pseudo-terminal: one line rewritten in place, cleared at the end.
    const auto onTerminal = [&](const std::string& arguments) {
        const Outcome run = RenderOnTerminal(arguments);
        EXPECT_EQ(run.status, 0) << run.out;
        return run.out;
    };
    const std::string shown = onTerminal("--draws 3 " + Path("picture.png"));
    EXPECT_NE(shown.find("\rDraw 1 of 3\033[K"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\rDraw 3 of 3, about "), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\033[K") << shown;
    EXPECT_EQ(onTerminal("--quiet --draws 3 " + Path("picture.png")), "");
    EXPECT_EQ(onTerminal(Path("picture.png")), ""); // one Draw needs none

    // Into a file: nothing of it, and the timings as they were.
    const Outcome logged = Render("--timings --draws 3 " + Path("picture.png"));
    EXPECT_EQ(logged.status, 0);
    EXPECT_EQ(logged.err.find("Draw "), std::string::npos) << logged.err;
    EXPECT_EQ(CountLines(logged.err), 3) << logged.err;
}
