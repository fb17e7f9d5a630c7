#include "PixelStory.h"

#include <sstream>
#include <string>
#include <utility>

#include "ControlPanel.h"
#include "DrawReplay.h"
#include "LastDraw.h"
#include "platform/Application.h"

TPixelStory* PixelStory = nullptr;

namespace {

// The magnified view: two squares of the picture, each kSide pixels across
// shown kZoom times larger, the pixel of each in the middle.
constexpr int kSide = 15;
constexpr int kZoom = 11;
constexpr int kSquare = kSide * kZoom;
constexpr int kGap = 14;
constexpr TColor kBeyond = RGBColor(192, 192, 192);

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

} // namespace

TPixelStory::TPixelStory()
{
    // Below the two windows, clear of their places, and as wide as they
    // are together: the story's lines are long.
    constexpr int kWidth = 1232;
    constexpr int kHeight = 336;
    constexpr int kViews = 2 * kSquare + kGap;
    SetBounds(24, 624, kWidth, kHeight);
    SetClientWidth(kWidth);
    SetClientHeight(kHeight);
    SetFont({.Name = "MS Sans Serif", .Height = -11});

    LabelX.SetBounds(8, 12, 14, 16);
    LabelX.SetCaption("X");
    EditX.SetBounds(24, 8, 72, 24);
    LabelY.SetBounds(112, 12, 14, 16);
    LabelY.SetCaption("Y");
    EditY.SetBounds(128, 8, 72, 24);
    for (TSpinEdit* edit : {&EditX, &EditY}) {
        edit->SetRange(-9999, 9999);
        edit->OnChange = [this](TObject*) { Explain({EditX.Value(), EditY.Value()}); };
    }
    EditX.SetAccessibleText("X", "The column of the pixel whose story is told, 0 at the left");
    EditY.SetAccessibleText("Y", "The row of the pixel whose story is told, 0 at the top");

    Magnified.SetBounds(8, 40, kViews, kSquare);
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
    AboutPixel.SetBounds(8, 48 + kSquare, kSquare, 48);
    AboutLookedAt.SetBounds(8 + kSquare + kGap, 48 + kSquare, kSquare, 48);

    Replay.SetBounds(216, 6, 150, 28);
    Replay.SetCaption("Replay the Draw...");
    Replay.SetAccessibleText(
        "Replay the Draw", "Opens the last Draw on a timeline, to play or step row by row");
    Replay.OnClick = [](TObject*) { ShowDrawReplay(); };

    Story.SetBounds(16 + kViews, 8, kWidth - 24 - kViews, kHeight - 16);
    Story.SetFont({.Name = "DejaVu Sans Mono", .Height = -11});
    Story.SetAccessibleText("Story",
        "How the pixel got its colour in the last Draw, step by step. X and Y, or the arrow keys on the "
        "magnified view, ask another pixel; Replay the Draw shows the Draw row by row.");
    SetTabOrder({&EditX, &EditY, &Replay, &Magnified, &Story});
}

TPixelStory::~TPixelStory()
{
    if (PixelStory == this)
        PixelStory = nullptr;
}

void TPixelStory::Explain(TPixelPos pixel)
{
    Tell(pixel);
    Show();
    BringToFront();
}

void TPixelStory::Retell()
{
    Tell({EditX.Value(), EditY.Value()});
}

void TPixelStory::Tell(TPixelPos pixel)
{
    EditX.SetValue(pixel.X);
    EditY.SetValue(pixel.Y);
    std::ostringstream caption;
    caption << "Pixel (" << pixel.X << ", " << pixel.Y << ")";
    SetCaption(caption.str());
    const TLastDraw::TStory story = LastDraw.Story(pixel);
    Story.SetText(story.Text);
    ShowMagnified(pixel, story.LookedAt);
}

void TPixelStory::ShowMagnified(TPixelPos pixel, const std::optional<TPixelPos>& lookedAt)
{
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
    AboutPixel.SetCaption(Colours("the pixel", pixel));
    if (lookedAt) {
        square(kSquare + kGap, *lookedAt);
        AboutLookedAt.SetCaption(Colours("it looked at", *lookedAt));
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
