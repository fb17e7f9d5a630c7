#include "StartUp.h"

#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QString>
#include <QtGlobal>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>

#include "TextScale.h"
#include "x11/X11DisplayCheck.h"

namespace {

// Environment variables with which Qt scales windows and their contents to a
// screen's pixel density. The layouts are in device pixels, one per layout
// pixel, so these are cleared before Qt reads them.
constexpr const char* kScalingVariables[] = {
    "QT_SCALE_FACTOR",
    "QT_SCREEN_SCALE_FACTORS",
    "QT_AUTO_SCREEN_SCALE_FACTOR",
    "QT_SCALE_FACTOR_ROUNDING_POLICY",
    "QT_DPI_ADJUSTMENT_POLICY",
    "QT_USE_PHYSICAL_DPI",
    "QT_DEVICE_PIXEL_RATIO",
    "QT_FONT_DPI",
};

void NeutraliseScaling()
{
    KeepScaleAsked();
    for (const char* variable : kScalingVariables)
        qunsetenv(variable);
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

std::string ProgramName(int argc, char** argv)
{
    return argc > 0 && argv[0] ? std::filesystem::path(argv[0]).filename().string() : "program";
}

// Qt wants a private runtime folder and complains on every start without
// one. The folder is used only when it really is private: ours, not a
// link, and closed to everyone else.
void ProvideRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const std::string folder = "/tmp/runtime-" + std::to_string(getuid());
    struct stat status { };
    mkdir(folder.c_str(), 0700);
    if (lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == getuid()
        && (status.st_mode & 0777) == 0700)
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder));
}

// Qt ends the process with an abort when its platform can't start, and
// advises reinstalling. While the application object is made, that becomes
// one plain line with the cause Qt logged just before, and the start-up
// failure status; Qt's own lines are held back.
std::string StartingProgram;
int StartFailureStatus = 1;
std::string LastCategory;
std::string LastMessage;
QtMessageHandler PreviousHandler = nullptr;

void StartFailure(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        LastCategory = context.category ? context.category : "";
        LastMessage = message.toStdString();
        return;
    }
    // A platform that was found but could not start says why (the xcb
    // platform: "could not connect to display :0"); a missing one is a
    // plugin that could not be loaded.
    if (!LastMessage.empty() && LastCategory != "qt.qpa.plugin")
        std::fprintf(stderr, "%s: cannot start: %s\n", StartingProgram.c_str(), LastMessage.c_str());
    else
        std::fprintf(stderr, "%s: cannot start: the Qt platform plugin \"%s\" could not be loaded\n",
            StartingProgram.c_str(), qgetenv("QT_QPA_PLATFORM").constData());
    std::_Exit(StartFailureStatus);
}

} // namespace

namespace {

// The X display Qt will open: the one its -display option names (which Qt
// also takes with two dashes), else DISPLAY's.
std::string DisplayName(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-display") == 0 || std::strcmp(argv[i], "--display") == 0)
            return argv[i + 1];
    }
    return qgetenv("DISPLAY").toStdString();
}

// Whether Qt has its Wayland platform plugin here.
bool WaylandPlatformInstalled()
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty();
}

// The platform QT_QPA_PLATFORM asks for first ("wayland;xcb" is an
// allowed form), with its options ("vnc:port=5901").
QByteArray ChosenPlatformWithOptions()
{
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    platform.truncate(platform.indexOf(';') < 0 ? platform.size() : platform.indexOf(';'));
    return platform;
}

QByteArray ChosenPlatform()
{
    QByteArray platform = ChosenPlatformWithOptions();
    platform.truncate(platform.indexOf(':') < 0 ? platform.size() : platform.indexOf(':'));
    return platform;
}

// The port Qt's VNC platform listens on, on every network interface.
std::string VncPort()
{
    QByteArray port = "5900";
    for (const QByteArray& option : ChosenPlatformWithOptions().split(':')) {
        if (option.startsWith("port="))
            port = option.mid(5);
    }
    return port.toStdString();
}

