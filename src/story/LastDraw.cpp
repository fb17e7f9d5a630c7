#include "LastDraw.h"

#include <exception>
#include <sstream>
#include <utility>

#include "ControlPanel.h"
#include "PixelExplainer.h"
#include "platform/Application.h"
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
        return {text.str(), text.str(), std::nullopt};
    }
    if (pixel.X < 0 || pixel.Y < 0 || pixel.X >= width_ || pixel.Y >= height_) {
        text << "(" << pixel.X << ", " << pixel.Y << ") is outside the " << width_ << " x " << height_
             << " picture: the window shows the form's own colour there.\n";
        return {text.str(), text.str(), std::nullopt};
    }
    PixelExplainer explainer(pixel);
    const std::string error = RunAgain(explainer);
    std::ostringstream stopped;
    if (!error.empty())
        stopped << "the Draw stopped there with the error \"" << error << "\"\n";
    text << explainer.Text() << stopped.str();
    return {text.str(), explainer.PlainText() + stopped.str(), explainer.PixelLookedAt()};
}

int TLastDraw::Moments() const
{
    return draws_ == 0 ? 0 : 1 + 2 * height_;
}

TLastDraw::TMomentPlace TLastDraw::Place(int moment) const
{
    if (moment <= 0)
        return {TMomentPlace::TStage::Lettering, -1};
    if (moment <= height_)
        return {TMomentPlace::TStage::Composition, moment - 1};
    return {TMomentPlace::TStage::Shadow, moment - 1 - height_};
}

namespace {

// Keeps the picture as it stands at one moment of a Draw, and ends the Draw
// there.
class TMomentCatcher : public TDrawWatcher {
public:
    explicit TMomentCatcher(TLastDraw::TMomentPlace place)
        : place_(place)
    {
    }
    void LetteringDone() override
    {
        if (place_.Stage == TLastDraw::TMomentPlace::TStage::Lettering)
            Catch();
    }
    void RowDone(TDrawPass pass, std::int32_t row) override
    {
        const auto stage = pass == TDrawPass::Composition ? TLastDraw::TMomentPlace::TStage::Composition
                                                          : TLastDraw::TMomentPlace::TStage::Shadow;
        if (stage == place_.Stage && row == place_.Row)
            Catch();
    }
    // A Draw that an error ended before the moment: the picture as the
    // error left it, which the screen showed from then on.
    void DrawEnded(bool, TDrawPass, TPixelPos) override
    {
        if (picture.empty())
            picture = Draw2D->Image1.Bitmap().Memory();
    }
    bool WatchesPixels() const override { return false; }

    std::vector<std::uint8_t> picture;

private:
    void Catch()
    {
        picture = Draw2D->Image1.Bitmap().Memory();
        Abort();
    }

    TLastDraw::TMomentPlace place_;
};

} // namespace

std::vector<std::uint8_t> TLastDraw::Picture(int moment)
{
    if (draws_ == 0)
        return {};
    TMomentCatcher catcher(Place(moment));
    RunAgain(catcher);
    return std::move(catcher.picture);
}

std::string TLastDraw::RunAgain(TDrawWatcher& watcher)
{
    TImage& image = Draw2D->Image1;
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
    std::string error;
    {
        const TWatchingAlone watching(watcher);
        try {
            Control_Panel->Construction(nullptr);
        } catch (const TAbort&) {
            // The watcher has what it ran the Draw for.
        } catch (const std::exception& exception) {
            error = exception.what();
        }
    }

    image.SetPaintingHeld(false);
    Draw2D->SetReportedClientSize(std::nullopt);
    Draw2D->ScanRow = scanRowNow;
    RandomGenerator.State = randomNow;
    canvas.Font = fontNow;
    image.Bitmap().SwapMemory(pictureNow);
    return error;
}
