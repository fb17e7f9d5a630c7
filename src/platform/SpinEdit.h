#pragma once

#include "Control.h"

// A whole number the user types or steps with the arrow keys, between a
// least and a greatest value.
class TSpinEdit : public TControl {
public:
    explicit TSpinEdit(TControl* parent);

    int Value() const;
    // Sets the value without running OnChange.
    void SetValue(int value);
    void SetRange(int least, int greatest);

    // Runs at the handler edge when the user changes the value.
    TNotifyEvent OnChange;
};
