#pragma once

// What the X server and the window manager say of our windows, read through
// Qt's own connection. Only the layer's own sources include this header.

#include <QMargins>

#include <cstdint>
#include <optional>

class QWidget;

struct xcb_connection_t;

// The atom with this name, or 0 when there is no X connection.
std::uint32_t X11Atom(const char* name);
// The same, asked on another connection of the program's own.
std::uint32_t X11Atom(xcb_connection_t* connection, const char* name);

// The frame a window manager has put around `window`, as it says in
// _NET_FRAME_EXTENTS. `announced` is false off X11 and under a manager that
// does not list the property in _NET_SUPPORTED; `extents` stays empty until
// the manager has set it on the window.
struct ManagerFrame {
    bool announced = false;
    std::optional<QMargins> extents;
};
ManagerFrame X11ManagerFrame(QWidget* window);
