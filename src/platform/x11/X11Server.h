#pragma once

// The X server as the toolkit layer sees it: Qt's own connection, the atoms
// and properties of windows, and what the window manager and a compositor
// say on the screen a window is on. Every raw X11 call of the program is in
// this folder; the widgets ask these functions, and only the layer's own
// sources include these headers.

#include <cstdint>
#include <string>
#include <vector>

class QColor;

namespace x11 {

using Window = std::uint32_t;
using Atom = std::uint32_t;

// Whether Qt runs on an X server (it may offer its X11 interface without a
// connection on its offscreen platform).
bool Available();

// The atom with this name, or 0 off X11.
Atom AtomNamed(const char* name);

// The 32-bit values of a window's property of this type; empty when unset.
std::vector<std::uint32_t> Property32(Window window, Atom property, Atom type);

// The dots per inch the desktop set for text (Xft.dpi in the server's
// resources, as xrdb sets them), or 0 where none is set or off X11.
double ResourcesDpi();

// A window's size as the server has it now, in pixels; 0 by 0 off X11.
struct Size {
    int width = 0;
    int height = 0;
};
Size SizeOf(Window window);

// The root window of the screen `window` is on, and that screen's number.
Window RootOf(Window window);
int ScreenNumberOf(Window root);

// The window that owns the selection `name` followed by the number of the
// screen of `root` (WM_S0, _NET_WM_CM_S0, ...), or 0 when none does.
Window SelectionOwner(const std::string& name, Window root);

// Whether two windows were made by one client of the server (their ids
// share the client's resource base).
bool SameClient(Window a, Window b);

// Whether a window manager runs on that screen: one that names itself on
// the root window (EWMH) or owns WM_S<n> (ICCCM).
bool ManagerRunning(Window root);
// Whether the running manager lists this property in _NET_SUPPORTED.
bool ManagerSupports(Window root, const char* property);

// What the server shows where a window has no content of its own (beyond
// what the toolkit paints): `colour`, as a pixel of the window's visual.
void SetBackgroundColour(Window window, const QColor& colour);

// Waits until the server has done every request sent so far.
void Sync();

} // namespace x11
