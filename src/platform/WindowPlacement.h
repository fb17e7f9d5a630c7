#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <optional>

class QWidget;

// What start-up asked of a window's place and size, kept until a window
// manager has framed the window. Left and Top place the outer frame, and a
// size is the outer size or the client size, whichever was set last in each
// direction. Qt knows the frame only once the manager reports it, after the
// window is shown, and until then it can only place and size the client
// area; so the wishes are applied once more, exactly once, when the frame is
// known. Without a window manager there is no frame and nothing more to do.
// Later moves and resizes are the user's own.
class WindowPlacement : public QObject {
public:
    // The placement kept for a window; made on first use.
    static WindowPlacement& Of(QWidget* window);

    // Each wish replaces the one before it, and is applied at once when the
    // frame is already known. Ask before moving or resizing: those send
    // events on which the wishes are applied.
    enum class Size { Outer, Client };
    void AskLeft(int left);
    void AskTop(int top);
    void AskWidth(int pixels, Size size);
    void AskHeight(int pixels, Size size);

    // Moves a window's frame to `topLeft`, telling the window manager that
    // the position is the frame's (north-west gravity). QWidget::move says
    // so only before Qt has made the native window; afterwards it asks for
    // the client's position (static gravity), and a manager then puts the
    // frame above it: kwin put the drawing window's at (220, 0) when it
    // placed the window before the correction after framing came.
    static void MoveFrame(QWidget* window, QPoint topLeft);

private:
    explicit WindowPlacement(QWidget* window);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Applies what was asked if the frame is known, then forgets it.
    void ApplyOnceFramed();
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
    // A manager reports the frame a little after the window is mapped, and
    // not always with an event the widget sees: it is looked for a while.
    QTimer poll_;
    int pollsLeft_ = 0;
};
