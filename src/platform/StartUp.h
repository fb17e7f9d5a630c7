#pragma once

#include <memory>
#include <string>

namespace x11 {
class DisplayCheck;
}

// Opens each of the standard descriptors 0-2 that is closed on /dev/null,
// as coreutils do, so that no file or connection opened later takes its
// number and gets what was meant for it (a warning written into the X
// connection would stop the program dead). Says which were closed: bit d
// stands for descriptor d.
unsigned OpenClosedStandardDescriptors();

// Start-up policy: what has to be true before Qt starts, and how a failed
// start is reported. Lives for exactly the making of the Qt application
// object:
// - the standard descriptors are open (see above), and a connection that
//   went away (the display's) is a failed write with its reason, never a
//   SIGPIPE that ends the process unexplained;
// - Qt's scaling settings are cleared (the layouts are in device pixels);
// - the X11 platform is chosen unless another is asked for, and the display
//   is checked first; the check's connection stays open until Qt has its
//   own, so that the server, which may reset when its last client leaves,
//   never resets between the two;
// - on any other platform that shows windows (Wayland, say), one line says
//   that the windows cannot be placed as designed there, and how to get X11;
//   a platform that shows them nowhere, or to anyone on the network, says
//   that too; one with no screen at all is a failed start;
//   in a Wayland session without XWayland the program says so, and runs on
//   Wayland where Qt's Wayland platform is installed;
// - a private runtime folder is provided where the session gives none;
// - Qt's fatal start-up failure becomes one line with the cause Qt gave,
//   and the failure status.
// Any other problem ends the process with one line and the failure status.
// Whom the windows are for.
enum class TWindowsFor {
    // A user, on the platform asked for (X11 unless another is): one line
    // says so where nobody can see them (offscreen, minimal), where anyone
    // who can reach the machine can (vnc, without a password), or where they
    // can't be put where they belong (any other).
    User,
    // Nobody: drawn off screen by design, as by the headless renderer.
    Nobody,
    // Tests and benchmarks: whatever platform their environment names,
    // without a word.
    Harness,
};

class TStartUp {
public:
    // `purpose`, when given, names what asked for windows (a command's
    // option) and starts the line that tells why they can't be shown.
    TStartUp(int argc, char** argv, int failureStatus, const std::string& purpose = {},
        TWindowsFor windowsFor = TWindowsFor::User);
    ~TStartUp();
    TStartUp(const TStartUp&) = delete;
    TStartUp& operator=(const TStartUp&) = delete;

private:
    std::unique_ptr<x11::DisplayCheck> display_;
    std::string otherPlatform_;
    std::string notice_;
};
