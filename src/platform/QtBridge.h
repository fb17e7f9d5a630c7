#pragma once

// Conversions between the layer's value types and Qt's. Only the layer's own
// sources include this header.

#include <QColor>
#include <QFont>
#include <QString>

#include <string>

#include "Font.h"

class QWidget;
class TControl;

inline QColor ToQColor(TColor color)
{
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

inline TColor FromQColor(const QColor& color)
{
    return RGBColor(std::uint8_t(color.red()), std::uint8_t(color.green()), std::uint8_t(color.blue()));
}

inline QString ToQString(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

inline std::string FromQString(const QString& text)
{
    return text.toStdString();
}

// The Qt font that draws a TFont: the named face (or the system's substitute
// for it) at the pixel size its height asks for.
QFont ToQFont(const TFont& font);

// The file of the face that draws the font, as fontconfig finds it for Qt;
// the family's name where no file is found.
std::string FaceFile(const QFont& font);

// The widget behind a control.
QWidget* WidgetOf(const TControl& control);

#include <QImage>

#include "Bitmap.h"

// A Qt image over the bitmap's own memory: painting on it changes the
// bitmap in place, with no copy.
inline QImage BitmapView(TBitmap& bitmap)
{
    return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.Stride(), QImage::Format_BGR888);
}
