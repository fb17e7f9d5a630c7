#pragma once

// What the real-window tests know of the program's windows.

#include <string>

inline const std::string kDrawingTitle = "Shade Casted on Background";
inline const std::string kPanelTitle = "Control Panel";
inline const std::string kChooserTitle = "Font";
inline const std::string kErrorDialogTitle = "Shaded Lettering";

// Where the panel's buttons are, in its client area.
struct ButtonPlace {
    int left, top, width, height;
};
constexpr ButtonPlace kDraw{7, 7, 72, 33};
constexpr ButtonPlace kExit{91, 7, 59, 33};
constexpr ButtonPlace kFont{8, 48, 73, 33};
