#include "X11Frame.h"

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

#include "X11Connection.h"

namespace x11 {

namespace {

// The window below the root that holds `window`: the manager's frame, or
// the window itself where nothing reparented it.
Window TopLevelHolding(xcb_connection_t* connection, Window window)
{
    for (;;) {
        ReplyPtr<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (!tree || tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
}

// A window's rectangle in root coordinates; `withBorder` adds its border.
std::optional<QRect> OnScreen(xcb_connection_t* connection, Window window, Window root, bool withBorder)
{
    ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    ReplyPtr<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
    if (!geometry || !at)
        return std::nullopt;
    const QRect inside(at->dst_x, at->dst_y, geometry->width, geometry->height);
    const int border = withBorder ? geometry->border_width : 0;
    return inside.marginsAdded(QMargins(border, border, border, border));
}

} // namespace

std::optional<Frame> FrameOf(Window window)
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return std::nullopt;
    ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;
    const Window root = RootOf(window);
    const std::optional<QRect> client = OnScreen(connection, window, root, false);
    if (!client)
        return std::nullopt;

    QMargins sides;
    const bool stated = ManagerRunning(root) && ManagerSupports(root, "_NET_FRAME_EXTENTS");
    if (stated) {
        // The frame window may be larger than the frame drawn (invisible
        // resize borders round it): the manager's own figures count.
        static const Atom extents = AtomNamed("_NET_FRAME_EXTENTS");
        const std::vector<std::uint32_t> said = Property32(window, extents, XCB_ATOM_CARDINAL);
        if (said.size() != 4)
            return std::nullopt;
        // left, right, top, bottom
        sides = QMargins(int(said[0]), int(said[2]), int(said[1]), int(said[3]));
    } else {
        const Window top = TopLevelHolding(connection, window);
        if (top != window) {
            const std::optional<QRect> outer = OnScreen(connection, top, root, true);
            if (!outer)
                return std::nullopt;
            sides = QMargins(client->left() - outer->left(), client->top() - outer->top(),
                outer->right() - client->right(), outer->bottom() - client->bottom());
        }
    }
    return Frame{client->marginsAdded(sides), sides, stated};
}

} // namespace x11
