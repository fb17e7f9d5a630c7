#include "EndingSignals.h"

#include <QSocketNotifier>
#include <unistd.h>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <utility>

namespace {

constexpr int kEnding[] = {SIGTERM, SIGINT, SIGHUP};

// A handler may only write to a pipe; the event loop reads it.
int Pipe[2] = {-1, -1};
volatile std::sig_atomic_t Came = 0;
std::unique_ptr<QSocketNotifier> Notifier;

void Caught(int signal)
{
    Came = signal;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(Pipe[1], &byte, 1);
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
    for (const int signal : kEnding) {
        struct sigaction current { };
        sigaction(signal, nullptr, &current);
        if (current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action { };
        action.sa_handler = Caught;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

TEndingSignals::~TEndingSignals()
{
    for (const int signal : kEnding) {
        struct sigaction current { };
        sigaction(signal, nullptr, &current);
        if (current.sa_handler == Caught)
            std::signal(signal, SIG_DFL);
    }
    Notifier.reset();
    for (int& end : Pipe)
        if (end >= 0)
            close(std::exchange(end, -1));
}

int TEndingSignals::Received() const
{
    return Came;
}

void TEndingSignals::EndByIt() const
{
    const int signal = Came;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
}
