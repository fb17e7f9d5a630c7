// Every run-time error a handler can meet, raised inside a real handler:
// the error dialog shows its exact text, what was painted stays, and the
// program is usable afterwards.

#include <functional>
#include <optional>

#include "support/DrawHooks.h"
#include "support/ProgramFixture.h"
#include "support/RunTimeErrors.h"

namespace {

class ErrorPaths : public ProgramFixture {
protected:
    void Draw() { Control_Panel->Button1.Click(); }

    // Runs `action` as the Draw button's handler would run it.
    void ClickRunning(std::function<void()> action)
    {
        const TNotifyEvent draw = Control_Panel->Button1.OnClick;
        Control_Panel->Button1.OnClick = [&](TObject*) { action(); };
        Control_Panel->Button1.Click();
        Control_Panel->Button1.OnClick = draw;
    }

    // The next Draw on a restored image completes without an error.
    void ExpectNextDrawWorks()
    {
        Draw2D->SetImageSize(658, 529);
        Draw2D->SetClientWidth(658);
        Draw2D->SetClientHeight(529);
        errors.messages.clear();
        DrawHooks hooks;
        Draw();
        EXPECT_TRUE(errors.messages.empty()) << errors.messages.front();
        // Both passes ran to their last row: 53 + 53 + 529 repaints.
        EXPECT_EQ(hooks.repaints, 635);
    }
};

} // namespace

TEST_F(ErrorPaths, ZeroClientHeightInDraw)
{
    Draw2D->SetClientHeight(0);
    Draw();
    EXPECT_EQ(errors.messages, std::vector<std::string>{kInvalid});
    EXPECT_EQ(PixelAt(44, 110), (Rgb{255, 255, 255})); // the first word's cell is in
    ExpectNextDrawWorks();
}

// What a pass works out once per column, ahead of its rows, fails as the
// pass starts, with the picture as the pass found it; what it works out
// once per row fails at that row's start.
TEST_F(ErrorPaths, ValuesWorkedOutAheadFailBeforeTheirPixels)
{
    struct Case {
        const char* name;
        std::function<void(DrawHooks&)> arrange;
        int repaintsBefore;
        std::string error;
        TDrawPass pass;
    };
    const Case cases[] = {
        {"no client width: column 0's ramp across is 0 / 0", [](DrawHooks&) { Draw2D->SetClientWidth(0); }, 0,
            kInvalid, TDrawPass::Composition},
        {"no client height: row 0's ramp down is 0 / 0", [](DrawHooks&) { Draw2D->SetClientHeight(0); }, 1,
            kInvalid, TDrawPass::Composition},
        {"no scale across: world x of column 0",
            [](DrawHooks& hooks) { hooks.AfterComposition = [] { Draw2D->ScaleX = 0; }; }, 53, kDivision,
            TDrawPass::Shadow},
        {"no scale down: world y of row 0",
            [](DrawHooks& hooks) { hooks.AfterComposition = [] { Draw2D->ScaleY = 0; }; }, 54, kDivision,
            TDrawPass::Shadow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // On a white picture, as the first Draw: pixel (0, 0) is then
        // background in both passes.
        Draw2D->FillBackground(255, 255, 255);
        errors.messages.clear();
        {
            // Two watchers: one arranges the fault, the other keeps the
            // picture as the failing pass found it.
            DrawHooks hooks;
            c.arrange(hooks);
            DrawHooks stages;
            std::vector<std::uint8_t> found;
            const auto keep = [&] { found = Draw2D->Image1.Bitmap().Memory(); };
            (c.pass == TDrawPass::Composition ? stages.AfterLettering : stages.AfterComposition) = keep;
            std::optional<TDrawPass> endedIn;
            stages.AtEnd = [&](bool completed, TDrawPass pass, TPixelPos) {
                if (!completed)
                    endedIn = pass;
            };
            Draw();
            EXPECT_EQ(errors.messages, std::vector<std::string>{c.error});
            EXPECT_EQ(hooks.repaints, c.repaintsBefore);
            EXPECT_EQ(endedIn, c.pass);
            EXPECT_TRUE(Draw2D->Image1.Bitmap().Memory() == found)
                << "the pass changed pixels before failing";
        }
        ExpectNextDrawWorks();
    }
}

TEST_F(ErrorPaths, ShadowSourceOutsideTheRows)
{
    // A flat image puts the shadow sources of its rows below its last row;
    // the shadow pass asks for one of them.
    Draw2D->SetImageSize(658, 100);
    Draw();
    EXPECT_EQ(errors.messages, std::vector<std::string>{kScanLine});
    // The composition pass had finished: no white is left but in the cells.
    EXPECT_EQ(PixelAt(0, 0).B, 0);
    ExpectNextDrawWorks();
}

TEST_F(ErrorPaths, ImageWithoutWidthOrHeight)
{
    struct Case {
        const char* name;
        int width, height;
        std::string error;
    };
    for (const Case& c :
        {Case{"no width: 3174 / 0", 0, 529, kDivision}, Case{"no area: 0 / 0", 0, 0, kInvalid}}) {
        SCOPED_TRACE(c.name);
        errors.messages.clear();
        Draw2D->SetImageSize(c.width, c.height);
        Draw();
        EXPECT_EQ(errors.messages, std::vector<std::string>{c.error});
    }
    ExpectNextDrawWorks();
}

TEST_F(ErrorPaths, EqualWorldBoundsAndUnfittingPixels)
{
    Draw();
    const Rgb painted = PixelAt(300, 200);
    struct Case {
        const char* name;
        std::function<void()> action;
        std::string error;
    };
    const Case cases[] = {
        {"equal x bounds", [] { Draw2D->SetWorldWindow(1, 1, 0, 1); }, kDivision},
        {"equal y bounds", [] { Draw2D->SetWorldWindow(0, 1, 2, 2); }, kDivision},
        {"column beyond 32 bits", [] { Draw2D->ScreenX(1e10); }, kInvalid},
        {"row beyond 32 bits", [] { Draw2D->ScreenY(-1e10); }, kInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.messages.clear();
        ClickRunning(c.action);
        EXPECT_EQ(errors.messages, std::vector<std::string>{c.error});
        EXPECT_EQ(PixelAt(300, 200), painted);
    }
    // With an empty image the same divisions become 0 / 0.
    Draw2D->SetImageSize(0, 0);
    errors.messages.clear();
    ClickRunning([] { Draw2D->SetWorldWindow(1, 1, 0, 1); });
    ClickRunning([] {
        Draw2D->SetWorldWindow(-2, 4, 0, 4.5);
        Draw2D->WorldX(0);
    });
    EXPECT_EQ(errors.messages, (std::vector<std::string>{kInvalid, kInvalid}));
    ExpectNextDrawWorks();
}
