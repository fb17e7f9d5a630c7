// What the story tells about a pixel is what the reference passes work out
// for it, from the same lettering and the same random state: the kind the
// pixel was taken for in each pass, its levels and bytes, its random
// number and whether its level was clamped, its world point and where the
// matrix carries it, whether the pass looked there and what it found, and
// the bytes it ends with. The expected lines are put together from the
// reference's numbers, never from the story's own text.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ControlPanel.h"
#include "Graph2d_2005.h"
#include "runtime/ExtendedText.h"
#include "story/LastDraw.h"
#include "support/DrawHooks.h"
#include "support/ProgramFixture.h"
#include "support/ReferencePicture.h"

namespace {

constexpr int W = 658;
constexpr int H = 529;

std::string Text(const RgbBytes& bytes)
{
    std::ostringstream text;
    text << "(" << int(bytes[0]) << ", " << int(bytes[1]) << ", " << int(bytes[2]) << ")";
    return text.str();
}

// Through a stream: GCC 12 warns wrongly (-Wrestrict) about prepending a
// literal to a temporary string.
std::string Text(const double (&v)[3])
{
    std::ostringstream text;
    text << "(" << DoubleText(v[0]) << ", " << DoubleText(v[1]) << ", " << DoubleText(v[2]) << ")";
    return text.str();
}

// The lines the story must hold for the pixel, in order, from the
// reference's steps for it and its bytes at the end.
std::vector<std::string> ExpectedLines(
    const ReferenceComposed& composed, const ReferenceShadowed& shadowed, const RgbBytes& ends)
{
    std::ostringstream pixel;
    pixel << "pixel (" << composed.x << ", " << composed.y << ")";
    std::vector<std::string> lines{pixel.str() + " in the last Draw\n"};
    lines.push_back("composition: the pixel is " + Text(composed.found) + ", "
        + (composed.background ? "all three bytes non-zero: background\n" : "a byte is zero: lettering\n"));
    lines.push_back("  Level = (down + across) * 200 + 55 = " + DoubleText(composed.ramp) + "\n");
    if (composed.background) {
        lines.push_back("  random number r = " + std::to_string(composed.randomState) + " / 2^32 = ");
        std::string noisy = "  Level = r * 26 + Level - 13 = " + DoubleText(composed.noisy);
        if (composed.noisy != composed.level)
            noisy += ", clamped to " + DoubleText(composed.level);
        lines.push_back(noisy + "\n");
        lines.push_back(": yellow " + Text(composed.composed) + "\n");
    } else {
        lines.push_back(": cyan " + Text(composed.composed) + "\n");
    }
    if (!shadowed.background) {
        lines.push_back("shadow: the pixel is " + Text(shadowed.found)
            + ", blue non-zero: not background, left as it is\n");
    } else {
        lines.push_back("shadow: the pixel is " + Text(shadowed.found) + ", blue 0: background\n");
        lines.push_back("  world point (x, y, 1) = " + Text(shadowed.point) + "\n");
        lines.push_back(std::string("  matrix M, built from (-0.5, ") + DoubleText(0.85) + ", 1):\n");
        lines.push_back("  (x, y, 1) * M = " + Text(shadowed.source) + "\n");
        std::ostringstream looks;
        looks << "  it looks at pixel (" << shadowed.qx << ", " << shadowed.qy << ")";
        if (!shadowed.inside)
            looks << ", outside the columns 1.." << W - 1 << ": left as it is\n";
        else if (!shadowed.letter)
            looks << ", which is " << Text(shadowed.lookedAt)
                  << ", red non-zero: not lettering, left as it is\n";
        else
            looks << ", which is " << Text(shadowed.lookedAt)
                  << ", red 0: lettering, so the pixel is in its shadow\n"
                  << "  darkened: each byte = trunc(0.7 * byte) = " << Text(shadowed.darkened) << "\n";
        lines.push_back(looks.str());
    }
    lines.push_back(pixel.str() + " ends as " + Text(ends) + "\n");
    return lines;
}

class StoryAgainstReference : public ProgramFixture {
protected:
    void SetUp() override
    {
        LastDraw = TLastDraw{};
        ProgramFixture::SetUp();
    }

