// The renderer never harms a file: it writes only what the user may write,
// keeps the replaced file's mode and owner, follows links to their end,
// never leaves its temporary file behind, and finds every problem before
// the first Draw. Cases that differ between root and a plain user run as
// both where the test runs as root.

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <vector>

#include "RendererFilesFixture.h"

TEST_F(RendererFiles, WritesOnlyWhatTheUserMayAndKeepsTheModeOfWhatItReplaces)
{
    MakeUsersFile("ro.png", 0444);
    const Outcome refused = RenderAsUser("--timings ro.png");
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "shaded-lettering-render: cannot write 'ro.png': Permission denied\n");
    EXPECT_EQ(Slurp(folder / "ro.png"), "old picture");

    MakeUsersFile("mine.png", 0640);
    const Outcome replaced = RenderAsUser("mine.png");
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_TRUE(IsPng(Slurp(folder / "mine.png")));
    EXPECT_EQ(StatOf(folder / "mine.png").st_mode & 07777, 0640u);
    EXPECT_EQ(Names(folder).size(), 4u + IsRoot()); // + out, err and runtime as root
}

// Root replaces another user's file keeping its owner and mode, but never
// its set-user-ID or set-group-ID bits; and, in a sticky folder others may
// write (as /tmp), not at all unless the file is the folder owner's: the
// kernel's rule under fs.protected_regular=2 (and fs.protected_fifos=2),
// whatever the machine's settings.
TEST_F(RendererFiles, RootAndAnotherUsersFile)
{
    if (!IsRoot())
        GTEST_SKIP() << "another user's file needs root to make";
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        mode_t fileMode;
        bool fifo;
        bool replaced;
        mode_t modeAfter;
    };
    const Case cases[] = {
        {"in a folder of root's", 0755, 0, 0604, false, true, 0604},
        {"set-user-ID, in a folder of root's", 0755, 0, 04777, false, true, 0777},
        {"set-group-ID, in a folder of root's", 0755, 0, 02755, false, true, 0755},
        {"in root's sticky folder", 01777, 0, 04777, false, false, 04777},
        {"in root's sticky folder its group may write", 01770, 0, 0666, false, false, 0666},
        {"a FIFO in root's sticky folder", 01777, 0, 0666, true, false, 0666},
        {"in the user's own sticky folder", 01777, kNobody, 0604, false, true, 0604},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path place = folder / "place";
        fs::remove_all(place);
        fs::create_directories(place);
        ASSERT_EQ(chown(place.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(chmod(place.c_str(), c.folderMode), 0);
        if (c.fifo) {
            ASSERT_EQ(mkfifo(Path("place/theirs.png").c_str(), 0666), 0);
            ASSERT_EQ(chown(Path("place/theirs.png").c_str(), kNobody, kNobody), 0);
            ASSERT_EQ(chmod(Path("place/theirs.png").c_str(), c.fileMode), 0);
        } else {
            MakeUsersFile("place/theirs.png", c.fileMode);
        }
        const Outcome run = Render("--timings place/theirs.png");
        const struct stat status = StatOf(place / "theirs.png");
        EXPECT_EQ(status.st_uid, kNobody);
        EXPECT_EQ(status.st_gid, kNobody);
        EXPECT_EQ(status.st_mode & 07777, c.modeAfter);
        if (c.replaced) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(IsPng(Slurp(place / "theirs.png")));
            continue;
        }
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "shaded-lettering-render: cannot write 'place/theirs.png': Permission denied\n");
        if (!c.fifo) {
            EXPECT_EQ(Slurp(place / "theirs.png"), "old picture");
        }
    }
}

TEST_F(RendererFiles, OtherHardLinksKeepTheOldPicture)
{
    MakeUsersFile("picture.png", 0644);
    ASSERT_EQ(link(Path("picture.png").c_str(), Path("other-name.png").c_str()), 0);
    const Outcome run = RenderAsUser("picture.png");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(IsPng(Slurp(folder / "picture.png")));
    EXPECT_EQ(Slurp(folder / "other-name.png"), "old picture");
    EXPECT_EQ(StatOf(folder / "picture.png").st_nlink, 1u);
}

