#include "PixelStory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>

#include "ControlPanel.h"
#include "DrawReplay.h"
#include "LastDraw.h"
#include "platform/Application.h"
#include "platform/TextScale.h"

TPixelStory* PixelStory = nullptr;

namespace {

// The magnified view: two squares of the picture, each kSide pixels across
// shown kZoom times larger, the pixel of each in the middle.
constexpr int kSide = 15;
constexpr int kZoom = 11;
constexpr int kSquare = kSide * kZoom;
constexpr int kGap = 14;
constexpr int kViews = 2 * kSquare + kGap;
constexpr TColor kBeyond = RGBColor(192, 192, 192);
// The layout, in pixels at the desktop's usual scale.
constexpr int kMargin = 8;
constexpr int kRow = 28;
constexpr int kAbout = 48;
// The text of the story, at the usual scale, and how much each step of
// Ctrl with plus or minus changes it.
constexpr int kTextHeight = 12;
constexpr double kTextStep = 1.15;

std::string BytesText(const std::array<std::uint8_t, 3>& bytes)
{
    std::ostringstream text;
    text << "(" << int(bytes[0]) << ", " << int(bytes[1]) << ", " << int(bytes[2]) << ")";
    return text.str();
}

std::optional<std::array<std::uint8_t, 3>> Now(TPixelPos at)
{
    TBitmap& picture = Draw2D->Image1.Bitmap();
    if (at.X < 0 || at.Y < 0 || at.X >= picture.Width() || at.Y >= picture.Height())
        return std::nullopt;
    const std::uint8_t* row = std::as_const(picture).ScanLine(at.Y);
    return std::array<std::uint8_t, 3>{row[3 * at.X + 2], row[3 * at.X + 1], row[3 * at.X]};
}

// What a square's pixel was before the last Draw and is now.
std::string Colours(const char* what, TPixelPos at)
{
    std::ostringstream text;
    text << what << " (" << at.X << ", " << at.Y << ")";
    const auto before = LastDraw.Before(at);
    const auto now = Now(at);
    if (LastDraw.Draws() == 0)
        text << "\nno Draw has run yet";
    else if (before && now)
        text << "\nbefore " << BytesText(*before) << "\nafter " << BytesText(*now);
    else
        text << "\noutside the picture";
    return text.str();
}

// A pixel of a view, in the view's own bitmap, where it lies inside.
void Dot(TBitmap& view, int x, int y, TColor colour)
{
    if (x < 0 || y < 0 || x >= view.Width() || y >= view.Height())
        return;
    std::uint8_t* row = view.ScanLine(y);
    row[3 * x] = std::uint8_t(colour >> 16);
    row[3 * x + 1] = std::uint8_t(colour >> 8);
    row[3 * x + 2] = std::uint8_t(colour);
}

// A line from (x0, y0) to (x1, y1), its pixels by turns in the two
// colours, so that it shows on any picture.
void Line(TBitmap& view, int x0, int y0, int x1, int y1, TColor one, TColor other)
{
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    for (int error = dx + dy, step = 0;; ++step) {
        Dot(view, x0, y0, (step / 3) % 2 ? other : one);
        if (x0 == x1 && y0 == y1)
            break;
        const int twice = 2 * error;
        if (twice >= dy)
            error += dy, x0 += sx;
        if (twice <= dx)
            error += dx, y0 += sy;
    }
}

// A square outline round a view's cell, white inside black.
void Outline(TBitmap& view, int left, int top, int side)
{
    for (const auto& [d, colour] : {std::pair{1, clWhite}, std::pair{2, clBlack}}) {
        for (int i = -d; i < side + d; ++i) {
            Dot(view, left + i, top - d, colour);
            Dot(view, left + i, top + side - 1 + d, colour);
            Dot(view, left - d, top + i, colour);
            Dot(view, left + side - 1 + d, top + i, colour);
        }
    }
}

} // namespace

