// The resend after a Draw under a compositor waits for the window manager's
// answer where the manager is the compositor, never blocks the event loop
// while it waits, asks from the root window (which no ending program takes
// away), matches each answer to its own question, does not wait again for
// a manager that has never answered, and asks Qt's display, whatever
// DISPLAY says.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <xcb/xcb.h>

#include "../support/UnusedDisplay.h"
#include "platform/x11/X11Compositor.h"

namespace {

using namespace std::chrono_literals;

xcb_connection_t* QtConnection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

x11::Window Root()
{
    return xcb_setup_roots_iterator(xcb_get_setup(QtConnection())).data->root;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// A stand-in window manager on a connection of its own: it owns the
// selections it is given, holds each conversion asked of it, and answers
// the oldest held one when told, as a manager does (the timestamp written
// to the property asked for, then the event to the window that asked).
class StandIn {
public:
    StandIn(const std::string& display, std::initializer_list<const char*> selections)
    {
        connection_ = xcb_connect(display.c_str(), nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        // The server hands an ended client's ids to the next: each
        // stand-in's window is a new one, so the program sees a new manager.
        static int made = 0;
        for (int skipped = 0; skipped < made; ++skipped)
            xcb_generate_id(connection_);
        ++made;
        owner_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, owner_, screen->root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        for (const char* name : selections)
            xcb_set_selection_owner(connection_, owner_, Atom(connection_, name), XCB_CURRENT_TIME);
        marker_ = Atom(connection_, "SHADED_LETTERING_TEST_MARKER");
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        loop_ = std::thread([this] { Serve(); });
    }

    ~StandIn()
    {
        SendMarker(0);
        loop_.join();
        xcb_disconnect(connection_);
    }

    // Waits until every question the program has sent so far has reached
    // the stand-in: the program's requests are done by the server first,
    // then a marker sent after them arrives after their events.
    void Sync()
    {
        std::free(xcb_get_input_focus_reply(QtConnection(), xcb_get_input_focus(QtConnection()), nullptr));
        std::unique_lock lock(mutex_);
        const std::uint32_t marker = ++markersSent_;
        lock.unlock();
        SendMarker(marker);
        lock.lock();
        changed_.wait(lock, [&] { return markersSeen_ >= marker; });
    }

    int Questions()
    {
        Sync();
        const std::lock_guard lock(mutex_);
        return questions_;
    }

    // The window of the latest question.
    xcb_window_t Requestor()
    {
        Sync();
        const std::lock_guard lock(mutex_);
        return requestor_;
    }

    void AnswerOne()
    {
        Sync();
        const std::lock_guard lock(mutex_);
        ASSERT_FALSE(held_.empty()) << "no question to answer";
        const xcb_selection_request_event_t request = held_.front();
        held_.pop_front();
        const std::uint32_t timestamp = 1;
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
            XCB_ATOM_INTEGER, 32, 1, &timestamp);
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = request.property;
        xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
            reinterpret_cast<const char*>(&notify));
        xcb_flush(connection_);
    }

private:
    // Marker 0 ends the stand-in's loop.
    void SendMarker(std::uint32_t marker)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = owner_;
        message.type = marker_;
        message.data.data32[0] = marker;
        xcb_send_event(
            connection_, 0, owner_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }

    void Serve()
    {
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
            const int type = event->response_type & 0x7f;
            std::unique_lock lock(mutex_);
            if (type == XCB_SELECTION_REQUEST) {
                const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
                ++questions_;
                requestor_ = request->requestor;
                held_.push_back(*request);
            } else if (type == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                const std::uint32_t marker = message->data.data32[0];
                std::free(event);
                if (marker == 0)
                    return;
                markersSeen_ = marker;
                changed_.notify_all();
                continue;
            }
            std::free(event);
        }
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t owner_ = 0;
    xcb_atom_t marker_ = 0;
    std::thread loop_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint32_t markersSent_ = 0;
    std::uint32_t markersSeen_ = 0;
    int questions_ = 0;
    xcb_window_t requestor_ = 0;
    std::deque<xcb_selection_request_event_t> held_;
};

// Runs the event loop until `done` holds or 10 s have passed.
template <typename Condition> bool Loop(Condition done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    return done();
}

// Asks; `ran` is set when the call runs.
void Ask(std::chrono::milliseconds timeout, bool& ran)
{
    ran = false;
    x11::AfterCompositorCatchesUp(Root(), timeout, [&ran] { ran = true; });
}

// Whether the event loop serves other events while a call waits.
bool LoopServesMeanwhile()
{
    bool served = false;
    QTimer::singleShot(0, [&served] { served = true; });
    return Loop([&] { return served; });
}

class CompositorCatchUp : public testing::Test {
public:
    // The display the stand-ins use: Qt's, named before DISPLAY is changed.
    static inline std::string display;
};

TEST_F(CompositorCatchUp, RunsOnTheManagersAnswerWithoutBlocking)
{
    StandIn manager(display, {"WM_S0", "_NET_WM_CM_S0"});
    ASSERT_TRUE(x11::CompositorDrawsScreen(Root()));
    bool ran = false;
    Ask(30s, ran);
    EXPECT_FALSE(ran) << "it did not wait for the manager";
    EXPECT_TRUE(LoopServesMeanwhile()) << "the event loop was blocked while it waited";
    EXPECT_FALSE(ran) << "it ran before the manager answered";
    EXPECT_EQ(manager.Questions(), 1);
    // The root window asks: the answer needs no window of the program's.
    EXPECT_EQ(manager.Requestor(), Root());
    manager.AnswerOne();
    EXPECT_TRUE(Loop([&] { return ran; })) << "the answer did not run it";
}

// A manager that answers late: each answer is taken for its own question,
// so a late answer to an earlier one releases no later question's call.
TEST_F(CompositorCatchUp, EachAnswerIsMatchedToItsQuestion)
{
    StandIn manager(display, {"WM_S0", "_NET_WM_CM_S0"});
    bool first = false;
    Ask(30s, first);
    manager.AnswerOne();
    ASSERT_TRUE(Loop([&] { return first; }));

    // Given up on at its deadline, yet answered later.
    bool late = false;
    Ask(300ms, late);
    ASSERT_TRUE(Loop([&] { return late; })) << "nothing ran when the answer did not come";
    // The manager has answered before: a late one is asked again.
    bool next = false;
    Ask(30s, next);
    EXPECT_EQ(manager.Questions(), 3);
    manager.AnswerOne(); // the late question's
    EXPECT_TRUE(LoopServesMeanwhile());
    EXPECT_FALSE(next) << "an earlier question's answer released a later one";
    manager.AnswerOne();
    EXPECT_TRUE(Loop([&] { return next; }));
}

// A manager that has never answered (xfwm4 with its compositor does not)
// is asked once: after that question's deadline the call runs, and later
// ones run at once.
TEST_F(CompositorCatchUp, AManagerThatHasNeverAnsweredIsNotWaitedForAgain)
{
    StandIn manager(display, {"WM_S0", "_NET_WM_CM_S0"});
    bool first = false;
    Ask(300ms, first);
    EXPECT_FALSE(first);
    ASSERT_TRUE(Loop([&] { return first; })) << "nothing ran when the answer did not come";
    bool second = false;
    Ask(30s, second);
    EXPECT_TRUE(second) << "it waited again";
    EXPECT_EQ(manager.Questions(), 1);
}

// A compositor of its own (picom beside openbox, say): the manager's answer
// says nothing of it, so nothing waits for one.
TEST_F(CompositorCatchUp, ASeparateCompositorIsNotWaitedFor)
{
    StandIn manager(display, {"WM_S0"});
    StandIn compositor(display, {"_NET_WM_CM_S0"});
    ASSERT_TRUE(x11::CompositorDrawsScreen(Root()));
    bool ran = false;
    Ask(30s, ran);
    EXPECT_TRUE(ran);
    EXPECT_EQ(manager.Questions(), 0);
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    // From here on DISPLAY names no server: only Qt's connection reaches one.
    CompositorCatchUp::display = qgetenv("DISPLAY").toStdString();
    const UnusedDisplay unused;
    qputenv("DISPLAY", unused.Name().c_str());
    return RUN_ALL_TESTS();
}
