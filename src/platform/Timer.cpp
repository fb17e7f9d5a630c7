/*
 * Wraps a QTimer and passes its timeouts to Application->HandleEvent, reading OnTimer afresh each
 * time, so the handler may be set or replaced after construction.
 */
#include "Timer.h"

#include <QTimer>

#include "Application.h"

TTimer::TTimer()
    : timer_(std::make_unique<QTimer>())
{
    // Precise: a replay at a chosen speed keeps to it.
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { Application->HandleEvent(OnTimer, this); });
}

TTimer::~TTimer() = default;

int TTimer::Interval() const
{
    return timer_->interval();
}

void TTimer::SetInterval(int milliseconds)
{
    timer_->setInterval(milliseconds);
}

bool TTimer::Enabled() const
{
    return timer_->isActive();
}

void TTimer::SetEnabled(bool enabled)
{
    // Enabling a timer that already runs starts its interval over.
    if (enabled)
        timer_->start();
    else
        timer_->stop();
}
