/*
 * Tries to open its own xcb connection and ends with either that connection, held until
 * destruction, or a problem phrase, whose absence is what Open() reports.
 */
#include "X11DisplayCheck.h"

#include <chrono>
#include <thread>
#include <xcb/xcb.h>

namespace x11 {

struct DisplayCheck::Connection {
    xcb_connection_t* connection = nullptr;
};

DisplayCheck::DisplayCheck(const std::string& display)
{
    constexpr int kTries = 10;
    for (int attempt = 1;; ++attempt) {
        int screen = 0;
        xcb_connection_t* connection = xcb_connect(display.c_str(), &screen);
        const int error = xcb_connection_has_error(connection);
        if (error == 0) {
            connection_ = new Connection{connection};
            return;
        }
        // A failed xcb_connect still returns an object, which must be freed before the next try.
        xcb_disconnect(connection);
        if (error == XCB_CONN_CLOSED_INVALID_SCREEN) {
            problem_ = "display " + display + " has no screen " + std::to_string(screen);
            return;
        }
        if (attempt == kTries)
            break;
        // Ten tries have nine pauses between them, 450 ms in all.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    problem_ = "cannot open display " + display;
}

DisplayCheck::~DisplayCheck()
{
    if (connection_) {
        xcb_disconnect(connection_->connection);
        delete connection_;
    }
}

} // namespace x11
