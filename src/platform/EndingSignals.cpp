#include "EndingSignals.h"

#include <QSocketNotifier>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <utility>

namespace {

constexpr int kEnding[] = {SIGTERM, SIGINT, SIGHUP};

// A handler may only write to a pipe; the event loop reads it.
int Pipe[2] = {-1, -1};
volatile std::sig_atomic_t Came = 0;
std::unique_ptr<QSocketNotifier> Notifier;
// The actions before ours, given back when the loop no longer listens.
struct sigaction Previous[std::size(kEnding)];
bool Installed[std::size(kEnding)] = {};

void Caught(int signal)
{
    // A second ending signal (Ctrl-C pressed again) ends the process at
    // once, by that signal: the user has asked twice.
    if (Came != 0) {
        struct sigaction standard { };
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        sigaction(signal, &standard, nullptr);
        raise(signal);
        return;
    }
    const int saved = errno;
    Came = signal;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(Pipe[1], &byte, 1);
    errno = saved;
}

[[noreturn]] void EndBy(int signal)
{
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
}

} // namespace

TEndingSignals::TEndingSignals(std::function<void()> end)
{
    if (pipe2(Pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    Notifier = std::make_unique<QSocketNotifier>(Pipe[0], QSocketNotifier::Read);
    QObject::connect(Notifier.get(), &QSocketNotifier::activated, [end = std::move(end)] {
        char bytes[16];
        while (read(Pipe[0], bytes, sizeof bytes) > 0) { }
        end();
    });
    for (std::size_t i = 0; i < std::size(kEnding); ++i) {
        sigaction(kEnding[i], nullptr, &Previous[i]);
        if (Previous[i].sa_handler == SIG_IGN)
            continue;
        struct sigaction action { };
        action.sa_handler = Caught;
        // While one is handled, the others wait: Came is set once.
        sigemptyset(&action.sa_mask);
        for (const int other : kEnding)
            sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_RESTART;
        Installed[i] = sigaction(kEnding[i], &action, nullptr) == 0;
    }
}

TEndingSignals::~TEndingSignals()
{
    for (std::size_t i = 0; i < std::size(kEnding); ++i)
        if (std::exchange(Installed[i], false))
            sigaction(kEnding[i], &Previous[i], nullptr);
    Notifier.reset();
    for (int& end : Pipe)
        if (end >= 0)
            close(std::exchange(end, -1));
}

int TEndingSignals::Received() const
{
    return Came;
}

void TEndingSignals::EndIfOneCame()
{
    if (Came != 0 && Notifier)
        EndBy(Came);
}

void TEndingSignals::EndByIt() const
{
    EndBy(Came);
}
