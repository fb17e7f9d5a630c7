/*
 * Times each Draw from start to end and estimates the rest from the mean so far; a second watcher
 * calls Abort() at a chosen pass or row.
 */
#include "DrawProgress.h"

#include <cmath>

#include "platform/Application.h"

DrawProgress::DrawProgress(int draws, bool shown, bool timings, std::FILE* terminal)
    : draws_(draws)
    , shown_(shown)
    , timings_(timings)
    , terminal_(terminal)
{
}

void DrawProgress::DrawStarting()
{
    ++started_;
    if (shown_) {
        std::fprintf(terminal_, "\rDraw %d of %d", started_, draws_);
        if (finished_ > 0) {
            // Mean time of the finished Draws, times those left including this one: 3 done in 6000
            // ms, starting the 4th of 10, gives 2000 * 7 / 1000 = 14 s.
            const double left = totalMilliseconds_ / finished_ * (draws_ - started_ + 1) / 1000;
            if (left < 60)
                std::fprintf(terminal_, ", about %.0f s left", std::ceil(left));
            else
                std::fprintf(terminal_, ", about %.0f min left", std::ceil(left / 60));
        }
        std::fputs("\033[K", terminal_); // what an earlier, longer line left
        std::fflush(terminal_);
        lineShown_ = true;
    }
    // Read last, so that the terminal output above is not timed.
    start_ = std::chrono::steady_clock::now();
}

void DrawProgress::DrawEnded(bool, TDrawPass, TPixelPos)
{
    const double milliseconds
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    ++finished_;
    totalMilliseconds_ += milliseconds;
    if (timings_) {
        Clear();
        std::fprintf(terminal_, "draw %d: %.1f ms\n", started_, milliseconds);
    }
}

void DrawProgress::Clear()
{
    // With no line up, no escape codes are written.
    if (!lineShown_)
        return;
    std::fputs("\r\033[K", terminal_);
    std::fflush(terminal_);
    lineShown_ = false;
}

void DrawStop::PassStarting(TDrawPass pass)
{
    if (pass == pass_ && !afterRow_)
        Abort();
}

void DrawStop::RowDone(TDrawPass pass, std::int32_t row)
{
    // An empty afterRow_ equals no row, so only PassStarting acts then; row 0 counts as set.
    if (pass == pass_ && afterRow_ == row)
        Abort();
}
