#pragma once

#include <functional>

// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP) end the
// message loop as closing the main window does, so that the program ends
// its usual way; then the process ends by the signal, as its parent
// expects. A second such signal before then ends the process at once, by
// that second signal. A signal the caller ignores stays ignored, and the
// actions before are given back when the loop no longer listens.
class TEndingSignals {
public:
    // From here on, such a signal runs `end` from the event loop.
    explicit TEndingSignals(std::function<void()> end);
    ~TEndingSignals();
    TEndingSignals(const TEndingSignals&) = delete;
    TEndingSignals& operator=(const TEndingSignals&) = delete;

    // The signal that came, or 0.
    int Received() const;
    // Ends the process by the signal that came, as its default action does.
    [[noreturn]] void EndByIt() const;

    // Where such a signal has come while the loop listens, ends the process
    // by it now, as the loop would once it served the signal: for a handler
    // about to run or just ended, so that a backlog of queued input (clicks
    // on Draw) runs no further.
    static void EndIfOneCame();
};
