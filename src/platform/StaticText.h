/*
 * Offers a label's caption as std::string, so callers handle no QString.
 */
#pragma once

#include <string>

#include "Control.h"

// A static, non-editable label.
class TStaticText : public TControl {
public:
    explicit TStaticText(TControl* parent);

    std::string Caption() const;
    void SetCaption(const std::string& caption);
};
