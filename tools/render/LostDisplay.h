#pragma once

#include <string>

#include "RenderOptions.h"

class TBitmap;

// With --show, a display that goes away ends the renderer from inside Qt.
// While a LostDisplayGuard lives, that end first writes the picture as it
// stands to OUTPUT and says in one line why the renderer stopped; the exit
// status is 1.
class LostDisplayGuard {
public:
    LostDisplayGuard(TBitmap& bitmap, const std::string& output, RenderOptions::Format format);
    ~LostDisplayGuard();
    LostDisplayGuard(const LostDisplayGuard&) = delete;
    LostDisplayGuard& operator=(const LostDisplayGuard&) = delete;
};
