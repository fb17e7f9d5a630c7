#include "Canvas.h"

#include <QCache>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

#include "NativeRows.h"
#include "QtBridge.h"

namespace {

bool IsEmpty(TBitmap& bitmap)
{
    return bitmap.Width() == 0 || bitmap.Height() == 0;
}

QRect ToQRect(const TRect& rect)
{
    return QRect(QPoint(rect.Left, rect.Top), QPoint(rect.Right - 1, rect.Bottom - 1));
}

// The Qt font that draws in one face, with no glyph taken from another.
QFont SingleFaceFont(TFont font, const std::string& face)
{
    if (!face.empty())
        font.Name = face;
    QFont result = ToQFont(font);
    result.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
    return result;
}

bool HasEveryCharacter(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    for (const char32_t character : text.toUcs4())
        if (!metrics.inFontUcs4(character))
            return false;
    return true;
}

// The font the text is written in. Qt would take each character a face
// lacks from whatever other face is installed that has it; instead a text
// the face cannot write whole is written in the fallback face, so the
// installed fonts never decide the picture.
QFont CanvasFont(const TFont& font, const QString& text = {})
{
    const QFont own = SingleFaceFont(font, WritingFace(font.Name));
    if (HasEveryCharacter(own, text))
        return own;
    const std::string fallback = InstalledFace(kFallbackFace);
    return fallback.empty() ? own : SingleFaceFont(font, fallback);
}

// The outlines of the text's glyphs with the baseline of its first glyph at
// (0, 0), and the underline and strike-out bars the font asks for, in
// pixels. Coordinates are multiples of 1/64 pixel, so moving the outline
// onto a baseline later rounds nothing.
QPainterPath TextOutline(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();

    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    // Glyph positions are relative to the line's top-left; the line's
    // ascent puts its baseline at y = ascent.
    const QPointF lineOrigin(0, -line.ascent());
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont face = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            outline.addPath(face.pathForGlyph(glyphs[i]).translated(lineOrigin + positions[i]));
    }

    // Bars a whole number of pixels thick, on whole rows.
    const QFontMetrics metrics(font);
    const int thickness = std::max(1, metrics.lineWidth());
    const auto bar = [&](int centreBelowBaseline) {
        outline.addRect(0, centreBelowBaseline - thickness / 2, metrics.horizontalAdvance(text), thickness);
    };
    if (font.underline())
        bar(metrics.underlinePos());
    if (font.strikeOut())
        bar(-metrics.strikeOutPos());
    return outline;
}

// Every Draw writes the same few words in the same font, and loading glyph
// outlines costs more than filling them: the last few are kept.
QPainterPath CachedTextOutline(const QFont& font, const QString& text)
{
    static QCache<QString, QPainterPath> recent(16);
    const QString key = font.key() + QChar(0) + text;
    if (const QPainterPath* found = recent.object(key))
        return *found;
    const QPainterPath outline = TextOutline(font, text);
    recent.insert(key, new QPainterPath(outline));
    return outline;
}

TRect FromQRect(const QRect& rect)
{
    return {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

} // namespace

void TCanvas::FillRect(const TRect& rect)
{
    if (IsEmpty(bitmap_))
        return;
    {
        QImage view = BitmapView(bitmap_);
        QPainter painter(&view);
        painter.fillRect(ToQRect(rect), ToQColor(Brush.Color));
    }
    bitmap_.Changed(rect);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    if (IsEmpty(bitmap_) || right <= left || bottom <= top)
        return;
    {
        QImage view = BitmapView(bitmap_);
        QPainter painter(&view);
        painter.fillRect(ToQRect({left, top, right, bottom}), ToQColor(Brush.Color));
        const QColor pen = ToQColor(Pen.Color);
        painter.fillRect(ToQRect({left, top, right, top + 1}), pen);
        painter.fillRect(ToQRect({left, bottom - 1, right, bottom}), pen);
        painter.fillRect(ToQRect({left, top, left + 1, bottom}), pen);
        painter.fillRect(ToQRect({right - 1, top, right, bottom}), pen);
    }
    bitmap_.Changed({left, top, right, bottom});
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    if (IsEmpty(bitmap_))
        return;
    const QString qtext = ToQString(text);
    const QFont font = CanvasFont(Font, qtext);
    const QFontMetrics metrics(font);
    const QRect cell(x, y, metrics.horizontalAdvance(qtext), metrics.ascent() + metrics.descent());
    const QPainterPath glyphs = CachedTextOutline(font, qtext).translated(x, y + metrics.ascent());
    if (glyphs.isEmpty() && !qtext.trimmed().isEmpty())
        inklessFaceFile_ = FaceFile(font);
    // Glyphs may reach past their cell (italics, overhangs).
    const QRect touched = cell.united(glyphs.boundingRect().toAlignedRect())
                              .intersected(QRect(0, 0, bitmap_.Width(), bitmap_.Height()));
    if (touched.isEmpty())
        return;
    // Text is composed in Qt's native 32-bit format, where glyph blending
    // is fast, and the result is copied back into the 24-bit rows.
    std::vector<std::uint32_t> native;
    QImage work = WidenRows(bitmap_, touched, native);
    {
        QPainter painter(&work);
        painter.translate(-touched.topLeft());
        painter.fillRect(cell, ToQColor(Brush.Color));
        painter.fillPath(glyphs, ToQColor(Font.Color));
    }
    NarrowRows(work, bitmap_, touched);
    bitmap_.Changed(FromQRect(touched));
}

std::string TCanvas::FontFace() const
{
    return WritingFace(Font.Name);
}

std::string TCanvas::SubstituteFace() const
{
    // The face the glyphs come from: what the system matched for the name.
    // Without any font at all, Qt draws boxes and has no glyph for a letter.
    const QFont font = CanvasFont(Font);
    if (!QFontMetrics(font).inFont(QLatin1Char('U')))
        return {};
    return FromQString(QFontInfo(font).family());
}

int TCanvas::TextWidth(const std::string& text) const
{
    const QString qtext = ToQString(text);
    return QFontMetrics(CanvasFont(Font, qtext)).horizontalAdvance(qtext);
}

int TCanvas::TextHeight(const std::string& text) const
{
    const QFontMetrics metrics(CanvasFont(Font, ToQString(text)));
    return metrics.ascent() + metrics.descent();
}
