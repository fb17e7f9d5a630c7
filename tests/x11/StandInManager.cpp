// A stand-in window manager for the window tests: it maps the windows
// asked for, and moves and sizes them as asked, without frames, as a
// compositor's X11 bridge (sway's) does. With --extents L,R,T,B it lists
// _NET_FRAME_EXTENTS as supported and states those sides on each window,
// whatever the truth: a manager whose figures cannot be taken at their
// word. Runs on DISPLAY until it is killed.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

int main(int argc, char** argv)
{
    std::uint32_t extents[4] = {};
    const bool stateExtents = argc == 3 && std::strcmp(argv[1], "--extents") == 0
        && std::sscanf(argv[2], "%u,%u,%u,%u", &extents[0], &extents[1], &extents[2], &extents[3]) == 4;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fputs("stand-in manager: cannot open the display\n", stderr);
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const std::uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_request_check(connection,
            xcb_change_window_attributes_checked(connection, screen->root, XCB_CW_EVENT_MASK, &redirect))) {
        std::fputs("stand-in manager: another manager runs\n", stderr);
        return 1;
    }
    const xcb_atom_t frameExtents = Atom(connection, "_NET_FRAME_EXTENTS");
    if (stateExtents)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, screen->root,
            Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 1, &frameExtents);
    // It names itself last: the tests start once it has.
    const xcb_window_t check = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, check, screen->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t checkAtom = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, check, checkAtom, XCB_ATOM_WINDOW, 32, 1, &check);
    xcb_change_property(
        connection, XCB_PROP_MODE_REPLACE, screen->root, checkAtom, XCB_ATOM_WINDOW, 32, 1, &check);
    xcb_flush(connection);

    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        switch (event->response_type & 0x7f) {
        case XCB_MAP_REQUEST: {
            const xcb_window_t window = reinterpret_cast<xcb_map_request_event_t*>(event)->window;
            if (stateExtents)
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, frameExtents,
                    XCB_ATOM_CARDINAL, 32, 4, extents);
            xcb_map_window(connection, window);
            break;
        }
        case XCB_CONFIGURE_REQUEST: {
            const auto* request = reinterpret_cast<xcb_configure_request_event_t*>(event);
            std::uint32_t values[4];
            std::uint16_t mask = 0;
            int count = 0;
            const auto take = [&](std::uint16_t bit, std::int32_t value) {
                if (request->value_mask & bit) {
                    mask |= bit;
                    values[count++] = std::uint32_t(value);
                }
            };
            take(XCB_CONFIG_WINDOW_X, request->x);
            take(XCB_CONFIG_WINDOW_Y, request->y);
            take(XCB_CONFIG_WINDOW_WIDTH, request->width);
            take(XCB_CONFIG_WINDOW_HEIGHT, request->height);
            xcb_configure_window(connection, request->window, mask, values);
            break;
        }
        default:
            break;
        }
        std::free(event);
        xcb_flush(connection);
    }
    return 0;
}
