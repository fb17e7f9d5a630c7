#include "X11Compositor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <string>
#include <vector>
#include <xcb/xcb.h>

#include "X11Connection.h"
#include "X11Events.h"

namespace x11 {

namespace {

// The question in flight, if any, and what waits for its answer.
struct Question {
    Window requestor = XCB_WINDOW_NONE;
    std::vector<std::function<void()>> waiting;
    QTimer* deadline = nullptr; // active while callers wait for an answer
    // Questions asked and not answered yet, those given up on included: a
    // late answer still comes to the requestor.
    int unanswered = 0;
};

Question& Asked()
{
    static Question question;
    return question;
}

void Answered()
{
    Question& question = Asked();
    question.deadline->stop();
    const std::vector<std::function<void()>> waiting = std::exchange(question.waiting, {});
    for (const std::function<void()>& then : waiting)
        then();
}

// A window of ours that is never mapped: it only receives the answers.
Window Requestor(xcb_connection_t* connection, Window root)
{
    Question& question = Asked();
    if (question.requestor == XCB_WINDOW_NONE) {
        question.requestor = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, question.requestor, root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    return question.requestor;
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
    if (manager == XCB_WINDOW_NONE || !SameClient(manager, SelectionOwner("_NET_WM_CM_S", root))) {
        then();
        return;
    }
    Question& question = Asked();
    question.waiting.push_back(std::move(then));
    if (!question.deadline) {
        question.deadline = new QTimer;
        question.deadline->setSingleShot(true);
        QObject::connect(question.deadline, &QTimer::timeout, Answered);
    }
    if (question.deadline->isActive())
        return; // asked already: the same answer serves
    const Window requestor = Requestor(connection, root);
    static const Atom target = AtomNamed("TIMESTAMP");
    static const Atom property = AtomNamed("SHADED_LETTERING_MANAGER_TIME");
    const Atom selection = AtomNamed(("WM_S" + std::to_string(ScreenNumberOf(root))).c_str());
    OnSelectionNotify(requestor, [] {
        --Asked().unanswered;
        if (Asked().deadline->isActive())
            Answered();
    });
    ++question.unanswered;
    xcb_convert_selection(connection, requestor, selection, target, property, XCB_CURRENT_TIME);
    xcb_flush(connection);
    // A manager that does not answer in time is asked again next time: it
    // may only have been busy.
    question.deadline->start(timeout);
}

void AwaitAnswers(std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    while (Asked().unanswered > 0 && clock.elapsed() < timeout.count())
        QCoreApplication::processEvents(
            QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, 10);
}

} // namespace x11
