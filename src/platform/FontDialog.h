#pragma once

#include <string>

#include "Font.h"
#include "FontChoice.h"
#include "Object.h"

// The font chooser. It opens on its own Font and, when the user confirms,
// leaves the choice there.
class TFontDialog : public TObject {
public:
    TFont Font;

    // Runs the chooser modally; true when the user confirmed.
    bool Execute();
};
