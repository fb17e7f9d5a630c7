#include "Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QWheelEvent>
#include <QWidget>

#include <utility>
#include <vector>

#include "Accessibility.h"
#include "Application.h"
#include "QtBridge.h"
#include "WindowPlacement.h"
#include "x11/X11Events.h"
#include "x11/X11Server.h"

namespace {

// A tiling window manager gives a window the size of its tile whatever the
// layouts ask, and Qt may go on painting the size it asked for: the rest of
// the window would stay unpainted, black. The X server fills such parts
// with the window's background colour, which is made the form's.
void ShowFormColourBeyondTheWidget(QWidget* widget)
{
    if (x11::Available() && widget->testAttribute(Qt::WA_WState_Created))
        x11::SetBackgroundColour(x11::Window(widget->winId()), widget->palette().color(QPalette::Window));
}

// Qt drops a request to close a window that a modal dialog blocks (the
// font chooser's): the form takes such a request itself, as a close, so
// that closing the window that ends the program ends it whatever is open.
void TakeCloseRequestsWhileBlocked(QWidget* widget)
{
    if (!x11::Available() || !widget->testAttribute(Qt::WA_WState_Created))
        return;
    x11::OnCloseAsked(x11::Window(widget->winId()), [form = QPointer<QWidget>(widget)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!form || !modal || modal == form)
            return false;
        form->close();
        return true;
    });
}

// Ctrl and the mouse wheel over any part of a form that takes zoom asks
// it for larger or smaller text, before the control under the pointer
// (a text box would zoom its own text) sees the wheel.
class ZoomWheel : public QObject {
public:
    static void WatchFor(QWidget* formWidget, TForm* form)
    {
        static ZoomWheel* wheel = [] {
            auto* made = new ZoomWheel;
            QApplication::instance()->installEventFilter(made);
            return made;
        }();
        wheel->forms_.push_back({formWidget, form});
    }

    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || !target->isWidgetType())
            return false;
        const auto* turn = static_cast<QWheelEvent*>(event);
        if (!(turn->modifiers() & Qt::ControlModifier) || turn->angleDelta().y() == 0)
            return false;
        const QWidget* window = static_cast<QWidget*>(target)->window();
        for (const auto& [widget, form] : forms_)
            if (widget == window && form->OnZoom) {
                form->OnZoom(turn->angleDelta().y() > 0 ? 1 : -1);
                return true;
            }
        return false;
    }

private:
    std::vector<std::pair<QWidget*, TForm*>> forms_;
};

class FormWidget : public QWidget {
public:
    explicit FormWidget(TForm* form)
        : form_(form)
    {
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (form_->OnResize)
            Application->HandleEvent(form_->OnResize, form_);
    }

    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        ShowFormColourBeyondTheWidget(this);
        TakeCloseRequestsWhileBlocked(this);
    }

    void closeEvent(QCloseEvent* event) override
    {
        // The window hides (also one still waiting to be shown); whether
        // the program ends is for the form's owner to say.
        event->accept();
        form_->Hide();
        if (form_->OnClose)
            form_->OnClose();
    }

private:
    TForm* form_;
};

} // namespace

TForm::TForm()
    : TControl(nullptr, new FormWidget(this))
{
    QWidget* widget = WidgetOf(*this);
    ZoomWheel::WatchFor(widget, this);
    // Ctrl and plus (or equals, plus's unshifted key) or minus, as
    // browsers and editors take them.
    for (const auto& [keys, steps] :
        {std::pair{QKeySequence(QKeySequence::ZoomIn), 1}, std::pair{QKeySequence(Qt::CTRL | Qt::Key_Equal), 1},
            std::pair{QKeySequence(QKeySequence::ZoomOut), -1}}) {
        auto* shortcut = new QShortcut(keys, widget);
        QObject::connect(shortcut, &QShortcut::activated, [this, steps = steps] {
            if (OnZoom)
                OnZoom(steps);
        });
    }
    SetAccessibleRole(WidgetOf(*this), QAccessible::Window);
    SetFont(TFont{});
}

TRect TForm::AvailableArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {0, 0, 1024, 768};
    const QRect area = screen->availableGeometry();
    return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

std::string TForm::Caption() const
{
    return FromQString(WidgetOf(*this)->windowTitle());
}

void TForm::SetCaption(const std::string& caption)
{
    WidgetOf(*this)->setWindowTitle(ToQString(caption));
}

namespace {

bool OffScreen()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

// The side the window gets for a client side asked for; `kept` holds the
// asked side where it is kept as a number.
int WindowSide(int asked, std::optional<int>& kept)
{
    kept.reset();
    if (OffScreen() && asked > TForm::kLargestOffScreenSide) {
        kept = asked;
        return TForm::kLargestOffScreenSide;
    }
    return asked;
}

// A window manager may give a window another size than it asked for (a
// tiling one gives its tile's), and Qt's idea of the size can lag behind
// that: on the screen, the size is the X server's.
x11::Size ShownSize(const QWidget* widget)
{
    if (!x11::Available() || !widget->isVisible())
        return {widget->width(), widget->height()};
    return x11::SizeOf(x11::Window(widget->winId()));
}

} // namespace

void TForm::BringToFront()
{
    QWidget* widget = WidgetOf(*this);
    widget->raise();
    widget->activateWindow();
}

int TForm::ClientWidth() const
{
    if (reportedClient_)
        return reportedClient_->first;
    return offScreenWidth_.value_or(ShownSize(WidgetOf(*this)).width);
}

int TForm::ClientHeight() const
{
    if (reportedClient_)
        return reportedClient_->second;
    return offScreenHeight_.value_or(ShownSize(WidgetOf(*this)).height);
}

void TForm::SetClientWidth(int width)
{
    QWidget* widget = WidgetOf(*this);
    WindowPlacement::Of(widget).AskWidth(width, WindowPlacement::Size::Client);
    widget->resize(WindowSide(width, offScreenWidth_), widget->height());
    WindowPlacement::Of(widget).Resized();
}

void TForm::SetClientHeight(int height)
{
    QWidget* widget = WidgetOf(*this);
    WindowPlacement::Of(widget).AskHeight(height, WindowPlacement::Size::Client);
    widget->resize(widget->width(), WindowSide(height, offScreenHeight_));
    WindowPlacement::Of(widget).Resized();
}

void TForm::SetTabOrder(std::initializer_list<TControl*> controls)
{
    const TControl* previous = nullptr;
    for (const TControl* control : controls) {
        if (previous)
            QWidget::setTabOrder(WidgetOf(*previous), WidgetOf(*control));
        previous = control;
    }
}

void TForm::SetColor(TColor color)
{
    QWidget* widget = WidgetOf(*this);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    ShowFormColourBeyondTheWidget(widget);
}
