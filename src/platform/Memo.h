#pragma once

#include <string>

#include "Control.h"

// Lines of text the user reads, selects and copies but does not edit; a
// screen reader reads them as text.
class TMemo : public TControl {
public:
    explicit TMemo(TControl* parent);

    std::string Text() const;
    void SetText(const std::string& text);
    // Long lines wrap at the control's width (by words), or run on past it.
    void SetWordWrap(bool wrap);
};
