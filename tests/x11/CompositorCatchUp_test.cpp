// The resend after a Draw under a compositor waits for the window manager's
// answer where the manager is the compositor, never blocks the event loop
// while it waits, asks again after a question that went unanswered, and
// asks Qt's display, whatever DISPLAY says.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <xcb/xcb.h>

#include "platform/x11/X11Compositor.h"

namespace {

using namespace std::chrono_literals;

// A stand-in window manager on a connection of its own: it owns the
// selections it is given and answers conversions when told to.
class StandIn {
public:
    StandIn(const std::string& display, std::initializer_list<const char*> selections, bool answers)
        : answers_(answers)
    {
        connection_ = xcb_connect(display.c_str(), nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        owner_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, owner_, screen->root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        for (const char* name : selections) {
            xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection_,
                xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name), nullptr);
            xcb_set_selection_owner(connection_, owner_, atom->atom, XCB_CURRENT_TIME);
            std::free(atom);
        }
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        loop_ = std::thread([this] { Serve(); });
    }

    ~StandIn()
    {
        stop_ = true;
        loop_.join();
        xcb_disconnect(connection_);
    }

    std::atomic<int> requests{0};
    std::atomic<bool> answered{false};

private:
    void Serve()
    {
        while (!stop_) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection_);
            if (!event) {
                std::this_thread::sleep_for(1ms);
                continue;
            }
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                ++requests;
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
                    notify.property = XCB_ATOM_NONE;
                    answered = true;
                    xcb_send_event(connection_, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                        reinterpret_cast<const char*>(&notify));
                    xcb_flush(connection_);
                }
            }
            std::free(event);
        }
    }

    bool answers_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t owner_ = 0;
    std::thread loop_;
    std::atomic<bool> stop_{false};
};

x11::Window Root()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return xcb_setup_roots_iterator(xcb_get_setup(x11->connection())).data->root;
}

// Asks, then runs the event loop until the answer's call or `limit`; says
// how long that took and how often a 10 ms timer fired meanwhile.
struct Wait {
    bool ranAtOnce = false;
    bool ran = false;
    std::chrono::milliseconds took{};
    int ticks = 0;
};
Wait AskAndWait(std::chrono::milliseconds timeout, std::chrono::milliseconds limit)
{
    Wait wait;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&wait] { ++wait.ticks; });
    ticker.start(10);
    QElapsedTimer clock;
    clock.start();
    x11::AfterCompositorCatchesUp(Root(), timeout, [&wait] { wait.ran = true; });
    wait.ranAtOnce = wait.ran;
    while (!wait.ran && clock.elapsed() < limit.count())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    wait.took = std::chrono::milliseconds(clock.elapsed());
    return wait;
}

class CompositorCatchUp : public testing::Test {
public:
    // The display the stand-ins use: Qt's, named before DISPLAY is changed.
    static inline std::string display;
};

TEST_F(CompositorCatchUp, RunsOnTheManagersAnswerWithoutBlocking)
{
    StandIn manager(display, {"WM_S0", "_NET_WM_CM_S0"}, true);
    ASSERT_TRUE(x11::CompositorDrawsScreen(Root()));
    const Wait wait = AskAndWait(5s, 10s);
    EXPECT_FALSE(wait.ranAtOnce) << "it did not wait for the manager";
    EXPECT_TRUE(wait.ran);
    EXPECT_TRUE(manager.answered) << "it ran before the manager answered";
    EXPECT_EQ(manager.requests, 1);
    EXPECT_GE(wait.ticks, 2) << "the event loop was blocked while it waited";
}

TEST_F(CompositorCatchUp, AManagerThatLetAQuestionTimeOutIsAskedAgain)
{
    StandIn manager(display, {"WM_S0", "_NET_WM_CM_S0"}, false);
    for (int question = 1; question <= 2; ++question) {
        SCOPED_TRACE(question);
        const Wait wait = AskAndWait(300ms, 10s);
        EXPECT_TRUE(wait.ran) << "nothing ran when the answer did not come";
        EXPECT_GE(wait.took, 250ms); // a coarse timer may fire a little early
        EXPECT_GE(wait.ticks, 10) << "the event loop was blocked while it waited";
        EXPECT_EQ(manager.requests, question);
    }
}

// A compositor of its own (picom beside openbox, say): the manager's answer
// says nothing of it, so nothing waits for one.
TEST_F(CompositorCatchUp, ASeparateCompositorIsNotWaitedFor)
{
    StandIn manager(display, {"WM_S0"}, false);
    StandIn compositor(display, {"_NET_WM_CM_S0"}, false);
    ASSERT_TRUE(x11::CompositorDrawsScreen(Root()));
    const Wait wait = AskAndWait(5s, 10s);
    EXPECT_TRUE(wait.ranAtOnce);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(manager.requests, 0);
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    // From here on DISPLAY names no server: only Qt's connection reaches one.
    CompositorCatchUp::display = qgetenv("DISPLAY").toStdString();
    qputenv("DISPLAY", ":4317");
    return RUN_ALL_TESTS();
}