TEST_F(RendererFiles, LinksAreFollowedToTheirEnd)
{
    // A dangling link: the file it names is made, and the link stays.
    ASSERT_EQ(symlink("made.png", Path("dangling.png").c_str()), 0);
    // A chain through a folder, relative at every step.
    fs::create_directories(folder / "sub");
    ASSERT_EQ(symlink("sub/step.png", Path("chain.png").c_str()), 0);
    ASSERT_EQ(symlink("../dangling.png", Path("sub/step.png").c_str()), 0);
    for (const char* output : {"dangling.png", "chain.png"}) {
        SCOPED_TRACE(output);
        fs::remove(folder / "made.png");
        const Outcome run = RenderAsUser(output);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(IsPng(Slurp(folder / "made.png")));
        EXPECT_TRUE(S_ISLNK(StatOf(folder / "dangling.png").st_mode));
        EXPECT_TRUE(S_ISLNK(StatOf(folder / output).st_mode));
    }
}

// Another user may plant a link in a sticky folder anyone may write (as
// /tmp), to have root write where they may not: such a link is not
// followed, whatever the machine's fs.protected_symlinks says.
TEST_F(RendererFiles, LinksOfOtherUsersInAStickyFolderAreNotFollowed)
{
    if (!IsRoot())
        GTEST_SKIP() << "links of another user need root to make";
    struct Case {
        const char* name;
        uid_t folderOwner;
        uid_t linkOwner;
        bool dangling;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link", 0, kNobody, false, false},
        {"another user's dangling link", 0, kNobody, true, false},
        {"the caller's own link", kNobody, 0, false, true},
        {"the folder owner's link", kNobody, kNobody, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path sticky = folder / "sticky";
        fs::remove_all(sticky);
        fs::create_directories(sticky);
        ASSERT_EQ(chown(sticky.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
        fs::remove(folder / "victim.png");
        if (!c.dangling)
            std::ofstream(folder / "victim.png") << "victim's";
        ASSERT_EQ(symlink(Path("victim.png").c_str(), (sticky / "out.png").c_str()), 0);
        ASSERT_EQ(lchown((sticky / "out.png").c_str(), c.linkOwner, c.linkOwner), 0);

        const Outcome run = Render("--timings sticky/out.png");
        EXPECT_TRUE(S_ISLNK(StatOf(sticky / "out.png").st_mode));
        if (c.followed) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(IsPng(Slurp(folder / "victim.png")));
            continue;
        }
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "shaded-lettering-render: cannot write 'sticky/out.png': Permission denied\n");
        EXPECT_EQ(fs::exists(folder / "victim.png"), !c.dangling);
        if (!c.dangling) {
            EXPECT_EQ(Slurp(folder / "victim.png"), "victim's");
        }
    }
}

// A file the user may write, in a folder where the user may not make one:
// the picture is made anew beside it, so the folder is what refuses.
TEST_F(RendererFiles, AFolderThatRefusesNewFilesIsNamed)
{
    fs::create_directories(folder / "locked");
    MakeUsersFile("locked/mine.png", 0644);
    ASSERT_EQ(chmod(Path("locked").c_str(), 0555), 0);
    const Outcome run = RenderAsUser("--timings locked/mine.png");
    ASSERT_EQ(chmod(Path("locked").c_str(), 0755), 0);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
        "shaded-lettering-render: cannot write 'locked/mine.png': cannot create a file in 'locked': "
        "Permission denied\n");
    EXPECT_EQ(Slurp(folder / "locked/mine.png"), "old picture");
}

// Signals the caller ignores (nohup, trap '') stay ignored: the renderer
// goes on and writes its picture.
TEST_F(RendererFiles, SignalsTheCallerIgnoresStayIgnored)
{
    if (std::string(SHADED_LETTERING_EMULATOR) != "")
        GTEST_SKIP() << "the signal would reach the emulator, not the renderer";
    const pid_t child = fork();
    if (child == 0) {
        const std::string command = "cd '" + folder.string() + "' && trap '' HUP INT TERM && exec '"
            + SHADED_LETTERING_RENDERER + "' --timings --draws 40 picture.png 2>err.txt";
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Once a Draw has ended, the output has been checked and every handler
    // the renderer sets is set.
    int status = 0;
    bool ended = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Slurp(folder / "err.txt").find("draw 1:") == std::string::npos
        && std::chrono::steady_clock::now() < end) {
        if ((ended = waitpid(child, &status, WNOHANG) == child))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(ended) << Slurp(folder / "err.txt");
    for (const int signal : {SIGHUP, SIGINT, SIGTERM})
        kill(child, signal);
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "") << Slurp(folder / "err.txt");
    EXPECT_TRUE(IsPng(Slurp(folder / "picture.png")));
}

