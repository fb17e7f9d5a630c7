#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <memory>
#include <optional>

#include "x11/X11Frame.h"

class QWidget;

namespace x11 {
class WindowWatch;
}

// What start-up asked of a window's place and size, kept until a window
// manager has framed the window. Left and Top place the outer frame, and a
// size is the outer size or the client size, whichever was set last in each
// direction. Until the window is on the screen only the client area can be
// placed and sized; once the manager has framed it, the frame is read from
// the X server and the wishes are applied: an outer size once, less the
// frame, and the position until the frame stands where it was asked, as the
// manager reports it.
// Managers read a position request in different ways (as the frame's, or
// the client's), so each correction moves the request by what the last one
// missed. Without a window manager there is no frame and nothing more to
// do. Later moves and resizes are the user's own.
class WindowPlacement : public QObject {
public:
    // The placement kept for a window; made on first use.
    static WindowPlacement& Of(QWidget* window);
    ~WindowPlacement() override;

    // Each wish replaces the one before it. A position asked for is asked of
    // the window at once; a size is the caller's to apply until the frame
    // is known, and is asked for before it is applied.
    enum class Size { Outer, Client };
    void AskLeft(int left);
    void AskTop(int top);
    void AskWidth(int pixels, Size size);
    void AskHeight(int pixels, Size size);
    // Says that the caller has resized the window as asked.
    void Resized();

    // Moves a window's frame to `topLeft`, telling the window manager that
    // the position is the frame's.
    static void MoveFrame(QWidget* window, QPoint topLeft);

private:
    explicit WindowPlacement(QWidget* window);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Start();
    void MoveToAsked();
    // Applies what was asked, if the manager has framed the window and has
    // answered the last request.
    void Place();
    // How far the window's controls reach, in client pixels.
    int ControlsWidth() const;
    int ControlsHeight() const;
    // The frame as the window system states it now; nothing until it has.
    std::optional<x11::Frame> CurrentFrame() const;
    void Forget();

    struct Extent {
        int pixels = -1; // -1: nothing asked
        Size size = Size::Client;
    };

    QWidget* window_;
    std::optional<int> left_;
    std::optional<int> top_;
    Extent width_;
    Extent height_;
    // Between the window's showing and the end of its placement.
    bool placing_ = false;
    // The frame position last asked for, in the terms Qt is told.
    std::optional<QPoint> requested_;
    bool sized_ = false;
    // The client size the window was last asked to have (its size when it
    // was shown, if nobody asked).
    std::optional<QSize> askedSize_;
    int moves_ = 0;
    // Where the frame stood when the last correction was asked for.
    QPoint lastFrame_;
    int refusals_ = 0;
    // A request was sent and the manager has not reported on it yet.
    bool awaitingManager_ = false;
    std::unique_ptr<x11::WindowWatch> watch_;
    // Reports come in bursts; the frame is read once a burst has ended.
    QTimer settle_;
    // A manager that never frames the window, or never answers, is not
    // waited for beyond this.
    QTimer deadline_;
};
