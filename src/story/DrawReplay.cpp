/*
 * Lays out the replay window and turns the timeline, the buttons and a timer into one moment
 * number. They all end in ShowMoment, which clamps the number, has LastDraw run the Draw again up
 * to there and copies the result into the window's own bitmap. Play works out a tick length and a
 * step, Advance moves on by that step, and Pause stops the timer. DrawChanged starts over for a
 * new Draw; a hidden window just pauses and marks itself stale, and ShowDrawReplay catches up once
 * it is visible.
 */
#include "DrawReplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include "ControlPanel.h"
#include "LastDraw.h"
#include "platform/Application.h"

TDrawReplay* DrawReplay = nullptr;

namespace {

constexpr int kMarkerWidth = 16;
constexpr int kMargin = 8;
// A player's tick at most this often: one a frame of a 60 Hz screen.
constexpr double kTicksPerSecond = 60;

std::string MomentName(int moment)
{
    // Tested first because Place(0) names the lettering even when no Draw has run.
    if (LastDraw.Draws() == 0)
        return "No Draw has run yet: the picture is white";
    const TLastDraw::TMomentPlace place = LastDraw.Place(moment);
    std::ostringstream text;
    switch (place.Stage) {
    case TLastDraw::TMomentPlace::TStage::Lettering:
        text << "Lettering done, before the composition pass";
        break;
    case TLastDraw::TMomentPlace::TStage::Composition:
        text << "Composition pass: row " << place.Row << " of 0 to " << LastDraw.Height() - 1 << " done";
        break;
    case TLastDraw::TMomentPlace::TStage::Shadow:
        text << "Shadow pass: row " << place.Row << " of 0 to " << LastDraw.Height() - 1 << " done";
        break;
    }
    return text.str();
}

} // namespace

TDrawReplay::TDrawReplay()
{
    // The picture unscaled, the marker beside it, the controls below: a
    // window that fits a 1024 x 768 screen.
    constexpr int kPictureLeft = kMargin + kMarkerWidth + 4;
    constexpr int kBelow = kMargin + kPictureHeight + kMargin;
    constexpr int kWidth = kPictureLeft + kPictureWidth + kMargin;
    constexpr int kHeight = kBelow + 28 + 4 + 20 + 4 + 28 + kMargin;
    const TRect area = AvailableArea();
    // Right of the drawing window where the screen has room, else as far
    // right as it fits; never above or left of the area windows may take.
    const int left = std::max(area.Left, std::min(220 + 682 + kMargin, area.Right - kWidth - 10));
    // The outer max wins on a small screen: the window then starts at the top of the area and runs
    // over its lower edge.
    const int top = std::max(area.Top, std::min(40, area.Bottom - kHeight - 40));
    SetBounds(left, top, kWidth, kHeight);
    SetClientWidth(kWidth);
    SetClientHeight(kHeight);
    SetCaption("Replay of the last Draw");
    SetFont({.Name = "MS Sans Serif", .Height = -11});

    RowMarker.SetBounds(kMargin, kMargin, kMarkerWidth, kPictureHeight);
    RowMarker.Bitmap().SetPixelFormat(TPixelFormat::pf24bit);
    RowMarker.Bitmap().SetSize(kMarkerWidth, kPictureHeight);
    RowMarker.SetAccessibleText(
        "Current row", "A mark beside the picture at the row the moment has just done");
    Picture.SetBounds(kPictureLeft, kMargin, kPictureWidth, kPictureHeight);
    // ShowMoment copies three bytes a pixel straight into this bitmap, so the format must stay
    // 24-bit.
    Picture.Bitmap().SetPixelFormat(TPixelFormat::pf24bit);
    Picture.Bitmap().SetSize(kPictureWidth, kPictureHeight);
    Picture.SetAccessibleText("Picture at this moment",
        "The drawing window's picture as the last Draw left it at the moment the timeline shows");

    Timeline.SetBounds(kMargin, kBelow, kWidth - 2 * kMargin, 28);
    Timeline.SetAccessibleText("Moment of the Draw",
        "The lettering, then each row of the composition pass, then each row of the shadow pass; the arrow "
        "keys step by a row");
    // Moving the timeline does not pause: while playing, the next tick goes on from the moment
    // moved to.
    Timeline.OnChange = [this](TObject*) { ShowMoment(Timeline.Position()); };

    MomentText.SetBounds(kMargin, kBelow + 28 + 4, kWidth - 2 * kMargin, 20);
    const int buttons = kBelow + 28 + 4 + 20 + 4;
    StepBack.SetBounds(kMargin, buttons, 84, 28);
    StepBack.SetCaption("< Row");
    StepBack.SetAccessibleText("Step back", "Back by one row");
    // At moment 0 this asks for -1, which ShowMoment clamps back to 0.
    StepBack.OnClick = [this](TObject*) {
        Pause();
        ShowMoment(moment_ - 1);
    };
    PlayPause.SetBounds(kMargin + 92, buttons, 84, 28);
    PlayPause.SetCaption("Play");
    PlayPause.OnClick = [this](TObject*) { Playing() ? Pause() : Play(); };
    StepForward.SetBounds(kMargin + 184, buttons, 84, 28);
    StepForward.SetCaption("Row >");
    StepForward.SetAccessibleText("Step forward", "On by one row");
    StepForward.OnClick = [this](TObject*) {
        Pause();
        ShowMoment(moment_ + 1);
    };
    SpeedLabel.SetBounds(kMargin + 284, buttons + 6, 120, 20);
    SpeedLabel.SetCaption("A whole Draw in (s)");
    Seconds.SetBounds(kMargin + 408, buttons + 2, 64, 24);
    // The lower limit also keeps Play from dividing by zero.
    Seconds.SetRange(5, 120);
    Seconds.SetValue(20);
    Seconds.SetAccessibleText(
        "Seconds for a whole Draw", "How long playing the whole Draw takes, 5 to 120 seconds");
    // While playing, Play works out step and interval anew and goes on from the current moment.
    // When paused there is nothing to do, as Play reads the value when it starts.
    Seconds.OnChange = [this](TObject*) {
        if (Playing())
            Play();
    };

    SetTabOrder({&Timeline, &PlayPause, &StepBack, &StepForward, &Seconds});
    Player.OnTimer = [this](TObject*) { Advance(); };
    // Comes last since it works on the controls set up above.
    DrawChanged();
}

