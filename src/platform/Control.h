#pragma once

#include <functional>
#include <string>

#include "Font.h"
#include "Object.h"

class QWidget;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
// A mouse button pressed at (X, Y) of a control's client area, in pixels.
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, int X, int Y)>;

// The keys a control hears (OnKeyDown) while it has the keyboard.
enum class TKey { Enter, Space, Left, Right, Up, Down };
using TKeyEvent = std::function<void(TObject* Sender, TKey Key)>;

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
    // A line shown while the mouse rests on the control.
    void SetHint(const std::string& hint);

    // Runs at the handler edge when a mouse button is pressed on the
    // control itself (not on a control inside it), as OnClick does for a
    // button.
    TMouseEvent OnMouseDown;
    // Presses a mouse button at (X, Y) as the mouse would.
    void MouseDown(TMouseButton Button, int X, int Y);

    // Whether a click or the Tab key gives the control the keyboard.
    void SetTakesKeyboard(bool takes);
    // Runs at the handler edge when one of the keys of TKey is pressed
    // while the control has the keyboard; the key goes no further.
    TKeyEvent OnKeyDown;
    // Presses a key as the keyboard would.
    void KeyDown(TKey Key);

protected:
    // Takes ownership of the widget; a child widget is placed on the parent.
    TControl(TControl* parent, QWidget* widget);

private:
    friend QWidget* WidgetOf(const TControl& control);

    QWidget* widget_;
    TFont font_;
};
