// A stand-in window manager for the window tests: it maps the windows
// asked for, and moves and sizes them as asked, without frames, as a
// compositor's X11 bridge (sway's) does. With --extents L,R,T,B it lists
// _NET_FRAME_EXTENTS as supported and states those sides on each window,
// whatever the truth: a manager whose figures cannot be taken at their
// word. With --answers-when-told it is also the compositor (it owns WM_S0
// and _NET_WM_CM_S0) and holds each conversion of its selections until
// the root property SHADED_LETTERING_ANSWER_NOW is set: it counts the
// questions in SHADED_LETTERING_QUESTIONS, and the answers it could send
// to a window that still existed, and those it could not, in
// SHADED_LETTERING_ANSWERS (two numbers), all on the root window. Runs on
// DISPLAY until it is killed.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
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
    const bool answersWhenTold = argc == 2 && std::strcmp(argv[1], "--answers-when-told") == 0;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fputs("stand-in manager: cannot open the display\n", stderr);
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const std::uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY
        | (answersWhenTold ? XCB_EVENT_MASK_PROPERTY_CHANGE : 0);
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
    const xcb_atom_t questionsAtom = Atom(connection, "SHADED_LETTERING_QUESTIONS");
    const xcb_atom_t answerNow = Atom(connection, "SHADED_LETTERING_ANSWER_NOW");
    const xcb_atom_t answersAtom = Atom(connection, "SHADED_LETTERING_ANSWERS");
    std::uint32_t questions = 0;
    std::uint32_t answers[2] = {}; // to a window that existed, and to one gone
    std::vector<xcb_selection_request_event_t> held;
    if (answersWhenTold)
        for (const char* selection : {"WM_S0", "_NET_WM_CM_S0"})
            xcb_set_selection_owner(connection, check, Atom(connection, selection), XCB_CURRENT_TIME);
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
        case XCB_SELECTION_REQUEST:
            held.push_back(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            ++questions;
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, screen->root, questionsAtom,
                XCB_ATOM_CARDINAL, 32, 1, &questions);
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (notify->atom != answerNow || notify->state != XCB_PROPERTY_NEW_VALUE)
                break;
            // Counted before any answer goes: the program may end on its answer.
            for (const xcb_selection_request_event_t& request : held) {
                xcb_get_window_attributes_reply_t* exists = xcb_get_window_attributes_reply(
                    connection, xcb_get_window_attributes(connection, request.requestor), nullptr);
                ++answers[exists ? 0 : 1];
                std::free(exists);
            }
            xcb_delete_property(connection, screen->root, answerNow);
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, screen->root, answersAtom,
                XCB_ATOM_CARDINAL, 32, 2, answers);
            // As a manager answers: the timestamp written to the property
            // asked for, on the window that asked, then the event there.
            const std::uint32_t timestamp = 1;
            for (const xcb_selection_request_event_t& request : held) {
                if (request.property != XCB_ATOM_NONE)
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor,
                        request.property, XCB_ATOM_INTEGER, 32, 1, &timestamp);
                xcb_selection_notify_event_t answer{};
                answer.response_type = XCB_SELECTION_NOTIFY;
                answer.time = request.time;
                answer.requestor = request.requestor;
                answer.selection = request.selection;
                answer.target = request.target;
                answer.property = request.property;
                xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                    reinterpret_cast<const char*>(&answer));
            }
            held.clear();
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