TPixelStory::TPixelStory()
{
    scale_ = DesktopTextScale();
    SetCaption("Pixel story");
    SetFont({.Name = "MS Sans Serif", .Height = -int(std::lround(11 * scale_))});

    LabelX.SetCaption("X");
    LabelY.SetCaption("Y");
    for (TSpinEdit* edit : {&EditX, &EditY}) {
        edit->SetRange(-9999, 9999);
        edit->OnChange = [this](TObject*) { Explain(Pixel()); };
    }
    EditX.SetAccessibleText("X", "The column of the pixel whose story is told, 0 at the left");
    EditY.SetAccessibleText("Y", "The row of the pixel whose story is told, 0 at the top");

    Replay.SetCaption("&Replay the Draw...");
    Replay.SetAccessibleText(
        "Replay the Draw", "Opens the last Draw on a timeline, to play or step row by row");
    Replay.OnClick = [](TObject*) { ShowDrawReplay(); };
    Exact.SetCaption("&Exact values");
    Exact.SetAccessibleText(
        "Exact values", "Shows the story with every number exact, or in plain words again");
    Exact.OnClick = [this](TObject*) { ShowExactValues(!exact_); };

    LabelZoom.SetCaption("Zoom");
    EditZoom.SetRange(1, 8);
    EditZoom.SetValue(1);
    EditZoom.SetAccessibleText("Zoom", "How many times larger the picture around the pixel is shown");
    EditZoom.OnChange = [this](TObject*) {
        zoom_ = EditZoom.Value();
        ShowGeometry();
    };

    Geometry.Bitmap().SetPixelFormat(TPixelFormat::pf24bit);
    Geometry.SetAccessibleText("Pixel and shadow",
        "The picture around the pixel P, outlined, and the pixel Q the shadow pass looked at for it, "
        "outlined, "
        "with the line from P to Q and, dashed, the line world y = 0 about which the shadow is squashed; a "
        "click asks the story of the pixel clicked, Q's for a click on Q");
    Geometry.OnMouseDown = [this](TObject*, TMouseButton button, int X, int Y) {
        if (button == TMouseButton::mbLeft)
            Explain({viewCorner_.X + X / zoom_, viewCorner_.Y + Y / zoom_});
    };
    Magnified.Bitmap().SetPixelFormat(TPixelFormat::pf24bit);
    Magnified.Bitmap().SetSize(kViews, kSquare);
    Magnified.SetAccessibleText("Magnified pixels",
        "Left: the pixel and its neighbours, eleven times larger, the pixel outlined in the middle. Right: "
        "the pixel the shadow pass looked at for it, likewise, where it looked. The arrow keys move the "
        "pixel.");
    // With the keyboard there, the arrow keys move the pixel.
    Magnified.SetTakesKeyboard(true);
    Magnified.OnKeyDown = [this](TObject*, TKey key) {
        const int dx = key == TKey::Left ? -1 : key == TKey::Right ? 1 : 0;
        const int dy = key == TKey::Up ? -1 : key == TKey::Down ? 1 : 0;
        if (dx != 0 || dy != 0)
            Explain({EditX.Value() + dx, EditY.Value() + dy});
    };
    // "it looked at (...)" asks the story of that pixel.
    AboutLookedAt.OnMouseDown = [this](TObject*, TMouseButton button, int, int) {
        if (button == TMouseButton::mbLeft && lookedAt_)
            Explain(*lookedAt_);
    };

    Story.SetWordWrap(true);
    Story.SetAccessibleText("Story",
        "How the pixel got its colour in the last Draw, step by step, in plain words or with every value "
        "exact. X and Y, the arrow keys on the magnified view or a click on the picture around the pixel ask "
        "another pixel; Replay the Draw shows the Draw row by row; Ctrl with plus or minus makes the text "
        "larger or smaller.");
    SetTabOrder({&EditX, &EditY, &Replay, &Exact, &EditZoom, &Magnified, &Story});

    OnResize = [this](TObject*) { Arrange(); };
    OnZoom = [this](int steps) {
        textSteps_ = std::clamp(textSteps_ + steps, -4, 10);
        ApplyTextSize();
    };

    // Its size at the desktop's scale, inside the screen's area for
    // windows: below the two windows, as wide as they are together, where
    // the screen has room there; else as large as it fits, at the area's
    // bottom right. The frame's size is not known before the window is
    // framed; 40 pixels are left for it.
    const auto scaled = [this](int pixels) { return int(std::lround(pixels * scale_)); };
    const TRect area = AvailableArea();
    constexpr int kFrame = 40;
    const int wide = scaled(1232);
    const int belowRoom = area.Bottom - 624 - kFrame;
    int width = 0, height = 0, left = 0, top = 0;
    // A frame is thin at the sides.
    if (area.Right - 24 - kFrame / 2 >= wide && belowRoom >= scaled(290)) {
        width = wide;
        height = std::min(scaled(420), belowRoom);
        left = 24;
        top = 624;
    } else {
        width = std::min(scaled(1000), area.Right - area.Left - kFrame);
        height = std::min(scaled(590), area.Bottom - area.Top - kFrame);
        left = std::max(area.Left, area.Right - width - kFrame);
        top = std::max(area.Top, area.Bottom - height - kFrame);
    }
    SetBounds(left, top, width, height);
    SetClientWidth(width);
    SetClientHeight(height);
    ApplyTextSize();
    Arrange();
}

