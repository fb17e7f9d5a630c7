#pragma once

#include <initializer_list>
#include <string>

#include "Control.h"

// A top-level window. Left and Top place its outer frame on the screen;
// the client area is the part inside the frame.
class TForm : public TControl {
public:
    TForm();

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int width);
    void SetClientHeight(int height);

    // The Tab key moves through these controls in this order.
    void SetTabOrder(std::initializer_list<TControl*> controls);

    // Window background colour.
    void SetColor(TColor color);

    // Runs once the form's components exist, as part of its creation.
    TNotifyEvent OnCreate;
};
