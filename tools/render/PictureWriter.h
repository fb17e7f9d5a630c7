#pragma once

#include <string>

#include "RenderOptions.h"

class TBitmap;

// Whether OUTPUT can be written, checked before any drawing: for a file,
// that its folder exists and takes new files. Returns the reason it
// can't, or "".
std::string CheckOutput(const std::string& path);

// Writes the picture to OUTPUT. A file (or a new name) is written to a
// temporary file in the same folder and renamed over OUTPUT only when all
// is written, so it is there whole or not at all. An existing device, FIFO
// or socket is written straight to, and "-" is standard output. Returns the
// system's reason on failure, or "".
std::string WritePicture(TBitmap& bitmap, const std::string& path, RenderOptions::Format format);