// What a user must know of a platform that shows the windows nowhere, or to
// anyone on the network; "" for others.
std::string PlatformNotice(const QByteArray& platform)
{
    if (platform == "offscreen" || platform == "minimal")
        return "on the Qt platform \"" + platform.toStdString()
            + "\" the windows are shown nowhere: nobody can see or use them";
    if (platform != "vnc")
        return "";
    const std::string port = VncPort();
    return "on the Qt platform \"vnc\" the windows are served, without a password, to anyone who can reach "
        + (port == "0" ? std::string("the port the system chooses (Qt names it)") : "port " + port)
        + " of this machine";
}

} // namespace

unsigned OpenClosedStandardDescriptors()
{
    unsigned closed = 0;
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        closed |= 1u << descriptor;
        // open takes the lowest free number: this one.
        if (open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY) != descriptor)
            std::abort();
    }
    return closed;
}

TStartUp::TStartUp(
    int argc, char** argv, int failureStatus, const std::string& purpose, TWindowsFor windowsFor)
{
    OpenClosedStandardDescriptors();
    std::signal(SIGPIPE, SIG_IGN);
    NeutraliseScaling();
    const std::string program = ProgramName(argc, argv);
    if (windowsFor == TWindowsFor::Nobody)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Windows are placed at fixed screen positions, which only X11 honours.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    const QByteArray platform = ChosenPlatform();
    const std::string who = purpose.empty() ? program : program + ": " + purpose;
    const std::string display = platform == "xcb" ? DisplayName(argc, argv) : std::string();
    if (platform == "xcb" && display.empty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        // A Wayland session without XWayland: X11 is not there to be had.
        std::fprintf(stderr, "%s: XWayland is not running in this Wayland session (DISPLAY is not set)\n",
            who.c_str());
        if (!purpose.empty() || !WaylandPlatformInstalled()) {
            if (purpose.empty())
                std::fputs("Start XWayland, or install Qt's Wayland platform (qt6-wayland) to run on "
                           "Wayland.\n",
                    stderr);
            std::exit(failureStatus);
        }
        qputenv("QT_QPA_PLATFORM", "wayland");
        otherPlatform_ = "wayland";
    } else if (platform == "xcb") {
        if (display.empty()) {
            std::fprintf(
                stderr, "%s: there is no display to show its windows on (DISPLAY is not set)\n", who.c_str());
            if (purpose.empty())
                std::fputs("Start it from a graphical session, or under Xvfb.\n", stderr);
            std::exit(failureStatus);
        }
        display_ = std::make_unique<x11::DisplayCheck>(display);
        if (!display_->Open()) {
            std::fprintf(stderr, "%s: %s\n", who.c_str(), display_->Problem().c_str());
            std::exit(failureStatus);
        }
    } else if (windowsFor == TWindowsFor::User) {
        // Said once the platform has started; the program then runs, but
        // not as designed.
        notice_ = PlatformNotice(platform);
        if (platform != "offscreen" && platform != "minimal")
            otherPlatform_ = platform.toStdString();
    }
    ProvideRuntimeFolder();
    StartingProgram = program;
    StartFailureStatus = failureStatus;
    PreviousHandler = qInstallMessageHandler(StartFailure);
}

TStartUp::~TStartUp()
{
    qInstallMessageHandler(PreviousHandler);
    // A platform may start with no screen at all (linuxfb without a frame
    // buffer): Qt would abort at the first window.
    if (QGuiApplication::screens().isEmpty()) {
        std::fprintf(stderr,
            "%s: cannot start: the Qt platform \"%s\" has no screen to show the windows on\n",
            StartingProgram.c_str(), QGuiApplication::platformName().toUtf8().constData());
        std::_Exit(StartFailureStatus);
    }
    if (!otherPlatform_.empty())
        std::fprintf(stderr,
            "%s: on the Qt platform \"%s\" the windows cannot be put where they belong; for that, "
            "unset QT_QPA_PLATFORM or set it to xcb (X11)\n",
            StartingProgram.c_str(), otherPlatform_.c_str());
    if (!notice_.empty())
        std::fprintf(stderr, "%s: %s\n", StartingProgram.c_str(), notice_.c_str());
    // Qt has its own connection by now: closing this one resets nothing.
    display_.reset();
}