TPixelStory::~TPixelStory()
{
    if (PixelStory == this)
        PixelStory = nullptr;
}

void TPixelStory::ApplyTextSize()
{
    const int height = std::max(6, int(std::lround(kTextHeight * scale_ * std::pow(kTextStep, textSteps_))));
    Story.SetFont({.Name = exact_ ? "DejaVu Sans Mono" : "DejaVu Sans", .Height = -height});
}

// The controls follow the window's size: the row of fields on top; below
// it, on the left, the picture around the pixel, and the magnified view
// with what the two pixels were and are (beside the picture where the
// window is wide and low, under it otherwise); the story takes the rest.
void TPixelStory::Arrange()
{
    const auto s = [this](int pixels) { return int(std::lround(pixels * scale_)); };
    const int W = ClientWidth();
    const int H = ClientHeight();
    const int m = s(kMargin), row = s(kRow);
    // The fields and buttons in a row, a label with its field, running on
    // into a second row where the window is too narrow for one.
    int x = m, y = m;
    const auto place = [&](TControl& label, int labelWidth, TControl& control, int width) {
        if (x > m && x + labelWidth + width + m > W) {
            x = m;
            y += row + m;
        }
        if (labelWidth > 0) {
            label.SetBounds(x, y + s(4), labelWidth, row - s(8));
            x += labelWidth + m;
        }
        control.SetBounds(x, y, width, row);
        x += width + m;
    };
    place(LabelX, s(14), EditX, s(72));
    place(LabelY, s(14), EditY, s(72));
    place(Replay, 0, Replay, s(150));
    place(Exact, 0, Exact, s(120));
    place(LabelZoom, s(40), EditZoom, s(56));

    const int top = y + row + m;
    const int below = H - top - m;
    const int about = s(kAbout);
    // The story keeps at least this much of the width; where that leaves
    // no room for the magnified view, the view goes.
    const int textLeast = s(200);
    const bool tall = below >= kSquare + about + s(160);
    const int lowGeometry = std::min(s(330), std::max(s(120), W / 4));
    const int columns = tall ? std::max(kViews, s(440)) : lowGeometry + m + kViews;
    const bool magnified = W - m - columns - m >= textLeast + m;
    for (TControl* control : {static_cast<TControl*>(&Magnified), static_cast<TControl*>(&AboutPixel),
             static_cast<TControl*>(&AboutLookedAt)})
        control->SetVisible(magnified);
    int textLeft = 0;
    int geometryWidth = 0;
    int geometryHeight = below;
    if (!magnified) {
        // Narrow: the picture around the pixel and the story, side by side.
        geometryWidth = std::clamp((W - 3 * m) / 2, 1, s(440));
        textLeft = m + geometryWidth + m;
    } else if (tall) {
        // Tall: the magnified view under the picture around the pixel.
        geometryWidth = columns;
        geometryHeight = below - kSquare - about - m;
        Magnified.SetBounds(m, top + geometryHeight + m, kViews, kSquare);
        AboutPixel.SetBounds(m, top + geometryHeight + m + kSquare, kSquare, about);
        AboutLookedAt.SetBounds(m + kSquare + kGap, top + geometryHeight + m + kSquare, kSquare, about);
        textLeft = m + geometryWidth + m;
    } else {
        // Low: the picture around the pixel, then the magnified view.
        geometryWidth = lowGeometry;
        const int magnifiedLeft = m + geometryWidth + m;
        Magnified.SetBounds(magnifiedLeft, top, kViews, kSquare);
        AboutPixel.SetBounds(magnifiedLeft, top + kSquare + s(4), kSquare, about);
        AboutLookedAt.SetBounds(magnifiedLeft + kSquare + kGap, top + kSquare + s(4), kSquare, about);
        textLeft = magnifiedLeft + kViews + m;
    }
    geometryHeight = std::max(1, geometryHeight);
    Geometry.SetBounds(m, top, geometryWidth, geometryHeight);
    Story.SetBounds(textLeft, top, std::max(1, W - textLeft - m), std::max(1, below));
    if (geometryWidth != Geometry.Bitmap().Width() || geometryHeight != Geometry.Bitmap().Height()) {
        Geometry.Bitmap().SetSize(std::max(1, geometryWidth), std::max(1, geometryHeight));
        ShowGeometry();
    }
}

