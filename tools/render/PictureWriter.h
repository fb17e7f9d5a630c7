#pragma once

#include <string>

#include "RenderOptions.h"

class TBitmap;

// OUTPUT's symbolic links are followed to the file they name, which is
// made where it does not exist yet.

// Whether OUTPUT can be written, checked before any drawing: that its links
// end, that an existing file is one the user may write, and that the
// folder takes the temporary file. Returns the system's reason it can't,
// or "".
std::string CheckOutput(const std::string& path);

// Writes the picture to OUTPUT. A file (or a new name) is written to a
// temporary file in the same folder, flushed to the disk and renamed over
// it only when all is written, so it is there whole or not at all; the new
// file keeps the old one's mode, and its owner and group where the process
// may set them. An interrupting SIGINT, SIGTERM or SIGHUP removes the
// temporary file before the process ends. An existing device, FIFO or
// socket is written straight to, and "-" is standard output. Returns the
// system's reason on failure, or "".
std::string WritePicture(TBitmap& bitmap, const std::string& path, RenderOptions::Format format);
