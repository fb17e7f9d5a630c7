#pragma once

// The renderer run as root and as a plain user, on files of its own and of
// another user's, and what it leaves in a folder.

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "RendererFixture.h"

constexpr uid_t kNobody = 65534;

inline bool IsRoot()
{
    return geteuid() == 0;
}

inline struct stat StatOf(const fs::path& path)
{
    struct stat status { };
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status;
}

inline bool IsPng(const std::string& data)
{
    return data.substr(0, 8) == "\x89PNG\r\n\x1a\n";
}

// Names in a folder; the temporary file starts with a dot.
inline std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class RendererFiles : public Renderer {
protected:
    // Runs the renderer as a user without root: as this process where it
    // is not root, otherwise as nobody, in a folder of nobody's.
    Outcome RenderAsUser(const std::string& arguments)
    {
        if (!IsRoot())
            return Render(arguments);
        fs::create_directories(folder / "runtime");
        EXPECT_EQ(chown((folder / "runtime").c_str(), kNobody, kNobody), 0);
        EXPECT_EQ(chmod((folder / "runtime").c_str(), 0700), 0);
        // The build may be where nobody can reach it (in root's home), so
        // nobody runs a copy in the test's folder.
        const fs::path renderer = folder / "runtime" / "shaded-lettering-render";
        if (!fs::exists(renderer))
            fs::copy_file(SHADED_LETTERING_RENDERER, renderer);
        const std::string command = "cd '" + folder.string()
            + "' && setpriv --reuid=" + std::to_string(kNobody) + " --regid=" + std::to_string(kNobody)
            + " --clear-groups env XDG_RUNTIME_DIR='" + (folder / "runtime").string() + "' "
            + SHADED_LETTERING_EMULATOR + " '" + renderer.string() + "' " + arguments + " >'"
            + Path("out.txt") + "' 2>'" + Path("err.txt") + "'";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(folder / "out.txt"),
            Slurp(folder / "err.txt")};
    }

    // A file of the user's (of nobody's, when running as root).
    void MakeUsersFile(const std::string& name, mode_t mode, const std::string& content = "old picture")
    {
        std::ofstream(folder / name) << content;
        if (IsRoot()) {
            ASSERT_EQ(chown(Path(name).c_str(), kNobody, kNobody), 0);
        }
        ASSERT_EQ(chmod(Path(name).c_str(), mode), 0);
    }

    void SetUp() override
    {
        // A plain user must be able to make files in the test's folder.
        if (IsRoot()) {
            ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
        }
    }
};