    static RgbImage Picture()
    {
        RgbImage image{W, H, std::vector<std::uint8_t>(3 * W * H)};
        for (int y = 0; y < H; ++y) {
            const std::uint8_t* row = std::as_const(Draw2D->Image1.Bitmap()).ScanLine(y);
            for (int x = 0; x < W; ++x) {
                std::uint8_t* p = image.At(x, y);
                p[0] = row[3 * x + 2], p[1] = row[3 * x + 1], p[2] = row[3 * x];
            }
        }
        return image;
    }
};

// What a user does before the story is asked for: Draws, with something
// before the last one and something after it.
struct Scenario {
    const char* name;
    int draws;
    std::function<void()> beforeLast;
    std::function<void()> after;
};

// Pixels of every kind in the first picture: the top-left, whose source
// lies left of the picture; plain background; background in a letter's
// shadow; lettering; the left column; rows 493 and 494, on and next to the
// line y = 0; the bottom-right, whose source lies right of the picture.
const std::vector<TPixelPos> kPixels
    = {{0, 0}, {300, 200}, {496, 221}, {396, 265}, {0, 100}, {300, 493}, {300, 494}, {657, 528}, {147, 200}};

TEST_F(StoryAgainstReference, EveryKindOfPixelAfterEveryKindOfDraw)
{
    const auto smallFont = [] { Draw2D->Image1.Canvas().Font = {.Name = "DejaVu Serif", .Height = -40}; };
    // A client area smaller than the picture stretches the ramp: levels
    // below 0 and above 255 meet the clamp.
    const auto resize = [] {
        Draw2D->SetClientWidth(300);
        Draw2D->SetClientHeight(250);
    };
    const std::vector<Scenario> scenarios = {
        {"one Draw", 1, [] {}, [] {}},
        {"two Draws", 2, [] {}, [] {}},
        {"three Draws", 3, [] {}, [] {}},
        {"a font chosen before the second Draw", 2, smallFont, [] {}},
        {"the window resized before the Draw", 1, resize, [] {}},
        {"the window resized after the Draw", 1, [] {}, resize},
    };
    std::map<std::string, int> kinds;
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        TearDown();
        SetUp();
        RgbImage lettering;
        std::uint32_t randomState = 0;
        int clientWidth = 0, clientHeight = 0;
        for (int draw = 1; draw <= scenario.draws; ++draw) {
            DrawHooks hooks;
            if (draw == scenario.draws) {
                scenario.beforeLast();
                hooks.AfterLettering = [&] {
                    lettering = Picture();
                    randomState = RandomGenerator.State;
                    clientWidth = Draw2D->ClientWidth();
                    clientHeight = Draw2D->ClientHeight();
                };
            }
            Control_Panel->Button1.Click();
        }
        ASSERT_TRUE(errors.messages.empty()) << errors.messages.front();
        scenario.after();

        // The reference passes over the same lettering, from the same state.
        std::vector<ReferenceComposed> composed;
        std::vector<ReferenceShadowed> shadowed;
        RgbImage reference = lettering;
        TRandomGenerator random{randomState};
        ReferenceComposition(reference, clientWidth, clientHeight, random,
            [&](const ReferenceComposed& step) { composed.push_back(step); });
        ReferenceShadow(
            reference, -0.5, 0.85, [&](const ReferenceShadowed& step) { shadowed.push_back(step); });
        ASSERT_TRUE(reference.rgb == Picture().rgb) << "the reference is not the program's picture";

        // The table, and the first pixel of each kind it may lack.
        std::vector<TPixelPos> pixels = kPixels;
        const auto first = [&](auto kind) {
            for (std::size_t k = 0; k < composed.size(); ++k)
                if (kind(composed[k], shadowed[k])) {
                    pixels.push_back({composed[k].x, composed[k].y});
                    return;
                }
        };
        first(
            [](const ReferenceComposed& c, const ReferenceShadowed&) { return c.background && c.noisy < 0; });
        first([](const ReferenceComposed& c, const ReferenceShadowed&) {
            return c.background && c.noisy > 255;
        });
        first([](const ReferenceComposed&, const ReferenceShadowed& s) { return s.letter; });
        first([](const ReferenceComposed&, const ReferenceShadowed& s) { return s.background && !s.inside; });

        for (const TPixelPos pixel : pixels) {
            SCOPED_TRACE(testing::Message() << "pixel (" << pixel.X << ", " << pixel.Y << ")");
            const std::size_t k = std::size_t(pixel.Y) * W + std::size_t(pixel.X);
            const ReferenceComposed& c = composed[k];
            const ReferenceShadowed& s = shadowed[k];
            const RgbBytes ends{reference.At(pixel.X, pixel.Y)[0], reference.At(pixel.X, pixel.Y)[1],
                reference.At(pixel.X, pixel.Y)[2]};
            const std::string story = LastDraw.Story(pixel).Text;
            std::size_t at = 0;
            for (const std::string& line : ExpectedLines(c, s, ends)) {
                const std::size_t found = story.find(line, at);
                ASSERT_NE(found, std::string::npos) << "missing, or out of order:\n"
                                                    << line << "in:\n"
                                                    << story;
                at = found + line.size();
            }
            kinds["clamped at 0"] += c.background && c.noisy < 0;
            kinds["clamped at 255"] += c.background && c.noisy > 255;
            kinds["lettering"] += !c.background;
            kinds["darkened"] += s.letter;
            kinds["source not lettering"] += s.inside && !s.letter;
            kinds["source outside the columns"] += s.background && !s.inside;
            kinds["not background in the shadow pass"] += !s.background;
            kinds["left column"] += pixel.X == 0;
        }
    }
    for (const auto& [kind, count] : kinds)
        EXPECT_GT(count, 0) << "no pixel told is of the kind: " << kind;
    EXPECT_EQ(kinds.size(), 8u);
}

} // namespace
