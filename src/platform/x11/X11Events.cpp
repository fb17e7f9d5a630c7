#include "X11Events.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <algorithm>
#include <map>
#include <vector>
#include <xcb/xcb.h>

namespace x11 {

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
        static EventFilter* filter = [] {
            auto* made = new EventFilter;
            QCoreApplication::instance()->installNativeEventFilter(made);
            return made;
        }();
        return *filter;
    }

    std::vector<std::weak_ptr<WindowWatch::Entry>> watches;
    std::map<Window, std::function<void()>> selectionAnswers;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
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
        case XCB_PROPERTY_NOTIFY:
            Report(reinterpret_cast<const xcb_property_notify_event_t*>(event)->window, Change::Other);
            break;
        case XCB_SELECTION_NOTIFY: {
            const auto found = selectionAnswers.find(
                reinterpret_cast<const xcb_selection_notify_event_t*>(event)->requestor);
            if (found == selectionAnswers.end())
                break;
            const std::function<void()> answered = std::move(found->second);
            selectionAnswers.erase(found);
            if (answered)
                answered();
            return true;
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

void OnSelectionNotify(Window requestor, std::function<void()> answered)
{
    EventFilter::Instance().selectionAnswers[requestor] = std::move(answered);
}

} // namespace x11
