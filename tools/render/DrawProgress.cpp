/*
 * Keeps a running total of finished draws and rewrites one terminal line from it; times are
 * counted even while nothing is shown.
 */
#include "DrawProgress.h"

#include <cmath>

DrawProgress::DrawProgress(int draws, bool shown, std::FILE* terminal)
    : draws_(draws)
    , shown_(shown)
    , terminal_(terminal)
{
}

void DrawProgress::Starting(int draw)
{
    if (!shown_)
        return;
    std::fprintf(terminal_, "\rDraw %d of %d", draw, draws_);
    if (finished_ > 0) {
        // The mean time so far, for this draw and those after it: 2 draws in 6000 ms, starting
        // draw 3 of 10, gives 3000 * 8 / 1000 = 24 s.
        const double left = totalMilliseconds_ / finished_ * (draws_ - draw + 1) / 1000;
        if (left < 60)
            std::fprintf(terminal_, ", about %.0f s left", std::ceil(left));
        else
            std::fprintf(terminal_, ", about %.0f min left", std::ceil(left / 60));
    }
    std::fputs("\033[K", terminal_); // what an earlier, longer line left
    std::fflush(terminal_);
    lineShown_ = true;
}

void DrawProgress::Finished(double milliseconds)
{
    ++finished_;
    totalMilliseconds_ += milliseconds;
}

void DrawProgress::Clear()
{
    if (!lineShown_)
        return;
    std::fputs("\r\033[K", terminal_);
    std::fflush(terminal_);
    lineShown_ = false;
}
