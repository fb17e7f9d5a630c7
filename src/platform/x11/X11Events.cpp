/*
 * Hands X events that Qt receives to callbacks of three kinds: window watches, property writes and
 * close requests, all looked up in one event filter. The filter sees an event before Qt handles it
 * and lets Qt have it too, unless a close request's callback returns true. A watch ends with its
 * WindowWatch object; the other two kinds hold one callback per key, and a later registration
 * replaces the earlier.
 */
#include "X11Events.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

namespace x11 {

// The filter holds this only weakly, so destroying the WindowWatch ends its reports without
// unregistering.
struct WindowWatch::Entry {
    Window window;
    std::function<void(Change)> changed;
};

namespace {

// One filter for the program, installed on first use.
class EventFilter : public QAbstractNativeEventFilter {
public:
    static EventFilter& Instance()
    {
        // The application object must exist by the first registration, as the filter is installed
        // on it.
        static EventFilter* filter = [] {
            auto* made = new EventFilter;
            QCoreApplication::instance()->installNativeEventFilter(made);
            return made;
        }();
        return *filter;
    }

    std::vector<std::weak_ptr<WindowWatch::Entry>> watches;
    std::map<std::pair<Window, Atom>, std::function<void()>> propertyWrites;
    std::map<Window, std::function<bool()>> closeRequests;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event another client sent. With it masked off, a sent
        // ConfigureNotify (0x96) is handled like the server's own (0x16, which is 22).
        switch (event->response_type & 0x7f) {
        case XCB_CONFIGURE_NOTIFY:
            Report(reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window, Change::Configured);
            break;
        case XCB_REPARENT_NOTIFY:
            Report(reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window, Change::Other);
            break;
        case XCB_MAP_NOTIFY:
            Report(reinterpret_cast<const xcb_map_notify_event_t*>(event)->window, Change::Other);
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            // A deletion raises this event too. Counted as a write, it would run a callback again
            // for deleting the property it had just read.
            if (notify->state == XCB_PROPERTY_NEW_VALUE) {
                const auto found = propertyWrites.find({notify->window, notify->atom});
                if (found != propertyWrites.end()) {
                    // A copy: the call may set another.
                    const std::function<void()> written = found->second;
                    written();
                }
            }
            Report(notify->window, Change::Other);
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
            static const Atom protocols = AtomNamed("WM_PROTOCOLS");
            static const Atom deleteWindow = AtomNamed("WM_DELETE_WINDOW");
            const auto found = closeRequests.find(client->window);
            if (found != closeRequests.end() && client->format == 32 && client->type == protocols
                && client->data.data32[0] == deleteWindow) {
                const std::function<bool()> asked = found->second;
                // True keeps the message from Qt; false leaves the close to Qt.
                return asked();
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    void Report(Window window, Change change)
    {
        std::erase_if(watches, [](const auto& watch) { return watch.expired(); });
        // A call may add or end watches: it works on a copy.
        const std::vector<std::weak_ptr<WindowWatch::Entry>> now = watches;
        for (const auto& weak : now) {
            // The lock keeps the entry alive even if its callback destroys the watch. A watch
            // destroyed earlier in this round fails to lock and is skipped.
            if (const std::shared_ptr<WindowWatch::Entry> entry = weak.lock();
                entry && entry->window == window)
                entry->changed(change);
        }
    }
};

} // namespace

WindowWatch::WindowWatch(Window window, std::function<void(Change)> changed)
    : entry_(std::make_shared<Entry>(Entry{window, std::move(changed)}))
{
    EventFilter::Instance().watches.push_back(entry_);
}

WindowWatch::~WindowWatch() = default;

void OnPropertyWritten(Window window, Atom property, std::function<void()> written)
{
    EventFilter::Instance().propertyWrites[{window, property}] = std::move(written);
}

void OnCloseAsked(Window window, std::function<bool()> asked)
{
    EventFilter::Instance().closeRequests[window] = std::move(asked);
}

} // namespace x11