TEST_F(RendererFiles, ProblemsAreFoundBeforeTheFirstDrawAndChangeNothing)
{
    ASSERT_EQ(symlink("loop-b.png", Path("loop-a.png").c_str()), 0);
    ASSERT_EQ(symlink("loop-a.png", Path("loop-b.png").c_str()), 0);
    const std::string longest(251, 'n'); // with ".png", the longest legal name
    struct Case {
        std::string output;
        std::string reason;
    };
    const Case cases[] = {
        {"loop-a.png", "Too many levels of symbolic links"},
        {longest + "x.png", "File name too long"},
    };
    const std::vector<std::string> before = Names(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const Outcome run = Render("--timings " + c.output);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "shaded-lettering-render: cannot write '" + c.output + "': " + c.reason + "\n");
        std::vector<std::string> after = Names(folder);
        std::erase_if(after, [](const std::string& name) { return name == "out.txt" || name == "err.txt"; });
        EXPECT_EQ(after, before);
    }
    const Outcome longName = Render(longest + ".png");
    EXPECT_EQ(longName.status, 0) << longName.err;
    EXPECT_TRUE(IsPng(Slurp(folder / (longest + ".png"))));
}

TEST_F(RendererFiles, StandardDescriptorsClosedOrATerminal)
{
    // Standard output closed: "-" is refused, and a file is written whole,
    // not into a descriptor that took standard output's place.
    const auto closed = [&](const std::string& arguments) {
        const std::string command = Command(arguments) + " >&- 2>'" + Path("err.txt") + "'";
        const int status = std::system(command.c_str());
        return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", Slurp(folder / "err.txt")};
    };
    // Nor is a name for it: it would name the stand-in for it.
    for (const std::string output : {"-", "/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        SCOPED_TRACE(output);
        const Outcome run = closed("--timings " + output);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(
            run.err, "shaded-lettering-render: cannot write '" + output + "': standard output is closed\n");
    }
    const Outcome file = closed("picture.png <&-");
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_TRUE(IsPng(Slurp(folder / "picture.png")));

    // Standard output a terminal: no picture poured onto it.
    const Outcome onTerminal = RenderOnTerminal("--timings -");
    EXPECT_EQ(onTerminal.status, 2) << onTerminal.out;
    EXPECT_EQ(onTerminal.out,
        "shaded-lettering-render: will not write a picture to a terminal; give OUTPUT a file name, or pipe "
        "standard output into a program (shaded-lettering-render - | display)\r\n");
    // Nor onto one named: through standard output, as the process's own
    // terminal, or by its device's name.
    for (const std::string output : {"/dev/stdout", "/dev/tty", "\"$(tty)\""}) {
        SCOPED_TRACE(output);
        const Outcome run = RenderOnTerminal("--timings " + output);
        EXPECT_EQ(run.status, 2) << run.out.substr(0, 200);
        EXPECT_EQ(run.out.rfind("shaded-lettering-render: cannot write '/dev/", 0), 0u)
            << run.out.substr(0, 200);
        EXPECT_TRUE(run.out.ends_with("': will not write a picture to a terminal\r\n"))
            << run.out.substr(0, 200);
    }
}

TEST_F(RendererFiles, FileSizeLimitIsAnErrorThatLeavesNothing)
{
    const std::string command = "ulimit -f 100 && " + Command("picture.ppm") + " 2>'" + Path("err.txt") + "'";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    EXPECT_EQ(
        Slurp(folder / "err.txt"), "shaded-lettering-render: cannot write 'picture.ppm': File too large\n");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"err.txt"});
}

TEST_F(RendererFiles, HelpAndVersionWinOverOtherErrors)
{
    for (const char* arguments : {"--help --draws 0", "--draws 0 --help", "--frobnicate --help x.jpg"}) {
        SCOPED_TRACE(arguments);
        const Outcome run = Render(arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find("Usage: "), std::string::npos);
    }
    const Outcome version = Render("--client 0x0 --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("shaded-lettering-render ", 0), 0u);
    // A value that reads like --help is the value.
    EXPECT_EQ(Render("--font-name --help").status, 2);
}
