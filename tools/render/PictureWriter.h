#pragma once

#include <string>

#include "RenderOptions.h"

class TBitmap;

// Writes the bitmap to a file in one step: either the whole file is there
// afterwards or nothing is. Returns the reason on failure, or "".
std::string WritePicture(TBitmap& bitmap, const std::string& path, RenderOptions::Format format);
