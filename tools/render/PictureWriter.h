#pragma once

#include <QByteArray>

#include <memory>
#include <string>

#include "RenderOptions.h"

class TBitmap;

// OUTPUT, found, judged and opened before any drawing, and written once
// the picture is done. Its name is looked up once: what is written is what
// was judged, however the names change in between.
//
// - A file, or a new name, is replaced as a whole: the picture goes to a
//   file that has no name until it is complete and flushed to the disk,
//   and then takes OUTPUT's name in one step. It keeps the old file's mode
//   (set-user-ID and set-group-ID bits aside), and its owner and group
//   where the process may set them. A file in a sticky folder others may
//   write is replaced only as the kernel lets a process open it under
//   fs.protected_regular=2, and only where the sticky folder lets this
//   process replace it, whatever the machine's settings.
// - An existing device, FIFO or socket is written straight to, never
//   replaced; a socket is connected to before any drawing.
// - A link in /proc naming an open file (/dev/stdout) is that file.
// - "-" is standard output.
// - A terminal, named or found through such a link, is refused: a
//   picture is binary.
class PictureOutput {
public:
    explicit PictureOutput(const std::string& path);
    ~PictureOutput();
    PictureOutput(const PictureOutput&) = delete;
    PictureOutput& operator=(const PictureOutput&) = delete;

    // The system's reason OUTPUT can't be written, or "".
    const std::string& Problem() const;
    // Takes the room on the disk for a picture of `width` x `height` in
    // `format`, where OUTPUT is a file, before any drawing; returns
    // Problem() then. The room is the largest the picture can take.
    const std::string& Reserve(int width, int height, RenderOptions::Format format);
    // The standard descriptor (0-2) the picture goes to, as "-" or a link
    // in /proc naming it, or -1.
    int StandardDescriptor() const;

    // Writes the picture; the system's reason on failure, or "". Once only.
    std::string Write(const TBitmap& bitmap, RenderOptions::Format format);
    // Writes what is already encoded (an animation), the same way.
    std::string WriteData(const QByteArray& data);

private:
    struct Held;
    std::unique_ptr<Held> held_;
};
