#include "LastDraw.h"

#include <exception>
#include <sstream>
#include <utility>

#include "ControlPanel.h"
#include "PixelExplainer.h"
#include "runtime/RandomGenerator.h"

TLastDraw LastDraw;

void TLastDraw::DrawStarting()
{
    TImage& image = Draw2D->Image1;
    const std::vector<std::uint8_t>& memory = image.Bitmap().Memory();
    picture_.assign(memory.begin(), memory.end());
    width_ = image.Width();
    stride_ = image.Bitmap().Stride();
    height_ = image.Height();
    randomState_ = RandomGenerator.State;
    font_ = image.Canvas().Font;
    clientWidth_ = Draw2D->ClientWidth();
    clientHeight_ = Draw2D->ClientHeight();
    ++draws_;
}

std::optional<std::array<std::uint8_t, 3>> TLastDraw::Before(TPixelPos pixel) const
{
    if (draws_ == 0 || pixel.X < 0 || pixel.Y < 0 || pixel.X >= width_ || pixel.Y >= height_)
        return std::nullopt;
    const std::uint8_t* at
        = picture_.data() + std::size_t(pixel.Y) * std::size_t(stride_) + 3 * std::size_t(pixel.X);
    return std::array<std::uint8_t, 3>{at[2], at[1], at[0]};
}

TLastDraw::TStory TLastDraw::Story(TPixelPos pixel)
{
    std::ostringstream text;
    if (draws_ == 0) {
        text << "No Draw has run yet: the picture is still white.\n";
        return {text.str(), std::nullopt};
    }
    TImage& image = Draw2D->Image1;
    if (pixel.X < 0 || pixel.Y < 0 || pixel.X >= width_ || pixel.Y >= height_) {
        text << "(" << pixel.X << ", " << pixel.Y << ") is outside the " << width_ << " x " << height_
             << " picture: the window shows the form's own colour there.\n";
        return {text.str(), std::nullopt};
    }

    // What may have changed since the Draw, as it is now, to be put back.
    // The Draw's own fields in the drawing window come out of the same
    // Draw from the same start as they are, but for the row it fetched
    // last, which lies in the memory the Draw is run again in.
    TCanvas& canvas = image.Canvas();
    const TFont fontNow = canvas.Font;
    const std::uint32_t randomNow = RandomGenerator.State;
    const std::uint8_t* scanRowNow = Draw2D->ScanRow;
    std::vector<std::uint8_t> pictureNow = picture_;
    image.Bitmap().SwapMemory(pictureNow);

    canvas.Font = font_;
    RandomGenerator.State = randomState_;
    Draw2D->SetReportedClientSize(std::pair{clientWidth_, clientHeight_});
    image.SetPaintingHeld(true);
    PixelExplainer explainer(pixel);
    std::string error;
    {
        const TWatchingAlone watching(explainer);
        try {
            Control_Panel->Construction(nullptr);
        } catch (const std::exception& exception) {
            error = exception.what();
        }
    }
    text << explainer.Text();
    const std::optional<TPixelPos> lookedAt = explainer.PixelLookedAt();
    if (!error.empty())
        text << "the Draw stopped there with the error \"" << error << "\"\n";

    image.SetPaintingHeld(false);
    Draw2D->SetReportedClientSize(std::nullopt);
    Draw2D->ScanRow = scanRowNow;
    RandomGenerator.State = randomNow;
    canvas.Font = fontNow;
    image.Bitmap().SwapMemory(pictureNow);
    return {text.str(), lookedAt};
}
