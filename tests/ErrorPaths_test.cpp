// Every run-time error a handler can meet, raised inside a real handler:
// the error dialog shows its exact text, what was painted stays, and the
// program is usable afterwards.

#include <functional>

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
        int repaints = 0;
        Draw2D->Image1.RepaintObserver = [&] { ++repaints; };
        Draw();
        Draw2D->Image1.RepaintObserver = nullptr;
        EXPECT_TRUE(errors.messages.empty()) << errors.messages.front();
        // Both passes ran to their last row: 53 + 53 + 529 repaints.
        EXPECT_EQ(repaints, 635);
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
