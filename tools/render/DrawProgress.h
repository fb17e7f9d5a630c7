#pragma once

#include <chrono>
#include <cstdio>
#include <optional>

#include "DrawWatcher.h"

// Watches the renderer's Draws: a line on standard error that says which
// Draw is under way and, once one has been timed, about how long the rest
// will take (rewritten in place, so shown only on a terminal), and with
// --timings a line for every Draw with its time.
class DrawProgress : public TDrawWatcher {
public:
    DrawProgress(int draws, bool shown, bool timings, std::FILE* terminal = stderr);

    void DrawStarting() override;
    void DrawEnded(bool completed, TDrawPass pass, TPixelPos P) override;
    // Erases the line, before other output and at the end.
    void Clear();
    bool WatchesPixels() const override { return false; }

private:
    int draws_;
    bool shown_;
    bool timings_;
    std::FILE* terminal_;
    int started_ = 0;
    int finished_ = 0;
    double totalMilliseconds_ = 0;
    bool lineShown_ = false;
    std::chrono::steady_clock::time_point start_;
};

// Ends the last Draw quietly where the renderer's --stop-after asks: as
// `pass` starts, with the stage before it complete, or, given `afterRow`,
// once that row of `pass` is done.
class DrawStop : public TDrawWatcher {
public:
    DrawStop(TDrawPass pass, std::optional<int> afterRow)
        : pass_(pass)
        , afterRow_(afterRow)
    {
    }
    void PassStarting(TDrawPass pass) override;
    void RowDone(TDrawPass pass, std::int32_t row) override;
    bool WatchesPixels() const override { return false; }

private:
    TDrawPass pass_;
    std::optional<int> afterRow_;
};
