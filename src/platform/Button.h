#pragma once

#include <string>

#include "Control.h"

// A push button.
class TButton : public TControl {
public:
    explicit TButton(TControl* parent);

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    // Presses the button as a click would: runs OnClick at the handler edge.
    void Click();

    TNotifyEvent OnClick;
};
