// The program's start where it can't show its windows: one plain line and
// exit status 1, never an abort.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../support/UnusedDisplay.h"

namespace {

struct Outcome {
    int status = -1; // -1: ended by a signal
    std::string err;
};

Outcome Start(
    const std::string& environment, const std::string& runner = "", const std::string& arguments = "")
{
    const std::string errPath
        = (std::filesystem::temp_directory_path() / ("program-start-" + std::to_string(getpid()) + ".txt"))
              .string();
    const std::string command = runner + "env -u QT_QPA_PLATFORM " + environment + " '"
        + SHADED_LETTERING_PROGRAM + "' " + arguments + " >/dev/null 2>'" + errPath + "'";
    const int status = std::system(command.c_str());
    std::ifstream file(errPath);
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {std::istreambuf_iterator<char>(file), {}}};
    std::filesystem::remove(errPath);
    return outcome;
}

} // namespace

TEST(ProgramStart, WithoutAUsableDisplayOrPlatformSaysSoInOneLine)
{
    struct Case {
        std::string environment;
        std::string arguments;
        std::string firstLine;
        int lines; // 0: not counted (it depends on what is installed)
    };
    const UnusedDisplay unused;
    const std::string none = unused.Name();
    std::vector<Case> cases = {
        {"DISPLAY=" + none, "", "shaded-lettering: cannot open display " + none + "\n", 1},
        {"-u DISPLAY -u WAYLAND_DISPLAY", "",
            "shaded-lettering: there is no display to show its windows on (DISPLAY is not set)\n", 2},
        // Qt's own option names the display, whatever DISPLAY says.
        {"-u DISPLAY", "-display " + none, "shaded-lettering: cannot open display " + none + "\n", 1},
        // A Wayland session without XWayland. Where Qt's Wayland platform
        // is installed the program tries it next, which fails here too.
        {"-u DISPLAY WAYLAND_DISPLAY=wayland-4317", "",
            "shaded-lettering: XWayland is not running in this Wayland session (DISPLAY is not set)\n", 0},
        {"DISPLAY=" + none + " QT_QPA_PLATFORM=nosuch", "",
            "shaded-lettering: cannot start: the Qt platform plugin \"nosuch\" could not be loaded\n", 1},
        // A platform that starts with no screen (a frame buffer that is not
        // there): Qt would abort at the first window.
        {"QT_QPA_PLATFORM=linuxfb:fb=/dev/no-such-fb", "",
            "shaded-lettering: cannot start: the Qt platform \"linuxfb\" has no screen to show the windows "
            "on\n",
            1},
    };
    // A screen the display does not have, where the test has a display.
    if (const char* display = std::getenv("DISPLAY"); display && *display)
        cases.push_back({std::string("DISPLAY=") + display + ".9", "",
            std::string("shaded-lettering: display ") + display + ".9 has no screen 9\n", 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment + " " + c.arguments);
        const Outcome outcome = Start(c.environment, "", c.arguments);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n') + 1), c.firstLine) << outcome.err;
        if (c.lines) {
            EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), c.lines) << outcome.err;
        }
    }
}

// A platform that shows windows but is not X11 (Wayland, or here Qt's VNC
// server) runs the program, after one line on why the windows will not be
// where they belong and how to get X11; one that shows them to anyone on
// the network, or to nobody, says that too.
TEST(ProgramStart, OnAnotherPlatformSaysWhatIsLostAndRuns)
{
    const std::string errPath
        = (std::filesystem::temp_directory_path() / ("program-start-" + std::to_string(getpid()) + ".txt"))
              .string();
    const std::string elsewhere
        = "shaded-lettering: on the Qt platform \"vnc\" the windows cannot be put where "
          "they belong; for that, unset QT_QPA_PLATFORM or set it to xcb (X11)\n";
    const struct {
        const char* platform;
        std::string lines;
    } cases[] = {
        {"vnc:port=0",
            elsewhere
                + "shaded-lettering: on the Qt platform \"vnc\" the windows are served, without a password, "
                  "to "
                  "anyone who can reach the port the system chooses (Qt names it) of this machine\n"},
        {"vnc:size=640x480:port=5917",
            elsewhere
                + "shaded-lettering: on the Qt platform \"vnc\" the windows are served, without a password, "
                  "to "
                  "anyone who can reach port 5917 of this machine\n"},
        {"offscreen",
            "shaded-lettering: on the Qt platform \"offscreen\" the windows are shown nowhere: nobody can "
            "see or "
            "use them\n"},
        {"minimal",
            "shaded-lettering: on the Qt platform \"minimal\" the windows are shown nowhere: nobody can see "
            "or use "
            "them\n"},
    };
    const auto readErr = [&] {
        std::ifstream file(errPath);
        return std::string{std::istreambuf_iterator<char>(file), {}};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        std::filesystem::remove(errPath);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (!freopen("/dev/null", "w", stdout) || !freopen(errPath.c_str(), "w", stderr))
                _exit(126);
            setenv("QT_QPA_PLATFORM", c.platform, 1);
            execl(SHADED_LETTERING_PROGRAM, SHADED_LETTERING_PROGRAM, static_cast<char*>(nullptr));
            _exit(127);
        }
        // The lines come once the platform has started, which is where a
        // start that fails would have ended.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int status = 0;
        bool ended = false;
        while (readErr().find(c.lines) == std::string::npos && std::chrono::steady_clock::now() < end) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const std::string err = readErr();
        if (!ended) {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            kill(pid, SIGTERM);
            if (!ended)
                waitpid(pid, &status, 0);
        }
        EXPECT_FALSE(ended) << "the program ended with status "
                            << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ": " << err;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << err;
        EXPECT_EQ(err.substr(0, c.lines.size()), c.lines);
    }
    std::filesystem::remove(errPath);
}
