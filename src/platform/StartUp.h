#pragma once

#include <string>

// Start-up policy: what has to be true before Qt starts, and how a failed
// start is reported. Lives for exactly the making of the Qt application
// object:
// - Qt's scaling settings are cleared (the layouts are in device pixels);
// - the X11 platform is chosen unless another is asked for, and the display
//   is checked first; the check's connection stays open until Qt has its
//   own, so that the server, which may reset when its last client leaves,
//   never resets between the two;
// - a private runtime folder is provided where the session gives none;
// - Qt's fatal start-up failure becomes one line with the cause Qt gave,
//   and the failure status.
// Any other problem ends the process with one line and the failure status.
class TStartUp {
public:
    TStartUp(int argc, char** argv, int failureStatus);
    ~TStartUp();
    TStartUp(const TStartUp&) = delete;
    TStartUp& operator=(const TStartUp&) = delete;

private:
    struct DisplayConnection;
    DisplayConnection* display_ = nullptr;
};

// Why windows can't be shown on the X display DISPLAY names, or an empty
// text when they can.
std::string DisplayProblem();
