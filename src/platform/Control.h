#pragma once

#include <string>

#include "Font.h"
#include "Object.h"

class QWidget;

// A visual component. Positions are in pixels relative to the parent's
// client area (for a window: on the screen); Width and Height are the outer
// size, frame included.
class TControl : public TObject {
public:
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;
    ~TControl() override;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    void SetBounds(int left, int top, int width, int height);

    // A window shown before the message loop runs appears when it starts,
    // where start-up has put it by then: some window managers place a
    // window where it is when it is mapped and ignore later moves, and no
    // window is seen jumping to its place. It counts as visible meanwhile.
    bool Visible() const;
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);

    // What a screen reader says of the control: a short name and a longer
    // description.
    void SetAccessibleText(const std::string& name, const std::string& description);

protected:
    // Takes ownership of the widget; a child widget is placed on the parent.
    TControl(TControl* parent, QWidget* widget);

private:
    friend QWidget* WidgetOf(const TControl& control);

    QWidget* widget_;
    TFont font_;
};
