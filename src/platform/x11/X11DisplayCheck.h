#pragma once

#include <string>

namespace x11 {

// A connection to an X display, opened before Qt starts and held until Qt
// has its own, so that a server which resets when its last client leaves
// never resets between the two.
class DisplayCheck {
public:
    // Opens `display` (as DISPLAY names one: host:display.screen). A server
    // refuses connections for a moment while it resets, so a refused
    // connection is tried again for up to half a second.
    explicit DisplayCheck(const std::string& display);
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    bool Open() const { return problem_.empty(); }
    // Why it could not be opened, as a phrase ("cannot open display :5").
    const std::string& Problem() const { return problem_; }

private:
    struct Connection;
    Connection* connection_ = nullptr;
    std::string problem_;
};

} // namespace x11
