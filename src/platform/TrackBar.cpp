/*
 * Keeps position, range and page size in a horizontal QSlider alone, and silences the slider while
 * code sets the position or range, which leaves OnChange to the user's moves.
 */
#include "TrackBar.h"

#include <QSignalBlocker>
#include <QSlider>

#include "Application.h"
#include "QtBridge.h"

TTrackBar::TTrackBar(TControl* parent)
    : TControl(parent, new QSlider(Qt::Horizontal))
{
    auto* slider = static_cast<QSlider*>(WidgetOf(*this));
    slider->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(slider, &QSlider::valueChanged, [this] { Application->HandleEvent(OnChange, this); });
}

int TTrackBar::Position() const
{
    return static_cast<QSlider*>(WidgetOf(*this))->value();
}

void TTrackBar::SetPosition(int position)
{
    auto* slider = static_cast<QSlider*>(WidgetOf(*this));
    const QSignalBlocker quiet(slider);
    slider->setValue(position);
}

void TTrackBar::SetRange(int least, int greatest)
{
    auto* slider = static_cast<QSlider*>(WidgetOf(*this));
    // A new range can pull the position inside it: at 80, a range of 0 to 50 makes it 50, which
    // would run OnChange.
    const QSignalBlocker quiet(slider);
    slider->setRange(least, greatest);
}

void TTrackBar::SetPageSize(int pageSize)
{
    static_cast<QSlider*>(WidgetOf(*this))->setPageStep(pageSize);
}
