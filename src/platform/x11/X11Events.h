#pragma once

#include <functional>
#include <memory>

#include "X11Server.h"

namespace x11 {

// What the server reported of a watched window.
enum class Change {
    Configured, // moved or resized (by the server, or as the manager says)
    Other, // reparented, mapped, or a property set
};

// Calls `changed` for every report the server sends of `window` while the
// watch lives. Reports are read from Qt's connection as Qt reads them, so
// the calls come from the event loop.
class WindowWatch {
public:
    WindowWatch(Window window, std::function<void(Change)> changed);
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // What the event filter keeps of a watch.
    struct Entry;

private:
    std::shared_ptr<Entry> entry_;
};

// Calls `written` each time a value is written to `property` of `window`
// (the program must ask for the window's property changes); the last call
// for a window and property replaces the one before.
void OnPropertyWritten(Window window, Atom property, std::function<void()> written);

// Calls `asked` when `window` is asked to close (the manager's
// WM_DELETE_WINDOW), before Qt sees the request; `asked` says whether it
// dealt with it, in which case Qt never sees it. The last call for a
// window replaces the one before.
void OnCloseAsked(Window window, std::function<bool()> asked);

} // namespace x11