void TPixelStory::Explain(TPixelPos pixel)
{
    Tell(pixel);
    Show();
    BringToFront();
}

void TPixelStory::Retell()
{
    Tell(Pixel());
}

void TPixelStory::Tell(TPixelPos pixel)
{
    EditX.SetValue(pixel.X);
    EditY.SetValue(pixel.Y);
    std::ostringstream caption;
    caption << "Pixel (" << pixel.X << ", " << pixel.Y << ")";
    SetCaption(caption.str());
    const TLastDraw::TStory story = LastDraw.Story(pixel);
    exactText_ = story.Text;
    plain_ = story.Plain == story.Text
        ? story.Plain
        : story.Plain + "\nExact values (Alt+E) shows every number as the Draw worked it out.\n";
    lookedAt_ = story.LookedAt;
    Story.SetText(exact_ ? exactText_ : plain_);
    ShowGeometry();
    ShowMagnified();
}

void TPixelStory::ShowExactValues(bool exact)
{
    exact_ = exact;
    Exact.SetCaption(exact_ ? "Plain &words" : "&Exact values");
    ApplyTextSize();
    Story.SetText(exact_ ? exactText_ : plain_);
}

// The picture around P and Q at the zoom asked, their midpoint in the
// middle, kept inside the picture where it is larger than the view.
void TPixelStory::ShowGeometry()
{
    TBitmap& view = Geometry.Bitmap();
    const TPixelPos P = Pixel();
    const TPixelPos Q = lookedAt_.value_or(P);
    const int across = std::max(1, view.Width() / zoom_);
    const int down = std::max(1, view.Height() / zoom_);
    const TBitmap& picture = Draw2D->Image1.Bitmap();
    const auto corner = [](int middle, int side, int size) {
        const int start = middle - side / 2;
        return size <= side ? (size - side) / 2 : std::clamp(start, 0, size - side);
    };
    viewCorner_
        = {corner((P.X + Q.X) / 2, across, picture.Width()), corner((P.Y + Q.Y) / 2, down, picture.Height())};
    for (int y = 0; y < view.Height(); ++y) {
        std::uint8_t* out = view.ScanLine(y);
        const int py = viewCorner_.Y + y / zoom_;
        for (int x = 0; x < view.Width(); ++x) {
            const auto bytes = Now({viewCorner_.X + x / zoom_, py});
            const TColor colour = bytes ? RGBColor((*bytes)[0], (*bytes)[1], (*bytes)[2]) : kBeyond;
            out[3 * x] = std::uint8_t(colour >> 16);
            out[3 * x + 1] = std::uint8_t(colour >> 8);
            out[3 * x + 2] = std::uint8_t(colour);
        }
    }
    // The centre of a picture pixel in the view.
    const auto viewX = [&](int px) { return (px - viewCorner_.X) * zoom_ + zoom_ / 2; };
    const auto viewY = [&](int py) { return (py - viewCorner_.Y) * zoom_ + zoom_ / 2; };
    if (LastDraw.Draws() > 0) {
        // World y = 0: the row the shadow is squashed towards.
        const int axis = viewY(Draw2D->ScreenY(0.0));
        for (int x = 0; x < view.Width(); ++x)
            if ((x / 6) % 2 == 0)
                Dot(view, x, axis, clWhite), Dot(view, x, axis + 1, clBlack);
    }
    if (lookedAt_) {
        Line(view, viewX(P.X), viewY(P.Y), viewX(Q.X), viewY(Q.Y), clWhite, clBlack);
        Outline(view, viewX(Q.X) - zoom_ / 2 - 1, viewY(Q.Y) - zoom_ / 2 - 1, zoom_ + 2);
    }
    Outline(view, viewX(P.X) - zoom_ / 2, viewY(P.Y) - zoom_ / 2, zoom_);
    Geometry.Repaint();
}

