// The round trip through the window manager: it ends on the manager's own
// answer, and gives up on a manager that never answers.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <xcb/xcb.h>

#include "platform/X11ManagerRoundTrip.h"

namespace {

using namespace std::chrono_literals;

// A stand-in window manager on its own connection: it owns WM_S0 and
// answers conversions only when told to.
class StandInManager {
public:
    explicit StandInManager(bool answers)
        : answers_(answers)
    {
        connection_ = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        owner_ = xcb_generate_id(connection_);
        // Never mapped: the window exists only to own the selection and receive its events.
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, owner_, screen->root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_intern_atom_reply_t* atom
            = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, 5, "WM_S0"), nullptr);
        selection_ = atom->atom;
        std::free(atom);
        xcb_set_selection_owner(connection_, owner_, selection_, XCB_CURRENT_TIME);
        // Waiting for any reply makes the server work through the requests before it, so the
        // selection's owner is settled before the constructor returns.
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        loop_ = std::thread([this] { Serve(); });
    }

    ~StandInManager()
    {
        // The order matters: the loop still uses the connection until it is joined, so
        // disconnecting comes last.
        stop_ = true;
        loop_.join();
        xcb_disconnect(connection_);
    }

    bool Owns()
    {
        // Called while the loop thread polls the same connection. XCB allows this, and a reply is
        // fetched by its request's cookie, so the poll cannot take it.
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, selection_), nullptr);
        const bool owns = reply && reply->owner == owner_;
        std::free(reply);
        return owns;
    }

    // Written by the loop thread and read by the test's, hence atomic.
    std::atomic<bool> requested{false};
    std::atomic<bool> answered{false};

private:
    void Serve()
    {
        while (!stop_) {
            // Polling, rather than blocking for an event, lets the loop notice `stop_` when the
            // server sends nothing.
            xcb_generic_event_t* event = xcb_poll_for_event(connection_);
            if (!event) {
                std::this_thread::sleep_for(1ms);
                continue;
            }
            // The top bit only marks events sent by another client, so it is masked off.
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                requested = true;
                const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
                if (answers_) {
                    // Slower than a server would be: the caller must wait for it.
                    std::this_thread::sleep_for(50ms);
                    xcb_selection_notify_event_t notify{};
                    notify.response_type = XCB_SELECTION_NOTIFY;
                    notify.time = request->time;
                    notify.requestor = request->requestor;
                    notify.selection = request->selection;
                    notify.target = request->target;
                    // No property means the conversion is refused; the first case expects even a
                    // refusal to count as an answer.
                    notify.property = XCB_ATOM_NONE;
                    // Set before the event goes out: set afterwards, the caller could return and
                    // read it still false.
                    answered = true;
                    xcb_send_event(connection_, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                        reinterpret_cast<const char*>(&notify));
                    // Without the flush the answer could sit in XCB's buffer until the caller's
                    // deadline.
                    xcb_flush(connection_);
                }
            }
            std::free(event);
        }
    }

    bool answers_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t owner_ = 0;
    xcb_atom_t selection_ = 0;
    std::thread loop_;
    std::atomic<bool> stop_{false};
};

// One test, in this order: a manager that let a question time out is not
// asked again in the same run.
TEST(ManagerRoundTrip, EndsOnTheManagersAnswerOrGivesUpForGood)
{
    {
        StandInManager manager(true);
        ASSERT_TRUE(manager.Owns());
        EXPECT_TRUE(RoundTripWithWindowManager(5s));
        EXPECT_TRUE(manager.answered) << "the round trip ended before the manager answered";
    }
    {
        StandInManager manager(false);
        ASSERT_TRUE(manager.Owns());
        EXPECT_FALSE(RoundTripWithWindowManager(300ms));
        EXPECT_TRUE(manager.requested) << "the manager was never asked";
    }
    {
        // This one would answer after about 50 ms, well within the 300 ms, so a false result here
        // comes from the earlier silence and not from a slow answer.
        StandInManager manager(true);
        ASSERT_TRUE(manager.Owns());
        EXPECT_FALSE(RoundTripWithWindowManager(300ms));
        EXPECT_FALSE(manager.requested) << "a manager that did not answer was asked again";
    }
}

} // namespace
