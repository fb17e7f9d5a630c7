/*
 * Sends the window manager a selection request on a private X connection and blocks until the
 * answer, a connection error or the timeout. The connection, window and atoms are made on the
 * first call and kept in one static record. A timeout marks that record silent for good, and later
 * calls then return false at once.
 */
#include "X11ManagerRoundTrip.h"

#include <cstdlib>
#include <poll.h>
#include <string>
#include <xcb/xcb.h>

#include "X11Properties.h"

namespace {

// A connection of our own: Qt's reads every event on its connection, so
// the answer could not be waited for there.
struct ManagerLine {
    xcb_connection_t* connection = nullptr;
    xcb_window_t requestor = XCB_WINDOW_NONE;
    xcb_atom_t selection = XCB_ATOM_NONE;
    xcb_atom_t target = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    bool silent = false;
};

// Opened on first use and kept: a Draw under a compositor asks once each.
// A line that could not be opened stays silent.
ManagerLine* OpenLine()
{
    static ManagerLine line;
    // xcb_connect returns an object even when it fails, so a failed first attempt also ends here
    // and is not repeated.
    if (line.connection)
        return line.silent || xcb_connection_has_error(line.connection) ? nullptr : &line;
    int screenNumber = 0;
    line.connection = xcb_connect(nullptr, &screenNumber);
    xcb_screen_iterator_t screens{};
    if (!xcb_connection_has_error(line.connection)) {
        screens = xcb_setup_roots_iterator(xcb_get_setup(line.connection));
        for (int i = 0; i < screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
    }
    if (!screens.rem) {
        line.silent = true;
        return nullptr;
    }
    // Never mapped: it only receives the answer.
    line.requestor = xcb_generate_id(line.connection);
    xcb_create_window(line.connection, XCB_COPY_FROM_PARENT, line.requestor, screens.data->root, 0, 0, 1, 1,
        0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    line.selection = X11Atom(line.connection, ("WM_S" + std::to_string(screenNumber)).c_str());
    line.target = X11Atom(line.connection, "TIMESTAMP");
    line.property = X11Atom(line.connection, "SHADED_LETTERING_MANAGER_TIME");
    return &line;
}

} // namespace

bool RoundTripWithWindowManager(std::chrono::milliseconds timeout)
{
    ManagerLine* line = OpenLine();
    if (!line)
        return false;
    xcb_connection_t* connection = line->connection;
    xcb_convert_selection(
        connection, line->requestor, line->selection, line->target, line->property, XCB_CURRENT_TIME);
    // The request waits in xcb's output buffer until flushed; without this the manager would not
    // see it.
    if (xcb_flush(connection) <= 0)
        return false;
    const auto end = std::chrono::steady_clock::now() + timeout;
    pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
    for (;;) {
        // Drained before sleeping: xcb may already have read events off the socket, and poll would
        // not wake for those.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            // An event sent by another client has its top bit set, so 0x9f masks to 0x1f, which is
            // SelectionNotify. A refusal names the selection too, and counts as an answer.
            const bool answer = (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY
                && reinterpret_cast<xcb_selection_notify_event_t*>(event)->selection == line->selection;
            std::free(event);
            if (answer)
                return true;
        }
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (xcb_connection_has_error(connection))
            return false;
        if (left.count() <= 0) {
            // With no further question on this line, a late answer can't be taken for a newer
            // one's.
            line->silent = true;
            return false;
        }
        // At least 1 here: a negative timeout would make poll wait without end.
        poll(&readable, 1, int(left.count()));
    }
}
