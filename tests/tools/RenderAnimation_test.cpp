// The renderer's --animate: OUTPUT becomes a lossless animated WebP of the
// last Draw, whose frame at each step is the picture the renderer's
// --stop-after gives there, after one Draw and after two; a still WebP
// is the picture; and the option asks for WebP.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>
#include <webp/demux.h>

#include "RendererFixture.h"

namespace {

// The picture an animation shows at `milliseconds` from its start, as
// red, green, blue rows; empty when it has no frame then.
std::string FrameAt(const std::string& animation, int milliseconds, int* frames = nullptr)
{
    WebPData data{reinterpret_cast<const std::uint8_t*>(animation.data()), animation.size()};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    // The decoder gives red, green, blue and alpha; the alpha goes.
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder)
        return "";
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    std::string shown;
    int count = 0;
    std::uint8_t* canvas = nullptr;
    int ends = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder) && WebPAnimDecoderGetNext(decoder, &canvas, &ends)) {
        ++count;
        // A still picture's one frame has no time of its own.
        if (shown.empty() && (ends > milliseconds || info.frame_count == 1))
            for (std::uint32_t i = 0; i < info.canvas_width * info.canvas_height; ++i)
                shown.append(reinterpret_cast<const char*>(canvas) + 4 * std::size_t(i), 3);
    }
    WebPAnimDecoderDelete(decoder);
    if (frames)
        *frames = count;
    return shown;
}

} // namespace

TEST_F(Renderer, AnimationShowsTheDrawAsItWasAtEachStep)
{
    // The frames' times: the start 600 ms, the lettering 1200 ms, then
    // 40 ms for each ten rows of the composition pass (53 frames) and
    // each five rows of the shadow pass (106), then the end.
    constexpr int kComposition = 1800;
    constexpr int kShadow = kComposition + 53 * 40;
    for (const std::string draws : {"1", "2"}) {
        SCOPED_TRACE("--draws " + draws);
        const Outcome run = Render("--draws " + draws + " --animate " + Path("draw.webp"));
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string animation = Slurp(folder / "draw.webp");
        const auto stopped = [&](const std::string& stop) {
            EXPECT_EQ(Render("--draws " + draws + (stop.empty() ? "" : " --stop-after " + stop) + " "
                          + Path("stopped.ppm"))
                          .status,
                0);
            return Pixels("stopped.ppm");
        };
        const struct {
            int milliseconds;
            std::string stop;
        } steps[] = {
            {600, "lettering"},
            {kComposition, "composition:9"},
            {kComposition + 9 * 40, "composition:99"},
            {kComposition + 52 * 40, "composition:528"},
            {kShadow, "shadow:4"},
            {kShadow + 98 * 40, "shadow:494"},
            {kShadow + 105 * 40, "shadow:528"},
            {kShadow + 106 * 40 + 1000, ""},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.stop.empty() ? "the end" : step.stop);
            EXPECT_TRUE(FrameAt(animation, step.milliseconds) == stopped(step.stop));
        }
        if (draws == "1") {
            const std::string white(std::size_t(3) * 658 * 529, '\xff');
            EXPECT_TRUE(FrameAt(animation, 0) == white) << "the first frame is not the white picture";
        }
    }
}

TEST_F(Renderer, WebPIsLosslessAndAnimateAsksForIt)
{
    ASSERT_EQ(Render(Path("still.webp")).status, 0);
    ASSERT_EQ(Render(Path("still.ppm")).status, 0);
    int frames = 0;
    EXPECT_TRUE(FrameAt(Slurp(folder / "still.webp"), 0, &frames) == Pixels("still.ppm"));
    EXPECT_EQ(frames, 1);
    const Outcome png = Render("--animate " + Path("draw.png"));
    EXPECT_EQ(png.status, 2);
    EXPECT_NE(png.err.find("--animate makes an animated WebP"), std::string::npos) << png.err;
    EXPECT_FALSE(fs::exists(folder / "draw.png"));
    // To standard output, --animate is WebP without a word.
    const Outcome out = Render("--animate -");
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out.substr(0, 4), "RIFF");
    EXPECT_EQ(out.out.substr(8, 4), "WEBP");
}
