// Root running the renderer in a folder others share (as /tmp), against a
// user who plants links, FIFOs and files there: every link on the way is
// judged as the kernel judges it, what is written is what was checked, and
// every check comes before the first Draw. Also what the renderer writes
// through /proc's links, what any signal leaves, and how names are shown.

#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <thread>

#include "RendererFilesFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// Starts the renderer in the test's folder, standard error to `err`.
pid_t StartRenderer(const fs::path& folder, const std::string& arguments, const fs::path& err)
{
    const pid_t child = fork();
    if (child == 0) {
        const std::string command = "cd '" + folder.string() + "' && exec " + SHADED_LETTERING_EMULATOR + " '"
            + SHADED_LETTERING_RENDERER + "' " + arguments + " 2>'" + err.string() + "'";
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

// Waits until `err` holds `text`; false when the renderer ended first, or
// after a minute.
bool WaitForLine(pid_t child, const fs::path& err, const std::string& text)
{
    const auto end = Clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (Slurp(err).find(text) == std::string::npos) {
        if (Clock::now() > end || waitpid(child, &status, WNOHANG) == child)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

// The kernel judges every link of a path, not only the last: another
// user's link to a folder, in a sticky folder anyone may write, is not
// followed, so root's files behind it are neither replaced nor added to.
TEST_F(RendererFiles, AnotherUsersLinkToAFolderIsNotFollowed)
{
    if (!IsRoot())
        GTEST_SKIP() << "links of another user need root to make";
    fs::create_directories(folder / "secret");
    ASSERT_EQ(chmod(Path("secret").c_str(), 0700), 0);
    std::ofstream(folder / "secret/keep.png") << "root's";
    fs::create_directories(folder / "shared");
    ASSERT_EQ(chmod(Path("shared").c_str(), 01777), 0);
    ASSERT_EQ(symlink(Path("secret").c_str(), Path("shared/dirlink").c_str()), 0);
    ASSERT_EQ(lchown(Path("shared/dirlink").c_str(), kNobody, kNobody), 0);
    for (const char* output :
        {"shared/dirlink/keep.png", "shared/dirlink/new.png", "shared/dirlink/../x.png"}) {
        SCOPED_TRACE(output);
        const Outcome run = Render(std::string("--timings ") + output);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err,
            "shaded-lettering-render: cannot write '" + std::string(output) + "': Permission denied\n");
    }
    EXPECT_EQ(Slurp(folder / "secret/keep.png"), "root's");
    EXPECT_EQ(Names(folder / "secret"), std::vector<std::string>{"keep.png"});
    // Root's own link, and a link in a folder that is not sticky, are
    // followed as before.
    ASSERT_EQ(lchown(Path("shared/dirlink").c_str(), 0, 0), 0);
    const Outcome own = Render("shared/dirlink/new.png");
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_TRUE(IsPng(Slurp(folder / "secret/new.png")));
}

// A FIFO checked before the Draws and swapped for a link to a file while
// they run: the FIFO found is what gets the picture, wherever its name has
// gone; the file behind the link is untouched.
TEST_F(RendererFiles, WhatIsWrittenIsWhatWasChecked)
{
    if (std::string(SHADED_LETTERING_EMULATOR) != "")
        GTEST_SKIP() << "the emulator's own /proc links stand between";
    std::ofstream(folder / "victim.png") << "victim's";
    ASSERT_EQ(mkfifo(Path("out.fifo").c_str(), 0666), 0);
    const pid_t child = StartRenderer(folder, "--timings --draws 2 out.fifo", folder / "err.txt");
    ASSERT_TRUE(WaitForLine(child, folder / "err.txt", "draw 1:")) << Slurp(folder / "err.txt");
    // The swap, as a user sharing the folder would make it.
    ASSERT_EQ(rename(Path("out.fifo").c_str(), Path("moved.fifo").c_str()), 0);
    ASSERT_EQ(symlink("victim.png", Path("out.fifo").c_str()), 0);
    const int reader = open(Path("moved.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::string got;
    int status = -1;
    for (bool ended = false;;) {
        pollfd ready{reader, POLLIN, 0};
        poll(&ready, 1, 50);
        char buffer[65536];
        const ssize_t n = read(reader, buffer, sizeof buffer);
        if (n > 0) {
            got.append(buffer, std::size_t(n));
            continue;
        }
        if (ended)
            break;
        int raw = 0;
        if (waitpid(child, &raw, WNOHANG) == child) {
            ended = true;
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        }
    }
    close(reader);
    EXPECT_EQ(status, 0) << Slurp(folder / "err.txt");
    EXPECT_EQ(Slurp(folder / "victim.png"), "victim's");
    EXPECT_TRUE(IsPng(got));
}

// What can't be written is found before the first Draw, in one line: a
// file the user may write but not replace (a sticky folder lets only the
// file's owner or its own owner do that), another user's file in a sticky
// folder, and a socket nothing listens on.
TEST_F(RendererFiles, EveryProblemIsFoundBeforeTheFirstDraw)
{
    // A socket whose listener has gone: the name stays, refusing.
    {
        const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = Path("stale.sock");
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        close(listener);
    }
    const Outcome stale = Render("--timings --draws 3 stale.sock");
    EXPECT_EQ(stale.status, 2);
    EXPECT_EQ(stale.err, "shaded-lettering-render: cannot write 'stale.sock': Connection refused\n");
    if (!IsRoot())
        return;

    // Root's sticky folder, a plain user (nobody) writing.
    fs::create_directories(folder / "shared");
    ASSERT_EQ(chmod(Path("shared").c_str(), 01777), 0);
    std::ofstream(folder / "shared/roots.png") << "root's";
    ASSERT_EQ(chmod(Path("shared/roots.png").c_str(), 0666), 0);
    std::ofstream(folder / "shared/others.png") << "another's";
    ASSERT_EQ(chown(Path("shared/others.png").c_str(), kNobody + 1, kNobody + 1), 0);
    ASSERT_EQ(chmod(Path("shared/others.png").c_str(), 0666), 0);
    struct Case {
        const char* output;
        const char* reason;
    };
    const Case cases[] = {
        {"shared/roots.png",
            "Operation not permitted: in a sticky folder only the file's owner may replace it"},
        {"shared/others.png", "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const Outcome run = RenderAsUser(std::string("--timings --draws 3 ") + c.output);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err,
            "shaded-lettering-render: cannot write '" + std::string(c.output) + "': " + c.reason + "\n");
    }
    EXPECT_EQ(Slurp(folder / "shared/roots.png"), "root's");
    EXPECT_EQ(Slurp(folder / "shared/others.png"), "another's");
}

// /dev/stdout and its kin name the open descriptor, whatever it is: a pipe
// gets the picture, a file the shell opened gets it where the shell put it.
TEST_F(RendererFiles, LinksToAnOpenDescriptorAreThatDescriptor)
{
    for (const char* output : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        SCOPED_TRACE(output);
        const std::string piped
            = Command(output) + " 2>'" + Path("err.txt") + "' | cat >'" + Path("piped") + "'";
        ASSERT_EQ(std::system(piped.c_str()), 0) << Slurp(folder / "err.txt");
        EXPECT_EQ(Slurp(folder / "err.txt"), "");
        EXPECT_TRUE(IsPng(Slurp(folder / "piped")));
        const Outcome redirected = Render(output);
        EXPECT_EQ(redirected.status, 0) << redirected.err;
        EXPECT_TRUE(IsPng(redirected.out));
    }
}

// No signal leaves anything behind: the new file has no name until it is
// whole. Each signal is sent the moment a name first appears in the
// output's folder; afterwards there is the whole picture, or nothing (or
// the file it was to replace). Replacing a file takes a name of its own
// for a moment, with every signal held: SIGKILL alone, which can't be
// held, could leave that name, so it is sent only where nothing is
// replaced.
TEST_F(RendererFiles, NoSignalLeavesAnythingBehind)
{
    if (std::string(SHADED_LETTERING_EMULATOR) != "")
        GTEST_SKIP() << "the signal would reach the emulator, not the renderer";
    const std::size_t size = 15u + 3u * 658u * 529u;
    for (const bool replacing : {false, true}) {
        for (const int signal : {SIGQUIT, SIGUSR1, SIGALRM, SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
            if (replacing && signal == SIGKILL)
                continue;
            SCOPED_TRACE(std::string(strsignal(signal)) + (replacing ? ", replacing a file" : ""));
            const fs::path place = folder / "signal";
            fs::remove_all(place);
            fs::create_directories(place);
            if (replacing)
                std::ofstream(place / "picture.ppm") << "old picture";
            const int watch = inotify_init1(IN_CLOEXEC);
            ASSERT_GE(watch, 0);
            ASSERT_GE(inotify_add_watch(watch, place.c_str(), IN_CREATE | IN_MOVED_TO), 0);
            const pid_t child = fork();
            if (child == 0) {
                // The renderer itself, so that the signal reaches it.
                execl(SHADED_LETTERING_RENDERER, "shaded-lettering-render", "--quiet", "--format", "ppm",
                    (place / "picture.ppm").c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            alignas(inotify_event) char events[4096];
            pollfd ready{watch, POLLIN, 0};
            const bool named = poll(&ready, 1, 60'000) == 1 && read(watch, events, sizeof events) > 0;
            kill(child, signal);
            close(watch);
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(named);
            const std::vector<std::string> left = Names(place);
            if (!left.empty()) {
                EXPECT_EQ(left, std::vector<std::string>{"picture.ppm"});
                const std::string picture = Slurp(place / "picture.ppm");
                EXPECT_TRUE(picture.size() == size || (replacing && picture == "old picture"))
                    << picture.size();
            }
        }
    }
}

// Where the file system makes no unnamed files, a named temporary file is
// written instead (the first one made, and removed, is the check before
// the Draws): every signal that would end the process removes it first.
TEST_F(RendererFiles, WithoutUnnamedFilesAnEndingSignalRemovesTheTemporaryFile)
{
    if (std::string(SHADED_LETTERING_EMULATOR) != "")
        GTEST_SKIP() << "the stand-in file system is preloaded into the build machine's programs";
    const std::string preload = std::string("LD_PRELOAD=") + SHADED_LETTERING_NO_UNNAMED_FILES;
    // AddressSanitizer's run-time wants to be first of all preloaded
    // libraries, and may be told not to mind.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string sanitizerOptions
        = "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":verify_asan_link_order=0";
    const Outcome whole = Render("picture.png", "'" + sanitizerOptions + "' " + preload);
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_TRUE(IsPng(Slurp(folder / "picture.png")));
    for (const int signal : {SIGQUIT, SIGUSR1, SIGALRM, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        const fs::path place = folder / "signal";
        fs::remove_all(place);
        fs::create_directories(place);
        const int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, place.c_str(), IN_CREATE), 0);
        const pid_t child = fork();
        if (child == 0) {
            putenv(const_cast<char*>(preload.c_str()));
            putenv(const_cast<char*>(sanitizerOptions.c_str()));
            execl(SHADED_LETTERING_RENDERER, "shaded-lettering-render", "--quiet", "--format", "ppm",
                (place / "picture.ppm").c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int created = 0;
        alignas(inotify_event) char events[4096];
        pollfd ready{watch, POLLIN, 0};
        while (created < 2 && poll(&ready, 1, 60'000) == 1) {
            const ssize_t got = read(watch, events, sizeof events);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                created += event->len > 0 && event->name[0] == '.';
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        kill(child, signal);
        close(watch);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(created, 2);
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), signal);
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            EXPECT_EQ(Slurp(place / "picture.ppm").size(), 15u + 3u * 658u * 529u);
        }
        for (const std::string& name : Names(place))
            EXPECT_NE(name[0], '.') << name;
    }
}

// Names are shown as coreutils show them, so a newline in one can't forge a
// line; and a path as long as the shell can write works.
TEST_F(RendererFiles, NamesAreQuotedAndLongPathsWork)
{
    const Outcome forged = Render("\"$(printf 'nowhere\\nshaded-lettering-render: all is well/p.png')\"");
    EXPECT_EQ(forged.status, 2);
    EXPECT_EQ(forged.err,
        "shaded-lettering-render: cannot write 'nowhere'$'\\n''shaded-lettering-render: all is well/p.png': "
        "No such file or directory\n");

    // 4094 characters, as long as a name the shell can write gets, most of
    // them folders: a short name in the deepest folder leaves no room for a
    // longer one beside it.
    const std::string name = "/p.png";
    std::string path = folder.string();
    while (path.size() + name.size() < 4094) {
        path += '/';
        path.append(std::min<std::size_t>(200, 4094 - name.size() - path.size()), 'd');
        ASSERT_TRUE(fs::create_directory(path));
    }
    path += name;
    ASSERT_EQ(path.size(), 4094u);
    const Outcome run = Render("'" + path + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(IsPng(Slurp(path)));
}
