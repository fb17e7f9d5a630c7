#pragma once

#include "Control.h"

// A position between a least and a greatest whole number, dragged with the
// mouse or stepped with the keyboard: the arrow keys by one, Page Up and
// Page Down by a page, Home and End to either end. A screen reader hears
// its name and its position.
class TTrackBar : public TControl {
public:
    explicit TTrackBar(TControl* parent);

    int Position() const;
    // Sets the position without running OnChange.
    void SetPosition(int position);
    void SetRange(int least, int greatest);
    void SetPageSize(int pageSize);

    // Runs at the handler edge when the user moves the position.
    TNotifyEvent OnChange;
};
