#include "Font.h"

#include <QCache>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPalette>

#include <cmath>
#include <fontconfig/fontconfig.h>

#include "QtBridge.h"

TColor WindowTextColor()
{
    return FromQColor(QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText));
}

std::string InstalledFace(const std::string& name)
{
    const QString wanted = ToQString(name);
    for (const QString& family : QFontDatabase::families())
        if (family.compare(wanted, Qt::CaseInsensitive) == 0)
            return FromQString(family);
    return {};
}

std::string FaceFile(const QFont& font)
{
    const QByteArray family = font.families().value(0, font.family()).toUtf8();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, font.bold() ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, font.italic() ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file = family.toStdString();
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

namespace {

// Cell height (ascent + descent) per pixel of em size, for a face.
qreal CellPerEm(const QFont& face)
{
    constexpr int kProbeSize = 1000;
    QFont probe = face;
    probe.setPixelSize(kProbeSize);
    const QFontMetricsF metrics(probe);
    return (metrics.ascent() + metrics.descent()) / kProbeSize;
}

QFont MakeQFont(const TFont& font)
{
    QFont result;
    // A symbol face draws in its own encoding; a stand-in symbol face would
    // show other signs for the same text, so a missing one falls back to
    // the default face instead.
    if (font.Charset != SYMBOL_CHARSET || QFontDatabase::hasFamily(ToQString(font.Name)))
        result.setFamilies({ToQString(font.Name)});
    result.setBold(font.Style & fsBold);
    result.setItalic(font.Style & fsItalic);
    result.setUnderline(font.Style & fsUnderline);
    result.setStrikeOut(font.Style & fsStrikeOut);
    // Same glyph pixels on every display and off screen: grey-scale
    // anti-aliasing, no hinting that depends on desktop settings.
    result.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    result.setHintingPreference(QFont::PreferNoHinting);

    int pixelSize = 0;
    if (font.Height < 0) {
        pixelSize = -font.Height;
    } else if (font.Height > 0) {
        pixelSize = int(std::lround(font.Height / CellPerEm(result)));
    } else {
        pixelSize = 13; // height 0 asks for the face's default size
    }
    result.setPixelSize(pixelSize > 0 ? pixelSize : 1);
    return result;
}

} // namespace

QFont ToQFont(const TFont& font)
{
    // Resolving a face and measuring its cell is costly, and the program
    // asks for the same few fonts on every Draw; the chooser's sample asks
    // for a new one at every key typed, so only the latest are kept.
    static QCache<QString, QFont> resolved(64);
    const QString key = ToQString(font.Name) + QChar(0) + QString::number(font.Height) + QChar(0)
        + QString::number(font.Style) + QChar(0) + QString::number(font.Charset);
    if (const QFont* found = resolved.object(key))
        return *found;
    const QFont made = MakeQFont(font);
    resolved.insert(key, new QFont(made));
    return made;
}
