/*
 * Asks the X server, over the connection Qt already holds, about windows, properties, screens and
 * the window manager, and sets a window's background. Most functions block for one or more round
 * trips and return a neutral value (0, empty or false) when there is no connection or no reply.
 * The manager queries build on the simpler ones: ManagerRunning reads properties first and then
 * falls back to SelectionOwner, which needs the screen number and an atom. Nothing is kept between
 * calls except a few atoms in function-local statics.
 */
#include "X11Server.h"

#include <QColor>
#include <QGuiApplication>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <xcb/xcb.h>

#include "X11Connection.h"

namespace x11 {

namespace {

// A colour channel's share of a pixel, for a visual's mask of that channel.
std::uint32_t Channel(int value, std::uint32_t mask)
{
    // Counting the trailing zeros of 0 gives 32, and shifting a 32-bit value that far is
    // undefined.
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    // Drops the low bits the mask has no room for, then moves the rest into place: 255 with mask
    // 0xF800 (shift 11, 5 bits) becomes 31, then 0xF800. The min keeps the right shift from going
    // negative for masks wider than 8 bits.
    return (std::uint32_t(value) >> (8 - std::min(bits, 8)) << shift) & mask;
}

} // namespace

xcb_connection_t* Connection()
{
    // qGuiApp is null until the application object exists, and the interface is null on other
    // platforms.
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

bool Available()
{
    return Connection() != nullptr;
}

Atom AtomNamed(const char* name)
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return XCB_ATOM_NONE;
    // The 0 is only_if_exists: a name the server does not know yet gets a new atom instead of
    // none.
    ReplyPtr<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return atom ? atom->atom : Atom(XCB_ATOM_NONE);
}

std::vector<std::uint32_t> Property32(Window window, Atom property, Atom type)
{
    xcb_connection_t* connection = Connection();
    if (!connection || window == XCB_WINDOW_NONE)
        return {};
    // The length counts 32-bit units, so at most 1024 values are read. A property of another type
    // comes back with no value bytes, hence as an empty list.
    ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so dividing by 4 gives the count.
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

double ResourcesDpi()
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return 0;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return 0;
    ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 16),
        nullptr));
    if (!reply || reply->format != 8)
        return 0;
    // The property's bytes carry no terminating zero, so the length is passed along.
    const std::string resources(static_cast<const char*>(xcb_get_property_value(reply.get())),
        std::size_t(xcb_get_property_value_length(reply.get())));
    // One resource a line: "Xft.dpi:\t192".
    for (std::size_t at = 0; at < resources.size();) {
        // Without a final newline, find returns npos; the min turns that into the end of the text,
        // and the loop then stops.
        const std::size_t end = std::min(resources.find('\n', at), resources.size());
        const std::string line = resources.substr(at, end - at);
        // The prefix is 8 characters long and strtod skips the tab after it. The first matching
        // line wins, and one without a number gives 0, as if unset.
        if (line.rfind("Xft.dpi:", 0) == 0)
            return std::strtod(line.c_str() + 8, nullptr);
        at = end + 1;
    }
    return 0;
}

Size SizeOf(Window window)
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return {};
    ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    return geometry ? Size{geometry->width, geometry->height} : Size{};
}

Window RootOf(Window window)
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return XCB_WINDOW_NONE;
    ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (geometry)
        return geometry->root;
    // A window that is already gone gives no geometry, so the first screen's root stands in.
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

int ScreenNumberOf(Window root)
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return 0;
    int number = 0;
    for (xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection)); screens.rem;
         xcb_screen_next(&screens), ++number) {
        if (screens.data->root == root)
            return number;
    }
    // An unknown root counts as screen 0.
    return 0;
}

Window SelectionOwner(const std::string& name, Window root)
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return XCB_WINDOW_NONE;
    const Atom selection = AtomNamed((name + std::to_string(ScreenNumberOf(root))).c_str());
    ReplyPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    return owner ? owner->owner : Window(XCB_WINDOW_NONE);
}

bool SameClient(Window a, Window b)
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return false;
    // The mask covers the id bits a client chooses itself. With mask 0x001FFFFF, 0x04600007 and
    // 0x0460000B both reduce to 0x04600000 and so match.
    const std::uint32_t clientBits = ~xcb_get_setup(connection)->resource_id_mask;
    return a != XCB_WINDOW_NONE && (a & clientBits) == (b & clientBits);
}

bool ManagerRunning(Window root)
{
    // A manager names a window of its own on the root, and the same
    // property on that window names it again; a stale name left by a
    // manager that has gone names a window that no longer says so.
    static const Atom check = AtomNamed("_NET_SUPPORTING_WM_CHECK");
    const std::vector<std::uint32_t> named = Property32(root, check, XCB_ATOM_WINDOW);
    // If the named window is gone, its property reads as empty and differs from the root's
    // one-element list.
    if (named.size() == 1 && Property32(named[0], check, XCB_ATOM_WINDOW) == named)
        return true;
    return SelectionOwner("WM_S", root) != XCB_WINDOW_NONE;
}

bool ManagerSupports(Window root, const char* property)
{
    static const Atom supportedAtom = AtomNamed("_NET_SUPPORTED");
    const Atom wanted = AtomNamed(property);
    const std::vector<std::uint32_t> supported = Property32(root, supportedAtom, XCB_ATOM_ATOM);
    // This reads only the list on the root, whether or not a manager still runs, which is why
    // FrameOf checks ManagerRunning first.
    return std::find(supported.begin(), supported.end(), wanted) != supported.end();
}

void SetBackgroundColour(Window window, const QColor& colour)
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return;
    // The attributes give only the visual's id; its masks have to be looked up in the connection's
    // setup data below.
    ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    if (!attributes)
        return;
    // The pixel is made from the window's own visual's channel masks; a
    // visual without them (a colour map's) keeps the server's background.
    for (xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection)); screens.rem;
         xcb_screen_next(&screens)) {
        for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
             xcb_depth_next(&depths)) {
            for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
                 xcb_visualtype_next(&visuals)) {
                const xcb_visualtype_t& visual = *visuals.data;
                if (visual.visual_id != attributes->visual)
                    continue;
                if (visual._class != XCB_VISUAL_CLASS_TRUE_COLOR
                    && visual._class != XCB_VISUAL_CLASS_DIRECT_COLOR)
                    return;
                const std::uint32_t pixel = Channel(colour.red(), visual.red_mask)
                    | Channel(colour.green(), visual.green_mask) | Channel(colour.blue(), visual.blue_mask);
                xcb_change_window_attributes(connection, window, XCB_CW_BACK_PIXEL, &pixel);
                return;
            }
        }
    }
}

void Sync()
{
    // The server handles a connection's requests in order, so a reply to this cheap one means the
    // earlier ones are done. The reply itself is unused but must be freed.
    if (xcb_connection_t* connection = Connection())
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace x11
