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
        if (xcb_connection_has_error(connection) == 0) {
            if (screen >= xcb_setup_roots_length(xcb_get_setup(connection))) {
                xcb_disconnect(connection);
                problem_ = "display " + display + " has no screen " + std::to_string(screen);
                return;
            }
            connection_ = new Connection{connection};
            return;
        }
        xcb_disconnect(connection);
        if (attempt == kTries)
            break;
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
