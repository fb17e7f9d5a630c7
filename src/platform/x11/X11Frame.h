#pragma once

#include <QMargins>
#include <QRect>

#include <optional>

#include "X11Server.h"

namespace x11 {

// A top-level window as the screen shows it: `outer` is the frame a window
// manager put round it, in screen pixels, and `sides` what that frame adds
// on each side of the client area (all 0 where nothing frames it).
struct Frame {
    QRect outer;
    QMargins sides;
    // True when the sides are the manager's own figures; otherwise they are
    // read off the window the manager put the client in, which may hold
    // more than the frame drawn (weston's holds a shadow round it).
    bool stated = false;
};

// The frame as the server and the manager state it now: the manager's
// _NET_FRAME_EXTENTS where it lists them as supported, otherwise the
// geometry of the window the manager put the client in. Nothing while the
// window is not on the screen, or the manager has not yet said.
std::optional<Frame> FrameOf(Window window);

} // namespace x11
