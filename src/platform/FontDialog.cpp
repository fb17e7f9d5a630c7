#include "FontDialog.h"

#include "FontChooser.h"

bool TFontDialog::Execute()
{
    const std::string openedFace = Font.Name; // a copy: applying the choice renames Font
    FontChooser chooser(Font);
    if (!chooser.Run())
        return false;
    ApplyFontChoice(Font, chooser.Choice(), openedFace);
    return true;
}
