#include "X11Compositor.h"

#include <QObject>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>
#include <xcb/xcb.h>

#include "X11Connection.h"
#include "X11Events.h"

namespace x11 {

namespace {

// One question to the manager, and what waits for its answer.
struct Question {
    std::vector<std::function<void()>> waiting;
    std::unique_ptr<QTimer> deadline; // running while `waiting` waits
};

// The questions asked and not answered yet, in the order asked: a manager
// answers from one event loop, in turn. Those given up on stay until their
// answer comes, so that each answer is matched to its own question.
struct Questions {
    std::deque<Question> asked;
    Atom property = XCB_ATOM_NONE; // the answer's, on the root window
    // What is known of the manager asked, by its selection window: a new
    // manager (one replaced the other) starts afresh.
    Window manager = XCB_WINDOW_NONE;
    bool everAnswered = false;
    bool gaveUp = false; // a question went unanswered past its deadline
};

Questions& Asked()
{
    static Questions questions;
    return questions;
}

void Release(Question& question)
{
    question.deadline.reset();
    const std::vector<std::function<void()>> waiting = std::exchange(question.waiting, {});
    for (const std::function<void()>& then : waiting)
        then();
}

void Answered()
{
    Questions& questions = Asked();
    questions.everAnswered = true;
    if (questions.asked.empty())
        return; // another program's, or one from before a reset
    Question question = std::move(questions.asked.front());
    questions.asked.pop_front();
    Release(question);
}

// The property the manager writes its answer to: the root window's, under
// a name of this program's own (its connection's resource base), so that
// two programs on one display never take each other's answers.
Atom AnswerProperty(xcb_connection_t* connection, Window root)
{
    Questions& questions = Asked();
    if (questions.property != XCB_ATOM_NONE)
        return questions.property;
    char name[64];
    std::snprintf(
        name, sizeof name, "SHADED_LETTERING_ANSWER_%08X", xcb_get_setup(connection)->resource_id_base);
    questions.property = AtomNamed(name);
    // Qt may not ask for the root window's property changes: they are
    // added to what this connection asks for there.
    xcb_get_window_attributes_reply_t* attributes
        = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), nullptr);
    const std::uint32_t mask
        = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    std::free(attributes);
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    OnPropertyWritten(root, questions.property, [connection, root, property = questions.property] {
        // Read, the answer goes: the root window keeps no trace of it.
        xcb_delete_property(connection, root, property);
        Answered();
    });
    return questions.property;
}

} // namespace

bool CompositorDrawsScreen(Window root)
{
    return SelectionOwner("_NET_WM_CM_S", root) != XCB_WINDOW_NONE;
}

void AfterCompositorCatchesUp(Window root, std::chrono::milliseconds timeout, std::function<void()> then)
{
    xcb_connection_t* connection = Connection();
    const Window manager = connection ? SelectionOwner("WM_S", root) : Window(XCB_WINDOW_NONE);
    Questions& questions = Asked();
    if (manager != questions.manager) {
        // The manager asked before has gone: its answers will not come.
        for (Question& question : std::exchange(questions.asked, {}))
            Release(question);
        questions.manager = manager;
        questions.everAnswered = questions.gaveUp = false;
    }
    // A manager that let a question go unanswered and has never answered
    // one (xfwm4 does not answer this one) is not waited for again.
    if (manager == XCB_WINDOW_NONE || !SameClient(manager, SelectionOwner("_NET_WM_CM_S", root))
        || (questions.gaveUp && !questions.everAnswered)) {
        then();
        return;
    }
    // The latest question, still awaited, serves as well: it was asked
    // after the damage so far.
    if (!questions.asked.empty() && questions.asked.back().deadline) {
        questions.asked.back().waiting.push_back(std::move(then));
        return;
    }
    const Atom property = AnswerProperty(connection, root);
    static const Atom target = AtomNamed("TIMESTAMP");
    const Atom selection = AtomNamed(("WM_S" + std::to_string(ScreenNumberOf(root))).c_str());
    Question& question = questions.asked.emplace_back();
    question.waiting.push_back(std::move(then));
    question.deadline = std::make_unique<QTimer>();
    question.deadline->setSingleShot(true);
    QTimer* deadline = question.deadline.get();
    QObject::connect(deadline, &QTimer::timeout, [deadline] {
        Questions& all = Asked();
        for (Question& late : all.asked) {
            if (late.deadline.get() == deadline) {
                all.gaveUp = true;
                // Its answer may still come; it is matched to it then.
                late.deadline.release()->deleteLater();
                Release(late);
                return;
            }
        }
    });
    // The root window asks: the manager answers by writing a property there
    // and sending an event to it, which no window of the program's need
    // outlive. mutter sends that event without guarding against an X error,
    // and ends on one, the whole session with it, when the window is gone.
    xcb_convert_selection(connection, root, selection, target, property, XCB_CURRENT_TIME);
    xcb_flush(connection);
    deadline->start(timeout);
}

} // namespace x11
