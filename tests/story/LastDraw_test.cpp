// Any pixel's story, told after the Draw, is what the pixel explainer told
// watching that Draw: for every kind of pixel, after one Draw and after
// two, after a font change before the Draw and one after it, and after the
// window was resized. Telling it changes nothing the program keeps.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ControlPanel.h"
#include "Graph2d_2005.h"
#include "story/LastDraw.h"
#include "story/PixelExplainer.h"
#include "support/ProgramFixture.h"

namespace {

class Story : public ProgramFixture {
protected:
    void SetUp() override
    {
        LastDraw = TLastDraw{};
        ProgramFixture::SetUp();
    }

    // Starts the program afresh, as SetUp does.
    void Restart()
    {
        TearDown();
        SetUp();
    }

    static void Draw() { Control_Panel->Button1.Click(); }
    static void SmallFont() { Draw2D->Image1.Canvas().Font = {.Name = "DejaVu Serif", .Height = -40}; }

    // The picture's memory, rows as they lie.
    static std::vector<std::uint8_t> Picture() { return Draw2D->Image1.Bitmap().Memory(); }
};

// What a user does: Draws, with whatever comes between; the last Draw is
// the one explained, and `after` runs after it.
struct Scenario {
    const char* name;
    int draws;
    std::function<void()> beforeLast;
    std::function<void()> after;
};

// Pixels of every kind in the first and the second picture: darkened
// background, plain background, lettering, the left column, the bottom row,
// and a shadow lookup that falls outside the picture.
const std::vector<TPixelPos> kPixels
    = {{496, 221}, {300, 200}, {150, 60}, {0, 100}, {657, 528}, {20, 528}, {5, 400}, {640, 10}};

TEST_F(Story, IsWhatTheExplainerToldWatchingTheDraw)
{
    const std::vector<Scenario> scenarios = {
        {"one Draw", 1, [] {}, [] {}},
        {"two Draws", 2, [] {}, [] {}},
        {"a font chosen before the second Draw", 2, &SmallFont, [] {}},
        {"a font chosen after the Draw", 1, [] {}, &SmallFont},
        {"the window resized after the Draw", 1, [] {},
            [] {
                Draw2D->SetClientWidth(500);
                Draw2D->SetClientHeight(300);
            }},
    };
    std::map<std::string, int> kinds;
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        const auto run = [&](PixelExplainer* watching) {
            Restart();
            for (int draw = 1; draw <= scenario.draws; ++draw) {
                if (draw == scenario.draws) {
                    scenario.beforeLast();
                    if (watching)
                        DrawWatchers.Attach(*watching);
                }
                Draw();
            }
            if (watching)
                DrawWatchers.Detach(*watching);
            scenario.after();
        };
        std::vector<std::string> watched;
        for (const TPixelPos pixel : kPixels) {
            PixelExplainer explainer(pixel);
            run(&explainer);
            watched.push_back(explainer.Text());
        }

        run(nullptr);
        const std::vector<std::uint8_t> picture = Picture();
        const std::uint32_t random = RandomGenerator.State;
        const TFont font = Draw2D->Image1.Canvas().Font;
        for (std::size_t i = 0; i < kPixels.size(); ++i) {
            SCOPED_TRACE(watched[i].substr(0, watched[i].find('\n')));
            EXPECT_EQ(LastDraw.Story(kPixels[i]).Text, watched[i]);
            EXPECT_TRUE(Picture() == picture) << "telling the story changed the picture";
            EXPECT_EQ(RandomGenerator.State, random);
            EXPECT_EQ(Draw2D->Image1.Canvas().Font, font);
            for (const char* kind : {"in its shadow", "not lettering, left as it is",
                     "a byte is zero: lettering", "outside the columns", "blue non-zero: not background"})
                kinds[kind] += watched[i].find(kind) != std::string::npos;
        }
        // The Draw after the stories is the one that would have come.
        Draw();
        const std::vector<std::uint8_t> next = Picture();
        run(nullptr);
        Draw();
        EXPECT_TRUE(Picture() == next) << "the next Draw came out otherwise after the stories";
    }
    for (const auto& [kind, count] : kinds)
        EXPECT_GT(count, 0) << "no pixel of the table is of the kind: " << kind;
}

TEST_F(Story, BeforeAnyDrawAndOutsideThePictureSaySo)
{
    EXPECT_EQ(LastDraw.Story({10, 10}).Text, "No Draw has run yet: the picture is still white.\n");
    Draw();
    for (const TPixelPos outside : {TPixelPos{658, 10}, TPixelPos{10, 529}, TPixelPos{-1, 0}})
        EXPECT_NE(LastDraw.Story(outside).Text.find("is outside the 658 x 529 picture"), std::string::npos);
}

TEST_F(Story, ADrawThatEndedOnAnErrorSaysWhereAndWithWhichText)
{
    Draw2D->SetClientWidth(0);
    Draw();
    ASSERT_EQ(errors.messages.size(), 1u);
    const std::string story = LastDraw.Story({300, 200}).Text;
    EXPECT_NE(story.find("composition: not reached"), std::string::npos) << story;
    EXPECT_NE(story.find("the Draw stopped there with the error \"" + errors.messages.front() + "\""),
        std::string::npos)
        << story;
    EXPECT_EQ(errors.messages.size(), 1u) << "telling the story showed the error again";
}

} // namespace
