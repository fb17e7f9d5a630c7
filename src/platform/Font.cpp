#include "Font.h"

#include <QCache>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPalette>

#include <cmath>
#include <fontconfig/fontconfig.h>

#include "QtBridge.h"

TColor WindowTextColor()
{
    return FromQColor(QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText));
}

namespace {

// A property (FC_FAMILY, FC_FILE) of fontconfig's best match for a family in
// a weight and slant, asked as Qt asks; empty when there is no match.
std::string FontconfigMatch(const QString& family, bool bold, bool italic, const char* property)
{
    const QByteArray name = family.toUtf8();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string value;
    FcChar8* found = nullptr;
    if (match && FcPatternGetString(match, property, 0, &found) == FcResultMatch)
        value = reinterpret_cast<const char*>(found);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return value;
}

} // namespace

namespace {

// Qt's database is filled once per process, so its families are read once:
// with thousands installed, listing them costs more than a Draw. Qt lists
// fontconfig's generic aliases among them; no face is installed under those
// names. Keyed by the case-folded name.
const QHash<QString, QString>& InstalledFamilies()
{
    static const QHash<QString, QString> installed = [] {
        QHash<QString, QString> families;
        for (const QString& family : QFontDatabase::families())
            families.insert(family.toCaseFolded(), family);
        for (const char* alias : {"Serif", "Sans Serif", "Monospace"})
            families.remove(QString(alias).toCaseFolded());
        return families;
    }();
    return installed;
}

} // namespace

std::string InstalledFace(const std::string& name)
{
    return FromQString(InstalledFamilies().value(ToQString(name).toCaseFolded()));
}

std::vector<std::string> InstalledFaces()
{
    QStringList families = InstalledFamilies().values();
    families.sort(Qt::CaseInsensitive);
    std::vector<std::string> faces;
    faces.reserve(std::size_t(families.size()));
    for (const QString& family : families)
        faces.push_back(FromQString(family));
    return faces;
}

std::string WritingFace(const std::string& name)
{
    const std::string face = InstalledFace(name);
    return face.empty() ? InstalledFace(kFallbackFace) : face;
}

std::string ResolvedFace(const std::string& name)
{
    static QHash<QString, std::string> resolved;
    const QString key = ToQString(name);
    if (const auto found = resolved.constFind(key); found != resolved.constEnd())
        return *found;
    std::string face = InstalledFace(name);
    // Fontconfig's best match for the name, as Qt's own fallback would find
    // it, but asked once: Qt would go through the fallbacks family by
    // family, each against every installed family.
    if (face.empty())
        face = InstalledFace(FontconfigMatch(key, false, false, FC_FAMILY));
    if (face.empty())
        face = InstalledFace(kFallbackFace);
    resolved.insert(key, face);
    return face;
}

std::string FaceFile(const QFont& font)
{
    const QString family = font.families().value(0, font.family());
    const std::string file = FontconfigMatch(family, font.bold(), font.italic(), FC_FILE);
    return file.empty() ? FromQString(family) : file;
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
    // Qt is only ever asked for an installed face: it would match a name
    // that is not installed against every family, and its fallbacks too,
    // for each font made. A symbol face draws in its own encoding; a
    // stand-in symbol face would show other signs for the same text, so a
    // missing one falls back to the default face instead.
    const bool installed = !InstalledFace(font.Name).empty();
    const std::string face = font.Charset != SYMBOL_CHARSET || installed
        ? ResolvedFace(font.Name)
        : ResolvedFace(FromQString(QGuiApplication::font().family()));
    if (!face.empty())
        result.setFamilies({ToQString(face)});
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
