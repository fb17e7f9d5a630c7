#include "Form.h"

#include <QCloseEvent>
#include <QPalette>
#include <QWidget>

#include "Application.h"
#include "QtBridge.h"
#include "WindowPlacement.h"

namespace {

class FormWidget : public QWidget {
public:
    explicit FormWidget(TForm* form)
        : form_(form)
    {
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Closing the main window ends the program; any other window
        // only hides.
        event->accept();
        if (Application->MainForm() == form_)
            Application->Terminate();
    }

private:
    TForm* form_;
};

} // namespace

TForm::TForm()
    : TControl(nullptr, new FormWidget(this))
{
    SetFont(TFont{});
}

std::string TForm::Caption() const
{
    return FromQString(WidgetOf(*this)->windowTitle());
}

void TForm::SetCaption(const std::string& caption)
{
    WidgetOf(*this)->setWindowTitle(ToQString(caption));
}

int TForm::ClientWidth() const
{
    return WidgetOf(*this)->width();
}

int TForm::ClientHeight() const
{
    return WidgetOf(*this)->height();
}

void TForm::SetClientWidth(int width)
{
    QWidget* widget = WidgetOf(*this);
    WindowPlacement::Of(widget).AskWidth(width, WindowPlacement::Size::Client);
    widget->resize(width, widget->height());
}

void TForm::SetClientHeight(int height)
{
    QWidget* widget = WidgetOf(*this);
    WindowPlacement::Of(widget).AskHeight(height, WindowPlacement::Size::Client);
    widget->resize(widget->width(), height);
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
}
