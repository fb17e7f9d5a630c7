#pragma once

// How many times larger than the layouts' text the desktop asks text to
// be, for the windows of the program's own that follow the desktop (the
// layouts' two windows do not): the screen's logical dots per inch (an X
// desktop sets them with Xft.dpi) over 96, or QT_FONT_DPI over 96 where
// that is given, times QT_SCALE_FACTOR, as the environment gave them
// before start-up cleared them for the layouts.
double DesktopTextScale();

// Keeps what the environment asks, before start-up clears it.
void KeepScaleAsked();
