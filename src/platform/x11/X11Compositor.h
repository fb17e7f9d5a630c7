#pragma once

#include <chrono>
#include <functional>

#include "X11Server.h"

namespace x11 {

// Whether a compositing manager draws the screen of `root` (it owns the
// selection _NET_WM_CM_S<n>). The answer comes after the server has done
// every request sent before, so the damage they caused has been reported.
bool CompositorDrawsScreen(Window root);

// Runs `then` from the event loop once the compositor has caught up with
// the damage reported so far, never blocking the caller.
//
// Mutter asks for a window's damage as a growing bounding box and clears it
// (XDamageSubtract) as it starts a frame, but that request reaches the
// server only when mutter next flushes its connection, after the frame is
// drawn: paints in between are cleared unreported. A window manager answers
// a conversion of its selection WM_S<n> from its event loop, after that
// flush; so where the manager is also the compositor, it is asked for the
// selection's timestamp and `then` runs on its answer, or after `timeout`
// when none comes. The root window asks, so that nothing waits for the
// answer when the program ends: the answer needs no window of the
// program's. A manager that has never answered and lets a question time
// out is not asked again. Where the compositor is another program, which
// the manager's answer says nothing of, `then` runs at once.
void AfterCompositorCatchesUp(Window root, std::chrono::milliseconds timeout, std::function<void()> then);

} // namespace x11
