#pragma once

#include <memory>

#include "Object.h"

class QTimer;

// Runs OnTimer at the handler edge every Interval milliseconds while it is
// enabled, from the message loop.
class TTimer : public TObject {
public:
    TTimer();
    ~TTimer() override;
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    int Interval() const;
    void SetInterval(int milliseconds);
    bool Enabled() const;
    void SetEnabled(bool enabled);

    TNotifyEvent OnTimer;

private:
    std::unique_ptr<QTimer> timer_;
};
