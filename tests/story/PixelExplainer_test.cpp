// The explanation holds the numbers the Draw used, whatever becomes of the
// window after it.

#include <gtest/gtest.h>

#include "ControlPanel.h"
#include "Graph2d_2005.h"
#include "story/PixelExplainer.h"
#include "support/ProgramFixture.h"

namespace {

class Explainer : public ProgramFixture { };

TEST_F(Explainer, AWindowResizedAfterTheDrawChangesNothingExplained)
{
    PixelExplainer explainer(TPixelPos{300, 200});
    DrawWatchers.Attach(explainer);
    Control_Panel->Button1.Click();
    DrawWatchers.Detach(explainer);
    const std::string explained = explainer.Text();
    EXPECT_NE(explained.find("ramp across = 0.5 - (300 * 0.5) / 658 = "), std::string::npos) << explained;

    Draw2D->SetClientWidth(300);
    Draw2D->SetClientHeight(250);
    EXPECT_EQ(explainer.Text(), explained);
}

} // namespace