TDrawReplay::~TDrawReplay()
{
    // The test leaves the pointer alone when it names another window. Once null, it makes
    // ShowDrawReplay create a new one.
    if (DrawReplay == this)
        DrawReplay = nullptr;
}

void TDrawReplay::DrawChanged()
{
    // Done before the visibility test, so that a hidden window's timer does not go on stepping
    // through the new Draw.
    Pause();
    // A moment is a Draw run again: none for a window nobody sees.
    stale_ = !Visible();
    if (stale_)
        return;
    // Before the first Draw Moments() is 0, and max turns the -1 into a range of just 0.
    Timeline.SetRange(0, std::max(0, LastDraw.Moments() - 1));
    Timeline.SetPageSize(10);
    ShowMoment(0);
}

void TDrawReplay::ShowMoment(int moment)
{
    // std::clamp needs an upper bound no lower than the lower one, hence the max for the case
    // without a Draw.
    moment_ = std::clamp(moment, 0, std::max(0, LastDraw.Moments() - 1));
    Timeline.SetPosition(moment_);
    TBitmap& shown = Picture.Bitmap();
    const std::vector<std::uint8_t> picture = LastDraw.Picture(moment_);
    const int width = std::min(shown.Width(), LastDraw.Width());
    // Copied row by row, since the strides and sizes of the two pictures may differ. Rows past the
    // Draw's height, or all rows when there is no Draw, are filled with 255, which is white.
    for (int y = 0; y < shown.Height(); ++y) {
        std::uint8_t* row = shown.ScanLine(y);
        if (picture.empty() || y >= LastDraw.Height())
            std::memset(row, 255, std::size_t(3) * std::size_t(shown.Width()));
        else
            std::memcpy(row, picture.data() + std::size_t(y) * std::size_t(LastDraw.Stride()),
                std::size_t(3) * std::size_t(width));
    }
    Picture.Repaint();
    ShowRowMarker();
    MomentText.SetCaption(MomentName(moment_));
    Timeline.SetAccessibleText("Moment of the Draw", MomentName(moment_));
}

void TDrawReplay::ShowRowMarker()
{
    TCanvas& canvas = RowMarker.Canvas();
    canvas.Brush.Color = clWhite;
    canvas.FillRect({0, 0, kMarkerWidth, RowMarker.Bitmap().Height()});
    // Moment 0 is the lettering, whose Row is -1, so there is no row to mark.
    if (LastDraw.Draws() > 0 && moment_ > 0) {
        const int row = LastDraw.Place(moment_).Row;
        // A wedge pointing at the row from the left, its tip on the row.
        canvas.Brush.Color = RGBColor(200, 0, 0);
        // Column d reaches (16 - d) / 2 rows each way: 17 rows high at d = 0, 3 at d = 14 and 1 at
        // d = 15. The marker starts level with the picture and is as high, so both count rows
        // alike.
        for (int d = 0; d < kMarkerWidth; ++d)
            canvas.FillRect({d, row - (kMarkerWidth - d) / 2, d + 1, row + (kMarkerWidth - d) / 2 + 1});
    }
    RowMarker.Repaint();
}

void TDrawReplay::Play()
{
    const int moments = LastDraw.Moments();
    if (moments <= 1)
        return;
    // Starts over only from the very last moment. From the stop between the passes, Play goes on
    // into the shadow pass.
    if (moment_ >= moments - 1)
        ShowMoment(0);
    const double perSecond = moments / double(Seconds.Value());
    // The step grows when one moment a tick would need more than 60 ticks a second. With 801
    // moments in 20 s there are 40.05 a second: step 1, every 25 ms. In 5 s there are 160.2 a
    // second: step 3, every 19 ms.
    step_ = std::max(1, int(std::ceil(perSecond / kTicksPerSecond)));
    Player.SetInterval(std::max(1, int(std::lround(1000.0 * step_ / perSecond))));
    Player.SetEnabled(true);
    PlayPause.SetCaption("Pause");
}

void TDrawReplay::Pause()
{
    Player.SetEnabled(false);
    PlayPause.SetCaption("Play");
}

void TDrawReplay::Advance()
{
    const int last = LastDraw.Moments() - 1;
    // The composition pass's last row: the player stops there, between
    // the passes, and at the end.
    const int boundary = LastDraw.Height();
    int next = std::min(moment_ + step_, last);
    // Keeps a step above 1 from jumping over the boundary: with height 400 and step 3, moment 399
    // goes to 400, not 402. Once at 400 the test is false, so the next Play moves on to 403.
    if (moment_ < boundary && next >= boundary)
        next = boundary;
    ShowMoment(next);
    if (next == boundary || next == last)
        Pause();
}

void ShowDrawReplay()
{
    if (!DrawReplay)
        Application->CreateForm(DrawReplay);
    // Shown before stale_ is looked at, because DrawChanged on a hidden window would only mark it
    // stale again.
    DrawReplay->Show();
    if (DrawReplay->stale_)
        DrawReplay->DrawChanged();
    DrawReplay->BringToFront();
}
