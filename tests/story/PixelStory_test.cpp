// A left click on the drawing window tells the clicked pixel's story in the
// story window: the explainer's text for the last Draw, the picture left as
// it was; the window's X and Y fields ask for another pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ControlPanel.h"
#include "Graph2d_2005.h"
#include "story/DrawReplay.h"
#include "story/LastDraw.h"
#include "story/PixelExplainer.h"
#include "story/PixelStory.h"
#include "support/ProgramFixture.h"

namespace {

class StoryWindow : public ProgramFixture {
protected:
    void SetUp() override
    {
        LastDraw = TLastDraw{};
        ProgramFixture::SetUp();
    }

    static void Draw() { Control_Panel->Button1.Click(); }
    static std::vector<std::uint8_t> Picture() { return Draw2D->Image1.Bitmap().Memory(); }
    // The story with every value exact, as the window shows it a button
    // away from its plain words.
    static std::string ExactStory()
    {
        if (!PixelStory->ShowsExactValues())
            PixelStory->Exact.Click();
        return PixelStory->Story.Text();
    }

    // The explainer's text for the pixel, watching a second program's Draw
    // from the same start.
    static std::string Watched(TPixelPos pixel, int draws)
    {
        Application->DestroyForms();
        LastDraw = TLastDraw{};
        RandomGenerator.State = 0;
        Application->CreateForm(Control_Panel);
        PixelExplainer explainer(pixel);
        for (int draw = 1; draw <= draws; ++draw) {
            if (draw == draws)
                DrawWatchers.Attach(explainer);
            Draw();
        }
        DrawWatchers.Detach(explainer);
        return explainer.Text();
    }
};

TEST_F(StoryWindow, AClickTellsTheLastDrawsStoryOfThePixelAndChangesNoPixel)
{
    Draw();
    Draw();
    const std::vector<std::uint8_t> picture = Picture();
    Draw2D->Image1.MouseDown(TMouseButton::mbLeft, 496, 221);
    ASSERT_NE(PixelStory, nullptr) << "no story window";
    EXPECT_TRUE(PixelStory->Visible());
    EXPECT_EQ(PixelStory->Caption(), "Pixel (496, 221)");
    EXPECT_EQ(PixelStory->EditX.Value(), 496);
    EXPECT_EQ(PixelStory->EditY.Value(), 221);
    const std::string told = ExactStory();
    EXPECT_TRUE(Picture() == picture) << "the click changed the picture";

    // The next click replaces the story; a right click tells nothing.
    Draw2D->Image1.MouseDown(TMouseButton::mbLeft, 0, 528);
    EXPECT_EQ(PixelStory->Caption(), "Pixel (0, 528)");
    const std::string corner = ExactStory();
    Draw2D->Image1.MouseDown(TMouseButton::mbRight, 10, 10);
    EXPECT_EQ(PixelStory->Caption(), "Pixel (0, 528)");
    EXPECT_TRUE(errors.messages.empty()) << errors.messages.front();

    EXPECT_EQ(told, Watched({496, 221}, 2));
    EXPECT_EQ(corner, Watched({0, 528}, 2));
}

TEST_F(StoryWindow, TheFieldsAskForThePixelTheyName)
{
    Draw();
    Draw2D->Image1.MouseDown(TMouseButton::mbLeft, 10, 10);
    ASSERT_NE(PixelStory, nullptr);
    PixelStory->EditX.SetValue(300);
    PixelStory->EditY.SetValue(200);
    // As the user's change of a field comes.
    PixelStory->EditY.OnChange(&PixelStory->EditY);
    EXPECT_EQ(PixelStory->Caption(), "Pixel (300, 200)");
    const std::string told = ExactStory();
    EXPECT_EQ(told, Watched({300, 200}, 1));
}

// From the keyboard alone: Enter or Space on the picture tells the story
// of the picture's centre, then of the pixel asked last; the arrow keys on
// the magnified view move the pixel.
TEST_F(StoryWindow, TheKeyboardAsksAsTheMouseDoes)
{
    Draw();
    Draw2D->Image1.KeyDown(TKey::Enter);
    ASSERT_NE(PixelStory, nullptr) << "Enter on the picture opened no story";
    EXPECT_TRUE(PixelStory->Visible());
    EXPECT_EQ(PixelStory->Caption(), "Pixel (329, 264)");
    for (const TKey key : {TKey::Left, TKey::Left, TKey::Up, TKey::Right, TKey::Left, TKey::Down, TKey::Down})
        PixelStory->Magnified.KeyDown(key);
    EXPECT_EQ(PixelStory->Caption(), "Pixel (327, 265)");
    PixelStory->Hide();
    Draw2D->Image1.KeyDown(TKey::Space);
    EXPECT_TRUE(PixelStory->Visible());
    EXPECT_EQ(PixelStory->Caption(), "Pixel (327, 265)");
    const std::string told = ExactStory();
    EXPECT_EQ(told, Watched({327, 265}, 1));
}

// The story opens in plain words, which say what the exact story (held
// to the reference passes elsewhere) decided, for a grid of pixels after
// one Draw and after two: the kind each pass took the pixel for, the
// shadow, the left-out columns, what the pixel was as the passes began,
// and its end bytes. Exact values shows the exact story and back.
TEST_F(StoryWindow, PlainWordsSayWhatTheExactStoryDecided)
{
    const auto has
        = [](const std::string& text, const char* words) { return text.find(words) != std::string::npos; };
    for (int draws = 1; draws <= 2; ++draws) {
        Draw();
        for (int y = 0; y < 529; y += 47)
            for (int x = 0; x < 658; x += 53) {
                SCOPED_TRACE(std::string("(") + std::to_string(x) + ", " + std::to_string(y) + ") after "
                    + std::to_string(draws) + " Draws");
                Draw2D->Image1.MouseDown(TMouseButton::mbLeft, x, y);
                if (PixelStory->ShowsExactValues())
                    PixelStory->Exact.Click();
                const std::string plain = PixelStory->Story.Text();
                const std::string exact = ExactStory();
                PixelStory->Exact.Click();
                ASSERT_EQ(PixelStory->Story.Text(), plain) << "the button did not go back to plain words";
                EXPECT_EQ(has(exact, "a byte is zero: lettering"),
                    has(plain, "so the pass takes it for lettering"));
                EXPECT_EQ(has(exact, "all three bytes non-zero: background"),
                    has(plain, "so the pass takes it for background"));
                EXPECT_EQ(
                    has(exact, "so the pixel is in its shadow"), has(plain, "lies in the letter's shadow"));
                EXPECT_EQ(has(exact, "red non-zero: not lettering"), has(plain, "so that is no lettering"));
                EXPECT_EQ(has(exact, "blue non-zero: not background"),
                    has(plain, "not 0, so the shadow pass leaves"));
                EXPECT_EQ(has(exact, ": left as it is\n") && has(exact, "outside the columns"),
                    has(plain, "outside the columns 1 to 657"));
                const std::size_t ends = exact.rfind("ends as ");
                ASSERT_NE(ends, std::string::npos);
                EXPECT_TRUE(has(plain,
                    ("It ends as " + exact.substr(ends + 8, exact.find('\n', ends) - ends - 8)).c_str()));
                // What it was as the Draw began: white in the first Draw
                // wherever the lettering did not paint it, the previous
                // Draw's bytes in the second.
                if (!has(plain, "the lettering painted it")) {
                    const auto before = LastDraw.Before({x, y});
                    ASSERT_TRUE(before);
                    const bool white = (*before)[0] == 255 && (*before)[1] == 255 && (*before)[2] == 255;
                    EXPECT_TRUE(
                        has(plain, white ? "white, as the picture starts" : "left by the previous Draw"))
                        << plain;
                    EXPECT_EQ(white, draws == 1);
                }
            }
    }
}

// The picture around the pixel shows P and Q outlined (white inside
// black), the line from P to Q and the line world y = 0, at the zoom
// asked; a click on Q there, or on "it looked at Q", asks Q's story.
TEST_F(StoryWindow, TheGeometryViewShowsPAndQAndAsksQ)
{
    Draw();
    Draw();
    Draw2D->Image1.MouseDown(TMouseButton::mbLeft, 496, 221);
    ASSERT_TRUE(PixelStory->LookedAt());
    EXPECT_EQ(PixelStory->LookedAt()->X, 360);
    EXPECT_EQ(PixelStory->LookedAt()->Y, 262);
    for (const int zoom : {1, 3}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        PixelStory->EditZoom.SetValue(zoom);
        PixelStory->EditZoom.OnChange(&PixelStory->EditZoom);
        const TBitmap& view = PixelStory->Geometry.Bitmap();
        // Where a picture pixel's cell starts in the view: the view is
        // centred on the midpoint of P and Q, and both lie inside.
        const int across = view.Width() / zoom, down = view.Height() / zoom;
        const int left = std::clamp((496 + 360) / 2 - across / 2, 0, 658 - across);
        const int top = std::clamp((221 + 262) / 2 - down / 2, 0, 529 - down);
        const auto at = [&](int x, int y) {
            const std::uint8_t* row = view.ScanLine(y);
            return Rgb{row[3 * x + 2], row[3 * x + 1], row[3 * x]};
        };
        const Rgb white{255, 255, 255}, black{0, 0, 0};
        for (const auto& [px, py, d] : {std::tuple{496, 221, 0}, std::tuple{360, 262, 1}}) {
            const int x = (px - left) * zoom, y = (py - top) * zoom;
            // The outline's white ring hugs the cell, the black one is
            // outside it (Q's a pixel further out).
            EXPECT_EQ(at(x - 1 - d, y + zoom / 2), white) << "no outline at (" << px << ", " << py << ")";
            EXPECT_EQ(at(x - 2 - d, y + zoom / 2), black) << "no outline at (" << px << ", " << py << ")";
        }
        // Midway along the line from P to Q, within a pixel of it, the
        // line's white or black.
        const int mx = ((496 + 360) / 2 - left) * zoom + zoom / 2,
                  my = ((221 + 262) / 2 - top) * zoom + zoom / 2;
        bool onLine = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                onLine |= at(mx + dx, my + dy) == white || at(mx + dx, my + dy) == black;
        EXPECT_TRUE(onLine) << "no line from P to Q";
        // Row 494, world y = 0, dashed white over black where it is in view.
        const int axis = (494 - top) * zoom + zoom / 2;
        if (axis >= 0 && axis + 1 < view.Height()) {
            EXPECT_EQ(at(0, axis), white);
            EXPECT_EQ(at(0, axis + 1), black);
        }
        // A click on Q's cell asks its story; back to P for the next zoom.
        PixelStory->Geometry.MouseDown(
            TMouseButton::mbLeft, (360 - left) * zoom + zoom / 2, (262 - top) * zoom);
        EXPECT_EQ(PixelStory->Caption(), "Pixel (360, 262)");
        Draw2D->Image1.MouseDown(TMouseButton::mbLeft, 496, 221);
    }
    PixelStory->AboutLookedAt.MouseDown(TMouseButton::mbLeft, 5, 5);
    EXPECT_EQ(PixelStory->Caption(), "Pixel (360, 262)");
}

// The story and replay windows open inside the screen's area for windows
// (the offscreen screen here is 800 x 600, smaller than a projector's);
// the story's layout follows its size, and its text the desktop's scale
// and Ctrl with plus or minus.
TEST_F(StoryWindow, TheWindowsFitTheScreenAndTheStoryFollowsItsSize)
{
    Draw();
    Draw2D->Image1.MouseDown(TMouseButton::mbLeft, 300, 200);
    ShowDrawReplay();
    const TRect area = TForm::AvailableArea();
    ASSERT_LT(area.Right - area.Left, 1232) << "this screen is no smaller than the old window";
    for (TForm* form : {static_cast<TForm*>(PixelStory), static_cast<TForm*>(DrawReplay)}) {
        SCOPED_TRACE(form->Caption());
        EXPECT_GE(form->Left(), area.Left);
        EXPECT_GE(form->Top(), area.Top);
        EXPECT_LE(form->Left() + form->ClientWidth(), area.Right);
        EXPECT_LE(form->Top() + form->ClientHeight(), area.Bottom);
    }
    for (const auto& [width, height] : {std::pair{760, 560}, std::pair{560, 420}}) {
        PixelStory->SetClientWidth(width);
        PixelStory->SetClientHeight(height);
        PixelStory->OnResize(PixelStory);
        const TControl& story = PixelStory->Story;
        EXPECT_LE(story.Left() + story.Width(), width) << "the story runs past the window's right edge";
        EXPECT_LE(story.Top() + story.Height(), height) << "the story runs past the window's bottom";
        EXPECT_GE(story.Left() + story.Width(), width - 16) << "the story does not take the room there is";
        EXPECT_LE(PixelStory->Geometry.Left() + PixelStory->Geometry.Width(), story.Left());
    }
    const int before = PixelStory->Story.Font().Height;
    PixelStory->OnZoom(1);
    PixelStory->OnZoom(1);
    EXPECT_LT(PixelStory->Story.Font().Height, before) << "Ctrl and plus did not make the text larger";
    PixelStory->OnZoom(-1);
    PixelStory->OnZoom(-1);
    EXPECT_EQ(PixelStory->Story.Font().Height, before);
}

TEST_F(StoryWindow, AClickBeyondThePictureOrBeforeAnyDrawSaysSo)
{
    Draw2D->Image1.MouseDown(TMouseButton::mbLeft, 5, 5);
    ASSERT_NE(PixelStory, nullptr);
    EXPECT_EQ(PixelStory->Story.Text(), "No Draw has run yet: the picture is still white.\n");
    Draw();
    // Beyond the picture the drawing window itself is clicked.
    Draw2D->MouseDown(TMouseButton::mbLeft, 700, 100);
    EXPECT_NE(PixelStory->Story.Text().find("(700, 100) is outside the 658 x 529 picture"), std::string::npos)
        << PixelStory->Story.Text();
}

} // namespace
