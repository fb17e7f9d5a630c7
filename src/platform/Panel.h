#pragma once

#include "Control.h"

// A raised container for other controls.
class TPanel : public TControl {
public:
    explicit TPanel(TControl* parent);
};
