#include "TextScale.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtGlobal>

#include <algorithm>

#include "x11/X11Server.h"

namespace {

double FontDpiAsked = 0;
double ScaleFactorAsked = 1;

// A positive number the variable holds, or 0.
double Number(const char* variable)
{
    bool ok = false;
    const double value = qEnvironmentVariable(variable).toDouble(&ok);
    return ok && value > 0 ? value : 0;
}

} // namespace

void KeepScaleAsked()
{
    FontDpiAsked = Number("QT_FONT_DPI");
    const double factor = Number("QT_SCALE_FACTOR");
    ScaleFactorAsked = factor > 0 ? factor : 1;
}

double DesktopTextScale()
{
    // Qt's own figure follows Xft.dpi only while it scales, which the
    // layouts have it not do: the resource is read from the server.
    double dpi = FontDpiAsked;
    if (dpi == 0)
        dpi = x11::ResourcesDpi();
    if (dpi == 0)
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            dpi = screen->logicalDotsPerInchY();
    if (dpi <= 0)
        dpi = 96;
    // Beyond four times, no window of text fits a screen.
    return std::clamp(dpi / 96 * ScaleFactorAsked, 0.5, 4.0);
}
