#pragma once

#include <cstdio>

// A line on standard error that says which Draw is under way and, once one
// has been timed, about how long the rest will take. It is rewritten in
// place, so it is shown only on a terminal.
class DrawProgress {
public:
    DrawProgress(int draws, bool shown, std::FILE* terminal = stderr);

    void Starting(int draw);
    void Finished(double milliseconds);
    // Erases the line, before other output and at the end.
    void Clear();

private:
    int draws_;
    bool shown_;
    std::FILE* terminal_;
    int finished_ = 0;
    double totalMilliseconds_ = 0;
    bool lineShown_ = false;
};
