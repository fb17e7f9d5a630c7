#pragma once

#include <string>

#include "RenderOptions.h"

class PictureOutput;
class TBitmap;

// What the renderer does with Qt's messages while a QtMessages lives; the
// others pass as before.
// - A damaged font file makes Qt report every glyph it fails to load,
//   dozens of lines a Draw: those are dropped, as the renderer says it once,
//   naming the file, after the Draws.
// - Once a picture is guarded (with --show), a display that goes away, which
//   Qt reports and then ends the process for, first has the picture as it
//   stands written to OUTPUT and one line say why; the exit status is 1.
class QtMessages {
public:
    QtMessages();
    ~QtMessages();
    QtMessages(const QtMessages&) = delete;
    QtMessages& operator=(const QtMessages&) = delete;

    // `name` is OUTPUT as the user gave it, for messages.
    void GuardPicture(
        TBitmap& bitmap, PictureOutput& output, const std::string& name, RenderOptions::Format format);
};
