#pragma once

// Runs the headless renderer as a separate process in a folder of the
// test's own, and reads what it wrote.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pty.h>
#include <string>

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// FNV-1a, 64 bits: a short, stable fingerprint of a picture file.
inline std::uint64_t Fingerprint(const std::string& data)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char byte : data)
        hash = (hash ^ std::uint8_t(byte)) * 0x100000001b3u;
    return hash;
}

inline std::string Slurp(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

class Renderer : public testing::Test {
protected:
    Renderer()
        : folder(fs::temp_directory_path() / ("render-test-" + std::to_string(getpid())))
    {
        fs::create_directories(folder);
    }
    ~Renderer() override { fs::remove_all(folder); }

    // The shell command that runs the renderer in the test's folder, so
    // relative outputs land there, with variables set or unset (`env`'s
    // arguments) first.
    std::string Command(const std::string& arguments, const std::string& environment = "") const
    {
        return "cd '" + folder.string() + "' && env " + environment + " " + SHADED_LETTERING_EMULATOR + " '"
            + SHADED_LETTERING_RENDERER + "' " + arguments;
    }

    // `output` is the shell's redirection of standard output: into a file
    // of the test's (read back as `out`) unless it says otherwise
    // (">/dev/full", ">&-").
    Outcome Render(const std::string& arguments, const std::string& environment = "", std::string output = "")
    {
        if (output.empty())
            output = ">'" + (folder / "out.txt").string() + "'";
        const std::string command
            = Command(arguments, environment) + " " + output + " 2>'" + (folder / "err.txt").string() + "'";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(folder / "out.txt"),
            Slurp(folder / "err.txt")};
    }

    // Runs the renderer with standard output and standard error on a
    // pseudo-terminal; `out` is all the terminal showed.
    Outcome RenderOnTerminal(const std::string& arguments)
    {
        int terminal = -1;
        const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
        if (child == 0) {
            const std::string command = Command(arguments);
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        std::string seen;
        char buffer[4096];
        for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;)
            seen.append(buffer, std::size_t(got));
        int status = 0;
        waitpid(child, &status, 0);
        close(terminal);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, seen, ""};
    }

    std::string Path(const std::string& name) { return (folder / name).string(); }

    // The picture of a PPM file, without its header.
    std::string Pixels(const std::string& name)
    {
        const std::string data = Slurp(folder / name);
        const std::string header = "P6\n658 529\n255\n";
        EXPECT_EQ(data.substr(0, header.size()), header);
        return data.size() > header.size() ? data.substr(header.size()) : "";
    }

    fs::path folder;
};
