#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "Bitmap.h"
#include "Control.h"

// A top-level window. Left and Top place its outer frame on the screen;
// the client area is the part inside the frame.
class TForm : public TControl {
public:
    TForm();

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    // Off screen nothing is seen, so a client side set larger than
    // kLargestOffScreenSide is kept as a number: ClientWidth and
    // ClientHeight report it, while the window itself stays that large and
    // memory does not follow the size asked for.
    static constexpr int kLargestOffScreenSide = 2048;
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int width);
    void SetClientHeight(int height);

    // While set, ClientWidth and ClientHeight report this size (width,
    // height) instead of the window's: for running a handler again as it
    // ran before (the pixel story), whatever the window's size is now.
    void SetReportedClientSize(std::optional<std::pair<int, int>> size) { reportedClient_ = size; }

    // Shows the window above the others, with the keyboard.
    void BringToFront();

    // The part of the screen that windows may take (without the desktop's
    // panels), in screen pixels.
    static TRect AvailableArea();

    // The Tab key moves through these controls in this order.
    void SetTabOrder(std::initializer_list<TControl*> controls);

    // Window background colour.
    void SetColor(TColor color);

    // Runs once the form's components exist, as part of its creation.
    TNotifyEvent OnCreate;
    // Runs when the user closes the window, after it is hidden. The
    // application object ends the program from here for its main window.
    std::function<void()> OnClose;
    // Runs at the handler edge when the window's size has changed.
    TNotifyEvent OnResize;
    // Runs when the user asks for larger (+1) or smaller (-1) text in the
    // window: Ctrl and plus or minus, or Ctrl and the mouse wheel.
    std::function<void(int steps)> OnZoom;

private:
    // The client sides set off screen; unset, the window's own.
    std::optional<int> offScreenWidth_;
    std::optional<int> offScreenHeight_;
    std::optional<std::pair<int, int>> reportedClient_;
};
