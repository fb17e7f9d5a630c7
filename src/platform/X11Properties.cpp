/*
 * Reads atoms and window properties by blocking round trips to the X server. The frame query first
 * checks that the root window's list of supported properties names the frame extents, and only
 * then reads them from the window, so a caller can tell a manager that never reports a frame from
 * one that has not done so yet.
 */
#include "X11Properties.h"

#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

#include "QtBridge.h"

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// The 32-bit values of a window's property of this type; empty when unset.
std::vector<std::uint32_t> Property32(
    xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: four values take 16, and 16 / 4 gives 4. A property of another type
    // comes back without a value, hence an empty list.
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

} // namespace

std::uint32_t X11Atom(const char* name)
{
    return X11Atom(X11Connection(), name);
}

std::uint32_t X11Atom(xcb_connection_t* connection, const char* name)
{
    if (!connection)
        return XCB_ATOM_NONE;
    std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return atom ? atom->atom : std::uint32_t(XCB_ATOM_NONE);
}

ManagerFrame X11ManagerFrame(QWidget* window)
{
    // Checked before the statics below, which would otherwise keep None for the rest of the run.
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return {};
    // Asked for while the placement waits for a frame; the names' atoms
    // are the same for the program's one connection.
    static const xcb_atom_t extents = X11Atom("_NET_FRAME_EXTENTS");
    static const xcb_atom_t supportedAtom = X11Atom("_NET_SUPPORTED");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::vector<std::uint32_t> supported = Property32(connection, root, supportedAtom, XCB_ATOM_ATOM);
    if (std::find(supported.begin(), supported.end(), extents) == supported.end())
        return {};
    const std::vector<std::uint32_t> sides
        = Property32(connection, xcb_window_t(window->winId()), extents, XCB_ATOM_CARDINAL);
    // Unset or malformed extents still count as announced. Sides of 4, 5, 20, 6 become QMargins(4,
    // 20, 5, 6), which takes left, top, right, bottom.
    if (sides.size() != 4)
        return {true, std::nullopt};
    // left, right, top, bottom
    return {true, QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]))};
}