void TPixelStory::ShowMagnified()
{
    const TPixelPos pixel = Pixel();
    TCanvas& canvas = Magnified.Canvas();
    canvas.Brush.Color = clWhite;
    canvas.FillRect({0, 0, Magnified.Bitmap().Width(), Magnified.Bitmap().Height()});
    const auto square = [&](int left, TPixelPos centre) {
        for (int dy = 0; dy < kSide; ++dy)
            for (int dx = 0; dx < kSide; ++dx) {
                const auto bytes = Now({centre.X + dx - kSide / 2, centre.Y + dy - kSide / 2});
                canvas.Brush.Color = bytes ? RGBColor((*bytes)[0], (*bytes)[1], (*bytes)[2]) : kBeyond;
                canvas.FillRect({left + dx * kZoom, dy * kZoom, left + (dx + 1) * kZoom, (dy + 1) * kZoom});
            }
        // The pixel itself, outlined in white and then black, to be seen on
        // any colour.
        const int x = left + (kSide / 2) * kZoom;
        const int y = (kSide / 2) * kZoom;
        for (const auto& [d, colour] : {std::pair{0, clWhite}, std::pair{1, clBlack}}) {
            canvas.Brush.Color = colour;
            canvas.FillRect({x - d - 1, y - d - 1, x + kZoom + d + 1, y - d});
            canvas.FillRect({x - d - 1, y + kZoom + d, x + kZoom + d + 1, y + kZoom + d + 1});
            canvas.FillRect({x - d - 1, y - d - 1, x - d, y + kZoom + d + 1});
            canvas.FillRect({x + kZoom + d, y - d - 1, x + kZoom + d + 1, y + kZoom + d + 1});
        }
    };
    square(0, pixel);
    AboutPixel.SetCaption(Colours("the pixel P", pixel));
    if (lookedAt_) {
        square(kSquare + kGap, *lookedAt_);
        AboutLookedAt.SetCaption(Colours("it looked at Q", *lookedAt_));
    } else {
        AboutLookedAt.SetCaption("it looked at no pixel\nin the shadow pass");
    }
    Magnified.Repaint();
}

void TellPixelStory(TPixelPos pixel)
{
    if (!PixelStory)
        Application->CreateForm(PixelStory);
    PixelStory->Explain(pixel);
}

namespace {

// Hears each Draw end, so that once its handler has ended the open story
// and replay windows tell of it: a story or a replay worked out during the
// Draw would run a Draw inside it.
class TFollower : public TDrawWatcher {
public:
    void DrawEnded(bool, TDrawPass, TPixelPos) override { drawn = true; }
    bool WatchesPixels() const override { return false; }
    bool drawn = false;
};

TFollower Follower;

// What a screen reader says of the picture: what it shows now, and what a
// click or Enter on it does.
void DescribePicture()
{
    const char* shows = LastDraw.Draws() == 0
        ? "White: no Draw has run yet."
        : "Three Czech words of lettering over a colour-graded, noise-textured background, with the shadow "
          "they cast; Draw on the control panel draws it anew.";
    Draw2D->Image1.SetAccessibleText("Picture",
        std::string(shows)
            + " Click a pixel, or press Enter, to have its story told: how the last Draw gave it its "
              "colour.");
    Draw2D->Image1.SetHint(LastDraw.Draws() == 0
            ? "After a Draw, click a pixel (or press Enter) for its story"
            : "Click a pixel (or press Enter) for its story: how the last Draw gave it its colour");
}

// Enter or Space on the picture: the story of the pixel asked last, or
// of the picture's centre.
void TellFromTheKeyboard(TObject*, TKey key)
{
    if (key != TKey::Enter && key != TKey::Space)
        return;
    if (PixelStory)
        PixelStory->Explain({PixelStory->EditX.Value(), PixelStory->EditY.Value()});
    else
        TellPixelStory({Draw2D->Image1.Width() / 2, Draw2D->Image1.Height() / 2});
}

void FollowTheDraw()
{
    if (!std::exchange(Follower.drawn, false))
        return;
    DescribePicture();
    if (PixelStory && PixelStory->Visible())
        PixelStory->Retell();
    if (DrawReplay)
        DrawReplay->DrawChanged();
}

} // namespace

void TellPixelStories(TDraw2D& drawing, TDrawWatchers& watchers)
{
    // What each Draw starts from is kept, so that its pixels can be asked
    // about afterwards.
    watchers.Detach(LastDraw);
    watchers.Attach(LastDraw);
    watchers.Detach(Follower);
    watchers.Attach(Follower);
    static const bool following = (Application->AtEveryHandlerEnd(FollowTheDraw), true);
    (void)following;
    // Beyond the picture (a larger tile) the window itself is hit.
    const TMouseEvent tell = [](TObject*, TMouseButton Button, int X, int Y) {
        if (Button == TMouseButton::mbLeft)
            TellPixelStory({X, Y});
    };
    drawing.Image1.OnMouseDown = tell;
    drawing.OnMouseDown = tell;
    drawing.Image1.SetTakesKeyboard(true);
    drawing.Image1.OnKeyDown = TellFromTheKeyboard;
    DescribePicture();
}
