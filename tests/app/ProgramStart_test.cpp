// The program's start where it can't show its windows: one plain line and
// exit status 1, never an abort.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct Outcome {
    int status = -1; // -1: ended by a signal
    std::string err;
};

Outcome Start(const std::string& environment)
{
    const std::string errPath
        = (std::filesystem::temp_directory_path() / ("program-start-" + std::to_string(getpid()) + ".txt"))
              .string();
    const std::string command = "env -u QT_QPA_PLATFORM " + environment + " '" + SHADED_LETTERING_PROGRAM
        + "' >/dev/null 2>'" + errPath + "'";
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
        const char* environment;
        const char* message;
        int lines;
    };
    const Case cases[] = {
        {"DISPLAY=:4317", "shaded-lettering: cannot open display :4317\n", 1},
        {"-u DISPLAY", "(DISPLAY is not set)", 2},
        {"DISPLAY=:4317 QT_QPA_PLATFORM=nosuch",
            "shaded-lettering: cannot start: the Qt platform plugin \"nosuch\" could not be loaded\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        const Outcome outcome = Start(c.environment);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), c.lines) << outcome.err;
    }
}
